// The operator view of the main window: the two views and their switching,
// the console page that lives on while the user designs, the page written
// for the chat that is open, a program folder that cannot be written, and
// the alerts that call the operator.
#include "commands.h"
#include "common/readFile.h"
#include "publish.h"
#include "windows/designer/designerFixture.h"
#include "windows/webFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolBar>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class TestOperatorView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void views_data();
    void views();
    void editThenOperatorKeepsPage();
    void outOfSightPageRuns();
    void noChatStillOpens();
    void openingAnotherChatWritesItsPage();
    void unsavedChangesOfferSaveAs();
    void programFolderNotWritable_data();
    void programFolderNotWritable();
    void alerts_data();
    void alerts();

private:
    // Shows the operator page of the open chat and waits until it has loaded.
    bool showPage();
    QString saveChat(const QString &name, const QString &scriptUrl);
    DesignerFixture f;
    QTemporaryDir tmp;
};

void TestOperatorView::initTestCase()
{
    QVERIFY(tmp.isValid());
}

void TestOperatorView::init()
{
    f.start();
    QVERIFY(webtest::useOwnWritableFolders(tmp.path()));
}

void TestOperatorView::cleanup()
{
    f.stop();
    QFile::setPermissions(swfDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(swfDir + QStringLiteral("admin.html")).removeRecursively();
    QFile::remove(swfDir + QStringLiteral("admin.html"));
}

bool TestOperatorView::showPage()
{
    f.w->showOperatorPage();
    if (!f.w->operatorBrowser)
        return false;
    QSignalSpy loaded(f.w->operatorBrowser, &WebView::loadFinished);
    return loaded.wait(30000) && loaded.first().first().toBool();
}

QString TestOperatorView::saveChat(const QString &name, const QString &scriptUrl)
{
    f.movie()->setScriptUrl(scriptUrl);
    const QString path = tmp.filePath(name);
    f.script->path(path);
    if (!saveAs(*f.movie()))
        return QString();
    return path;
}

void TestOperatorView::views_data()
{
    QTest::addColumn<bool>("operatorView");
    QTest::newRow("operator view") << true;
    QTest::newRow("editing view") << false;
}

void TestOperatorView::views()
{
    QFETCH(bool, operatorView);
    QVERIFY(showPage());
    // Switch away first, so each row shows the switch into its view.
    if (operatorView)
        f.w->ui->editingViewAction->trigger();
    else
        f.w->ui->operatorViewAction->trigger();
    (operatorView ? f.w->ui->operatorViewAction : f.w->ui->editingViewAction)->trigger();
    QCoreApplication::processEvents();

    QCOMPARE(f.w->operatorView(), operatorView);
    QCOMPARE(f.w->ui->operatorViewAction->isChecked(), operatorView);
    QCOMPARE(f.w->ui->editingViewAction->isChecked(), !operatorView);
    QCOMPARE(f.w->ui->propertyTabs->isVisible(), !operatorView);
    QCOMPARE(f.w->ui->canvasArea->isVisible(), !operatorView);
    WebView *browser = f.w->operatorBrowser;
    QVERIFY(browser->isVisible()); // out of sight, never hidden
    if (operatorView) {
        // Fills the client area under the tool bar.
        const QRect area = f.w->ui->centralwidget->contentsRect();
        QVERIFY(browser->geometry().width() >= area.width() - 8);
        QVERIFY(browser->geometry().height() >= area.height() - 8);
        QVERIFY(browser->geometry().top() >= 0);
    } else {
        QCOMPARE(browser->geometry().top(), -10000);
    }
    for (const char *button : {"addTextButton", "addImageButton", "previewButton", "emoticonsButton", "saveButton"})
        QVERIFY2(f.control(button)->isVisible() == !operatorView, button);
    for (const char *always : {"operatorViewButton", "editingViewButton", "newButton", "openButton"})
        QVERIFY2(f.control(always)->isVisible(), always);
    for (QAction *item :
         {f.w->ui->actionAddText, f.w->ui->actionAddImage, f.w->ui->actionAddEmoticons, f.w->ui->actionAddAcronyms})
        QCOMPARE(item->isEnabled(), !operatorView);
    // The button hints.
    QCOMPARE(f.w->ui->operatorViewAction->toolTip(), QStringLiteral("Rivu Vivo with Users"));
    QCOMPARE(f.w->ui->editingViewAction->toolTip(), QStringLiteral("Edit your Rivu Vivo "));
}

void TestOperatorView::editThenOperatorKeepsPage()
{
    QVERIFY(showPage());
    QWebEnginePage *page = webtest::engineOf(f.w->operatorBrowser)->page();
    webtest::js(page, QStringLiteral("window.keptMark = 4711;"));
    QSignalSpy started(f.w->operatorBrowser, &WebView::loadStarted);
    const int opened = f.w->operatorBrowser->pagesOpened();
    f.w->ui->editingViewAction->trigger();
    f.w->ui->operatorViewAction->trigger();
    // The switch asked the browser for no page, and the page kept what it had.
    QCOMPARE(f.w->operatorBrowser->pagesOpened(), opened);
    QCOMPARE(webtest::js(page, QStringLiteral("window.keptMark")).toInt(), 4711);
    QCOMPARE(started.count(), 0);
}

void TestOperatorView::outOfSightPageRuns()
{
    // The console runs on the player's frames and timers: out of sight, and
    // with the window in the tray, the page still gets both.
    QVERIFY(showPage());
    QWebEnginePage *page = webtest::engineOf(f.w->operatorBrowser)->page();
    f.w->ui->editingViewAction->trigger();
    for (bool windowHidden : {false, true}) {
        if (windowHidden)
            f.w->hide();
        webtest::js(page, QStringLiteral("window.frames_ = 0; window.ticks_ = 0;"
                                         "(function f(){ window.frames_++; requestAnimationFrame(f); })();"
                                         "setInterval(function(){ window.ticks_++; }, 100);"));
        // Within 1.5 s: more than 10 frames, and more than 5 of the 100 ms
        // ticks (a page put to sleep gets at most one tick a second).
        int frames = 0;
        int ticks = 0;
        const bool running = QTest::qWaitFor(
            [&] {
                frames = webtest::js(page, QStringLiteral("window.frames_")).toInt();
                ticks = webtest::js(page, QStringLiteral("window.ticks_")).toInt();
                return frames > 10 && ticks > 5;
            },
            1500);
        QVERIFY2(
            running,
            qPrintable(
                QStringLiteral("%1 frames, %2 ticks, window hidden: %3").arg(frames).arg(ticks).arg(windowHidden)));
        QVERIFY(webtest::js(page, QStringLiteral("document.visibilityState")).toString() == QLatin1String("visible"));
    }
}

void TestOperatorView::noChatStillOpens()
{
    // Before any page: the operator view opens with its placeholder.
    f.w->closeChat();
    f.w->ui->operatorViewAction->trigger();
    QVERIFY(f.w->operatorView());
    QVERIFY(!f.w->operatorBrowser);
    QVERIFY(f.control<QLabel>("operatorPlaceholder")->isVisible());
    QVERIFY(!f.w->ui->canvasArea->isVisible());
    f.w->showOperatorPage(); // nothing to show without a chat
    QVERIFY(!f.w->operatorBrowser);
}

void TestOperatorView::openingAnotherChatWritesItsPage()
{
    const QString first = saveChat(QStringLiteral("first.xml"), QStringLiteral("http://first.example/first.php"));
    const QString second = saveChat(QStringLiteral("second.xml"), QStringLiteral("http://second.example/s.php"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const QString page = swfDir + QStringLiteral("admin.html");
    for (const QString &chat : {first, second}) {
        f.script->path(chat);
        f.w->ui->actionOpen->trigger();
        QVERIFY(f.w->operatorView());
        QVERIFY(f.w->operatorBrowser);
        QSignalSpy loaded(f.w->operatorBrowser, &WebView::loadFinished);
        QVERIFY(loaded.wait(30000));
        const bool isFirst = chat == first;
        QCOMPARE(f.w->operatorBrowser->url(), QUrl::fromLocalFile(page));
        // The desk got the chat's script address (handed at run time, not in the page).
        QString script;
        QVERIFY(QTest::qWaitFor(
            [&] {
                script = webtest::js(webtest::engineOf(f.w->operatorBrowser)->page(),
                                     QStringLiteral("window.RivuDesk ? RivuDesk.state().script : ''"))
                             .toString();
                return !script.isEmpty();
            },
            30000));
        QCOMPARE(script, isFirst ? QStringLiteral("http://first.example/first.php")
                                 : QStringLiteral("http://second.example/s.php"));
        QVERIFY(!QString::fromUtf8(readFile(page)).contains(QLatin1String(".example")));
    }
    // After no change at all, still one browser.
    QCOMPARE(f.w->findChildren<WebView *>().size(), 1);
}

void TestOperatorView::unsavedChangesOfferSaveAs()
{
    QVERIFY(showPage());
    f.w->ui->editingViewAction->trigger();
    f.movie()->addLabel();
    QVERIFY(f.movie()->modified);
    const QUrl before = f.w->operatorBrowser->url();
    const size_t asked = f.script->seen.size();
    // Save As is offered; cancelling it still switches, and the page stays.
    f.w->ui->operatorViewAction->trigger();
    QCOMPARE(f.script->seen.size(), asked + 1);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::SaveFile);
    QVERIFY(f.w->operatorView());
    QVERIFY(f.movie()->modified);
    QCOMPARE(f.w->operatorBrowser->url(), before);
}

void TestOperatorView::programFolderNotWritable_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("page cannot be replaced") << false;
#ifdef Q_OS_UNIX
    if (geteuid() != 0) // the super-user writes anywhere
        QTest::newRow("read-only folder") << true;
#endif
}

void TestOperatorView::programFolderNotWritable()
{
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(swfDir, QFile::ReadOwner | QFile::ExeOwner));
    else
        QVERIFY(QDir().mkpath(swfDir + QStringLiteral("admin.html/blocked")));
    f.movie()->setScriptUrl(QStringLiteral("http://own.example/chat.php"));
    f.movie()->modified = false;
    const size_t asked = f.script->seen.size();
    QVERIFY(showPage());
    QCOMPARE(f.script->seen.size(), asked); // no error shown
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/operator/");
    QCOMPARE(f.w->operatorBrowser->url(), QUrl::fromLocalFile(own + QStringLiteral("admin.html")));
    const QString text = QString::fromUtf8(readFile(own + QStringLiteral("admin.html")));
    QVERIFY(text.contains(QLatin1String("rivudesk.js")));
    QVERIFY(f.w->operatorView());
    // The desk runs from there, with the chat's script.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return webtest::js(webtest::engineOf(f.w->operatorBrowser)->page(),
                               QStringLiteral("window.RivuDesk ? RivuDesk.state().script : ''"))
                       .toString() == QLatin1String("http://own.example/chat.php");
        },
        30000));
}

void TestOperatorView::alerts_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("editing view, message") << "editing"
                                           << "message"
                                           << "Message from Ann"
                                           << "Is anyone there?";
    QTest::newRow("editing view, visitor") << "editing"
                                           << "visitor"
                                           << "New visitor"
                                           << "Ann";
    QTest::newRow("minimised, message") << "minimised"
                                        << "message"
                                        << "Message from Ann"
                                        << "Is anyone there?";
    QTest::newRow("operator view in sight") << "operator"
                                            << "message"
                                            << ""
                                            << "";
}

void TestOperatorView::alerts()
{
    QFETCH(QString, where);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QVERIFY(showPage());
    QWebEnginePage *page = webtest::engineOf(f.w->operatorBrowser)->page();
    f.w->activateWindow();
    if (where == QLatin1String("editing"))
        f.w->ui->editingViewAction->trigger();
    else if (where == QLatin1String("minimised"))
        f.w->showMinimized();
    QSignalSpy alerted(f.w.get(), &MainWindow::operatorAlerted);
    QSignalSpy received(f.w->operatorBrowser, &WebView::consoleEvent);
    // What the console movie calls on its host page.
    webtest::js(page, QStringLiteral("rivuConsoleEvent('%1', 'Ann', 'Is anyone there?')").arg(kind));
    if (title.isEmpty()) {
        // The window handles the event as it arrives: once the event is here,
        // an alert would have been given.
        QVERIFY(received.count() > 0 || received.wait(5000));
        QCOMPARE(alerted.count(), 0);
        QVERIFY(!f.w->visitorWaiting());
        return;
    }
    QVERIFY(alerted.count() > 0 || alerted.wait(5000));
    QCOMPARE(alerted.count(), 1);
    QCOMPARE(alerted.first().at(0).toString(), title);
    QCOMPARE(alerted.first().at(1).toString(), text);
    QVERIFY(f.w->visitorWaiting());
    // Someone waits until the operator view is in sight.
    f.w->bringToFront();
    f.w->ui->operatorViewAction->trigger();
    QVERIFY(!f.w->visitorWaiting());
}

RIVU_WEB_TEST_MAIN(TestOperatorView)
#include "tst_operatorview.moc"
