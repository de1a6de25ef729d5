// Every control of every window has a name a screen reader can say: its own
// accessible name, its text, or the caption label it belongs to. The windows
// are made as the program makes them, with a chat open.
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/mainWindow.h"
#include "publish/saveWizard.h"
#include "publish/settingsWindow.h"
#include "start/aboutBox.h"
#include "start/setupWizard.h"
#include "start/startDialog.h"
#include "start/tipsWindow.h"
#include "upload/proxyWindow.h"
#include "upload/serverManager.h"
#include "upload/serverWizard.h"
#include "upload/uploadWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {
// A control the user works with (not a part of another control, such as a
// spin box's text field or a scroll area's scroll bar), and not hidden for good.
bool isControl(const QWidget *w)
{
    const bool kind = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
                      qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
                      qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
                      qobject_cast<const QTextEdit *>(w);
    if (!kind)
        return false;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QTabBar *>(p) || qobject_cast<const QAbstractItemView *>(p) || p->inherits("QMenu") ||
            p->inherits("QToolBarExtension"))
            return false;
    if (w->inherits("QToolBarExtension") || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden));
}

// What a screen reader says for a control: its accessible name, else a
// button's own text, else the text of the caption label beside it whose
// buddy it is (the label found as Qt finds it: under the same parent). A
// list's current item or a field's content is no name.
QString nameOf(QWidget *w)
{
    if (!w->accessibleName().trimmed().isEmpty())
        return w->accessibleName();
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().remove(QLatin1Char('&')).trimmed().isEmpty())
        return b->text();
    for (QObject *o : w->parentWidget()->children())
        if (auto *l = qobject_cast<QLabel *>(o); l && l->buddy() == w && !l->text().trimmed().isEmpty())
            return l->text();
    return QString();
}

// The controls of the window itself (not of the windows it owns) without a name.
QStringList unnamed(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !isControl(w))
            continue;
        // Qt's own accessibility layer must find the name too.
        const QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (nameOf(w).isEmpty() || !a || a->text(QAccessible::Name).trimmed().isEmpty())
            out << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    }
    return out;
}
} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        useBuildProgramFolder();
        answerUnscriptedDialogs();
    }
    void everyWindow();
};

void TestAccessibleNames::everyWindow()
{
    MainWindow main;
    main.newChat();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    SetupWizard setup(&main);
    StartDialog startDialog(&main);
    SaveWizard save(&main);
    TipsWindow tips(nullptr, {QStringLiteral("A tip.")}, QString());
    AboutBox about(&main);
    SettingsWindow settings(main.design(), &main);
    ServerManager servers(&main);
    ServerWizard wizard(&servers);
    ProxyWindow proxy(&servers);
    UploadWindow upload(&main);
    const QList<QWidget *> windows{&main,     &setup,   &startDialog, &save,  &tips,  &about,
                                   &settings, &servers, &wizard,      &proxy, &upload};
    QStringList missing;
    for (QWidget *window : windows)
        for (const QString &control : unnamed(window))
            missing << window->metaObject()->className() + QStringLiteral(": ") + control;
    // The colours of a colour picker's palette, made when it first drops down.
    auto *picker = main.findChild<QToolButton *>(QStringLiteral("backgroundColorPicker"));
    QVERIFY(picker && picker->menu());
    emit picker->menu()->aboutToShow();
    const QList<QToolButton *> cells = picker->menu()->findChildren<QToolButton *>();
    QCOMPARE(cells.size(), 24);
    for (QToolButton *cell : cells)
        if (cell->accessibleName().isEmpty())
            missing << QStringLiteral("palette: ") + cell->objectName();
    for (const QString &control : std::as_const(missing))
        qWarning("no name: %s", qPrintable(control));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 controls without a name").arg(missing.size())));
    main.design()->modified = false;
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
