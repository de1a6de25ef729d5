#pragma once

#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "dialogs.h"
#include "flashDoc.h"
#include "designer/mainWindow.h"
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
        QVERIFY(currentMovie);
    }

    void stop()
    {
        if (currentMovie)
            currentMovie->modified = false;
        w.reset();
        script.reset();
    }

    FflashMovie *movie() const { return currentMovie; }

    template<class T = QWidget> T *control(const char *name) const
    {
        T *found = w->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }

    // Clicks a component; with Ctrl it joins the selection.
    static void click(QWidget *w, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(w, Qt::LeftButton, mods, w->rect().center());
    }

    // Drags with the left button from a point of the widget by the given
    // distance; modifiers are those held when the drag begins and ends.
    static void drag(QWidget *w, QPoint from, QPoint by, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, mods, from + by);
        // Where the mouse is released does not matter after a drag.
        QTest::mouseRelease(w, Qt::LeftButton, mods, from);
    }
};
