// The browser engine is loaded only when a page is first shown: the program
// starts without it, a missing module is said in place of the page, and the
// module, once found, shows pages. This test program does not link the engine
// itself, as the program does not.
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/mainWindow.h"
#include "webView.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool engineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}
} // namespace

class TestBrowserModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        useBuildProgramFolder();
        answerUnscriptedDialogs();
    }

    void startsWithoutTheEngine()
    {
        MainWindow w;
        w.showOperatorView();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.operatorView());
        QVERIFY(!w.operatorBrowser);
        QVERIFY(!engineLoaded());
    }

    void missingModuleIsSaid()
    {
        const QString program = appDir;
        QTemporaryDir empty;
        appDir = withFolderSeparator(empty.path());
        WebView view;
        view.resize(300, 200);
        view.show();
        view.openFile(QStringLiteral(RIVU_PROGRAM_DIR "/help.html"));
        appDir = program;
        QVERIFY(!view.engineView());
        QVERIFY2(view.failure().startsWith(QStringLiteral("The browser could not be started: ")),
                 qPrintable(view.failure()));
        auto *label = view.findChild<QLabel *>(QStringLiteral("browserFailure"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), view.failure());
        QVERIFY(!engineLoaded());
    }

    void moduleShowsPages()
    {
        WebView view;
        view.resize(300, 200);
        view.show();
        QSignalSpy loaded(&view, &WebView::loadFinished);
        view.openFile(QStringLiteral(RIVU_PROGRAM_DIR "/help.html"));
        QVERIFY2(view.engineView(), qPrintable(view.failure()));
        QVERIFY(view.failure().isEmpty());
        QVERIFY(view.engineView()->inherits("QWebEngineView"));
        QVERIFY(engineLoaded());
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.first().first().toBool(), true);
        // The engine's view fills the browser as it changes size.
        view.resize(420, 260);
        QCOMPARE(view.engineView()->geometry(), view.rect());
    }
};

int main(int argc, char **argv)
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestBrowserModule tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_browsermodule.moc"
