// A new user's first run, end to end: the tips, the start dialog, a new chat
// through the setup wizard, the upload of its files to an FTP server on this
// machine through the server manager, and the operator view with the console
// of that chat.
#include "ftp/loopbackServer.h"
#include "ftpTransfer.h"
#include "startFixture.h"
#include "common/readFile.h"
#include "ui_wFTP.h"
#include "ui_wServerWizard.h"
#include "ui_wServers.h"
#include "ui_wTips.h"
#include "ui_wsetup.h"
#include "upload/wFTP.h"
#include "upload/wServerWizard.h"
#include "upload/wServers.h"
#include "start/wTips.h"
#include "webView.h"

#include <QStackedWidget>

class TestFirstRun : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QTemporaryDir site; // the FTP server's root
    QTemporaryDir documents;
    StartFixture f;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid() && site.isValid() && documents.isValid());
        StartFixture::isolateSettings(home);
    }
    void cleanupTestCase() { f.stop(); }
    void firstRun();
};

void TestFirstRun::firstRun()
{
    LoopbackServer server(
        QStringLiteral("ftp"), site.path(),
        {QStringLiteral("--user"), QStringLiteral("owner"), QStringLiteral("--password"), QStringLiteral("s3cret")});
    QVERIFY2(server.ready(), qPrintable(server.errors()));
    const QString chatFile = documents.filePath(QStringLiteral("mychat.xml"));
    QStringList uploadListSeen;
    QString snippetShown;

    ModalScript modal;
    // 1. The tips come first.
    modal.then([](QDialog *d) {
        auto *t = static_cast<TwinTips *>(d);
        QVERIFY(!t->ui->lblTip->text().isEmpty());
        ModalScript::click(d, "btnClose");
    });
    // 2. The start dialog: a new chat.
    modal.then([](QDialog *d) { ModalScript::click(d, "RzButton1"); });
    // 3. The setup wizard, with the server manager and the upload window in the middle.
    modal.then([&](QDialog *d) {
        auto *s = static_cast<TsetupWin *>(d);
        s->ui->ewww->selectAll();
        QTest::keyClicks(s->ui->ewww, QStringLiteral("http://www.example.org/chat"));
        f.script->path(chatFile);
        ModalScript::click(d, "Button4");
        QCOMPARE(s->ui->PageControl1->currentIndex(), 1);

        ModalScript::click(d, "RzBitBtn1");
        TwinServers *manager = existingServersWindow();
        QVERIFY(manager && manager->isVisible());
        QVERIFY(uploadList);
        uploadListSeen = *uploadList;

        // A new user has no server yet: the server wizard makes one.
        QTest::mouseClick(manager->ui->btnAdd, Qt::LeftButton);
        QPointer<TwinServerWizard> wizard = manager->wizard;
        QVERIFY(wizard && wizard->isVisible());
        QTest::keyClicks(wizard->ui->eNickname, QStringLiteral("My Site"));
        QTest::mouseClick(wizard->ui->Button4, Qt::LeftButton);
        QTest::keyClicks(wizard->ui->eUser, QStringLiteral("owner"));
        QTest::keyClicks(wizard->ui->ePass, QStringLiteral("s3cret"));
        QTest::mouseClick(wizard->ui->Button2, Qt::LeftButton);
        QTest::keyClicks(wizard->ui->eHost, QStringLiteral("127.0.0.1"));
        QTest::mouseClick(wizard->ui->Button5, Qt::LeftButton);
        QTest::mouseClick(wizard->ui->Button8, Qt::LeftButton); // no proxy
        QCOMPARE(wizard->step(), 5);
        QTest::mouseClick(wizard->ui->Button11, Qt::LeftButton);
        QTRY_COMPARE(manager->ui->tvServers->topLevelItemCount(), 1);
        // The server listens on a port of its own.
        manager->ui->txtPort->selectAll();
        QTest::keyClicks(manager->ui->txtPort, QString::number(server.port()));
        QCOMPARE(manager->profileList.at(0).Port, server.port());

        // Connect: the upload window logs in and shows the server's folder.
        QTest::mouseClick(manager->ui->btnOk, Qt::LeftButton);
        TwinFTP *upload = existingFtpWindow();
        QVERIFY(upload && upload->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(upload->transfer->State(), int(FtpTransfer::StateConnected), 20000);
        // Upload Files Here: every file goes up, then the window closes.
        QTest::mouseClick(upload->ui->RzBitBtn1, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(
            !upload->isVisible(),
            qPrintable(f.script->messages().join('\n') + upload->ui->loglistview->toPlainText().right(600)), 30000);

        // Back in the wizard, on its last page.
        QCOMPARE(s->ui->PageControl1->currentIndex(), 2);
        snippetShown = s->ui->RzEdit1->text();
        ModalScript::click(d, "Button7");
    });
    f.start(true);
    QTRY_COMPARE_WITH_TIMEOUT(modal.shown, (QStringList{"TwinTips", "winNewOpen", "setupWin"}), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.newOpen->isVisible(), 10000);
    QCOMPARE(modal.pending(), 0);

    // The chat was saved with its addresses, and every file of it reached the server.
    QVERIFY(currentMovie);
    QCOMPARE(currentMovie->chatPath, QStringLiteral("http://www.example.org/chat/mychat.html"));
    QCOMPARE(snippetShown, QStringLiteral("<a href=\"http://www.example.org/chat/mychat.html\"><img alt=\"RivuVivo\" "
                                          "src=\"http://www.example.org/chat/chat_button.jpg\"></a>"));
    QCOMPARE(uploadListSeen, (QStringList{"mychat.swf", "mychat.html", "mychat.xml", "mychat.php", "chat_button.jpg"}));
    for (const QString &name : uploadListSeen)
        QCOMPARE(readFile(site.filePath(name)), readFile(documents.filePath(name)));
    // The chat heads the recent list, stored when the start dialog closed.
    const QStringList recent{QStringLiteral("mychat : ") + documents.path() + QStringLiteral("/mychat.xml")};
    QCOMPARE(f.newOpen->recentEntries(), recent);
    QCOMPARE(StartFixture::storedRecent(), recent);

    // Finish: the operator view shows the console of this chat.
    QVERIFY(f.w->operatorView());
    QVERIFY(f.w->adminBrowser);
    QVERIFY(f.w->adminBrowser->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(f.w->adminBrowser->url().fileName(), QStringLiteral("admin.html"), 30000);
    QVERIFY(f.w->adminBrowser->geometry().top() >= 0); // in the view, not parked out of sight
    // The light desk, handed this chat's script (the page itself holds no login).
    const QString html = QString::fromUtf8(readFile(f.w->adminBrowser->url().toLocalFile()));
    QVERIFY(html.contains(QStringLiteral("rivudesk.js")));
    QVERIFY(!html.contains(currentMovie->adminPass));
    QCOMPARE(f.w->deskScript(), QStringLiteral("http://www.example.org/chat/mychat.php"));
}

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
