#pragma once

#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/componentView.h"
#include "designer/designCanvas.h"
#include "designer/mainWindow.h"
#include "dialogs.h"
#include "ui_mainWindow.h"

#include <QtTest>

#include <memory>

// The main window shown offscreen with a new chat, the dialogs answered from
// a script and the program folders pointed at the build's program folder.
class DesignerFixture
{
public:
    std::unique_ptr<dialogs::Script> script;
    std::unique_ptr<MainWindow> w;

    void start()
    {
        useBuildProgramFolder();
        answerUnscriptedDialogs();
        script = std::make_unique<dialogs::Script>();
        w = std::make_unique<MainWindow>();
        // The program starts without a chat; these tests work on a new one.
        w->newChat();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->design());
    }

    void stop()
    {
        if (w && w->design())
            w->design()->modified = false;
        w.reset();
        script.reset();
    }

    ChatDesign *movie() const { return w->design(); }
    // The canvas, and the view of one component on it.
    DesignCanvas *canvas() const { return w->designCanvas(); }
    ComponentView *view(const Component *c) const { return w->designCanvas()->viewOf(c); }

    template<class T = QWidget> T *control(const char *name) const
    {
        T *found = w->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }

    // The view of a component on whichever canvas shows it.
    static ComponentView *viewOf(const Component *c)
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *v = qobject_cast<ComponentView *>(w); v && &v->component() == c)
                return v;
        qWarning("no view of the component");
        return nullptr;
    }

    // Clicks a component; with Ctrl it joins the selection.
    static void click(QWidget *w, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(w, Qt::LeftButton, mods, w->rect().center());
    }
    static void click(const Component *c, Qt::KeyboardModifiers mods = Qt::NoModifier) { click(viewOf(c), mods); }

    // Drags with the left button from a point of the widget by the given
    // distance; modifiers are those held when the drag begins and ends.
    static void drag(QWidget *w, QPoint from, QPoint by, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, mods, from + by);
        // Where the mouse is released does not matter after a drag.
        QTest::mouseRelease(w, Qt::LeftButton, mods, from);
    }
    static void drag(const Component *c, QPoint from, QPoint by, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        drag(viewOf(c), from, by, mods);
    }
};
