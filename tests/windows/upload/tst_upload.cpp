// Uploading a published chat from the program's windows to real servers on
// 127.0.0.1: the whole journey from the Upload command to a chat script that
// answers from the uploaded copy, over FTP and SFTP, through proxies, and the
// ways an upload goes wrong.

#include "common/readFile.h"
#include "common/webServer.h"
#include "ftp/loopbackServer.h"
#include "ftpTransfer.h"
#include "uploadFixture.h"
#include "windows/designer/designerFixture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrlQuery>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/stat.h>
#endif

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

int fileMode(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
#else
    Q_UNUSED(path);
    return 0644;
#endif
}

QJsonObject json(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

ServerProfile loopbackProfile(int port, int protocol = 0, int timeout = 15)
{
    ServerProfile p;
    p.name = QStringLiteral("Loopback");
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("user");
    p.password = QStringLiteral("secret");
    p.port = port;
    p.protocol = protocol;
    p.timeout = timeout;
    p.hostFolder = QStringLiteral("site");
    p.savePassword = true;
    return p;
}

} // namespace

class UploadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void journey_data();
    void journey();
    void wrongPassword();
    void connectFails_data();
    void connectFails();
    void missingLocalFile();
    void confirmedOnlyByServer();
    void closeMidUpload();
    void serverStopsAnswering();
    void throughProxy_data();
    void throughProxy();
    void foldersOnTheServer();
    void folderRememberedPerChat();

private:
    // A saved chat handed to startUpload (as the chat of `chat`), a server
    // root with the site folder, and the upload window connected to it.
    void connectWindow(const ServerProfile &profile, const UploadChat &chat = {});
    // Waits until the window shows the folder.
    static bool showsFolder(const QString &path);
    UploadFixture f;
    std::unique_ptr<QTemporaryDir> root;
    QString site; // the served folder on the server's side
};

void UploadTest::initTestCase()
{
#ifdef Q_OS_UNIX
    // The servers started from here create files open to everybody, so the
    // modes seen afterwards are the ones the upload set.
    ::umask(0);
#endif
}

void UploadTest::init()
{
    f.start();
    root = std::make_unique<QTemporaryDir>();
    site = root->path() + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(site));
}

void UploadTest::cleanup()
{
    f.stop();
    root.reset();
}

void UploadTest::connectWindow(const ServerProfile &profile, const UploadChat &chat)
{
    const QStringList files = f.savedChat();
    QVERIFY(!files.isEmpty());
    QVERIFY(saveProfiles({profile}));
    startUpload(files, f.design->folder, chat);
    UploadWindow *w = uploadWindow();
    w->show();
    w->connectSite(profile.host, profile.user, profile.password, profile, profile.port);
}

void UploadTest::journey_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("protocol");
    QTest::newRow("FTP") << "ftp" << 0;
    QTest::newRow("SFTP") << "sftp" << 1;
}

// Upload from the main window to a loopback server whose folder PHP serves;
// the chat script then answers from the uploaded copy.
void UploadTest::journey()
{
    QFETCH(QString, mode);
    QFETCH(int, protocol);
    LoopbackServer server(mode, root->path());
    QVERIFY2(server.ready(), qPrintable(server.errors()));
    WebServer web(site);
    QVERIFY(web.ready);
    // An older copy of the script lies there, open to everybody.
    QVERIFY(writeFile(site + QStringLiteral("/mychat.php"), "<?php echo 'old';"));
    QVERIFY(QFile::setPermissions(site + QStringLiteral("/mychat.php"), QFileDevice::Permissions(0x7777)));

    DesignerFixture d;
    d.start();
    ChatDesign *movie = d.movie();
    movie->setScriptUrl(QStringLiteral("http://127.0.0.1:%1/mychat.php").arg(web.port));
    movie->setOperatorUser(QStringLiteral("boss"));
    movie->operatorPassword = QStringLiteral("S3cret-4711");
    QVERIFY(movie->addPicture(imagesDir + QStringLiteral("support_logo.png")));

    // Upload: the never-saved chat is saved first, then the manager opens with
    // the wizard, as there are no profiles yet.
    d.script->path(f.chatFolder + QStringLiteral("mychat.xml"));
    d.w->findChild<QAction *>(QStringLiteral("actionUpload"))->trigger();
    QVERIFY(uploadList);
    const QStringList files = *uploadList;
    // The chat's own files, the light chat's two scripts and the picture.
    QCOMPARE(files.size(), 8);
    QCOMPARE(files.filter(QStringLiteral("lightchat/")).size(), 2);
    QVERIFY(f.manager()->isVisible());
    f.runWizard(QStringLiteral("Loopback"), QStringLiteral("127.0.0.1"), QStringLiteral("user"),
                QStringLiteral("secret"), QStringLiteral("site"));
    ServerManager *m = f.manager();
    if (protocol == 1) {
        m->ui->connectionTypeCombo->setCurrentIndex(1);
        emit m->ui->connectionTypeCombo->activated(1);
        QCOMPARE(m->ui->portEdit->text(), QStringLiteral("22"));
        d.script->choice(0); // trust the test server's host key once
    }
    m->ui->portEdit->setText(QString::number(server.port()));

    QTest::mouseClick(m->ui->connectButton, Qt::LeftButton);
    UploadWindow *w = f.upload();
    QVERIFY(w && w->isVisible());
    QVERIFY(!m->isVisible());
    QCOMPARE(w->ui->statusLabel->text(), QStringLiteral("Connected"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Remote Server - Loopback"));
    // The folder's listing shows the old script.
    QVERIFY(QTest::qWaitFor([w] { return w->ui->remoteFolder->topLevelItemCount() == 1; }));
    QCOMPARE(w->ui->remoteFolder->topLevelItem(0)->text(0), QStringLiteral("mychat.php"));
    QCOMPARE(w->ui->remotePathLabel->text(), QStringLiteral("Remote Path: /site"));

    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    // Every file arrived; the window stays and says where they went.
    QVERIFY(w->isVisible());
    QCOMPARE(w->filesSent(), 8);
    QVERIFY2(w->failedFiles().isEmpty(), qPrintable(w->failedFiles().join('\n')));
    for (const QString &name : files) {
        const QString there = site + QLatin1Char('/') + name;
        QCOMPARE(readFile(there), readFile(f.chatFolder + name));
        QCOMPARE(fileMode(there), 0644);
    }

    // The dialogue in its colours; the password never shows.
    const auto lines = f.logLines();
    const QColor blue(0, 0, 255), black(0, 0, 0), green(0, 128, 0);
    int uploading = 0, passes = 0, chmods = 0, replies = 0;
    for (const auto &[text, color] : lines) {
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
        if (text.startsWith(QStringLiteral("UPLOADING: "))) {
            QCOMPARE(color, green);
            ++uploading;
        } else if (text == QStringLiteral("PASS ****")) {
            QCOMPARE(color, blue);
            ++passes;
        } else if (text.startsWith(QStringLiteral("SITE CHMOD 644 "))) {
            QCOMPARE(color, blue);
            ++chmods;
        } else if (text.contains(QRegularExpression(QStringLiteral("^2\\d\\d ")))) {
            QCOMPARE(color, black);
            ++replies;
        }
    }
    QCOMPARE(uploading, 8);
    QCOMPARE(passes, 1);
    QCOMPARE(chmods, 8);
    QVERIFY(replies >= 16);
    QVERIFY(f.logText().contains(QStringLiteral("UPLOADING: ") + f.chatFolder + QStringLiteral("mychat.php")));
    QVERIFY(f.logText().contains(QStringLiteral("Done. All 8 files uploaded.")));
    QVERIFY(f.logText().contains(QStringLiteral("MKD lightchat")));
    QCOMPARE(w->ui->resultLabel->text(), QStringLiteral("8 files went to the folder /site on 127.0.0.1."));
    // Then the chat's script is asked at the chat's address, and answers.
    QVERIFY(QTest::qWaitFor([w] { return w->ui->resultLabel->text().contains('\n'); }, 20000));
    QCOMPARE(w->ui->resultLabel->text().section('\n', 1),
             QStringLiteral("Your chat answers at %1.\nOperators answer visitors at %1?desk").arg(movie->scriptUrl));
    // Its desk is a click away.
    auto *openDesk = w->findChild<QPushButton *>(QStringLiteral("openDeskButton"));
    QVERIFY(openDesk && openDesk->isVisible());
    QCOMPARE(openDesk->text(), QStringLiteral("Open in my browser"));
    // Closed, it lets go of the list.
    QTest::mouseClick(w->ui->closeButton, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(!uploadList);

    // The chat works from the uploaded copy: the page and the chat file are
    // served, and the script answers, with the login the program put in.
    QCOMPARE(web.request(QStringLiteral("mychat.html")), readFile(f.chatFolder + QStringLiteral("mychat.html")));
    QVERIFY(web.request(QStringLiteral("mychat.xml")).contains(movie->scriptUrl.toUtf8()));
    const QJsonObject status = json(web.request(QStringLiteral("mychat.php?a=status")));
    QCOMPARE(status.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(status.value(QStringLiteral("online")).toBool(), false);
    const QJsonObject wrong =
        json(web.request(QStringLiteral("mychat.php"), {{"a", "login"}, {"user", "boss"}, {"pass", "guess"}}));
    QCOMPARE(wrong.value(QStringLiteral("ok")).toBool(), false);
    const QJsonObject login =
        json(web.request(QStringLiteral("mychat.php"), {{"a", "login"}, {"user", "boss"}, {"pass", "S3cret-4711"}}));
    QVERIFY2(login.value(QStringLiteral("ok")).toBool(), QJsonDocument(login).toJson().constData());
    d.stop();
}

void UploadTest::wrongPassword()
{
    LoopbackServer server(QStringLiteral("ftp"), root->path());
    QVERIFY(server.ready());
    ServerProfile p = loopbackProfile(server.port());
    p.password = QStringLiteral("wrong");
    // What the status line says while the message is up.
    QString statusWithMessage;
    const dialogs::Responder script = dialogs::currentResponder();
    dialogs::setResponder([&](const dialogs::Request &r) {
        if (r.text.startsWith(QStringLiteral("Login Error")))
            statusWithMessage = f.upload()->ui->statusLabel->text();
        return script(r);
    });
    connectWindow(p);
    dialogs::setResponder(script);
    UploadWindow *w = f.upload();
    QCOMPARE(statusWithMessage, QStringLiteral("Error Connecting"));
    QCOMPARE(w->ui->statusLabel->text(), QStringLiteral("Error Connecting"));
    QVERIFY(f.logText().contains(QStringLiteral("530 ")));
    QVERIFY(!f.logText().contains(QStringLiteral("Connected.")));
    QVERIFY(f.script->messages().contains(
        QStringLiteral("Login Error: The Username and/or Password supplied are incorrect.\n\r"
                       "Please check your server settings and try again.")));
    // Nothing can be uploaded, and nothing claims it was.
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    QCOMPARE(f.script->messages().constLast(), QStringLiteral("Not connected to the server."));
    QCOMPARE(w->ui->statusLabel->text(), QStringLiteral("Not connected to the server."));
    QVERIFY(w->isVisible());
    QVERIFY(uploadList);
    QVERIFY(QDir(site).entryList(QDir::Files).isEmpty());
}

void UploadTest::connectFails_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("reason"); // the transfer library's own words
    QTest::addColumn<QString>("message");
    QTest::newRow("refused port") << "127.0.0.1"
                                  << "Could not connect to the server."
                                  << "Failed to connect to 127.0.0.1 port"
                                  << "";
    QTest::newRow("unknown host") << "no-such-host.invalid"
                                  << "Host not found."
                                  << "Could not resolve host: no-such-host.invalid"
                                  << "Site not found. Make sure you are connected to the internet and your "
                                     "hostname is spelled correctly.";
}

void UploadTest::connectFails()
{
    QFETCH(QString, host);
    QFETCH(QString, logged);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    ServerProfile p = loopbackProfile(freePort());
    p.host = host;
    connectWindow(p);
    UploadWindow *w = f.upload();
    QCOMPARE(w->ui->statusLabel->text(), QStringLiteral("Error Connecting"));
    QVERIFY2(f.logText().contains(logged), qPrintable(f.logText()));
    // One line says where it tried and why.
    const QStringList lines = f.logText().split('\n');
    const QString prefix = QStringLiteral("Could not connect to %1 port %2: ").arg(host).arg(p.port);
    const auto line =
        std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); });
    QVERIFY2(line != lines.cend(), qPrintable(f.logText()));
    QVERIFY2(line->contains(logged) && line->contains(reason), qPrintable(*line));
    QCOMPARE(f.script->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(w->isVisible());
}

void UploadTest::missingLocalFile()
{
    LoopbackServer server(QStringLiteral("ftp"), root->path());
    QVERIFY(server.ready());
    connectWindow(loopbackProfile(server.port()));
    UploadWindow *w = f.upload();
    QCOMPARE(w->ui->statusLabel->text(), QStringLiteral("Connected"));
    const QStringList files = *uploadList;
    QVERIFY(QFile::remove(f.chatFolder + QStringLiteral("mychat.html")));
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    // Named as failed, the rest uploaded, the window stays with its log.
    QVERIFY(w->isVisible());
    QCOMPARE(w->filesSent(), int(files.size()) - 1);
    QCOMPARE(w->failedFiles().size(), 1);
    QVERIFY(w->failedFiles().at(0).startsWith(QStringLiteral("mychat.html: The local file could not be read:")));
    QCOMPARE(w->ui->statusLabel->text(),
             QStringLiteral("%1 of %2 files uploaded.").arg(files.size() - 1).arg(files.size()));
    const QString shown = f.script->messages().constLast();
    QVERIFY2(shown.contains(QStringLiteral("Not uploaded:\nmychat.html: ")), qPrintable(shown));
    for (const QString &name : files) {
        if (name == QLatin1String("mychat.html"))
            QVERIFY(!QFile::exists(site + QStringLiteral("/mychat.html")));
        else
            QCOMPARE(readFile(site + QLatin1Char('/') + name), readFile(f.chatFolder + name));
    }
    QVERIFY(uploadList); // kept until the window closes
    QTest::mouseClick(w->ui->closeButton, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(!uploadList);
}

// On a slow link the last bytes sit in the network buffers while the server
// still reads: the window says it waits, and counts the file only when the
// server has confirmed it.
void UploadTest::confirmedOnlyByServer()
{
    LoopbackServer server(QStringLiteral("ftp"), root->path(),
                          {QStringLiteral("--read-limit"), QStringLiteral("524288")});
    QVERIFY(server.ready());
    connectWindow(loopbackProfile(server.port()));
    UploadWindow *w = f.upload();
    QVERIFY(writeFile(f.chatFolder + QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'x')));
    *uploadList = QStringList{QStringLiteral("big.bin")};
    // What the window shows while it works, looked at every 10 ms.
    QStringList seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, w, [&] {
        const QString shown = w->ui->progressLabel->text() + QStringLiteral(" | ") + w->ui->statusLabel->text() +
                              QStringLiteral(" | ") + QString::number(w->filesSent());
        if (shown.contains(QStringLiteral("waiting")) && !seen.contains(shown))
            seen << shown;
    });
    look.start(10);
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    QCOMPARE(w->filesSent(), 1);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.constFirst(), QStringLiteral("2.00 MB of 2.00 MB sent, waiting for the server | "
                                               "Waiting for the server to confirm big.bin... | 0"));
    QCOMPARE(readFile(site + QStringLiteral("/big.bin")).size(), 2 * 1024 * 1024);
}

// Closing the window while a file is on its way: the transfer is cancelled,
// the window waits for it to end, and only then lets go of the list.
void UploadTest::closeMidUpload()
{
    LoopbackServer server(QStringLiteral("ftp"), root->path(),
                          {QStringLiteral("--read-limit"), QStringLiteral("262144"), QStringLiteral("--report-files")});
    QVERIFY(server.ready());
    connectWindow(loopbackProfile(server.port()));
    UploadWindow *w = f.upload();
    QVERIFY(writeFile(f.chatFolder + QStringLiteral("big.bin"), QByteArray(8 * 1024 * 1024, 'x')));
    uploadList->prepend(QStringLiteral("big.bin"));
    bool listWhileWaiting = false;
    QTimer::singleShot(1000, w, [&] {
        QVERIFY(w->isUploading());
        w->close();
        listWhileWaiting = uploadList != nullptr && w->isVisible();
    });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(listWhileWaiting);
    QVERIFY(!w->isVisible());
    QVERIFY(!uploadList);
    QCOMPARE(w->filesSent(), 0);
    QVERIFY(f.logText().contains(QStringLiteral("Upload cancelled.")));
    // Nothing after the cancelled file was sent, and it did not arrive whole:
    // by the time the server saw the window go away, it had been told of the
    // cancelled file alone.
    QStringList told;
    QTRY_VERIFY_WITH_TIMEOUT((told += server.output()).contains(QStringLiteral("DISCONNECTED")), 15000);
    QCOMPARE(told.filter(QRegularExpression(QStringLiteral("^(RECEIVED|INCOMPLETE) "))),
             QStringList{QStringLiteral("INCOMPLETE big.bin")});
    QVERIFY(!QFile::exists(site + QStringLiteral("/mychat.swf")));
    QVERIFY(readFile(site + QStringLiteral("/big.bin")).size() < 8 * 1024 * 1024);
}

// The server process stops dead after the login: the upload ends at the
// profile's time-out with the failure named, not a moment of freeze.
void UploadTest::serverStopsAnswering()
{
#ifndef Q_OS_UNIX
    QSKIP("stopping a process needs POSIX signals");
#else
    LoopbackServer server(QStringLiteral("ftp"), root->path());
    QVERIFY(server.ready());
    connectWindow(loopbackProfile(server.port(), 0, 2));
    UploadWindow *w = f.upload();
    QVERIFY(QTest::qWaitFor([w] { return w->ui->remotePathLabel->text() == QStringLiteral("Remote Path: /site"); }));
    const int count = int(uploadList->size());
    QCOMPARE(::kill(pid_t(server.pid()), SIGSTOP), 0);
    // The window keeps handling events while it waits.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    const qint64 ms = clock.elapsed();
    ::kill(pid_t(server.pid()), SIGCONT);
    QVERIFY2(ms >= 1500 && ms < 20000, qPrintable(QString::number(ms)));
    QVERIFY(ticks >= 10);
    QCOMPARE(w->filesSent(), 0);
    QCOMPARE(w->failedFiles().size(), count);
    QVERIFY2(w->failedFiles().at(0).contains(QStringLiteral("did not answer in time")),
             qPrintable(w->failedFiles().join('\n')));
    QVERIFY(w->isVisible());
    QVERIFY(f.script->messages().constLast().startsWith(QStringLiteral("0 of %1 files uploaded.").arg(count)));
#endif
}

void UploadTest::throughProxy_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Socks5") << "Socks5";
    QTest::newRow("Socks4") << "Socks4";
    QTest::newRow("Web Standard") << "Web Standard";
}

// The proxy set in the proxy window carries the upload.
void UploadTest::throughProxy()
{
    QFETCH(QString, type);
    LoopbackServer server(QStringLiteral("ftp"), root->path());
    LoopbackServer proxy(QStringLiteral("proxy"), root->path());
    QVERIFY(server.ready() && proxy.ready());
    const QStringList files = f.savedChat();
    ServerProfile p = loopbackProfile(server.port());
    QVERIFY(saveProfiles({p}));
    startUpload(files, f.design->folder);
    showProxyWindow(f.manager());
    ProxyWindow *pw = proxyWindow();
    pw->ui->hostEdit->setText(QStringLiteral("127.0.0.1"));
    pw->ui->portEdit->setValue(proxy.port());
    pw->ui->typeCombo->setCurrentText(type);
    QTest::mouseClick(pw->ui->okButton, Qt::LeftButton);

    f.manager()->ui->siteTree->setCurrentItem(f.manager()->ui->siteTree->topLevelItem(0));
    QTest::mouseClick(f.manager()->ui->connectButton, Qt::LeftButton);
    UploadWindow *w = f.upload();
    QVERIFY2(w->ui->statusLabel->text() == QStringLiteral("Connected"), qPrintable(f.logText()));
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    QCOMPARE(w->filesSent(), int(files.size()));
    QVERIFY(w->isVisible());
    QCOMPARE(w->ui->resultLabel->text(),
             QStringLiteral("%1 files went to the folder /site on 127.0.0.1.").arg(files.size()));
    QTest::mouseClick(w->ui->closeButton, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    for (const QString &name : files)
        QCOMPARE(readFile(site + QLatin1Char('/') + name), readFile(f.chatFolder + name));
    QVERIFY(proxy.output().contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(server.port())));
}

bool UploadTest::showsFolder(const QString &path)
{
    const bool shown = QTest::qWaitFor([&] {
        return UploadFixture::upload()->ui->remotePathLabel->text() == QStringLiteral("Remote Path: ") + path &&
               UploadFixture::upload()->ui->statusLabel->text() == QStringLiteral("Connected");
    });
    if (!shown)
        qWarning("shows %s | %s", qPrintable(UploadFixture::upload()->ui->remotePathLabel->text()),
                 qPrintable(UploadFixture::upload()->ui->statusLabel->text()));
    return shown;
}

// The user finds the folder the address points to: opens folders by double
// click and Enter, goes up, makes a new one, and uploads into the folder
// shown, the light chat's scripts into a lightchat folder made there.
void UploadTest::foldersOnTheServer()
{
    QVERIFY(QDir().mkpath(site + QStringLiteral("/old/deeper")));
    QVERIFY(writeFile(site + QStringLiteral("/old/keep.txt"), "kept"));
    LoopbackServer server(QStringLiteral("ftp"), root->path());
    QVERIFY(server.ready());
    connectWindow(loopbackProfile(server.port()));
    UploadWindow *w = f.upload();
    QVERIFY(showsFolder(QStringLiteral("/site")));
    QTreeWidget *view = w->ui->remoteFolder;
    auto row = [view](const QString &text) {
        const QList<QTreeWidgetItem *> found = view->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.constFirst();
    };
    QVERIFY(row(QStringLiteral("old/")));

    // A double click opens a folder; a file is no folder.
    view->scrollToItem(row(QStringLiteral("old/")));
    // As the window system delivers a double click: press, release, press, double click.
    const QPoint at = view->viewport()->mapTo(w, view->visualItemRect(row(QStringLiteral("old/"))).center());
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, at);
    QVERIFY(showsFolder(QStringLiteral("/site/old")));
    QVERIFY(row(QStringLiteral("keep.txt")) && row(QStringLiteral("deeper/")));
    view->setCurrentItem(row(QStringLiteral("keep.txt")));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(w->ui->statusLabel->text(), QStringLiteral("Connected")); // nothing asked of the server
    // Enter opens one too; Backspace and Up go back up.
    view->setFocus();
    view->setCurrentItem(row(QStringLiteral("deeper/")));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(showsFolder(QStringLiteral("/site/old/deeper")));
    QTest::keyClick(view, Qt::Key_Backspace);
    QVERIFY(showsFolder(QStringLiteral("/site/old")));
    QTest::mouseClick(w->ui->upButton, Qt::LeftButton);
    QVERIFY(showsFolder(QStringLiteral("/site")));

    // A folder name that cannot be one is refused; a folder that exists
    // cannot be made again; a new one is made and opened.
    f.script->path(QStringLiteral("a/b"));
    QTest::mouseClick(w->ui->newFolderButton, Qt::LeftButton);
    QVERIFY(f.script->messages().constLast().contains(QStringLiteral("cannot be a folder name")));
    f.script->path(QStringLiteral("old"));
    QTest::mouseClick(w->ui->newFolderButton, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] {
        return f.script->messages().constLast().startsWith(
            QStringLiteral("The folder old could not be made in /site."));
    }));
    f.script->path(QStringLiteral("chat2"));
    QTest::mouseClick(w->ui->newFolderButton, Qt::LeftButton);
    QVERIFY(showsFolder(QStringLiteral("/site/chat2")));
    QVERIFY(QFileInfo(site + QStringLiteral("/chat2")).isDir());

    // Upload Files Here: into the folder shown, and nowhere else.
    const QStringList files = *uploadList;
    QVERIFY(files.contains(QStringLiteral("lightchat/rivuchat.js")));
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    QVERIFY2(w->failedFiles().isEmpty(), qPrintable(w->failedFiles().join('\n')));
    for (const QString &name : files) {
        QCOMPARE(readFile(site + QStringLiteral("/chat2/") + name), readFile(f.chatFolder + name));
        QVERIFY(!QFile::exists(site + QLatin1Char('/') + name));
    }
    QCOMPARE(w->ui->resultLabel->text(),
             QStringLiteral("%1 files went to the folder /site/chat2 on 127.0.0.1.").arg(files.size()));
    QVERIFY(w->isVisible());
}

// The folder a chat went to is offered at its next upload to that server;
// another chat of the same site still starts at the profile's folder.
void UploadTest::folderRememberedPerChat()
{
    QVERIFY(QDir().mkpath(site + QStringLiteral("/first")));
    LoopbackServer server(QStringLiteral("ftp"), root->path());
    QVERIFY(server.ready());
    const ServerProfile profile = loopbackProfile(server.port());
    const UploadChat first{f.chatFolder + QStringLiteral("mychat.xml"), QString(), {}};
    connectWindow(profile, first);
    UploadWindow *w = f.upload();
    QVERIFY(showsFolder(QStringLiteral("/site")));
    w->openRemoteFolder(QStringLiteral("first"));
    QVERIFY(showsFolder(QStringLiteral("/site/first")));
    QTest::mouseClick(w->ui->uploadButton, Qt::LeftButton);
    QVERIFY(QFile::exists(site + QStringLiteral("/first/mychat.xml")));
    QTest::mouseClick(w->ui->closeButton, Qt::LeftButton);

    // The same chat again: straight into its folder.
    startUpload({QStringLiteral("mychat.xml")}, f.chatFolder, first);
    w->connectSite(profile.host, profile.user, profile.password, profile, profile.port);
    QVERIFY(showsFolder(QStringLiteral("/site/first")));
    QTest::mouseClick(w->ui->closeButton, Qt::LeftButton);
    // Another chat: the profile's folder. The same chat on another server
    // name: the profile's folder too.
    startUpload({QStringLiteral("mychat.xml")}, f.chatFolder,
                {f.chatFolder + QStringLiteral("other.xml"), QString(), {}});
    w->connectSite(profile.host, profile.user, profile.password, profile, profile.port);
    QVERIFY(showsFolder(QStringLiteral("/site")));
    QTest::mouseClick(w->ui->closeButton, Qt::LeftButton);
    ServerProfile byName = profile;
    byName.host = QStringLiteral("localhost");
    startUpload({QStringLiteral("mychat.xml")}, f.chatFolder, first);
    w->connectSite(byName.host, byName.user, byName.password, byName, byName.port);
    QVERIFY(showsFolder(QStringLiteral("/site")));
}

QTEST_MAIN(UploadTest)
#include "tst_upload.moc"
