// A new user's first run, end to end: the tips, the start dialog, a new chat
// through the setup wizard (its address typed as browsers let people type
// it), the upload of its files to an FTP server on this machine through the
// server manager into a folder made for it, the chat's address answering,
// the operator view with the console of that chat, and the uploaded page in a
// visitor's browser with nothing added by hand. Then a second chat uploaded
// into the wrong folder, which the program notices.
#include "common/readFile.h"
#include "common/webServer.h"
#include "ftp/loopbackServer.h"
#include "ftpTransfer.h"
#include "start/tipsWindow.h"
#include "startFixture.h"
#include "ui_serverManager.h"
#include "ui_serverWizard.h"
#include "ui_setupWizard.h"
#include "ui_tipsWindow.h"
#include "ui_uploadWindow.h"
#include "upload/serverManager.h"
#include "upload/serverWizard.h"
#include "upload/uploadWindow.h"
#include "webView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStackedWidget>

namespace {
// What a visitor's browser shows at the address (visitorPage.js).
QJsonObject visit(const QString &address)
{
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(RIVU_NODE_PATH));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral(RIVU_NODE), {QStringLiteral(RIVU_VISITOR_PAGE), address});
    if (!node.waitForFinished(90000))
        node.kill();
    const QByteArray out = node.readAllStandardOutput();
    QJsonObject seen = QJsonDocument::fromJson(out.trimmed().split('\n').constLast()).object();
    if (seen.isEmpty())
        seen.insert(QStringLiteral("failed"), QString::fromUtf8(out + node.readAllStandardError()));
    return seen;
}

// Waits for the upload window's result to reach its second line (the answer
// of the chat's address) and returns the whole result; what the window's log
// says instead when it never does.
QString uploadResult(UploadWindow *upload)
{
    if (!QTest::qWaitFor([upload] { return upload->ui->resultLabel->text().count('\n') >= 1; }, 30000))
        return upload->ui->logView->toPlainText().right(800);
    return upload->ui->resultLabel->text();
}
} // namespace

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
    WebServer web(site.path());
    QVERIFY(web.ready);
    const QString folderUrl = QStringLiteral("http://127.0.0.1:%1/chat/").arg(web.port);
    const QString chatFile = documents.filePath(QStringLiteral("mychat.xml"));
    QStringList uploadListSeen;
    QString snippetShown;
    QString addressShown;
    QString uploaded;

    ModalScript modal;
    // 1. The tips come first.
    modal.then([](QDialog *d) {
        auto *t = static_cast<TipsWindow *>(d);
        QVERIFY(!t->ui->tipLabel->text().isEmpty());
        ModalScript::click(d, "closeButton");
    });
    // 2. The start dialog: a new chat.
    modal.then([](QDialog *d) { ModalScript::click(d, "newChatButton"); });
    // 3. The setup wizard, with the server manager and the upload window in the middle.
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        // Typed as people type addresses into a browser.
        s->ui->addressEdit->selectAll();
        QTest::keyClicks(s->ui->addressEdit, QStringLiteral("127.0.0.1:%1/chat/").arg(web.port));
        f.script->path(chatFile);
        ModalScript::click(d, "nextButton1");
        QCOMPARE(s->ui->pages->currentIndex(), 1);
        addressShown = s->ui->addressEdit->text();

        ModalScript::click(d, "uploadButton");
        ServerManager *manager = existingServerManager();
        QVERIFY(manager && manager->isVisible());
        QVERIFY(uploadList);
        uploadListSeen = *uploadList;
        // Behind the upload's windows the wizard waits on its last page, not
        // yet "complete": nothing is on the site.
        QCOMPARE(s->ui->pages->currentIndex(), 2);
        QCOMPARE(s->siteState(), ChatWizard::SiteState::Uploading);
        QVERIFY(!s->ui->stepSubtitle3->text().contains(QStringLiteral("complete")));
        QVERIFY(!s->siteActionButton()->isEnabled());

        // A new user has no server yet: the server wizard makes one.
        QTest::mouseClick(manager->ui->addButton, Qt::LeftButton);
        QPointer<ServerWizard> wizard = manager->wizard;
        QVERIFY(wizard && wizard->isVisible());
        QTest::keyClicks(wizard->ui->profileNameEdit, QStringLiteral("My Site"));
        QTest::mouseClick(wizard->ui->nextButton1, Qt::LeftButton);
        QTest::keyClicks(wizard->ui->userEdit, QStringLiteral("owner"));
        QTest::keyClicks(wizard->ui->passwordEdit, QStringLiteral("s3cret"));
        QTest::mouseClick(wizard->ui->nextButton2, Qt::LeftButton);
        QTest::keyClicks(wizard->ui->hostEdit, QStringLiteral("127.0.0.1"));
        QTest::mouseClick(wizard->ui->nextButton3, Qt::LeftButton);
        QTest::mouseClick(wizard->ui->noProxyButton, Qt::LeftButton); // no proxy
        QCOMPARE(wizard->step(), 5);
        QTest::mouseClick(wizard->ui->finishButton, Qt::LeftButton);
        QTRY_COMPARE(manager->ui->siteTree->topLevelItemCount(), 1);
        // The server listens on a port of its own.
        manager->ui->portEdit->selectAll();
        QTest::keyClicks(manager->ui->portEdit, QString::number(server.port()));
        QCOMPARE(manager->profileList.at(0).port, server.port());

        // Connect: the upload window logs in and shows the server's folder.
        QTest::mouseClick(manager->ui->connectButton, Qt::LeftButton);
        UploadWindow *upload = existingUploadWindow();
        QVERIFY(upload && upload->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(upload->transfer->connectionState(), int(FtpTransfer::StateConnected), 20000);
        QTRY_COMPARE(upload->ui->remotePathLabel->text(), QStringLiteral("Remote Path: /"));
        // The address says /chat/: the user makes that folder, which opens.
        f.script->path(QStringLiteral("chat"));
        QTest::mouseClick(upload->ui->newFolderButton, Qt::LeftButton);
        QTRY_COMPARE(upload->ui->remotePathLabel->text(), QStringLiteral("Remote Path: /chat"));
        // Upload Files Here: every file goes up, and the window says where
        // they went and that the chat answers at its address.
        QTest::mouseClick(upload->ui->uploadButton, Qt::LeftButton);
        uploaded = uploadResult(upload);
        QVERIFY2(upload->isVisible(),
                 qPrintable(f.script->messages().join('\n') + upload->ui->logView->toPlainText().right(600)));
        QTest::mouseClick(upload->ui->closeButton, Qt::LeftButton);
        QVERIFY(!upload->isVisible());

        // Back in the wizard, on its last page: complete now, with the desk's address.
        QCOMPARE(s->ui->pages->currentIndex(), 2);
        QCOMPARE(s->siteState(), ChatWizard::SiteState::Complete);
        QCOMPARE(s->ui->stepSubtitle3->text(), QStringLiteral("Your RivuVivo setup is now complete. "));
        QCOMPARE(s->siteStateLabel()->text(),
                 QStringLiteral("Operators answer visitors at %1mychat.php?desk").arg(folderUrl));
        QCOMPARE(s->siteActionButton()->text(), QStringLiteral("Open in my browser"));
        snippetShown = s->ui->snippetEdit->text();
        ModalScript::click(d, "finishButton");
    });
    f.start(true);
    QTRY_COMPARE_WITH_TIMEOUT(modal.shown, (QStringList{"TipsWindow", "startDialog", "setupWizard"}), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.startDialog->isVisible(), 10000);
    QCOMPARE(modal.pending(), 0);

    // The address got its http:// and the user was shown it.
    QCOMPARE(addressShown, folderUrl);
    QVERIFY(f.script->messages().contains(
        QStringLiteral("Web addresses begin with http:// or https://, so http:// was put in front:\n") + folderUrl));
    // The chat was saved with its addresses, and every file of it reached the
    // folder the address points to.
    QVERIFY(f.w->design());
    QCOMPARE(f.w->design()->chatPageUrl, folderUrl + QStringLiteral("mychat.html"));
    QCOMPARE(snippetShown, QStringLiteral("<a href=\"%1mychat.html\"><img alt=\"RivuVivo\" "
                                          "src=\"%1chat_button.jpg\"></a>")
                               .arg(folderUrl));
    QCOMPARE(uploadListSeen, (QStringList{"mychat.swf", "mychat.html", "mychat.xml", "mychat.php", "chat_button.jpg",
                                          "lightchat/rivuchat.js", "lightchat/rivudesk.js"}));
    QCOMPARE(uploaded, QStringLiteral("7 files went to the folder /chat on 127.0.0.1.\nYour chat answers at %1.\n"
                                      "Operators answer visitors at %1?desk")
                           .arg(folderUrl + QStringLiteral("mychat.php")));
    for (const QString &name : uploadListSeen) {
        QFile sent(site.filePath(QStringLiteral("chat/") + name));
        QFile local(documents.filePath(name));
        QVERIFY2(sent.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(sent.readAll(), local.readAll());
    }
    // The chat heads the recent list, stored when the start dialog closed.
    const QStringList recent{QStringLiteral("mychat : ") + documents.path() + QStringLiteral("/mychat.xml")};
    QCOMPARE(f.startDialog->recentEntries(), recent);
    QCOMPARE(StartFixture::storedRecent(), recent);

    // Finish: the operator view shows the console of this chat.
    QVERIFY(f.w->operatorView());
    QVERIFY(f.w->operatorBrowser);
    QVERIFY(f.w->operatorBrowser->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(f.w->operatorBrowser->url().fileName(), QStringLiteral("admin.html"), 30000);
    QVERIFY(f.w->operatorBrowser->geometry().top() >= 0); // in the view, not parked out of sight
    // The light desk, handed this chat's script (the page itself holds no login).
    const QString html = QString::fromUtf8(readFile(f.w->operatorBrowser->url().toLocalFile()));
    QVERIFY(html.contains(QStringLiteral("rivudesk.js")));
    QVERIFY(!html.contains(f.w->design()->operatorPassword));
    QCOMPARE(f.w->deskScript(), folderUrl + QStringLiteral("mychat.php"));

    // The desk signs in with the uploaded script by itself, so the site
    // counts the operator as present.
    QByteArray presence;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     presence = web.request(QStringLiteral("chat/mychat.php?a=status"));
                     return presence.contains("\"online\":true");
                 },
                 30000),
             presence.constData());

    // A visitor's browser at the chat's address, nothing added to the page:
    // the light chat stands where the movie was and talks to the script.
    const QJsonObject seen = visit(f.w->design()->chatPageUrl);
    const QByteArray told = QJsonDocument(seen).toJson(QJsonDocument::Compact);
    QCOMPARE(seen.value(QStringLiteral("httpStatus")).toInt(), 200);
    QVERIFY2(seen.value(QStringLiteral("state")).toString() == QStringLiteral("ready"), told.constData());
    QVERIFY2(seen.value(QStringLiteral("status")).toString() == QStringLiteral("An operator is online."),
             told.constData());
    QCOMPARE(seen.value(QStringLiteral("movies")).toInt(), 0);
    QVERIFY2(seen.value(QStringLiteral("errors")).toArray().isEmpty(), told.constData());

    // A second chat, whose address says /chat2/, uploaded where the server
    // opens: the profile used last is ready, and the program says that
    // nothing answers at the chat's address. The wizard's last page says so
    // too and offers "Upload now", which, to the right folder, completes it.
    const QString wrongUrl = QStringLiteral("http://127.0.0.1:%1/chat2/").arg(web.port);
    QString secondResult;
    QString stateBefore;
    ChatWizard::SiteState stateAfter = ChatWizard::SiteState::NotUploaded;
    ModalScript second;
    second.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        s->ui->addressEdit->selectAll();
        QTest::keyClicks(s->ui->addressEdit, wrongUrl);
        f.script->path(documents.filePath(QStringLiteral("chat2.xml")));
        ModalScript::click(d, "nextButton1");
        ModalScript::click(d, "uploadButton");
        ServerManager *manager = existingServerManager();
        QVERIFY(manager && manager->isVisible());
        QCOMPARE(manager->currentIndex, 0);
        QTest::mouseClick(manager->ui->connectButton, Qt::LeftButton);
        UploadWindow *upload = existingUploadWindow();
        QTRY_COMPARE_WITH_TIMEOUT(upload->ui->remotePathLabel->text(), QStringLiteral("Remote Path: /"), 20000);
        QTest::mouseClick(upload->ui->uploadButton, Qt::LeftButton);
        secondResult = uploadResult(upload);
        QTest::mouseClick(upload->ui->closeButton, Qt::LeftButton);
        QCOMPARE(s->siteState(), ChatWizard::SiteState::NoAnswer);
        stateBefore = s->siteStateLabel()->text();
        QCOMPARE(s->siteActionButton()->text(), QStringLiteral("Upload now"));
        // Upload now, into the folder the address says.
        QTest::mouseClick(s->siteActionButton(), Qt::LeftButton);
        QTRY_VERIFY(existingServerManager()->isVisible());
        QTest::mouseClick(existingServerManager()->ui->connectButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(upload->ui->remotePathLabel->text(), QStringLiteral("Remote Path: /"), 20000);
        f.script->path(QStringLiteral("chat2"));
        QTest::mouseClick(upload->ui->newFolderButton, Qt::LeftButton);
        QTRY_COMPARE(upload->ui->remotePathLabel->text(), QStringLiteral("Remote Path: /chat2"));
        QTest::mouseClick(upload->ui->uploadButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->siteState(), ChatWizard::SiteState::Complete, 30000);
        stateAfter = s->siteState();
        QTest::mouseClick(upload->ui->closeButton, Qt::LeftButton);
        ModalScript::click(d, "finishButton");
    });
    f.w->newChat();
    f.setup->execute();
    QCOMPARE(second.pending(), 0);
    QCOMPARE(secondResult, QStringLiteral("7 files went to the folder / on 127.0.0.1.\nNothing answers at %1: the "
                                          "folder on the server may not be the one your address points to. (HTTP 404)")
                               .arg(wrongUrl + QStringLiteral("chat2.php")));
    QCOMPARE(stateBefore, QStringLiteral("The files went to the folder / on 127.0.0.1, but nothing answers at %1: it "
                                         "may not be the folder your address points to.")
                              .arg(wrongUrl + QStringLiteral("chat2.php")));
    QCOMPARE(stateAfter, ChatWizard::SiteState::Complete);
    QVERIFY(QFile::exists(site.filePath(QStringLiteral("chat2.php"))));
    QVERIFY(QFile::exists(site.filePath(QStringLiteral("chat2/chat2.php"))));
}

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
