// The transfer against real servers on 127.0.0.1: FTP, FTP over TLS (explicit
// and implicit), SFTP, through proxies, and the ways a session goes wrong.

#include "common/readFile.h"
#include "ftpTransfer.h"
#include "loopbackServer.h"
#include "settingsKey.h"
#include "trustScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace {

// One captured ftpReply signal: the command the reply answers, the numeric reply code and the
// server's text. Tests search these by command and code, for example PASS answered with 230.
struct Reply
{
    QString command;
    int code;
    QString text;
};

// Everything a transfer reports, in arrival order.
struct Recorder
{
    // Each commandSent string in the order it was sent. Tests filter it by prefix (USER, STOR) and
    // check that a command was never sent.
    QStringList commands;
    QList<Reply> replies;
    // A reply line puts the code before the command, so section(' ', 2) of "< 230 PASS secret"
    // gives back "PASS secret". uploadSession relies on this to pair each reply with the last
    // command before it.
    QStringList dialogue; // "> command" and "< code command" in the order they came
    // Pairs of (position, total) as reported. uploadSession clears this before each file, so
    // last() is that file's final report.
    QList<QPair<qint64, qint64>> progress;
    // One (code, text) entry per finished request, in completion order. The index counts every
    // request since attach, not just those since the last wait.
    QList<QPair<int, QString>> dones;
    // The code each connected signal carried: 0 after a good login, the error code after a failed
    // one.
    QList<int> connects;
    QList<QList<FtpItem>> listings;
    int disconnects = 0;

    // The transfer is the context object of every connection, so the lambdas are disconnected when
    // the transfer is destroyed.
    void attach(FtpTransfer &t)
    {
        QObject::connect(&t, &FtpTransfer::commandSent, &t, [this](const QString &c) {
            commands << c;
            dialogue << QStringLiteral("> ") + c;
        });
        QObject::connect(&t, &FtpTransfer::ftpReply, &t, [this](const QString &c, int code, const QString &text) {
            replies.append({c, code, text});
            dialogue << QStringLiteral("< %1 %2").arg(code).arg(c);
        });
        QObject::connect(&t, &FtpTransfer::progress, &t, [this](qint64 p, qint64 total) {
            progress.append({p, total});
        });
        QObject::connect(&t, &FtpTransfer::done, &t, [this](int code, const QString &text) {
            dones.append({code, text});
        });
        QObject::connect(&t, &FtpTransfer::connected, &t, [this](int code, const QString &) { connects << code; });
        QObject::connect(&t, &FtpTransfer::listItems, &t, [this](const QList<FtpItem> &items) { listings << items; });
        QObject::connect(&t, &FtpTransfer::disconnected, &t, [this] { ++disconnects; });
    }

    // Runs the event loop until at least count done signals have arrived in total, or ms pass.
    // Because the count is cumulative, the second request after a folder open waits for 2, not 1.
    bool waitDone(int count, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return dones.size() >= count; }, ms);
    }
};

// Bytes differ from each other, but the generator is seeded from the size alone, so a given size
// gives the same content on every run. Only the low byte of each 32-bit output is kept.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(quint32(size) * 2654435761u);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.generate() & 0xFF);
    return data;
}

// True only if the file opened for writing (which truncates it) and every byte of data was
// written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Settings key under which remembered identities sit, one subkey per "host:port".
const QString trustedHosts = QStringLiteral("Software\\Marrowind Software\\Internet\\Trusted Hosts");

// Reads one remembered identity ("Certificate" or "Host Key" in these tests) for the loopback host
// on the given port. Tests take an empty result to mean nothing was remembered.
QString rememberedTrust(int port, const QString &valueName)
{
    auto settings = openUserSettings();
    return SettingsKey(*settings, trustedHosts).subKey(QStringLiteral("127.0.0.1:%1").arg(port)).value(valueName);
}

// Fixed loopback host and credentials. Some tests overwrite host or password afterwards.
// connectFails compares elapsed milliseconds with timeout * 1000, so the value is read as seconds.
void configure(FtpTransfer &t, int port, int protocol, int timeout = 15)
{
    t.host = QStringLiteral("127.0.0.1");
    t.login = QStringLiteral("user");
    t.password = QStringLiteral("secret");
    t.port = port;
    t.protocol = protocol;
    t.timeout = timeout;
}

// Sends the session through the test proxy on 127.0.0.1 as the given type.
void useProxy(FtpTransfer &t, const QString &type, int port)
{
    t.proxyType = type;
    t.proxyHost = QStringLiteral("127.0.0.1");
    t.proxyPort = port;
}

// Connects and reports a failure as text, so a test can QVERIFY2 on it.
QString tryConnect(FtpTransfer &t)
{
    // Returns an empty string on success. On failure it returns the FtpError code and text, so
    // callers can use isEmpty() as the pass condition.
    try {
        t.connectToHost();
        return QString();
    } catch (const FtpError &e) {
        return QStringLiteral("connect failed: %1 %2").arg(e.code()).arg(e.text());
    }
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies rows for the slot of the same
// name. All tests share one temporary config folder for the whole run.
class FtpTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uploadSession_data();
    void uploadSession();
    void throughProxy_data();
    void throughProxy();
    void throughRelay();
    void connectFails_data();
    void connectFails();
    void failedRequestsKeepSession_data();
    void failedRequestsKeepSession();
    void droppedInTransfer();
    void strictServer();
    void frozenServer();
    void cancel_data();
    void cancel();
    void unknownIdentityRefused_data();
    void unknownIdentityRefused();
    void trustIsRemembered_data();
    void trustIsRemembered();
    void changedIdentityRefused_data();
    void changedIdentityRefused();

private:
    // Lives as long as the test object. Its path is exported as XDG_CONFIG_HOME in initTestCase,
    // before any test opens the settings store.
    QTemporaryDir config;
};

void FtpTransferTest::initTestCase()
{
    QVERIFY(config.isValid());
    // initTestCase runs once before every other slot, so the variable is already set when any
    // transfer is created.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
}

void FtpTransferTest::uploadSession_data()
{
    // mode picks what the LoopbackServer serves, protocol is the value given to FtpTransfer, and
    // asksTrust says whether an identity prompt is expected. Only the two plain FTP rows expect no
    // prompt.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<bool>("asksTrust");
    QTest::newRow("FTP") << "ftp" << 0 << true << false;
    QTest::newRow("FTP active") << "ftp" << 0 << false << false;
    QTest::newRow("FTP + SSL") << "ftpes" << 2 << true << true;
    QTest::newRow("FTP + SSL + Data") << "ftpes" << 3 << true << true;
    QTest::newRow("FTP + SSL Implicit") << "ftps" << 4 << true << true;
    QTest::newRow("SFTP") << "sftp" << 1 << true << true;
}

// A whole session as the upload window runs it: connect, open the start
// folder, send several files on the one connection, set a permission,
// disconnect.
void FtpTransferTest::uploadSession()
{
    QFETCH(QString, mode);
    QFETCH(int, protocol);
    QFETCH(bool, passive);
    QFETCH(bool, asksTrust);

    // root is the folder the server serves; local holds the files being sent.
    QTemporaryDir root, local;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("site")));
    QVERIFY(writeFile(root.filePath(QStringLiteral("site/old.txt")), "old"));
    LoopbackServer server(mode, root.path());
    QVERIFY2(server.ready(), qPrintable(server.errors()));

    // One "trust once" answer is queued. Rows without an identity prompt leave it unused, and the
    // checks below see zero questions.
    TrustScript script;
    script.answer(TrustAnswer::Once);
    FtpTransfer t;
    script.attach(t);
    configure(t, server.port(), protocol);
    t.passive = passive;
    Recorder rec;
    rec.attach(t);

    // connectToHost returns only after the login has ended. After it there must be exactly one
    // connected signal, and it must carry 0.
    const QString failure = tryConnect(t);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + QLatin1Char(' ') + server.errors()));
    QCOMPARE(rec.connects, QList<int>{0});
    QVERIFY(t.connectionState() != 0);
    QCOMPARE(t.currentFolder(), QStringLiteral("/"));
    if (asksTrust) {
        QCOMPARE(script.asked.size(), size_t(1));
        const TrustQuestion &q = script.asked.front();
        QVERIFY2(q.fingerprint.contains(server.fingerprint()), qPrintable(q.fingerprint));
        QCOMPARE(q.host, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    } else {
        QCOMPARE(script.asked.size(), size_t(0));
    }

    // Opening a folder is asynchronous and ends with one done. It must also produce one listing:
    // old.txt, 3 bytes, not a folder.
    t.openFolder(QStringLiteral("site"));
    QVERIFY(rec.waitDone(1));
    QCOMPARE(rec.dones[0].first, 0);
    QCOMPARE(t.currentFolder(), QStringLiteral("/site"));
    QCOMPARE(rec.listings.size(), 1);
    QCOMPARE(rec.listings[0].size(), 1);
    QCOMPARE(rec.listings[0][0].name, QStringLiteral("old.txt"));
    QCOMPARE(rec.listings[0][0].size, 3);
    QVERIFY(!rec.listings[0][0].isFolder);

    // Sizes run from a single byte up to 1500000 bytes, and one name contains a space, all sent on
    // the same connection.
    const QStringList names{QStringLiteral("one.bin"), QStringLiteral("with blank.bin"), QStringLiteral("big.bin")};
    const QList<int> sizes{1, 70000, 1500000};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = local.filePath(names[i]);
        QVERIFY(writeFile(path, randomBytes(sizes[i])));
        // Cleared so the progress checks below see only this file's reports.
        rec.progress.clear();
        t.sendFile(path, names[i]);
        // One done came from the folder open, and each file adds one, so file i waits for 2 + i in
        // total. For big.bin (i = 2) that is 4.
        QVERIFY(rec.waitDone(2 + i));
        QVERIFY2(rec.dones.last().first == 0, qPrintable(rec.dones.last().second));
        QVERIFY(!rec.progress.isEmpty());
        // The last report must be (size, size), for example (70000, 70000), and positions must
        // never go backwards between reports.
        QCOMPARE(rec.progress.last(), (QPair<qint64, qint64>(sizes[i], sizes[i])));
        for (int k = 1; k < rec.progress.size(); ++k)
            QVERIFY(rec.progress[k].first >= rec.progress[k - 1].first);
    }
    // Each uploaded file must match its local source byte for byte.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(readFile(root.filePath(QStringLiteral("site/") + names[i])) == readFile(local.filePath(names[i])),
                 qPrintable(names[i]));

    // The raw command carries its own CRLF. The reply is recorded against the command without it,
    // as the find_if below shows.
    t.sendCommand(QStringLiteral("SITE CHMOD 640 with blank.bin\r\n"));
    // Five dones in total: one folder open, three files and this command.
    QVERIFY(rec.waitDone(5));
    QVERIFY2(rec.dones.last().first == 0, qPrintable(rec.dones.last().second));
    // Mode 640 is owner read/write plus group read. Qt also sets the User flags because the test
    // process owns the file.
    const QFileDevice::Permissions mode640 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                             QFileDevice::WriteUser | QFileDevice::ReadGroup;
    QCOMPARE(QFile::permissions(root.filePath(QStringLiteral("site/with blank.bin"))), mode640);

    // Disconnecting completes asynchronously, so the test waits for the disconnected signal before
    // checking the state is 0.
    t.finishTransfers();
    t.disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return rec.disconnects == 1; }, 10000));
    QCOMPARE(t.connectionState(), 0);

    // The dialogue: one login for the whole session, the password command
    // sent as it is, each reply after the command it answers.
    QCOMPARE(rec.commands.filter(QRegularExpression(QStringLiteral("^USER "))).size(), 1);
    // The index of the exact login commands. USER must come before PASS, and the whole dialogue is
    // printed if it does not.
    const int user = rec.commands.indexOf(QStringLiteral("USER user"));
    const int pass = rec.commands.indexOf(QStringLiteral("PASS secret"));
    QVERIFY2(user >= 0 && pass > user, qPrintable(rec.dialogue.join(QLatin1Char('\n'))));
    QVERIFY(std::any_of(rec.replies.begin(), rec.replies.end(),
                        [](const Reply &r) { return r.command == QLatin1String("PASS secret") && r.code == 230; }));
    QCOMPARE(rec.commands.filter(QRegularExpression(QStringLiteral("^STOR "))),
             QStringList({QStringLiteral("STOR one.bin"), QStringLiteral("STOR with blank.bin"),
                          QStringLiteral("STOR big.bin")}));
    const auto chmod = std::find_if(rec.replies.begin(), rec.replies.end(), [](const Reply &r) {
        return r.command == QLatin1String("SITE CHMOD 640 with blank.bin");
    });
    QVERIFY(chmod != rec.replies.end());
    QCOMPARE(chmod->code, 200);
    QVERIFY(chmod->text.contains(QLatin1String("SITE CHMOD")));
    // Walks the dialogue in order. Every reply line must name the command most recently sent
    // before it.
    QString lastCommand;
    for (const QString &line : rec.dialogue) {
        if (line.startsWith(QLatin1String("> ")))
            lastCommand = line.mid(2);
        else
            QCOMPARE(line.section(QLatin1Char(' '), 2), lastCommand);
    }
    // Only the FTP rows must end the session with QUIT.
    if (protocol != FtpTransfer::ProtocolSftp)
        QCOMPARE(rec.commands.last(), QStringLiteral("QUIT"));
}

// A host that keeps users out of its root folder and offers a drop folder
// that takes files but refuses to be listed.
void FtpTransferTest::strictServer()
{
    // The "strict" server mode offers only the dropbox folder in its root.
    QTemporaryDir root, local;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("dropbox")));
    LoopbackServer server(QStringLiteral("strict"), root.path());
    QVERIFY2(server.ready(), qPrintable(server.errors()));
    FtpTransfer t;
    configure(t, server.port(), FtpTransfer::ProtocolFtp);
    Recorder rec;
    rec.attach(t);

    // Logging in asks for no folder, so the root's refusal does not matter.
    const QString failure = tryConnect(t);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + QLatin1Char(' ') + rec.dialogue.join(QLatin1Char('\n'))));
    // No CWD may be sent while logging in.
    QVERIFY(rec.commands.filter(QRegularExpression(QStringLiteral("^CWD "))).isEmpty());

    // The drop folder is entered but its listing refused: the open fails, and
    // the folder is current all the same.
    t.openFolder(QStringLiteral("dropbox"));
    // The open ends with a non-zero done, yet the current folder has already moved to /dropbox and
    // the session stays up.
    QVERIFY(rec.waitDone(1));
    QVERIFY(rec.dones[0].first != 0);
    QCOMPARE(t.currentFolder(), QStringLiteral("/dropbox"));
    QVERIFY(t.connectionState() != 0);
    const QString path = local.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeFile(path, "dropped"));
    // The upload goes into the current folder, so the file must land in dropbox and not in the
    // server root.
    t.sendFile(path, QStringLiteral("a.txt"));
    QVERIFY(rec.waitDone(2));
    QVERIFY2(rec.dones[1].first == 0, qPrintable(rec.dones[1].second));
    QCOMPARE(readFile(root.filePath(QStringLiteral("dropbox/a.txt"))), QByteArray("dropped"));
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("a.txt"))));

    // A folder the server will not let us into changes nothing.
    t.openFolder(QStringLiteral("/"));
    QVERIFY(rec.waitDone(3));
    QVERIFY(rec.dones[2].first != 0);
    QCOMPARE(t.currentFolder(), QStringLiteral("/dropbox"));
    t.disconnectFromHost();
}

// A relay proxy speaks HTTP and does the FTP work itself: files and listings
// pass, a raw command cannot and says so rather than passing for done.
void FtpTransferTest::throughRelay()
{
    QTemporaryDir root, local;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("site")));
    QVERIFY(writeFile(root.filePath(QStringLiteral("site/old.txt")), "old"));
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    // A second server in proxy mode. Its output() lists the lines it logged while relaying.
    LoopbackServer proxy(QStringLiteral("proxy"), root.path());
    QVERIFY(server.ready() && proxy.ready());

    FtpTransfer t;
    configure(t, server.port(), FtpTransfer::ProtocolFtp);
    // "Relay" sends every request through the proxy's HTTP front instead of a tunnel to the FTP
    // server.
    useProxy(t, QStringLiteral("Relay"), proxy.port());
    Recorder rec;
    rec.attach(t);
    const QString failure = tryConnect(t);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    t.openFolder(QStringLiteral("site"));
    QVERIFY(rec.waitDone(1));
    QVERIFY2(rec.dones[0].first == 0, qPrintable(rec.dones[0].second));
    QCOMPARE(rec.listings.size(), 1);
    QCOMPARE(rec.listings[0].size(), 1);
    QCOMPARE(rec.listings[0][0].name, QStringLiteral("old.txt"));
    const QByteArray data = randomBytes(20000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("p.bin")), data));
    t.sendFile(local.filePath(QStringLiteral("p.bin")), QStringLiteral("p.bin"));
    QVERIFY(rec.waitDone(2));
    QVERIFY2(rec.dones[1].first == 0, qPrintable(rec.dones[1].second));
    QCOMPARE(readFile(root.filePath(QStringLiteral("site/p.bin"))), data);
    // The proxy saw the upload as a PUT of the full path, built from the current folder /site and
    // the file name.
    const QStringList relayed = proxy.output();
    QVERIFY2(relayed.contains(QStringLiteral("RELAY PUT /site/p.bin")), qPrintable(relayed.join(QLatin1Char('|'))));
    // A raw command through a relay must end with ErrorCommandNotSupported and the fixed message,
    // not with code 0.
    t.sendCommand(QStringLiteral("SITE CHMOD 640 p.bin\r\n"));
    QVERIFY(rec.waitDone(3));
    QCOMPARE(rec.dones[2].first, int(FtpTransfer::ErrorCommandNotSupported));
    QCOMPARE(rec.dones[2].second, QStringLiteral("The command cannot be sent through a relay proxy."));
    // The log shows each request line, never the password.
    QVERIFY2(
        rec.commands.contains(QStringLiteral("PUT ftp://user@127.0.0.1:%1/%2Fsite/p.bin HTTP/1.1").arg(server.port())),
        qPrintable(rec.commands.join(QLatin1Char('\n'))));
    // No command or reply line may hold the password in clear, nor the second fixed string checked
    // here.
    QVERIFY(std::none_of(rec.dialogue.begin(), rec.dialogue.end(), [](const QString &l) {
        return l.contains(QLatin1String("secret")) || l.contains(QLatin1String("dXNlcjpzZWNyZXQ"));
    }));
    // The upload's PUT must have been answered with 201.
    QVERIFY(std::any_of(rec.replies.begin(), rec.replies.end(),
                        [](const Reply &r) { return r.command.startsWith(QLatin1String("PUT ")) && r.code == 201; }));
    t.disconnectFromHost();
}

void FtpTransferTest::throughProxy_data()
{
    // Each name is passed unchanged as proxyType.
    QTest::addColumn<QString>("type");
    QTest::newRow("Socks4") << "Socks4";
    QTest::newRow("Socks4a") << "Socks4a";
    QTest::newRow("Socks5") << "Socks5";
    QTest::newRow("Web Standard") << "Web Standard";
}

// Each proxy type really carries the session: the proxy reports the tunnels.
void FtpTransferTest::throughProxy()
{
    // Only plain FTP is used here, so no identity prompt is involved. The proxy must log a CONNECT
    // to the server's control port, which proves the session went through it.
    QFETCH(QString, type);
    QTemporaryDir root, local;
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    LoopbackServer proxy(QStringLiteral("proxy"), root.path());
    QVERIFY(server.ready() && proxy.ready());

    FtpTransfer t;
    configure(t, server.port(), FtpTransfer::ProtocolFtp);
    useProxy(t, type, proxy.port());
    Recorder rec;
    rec.attach(t);
    const QString failure = tryConnect(t);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QByteArray data = randomBytes(20000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("p.bin")), data));
    t.sendFile(local.filePath(QStringLiteral("p.bin")), QStringLiteral("p.bin"));
    QVERIFY(rec.waitDone(1));
    QCOMPARE(rec.dones[0].first, 0);
    QCOMPARE(readFile(root.filePath(QStringLiteral("p.bin"))), data);
    QVERIFY(proxy.output().contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(server.port())));
}

void FtpTransferTest::connectFails_data()
{
    // Rows with a silent server use a 2-second timeout and expect code 28; for those, connectFails
    // also checks that the wait lasted about that long.
    QTest::addColumn<QString>("mode"); // the server to start, or none
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("replyCode"); // a reply the server must have sent, or 0
    // Named once so the first row can use the enum value.
    const int hostNotFound = FtpTransfer::ErrorHostNotFound;
    // An empty mode starts no server. The .invalid top-level domain is reserved, so the name
    // lookup cannot succeed.
    QTest::newRow("unknown host") << ""
                                  << "no-such-host.invalid" << 0 << "secret" << 5 << hostNotFound << 0;
    QTest::newRow("refused port") << "refused"
                                  << "127.0.0.1" << 0 << "secret" << 5 << 7 << 0;
    QTest::newRow("wrong password FTP") << "ftp"
                                        << "127.0.0.1" << 0 << "wrong" << 10 << 67 << 530;
    QTest::newRow("wrong password SFTP") << "sftp"
                                         << "127.0.0.1" << 1 << "wrong" << 10 << 67 << 530;
    QTest::newRow("silent server FTP") << "silent"
                                       << "127.0.0.1" << 0 << "secret" << 2 << 28 << 0;
    QTest::newRow("silent server FTPS") << "silent"
                                        << "127.0.0.1" << 4 << "secret" << 2 << 28 << 0;
    QTest::newRow("silent server SFTP") << "silent"
                                        << "127.0.0.1" << 1 << "secret" << 2 << 28 << 0;
}

void FtpTransferTest::connectFails()
{
    QFETCH(QString, mode);
    QFETCH(QString, host);
    QFETCH(int, protocol);
    QFETCH(QString, password);
    QFETCH(int, timeout);
    QFETCH(int, code);
    QFETCH(int, replyCode);

    QTemporaryDir root;
    std::unique_ptr<LoopbackServer> server;
    // 21 is used only by the unknown-host row, which never reaches a port.
    int port = 21;
    if (mode == QLatin1String("refused")) {
        // The probe takes a free local port and is destroyed when this block ends, so nothing
        // listens there by the time connectToHost runs.
        QTcpServer probe; // a port nobody listens on any more
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } else if (!mode.isEmpty()) {
        // Held outside the if block so the server keeps running until the test ends.
        server = std::make_unique<LoopbackServer>(mode, root.path());
        QVERIFY(server->ready());
        port = server->port();
    }

    TrustScript script;
    script.answer(TrustAnswer::Once);
    FtpTransfer t;
    script.attach(t);
    configure(t, port, protocol, timeout);
    // Overrides the defaults from configure with this row's host and password.
    t.host = host;
    t.password = password;
    Recorder rec;
    rec.attach(t);

    QElapsedTimer clock;
    clock.start();
    // -1 means nothing was thrown, so a connect that unexpectedly succeeds fails the comparison
    // below.
    int thrown = -1;
    try {
        t.connectToHost();
    } catch (const FtpError &e) {
        thrown = e.code();
    }
    const qint64 ms = clock.elapsed();
    // The thrown code, lastErrorCode() and the single connected signal must all carry the same
    // code, and the state must be back to 0.
    QCOMPARE(thrown, code);
    QCOMPARE(t.lastErrorCode(), code);
    QCOMPARE(rec.connects, QList<int>{code});
    QCOMPARE(t.connectionState(), 0);
    // Every row must end within timeout + 5 seconds. For code 28 it must also last at least
    // timeout * 1000 - 500 ms, so a 2-second row must take between 1500 and 7000 ms.
    QVERIFY2(ms < (timeout + 5) * 1000, qPrintable(QString::number(ms)));
    if (code == 28)
        QVERIFY2(ms >= timeout * 1000 - 500, qPrintable(QString::number(ms)));
    if (code == FtpTransfer::ErrorHostNotFound)
        QCOMPARE(FtpTransfer::describeError(t.lastErrorCode()), QStringLiteral("Host not found."));
    // For the wrong-password rows, the server's 530 must be among the replies, showing that the
    // server itself refused the login.
    if (replyCode)
        QVERIFY(std::any_of(rec.replies.begin(), rec.replies.end(),
                            [replyCode](const Reply &r) { return r.code == replyCode; }));
}

void FtpTransferTest::failedRequestsKeepSession_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("protocol");
    QTest::newRow("FTP") << "ftp" << 0;
    QTest::newRow("SFTP") << "sftp" << 1;
}

// A missing local file and a refused command end their own request only: the
// session goes on with the next file on the same connection.
void FtpTransferTest::failedRequestsKeepSession()
{
    QFETCH(QString, mode);
    QFETCH(int, protocol);
    QTemporaryDir root, local;
    LoopbackServer server(mode, root.path());
    QVERIFY(server.ready());
    TrustScript script;
    script.answer(TrustAnswer::Once);
    FtpTransfer t;
    script.attach(t);
    configure(t, server.port(), protocol);
    Recorder rec;
    rec.attach(t);
    QVERIFY(tryConnect(t).isEmpty());

    // All three requests are queued without waiting. They finish in order, so dones[0..2] match
    // them one to one.
    t.sendFile(local.filePath(QStringLiteral("absent.bin")), QStringLiteral("absent.bin"));
    t.sendCommand(QStringLiteral("SITE CHMOD 644 nothere.bin\r\n"));
    QVERIFY(writeFile(local.filePath(QStringLiteral("real.bin")), "real"));
    t.sendFile(local.filePath(QStringLiteral("real.bin")), QStringLiteral("real.bin"));
    QVERIFY(rec.waitDone(3));
    // A missing local file gives ErrorLocalFile. The chmod is refused by the server with a 5xx
    // reply, yet the third request still succeeds.
    QCOMPARE(rec.dones[0].first, int(FtpTransfer::ErrorLocalFile));
    QVERIFY(rec.dones[1].first != 0);
    QVERIFY(std::any_of(rec.replies.begin(), rec.replies.end(), [](const Reply &r) {
        return r.command == QLatin1String("SITE CHMOD 644 nothere.bin") && r.code >= 500;
    }));
    QCOMPARE(rec.dones[2].first, 0);
    QCOMPARE(readFile(root.filePath(QStringLiteral("real.bin"))), QByteArray("real"));
    // Still connected, with no disconnect and a single USER: the same login served all three
    // requests.
    QVERIFY(t.connectionState() != 0);
    QCOMPARE(rec.disconnects, 0);
    QCOMPARE(rec.commands.filter(QRegularExpression(QStringLiteral("^USER "))).size(), 1);
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("absent.bin"))));
}

// The server cuts both connections in the middle of a file.
void FtpTransferTest::droppedInTransfer()
{
    QTemporaryDir root, local;
    // The server is started with a drop-after option. The 4 MiB file (4 << 20 bytes) is far larger
    // than the value given.
    LoopbackServer server(QStringLiteral("drop"), root.path(),
                          {QStringLiteral("--drop-after"), QStringLiteral("262144")});
    QVERIFY(server.ready());
    FtpTransfer t;
    // Timeout of 5 seconds. The failed done must come within 15 seconds, followed by exactly one
    // disconnected signal.
    configure(t, server.port(), FtpTransfer::ProtocolFtp, 5);
    Recorder rec;
    rec.attach(t);
    QVERIFY(tryConnect(t).isEmpty());
    QVERIFY(writeFile(local.filePath(QStringLiteral("big.bin")), randomBytes(4 << 20)));
    QElapsedTimer clock;
    clock.start();
    t.sendFile(local.filePath(QStringLiteral("big.bin")), QStringLiteral("big.bin"));
    QVERIFY(rec.waitDone(1, 20000));
    QVERIFY(clock.elapsed() < 15000);
    QVERIFY(rec.dones[0].first != 0);
    QVERIFY(QTest::qWaitFor([&] { return rec.disconnects == 1; }, 5000));
    QCOMPARE(t.connectionState(), 0);

    // Nothing more goes out on a lost connection.
    t.sendFile(local.filePath(QStringLiteral("big.bin")), QStringLiteral("again.bin"));
    QVERIFY(rec.waitDone(2));
    QCOMPARE(rec.dones[1].first, int(FtpTransfer::ErrorNotConnected));
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("again.bin"))));
}

// The server process stops dead after the login: a request ends at the
// time-out, and dropping a transfer object does not wait on it at all.
void FtpTransferTest::frozenServer()
{
#ifndef Q_OS_UNIX
    QSKIP("stopping a process needs POSIX signals");
#else
    QTemporaryDir root, local;
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    QVERIFY(server.ready());
    // The first transfer is held by pointer so that destroying it can be timed. Only the second
    // one is recorded.
    auto first = std::make_unique<FtpTransfer>();
    FtpTransfer second;
    configure(*first, server.port(), FtpTransfer::ProtocolFtp, 2);
    configure(second, server.port(), FtpTransfer::ProtocolFtp, 2);
    Recorder rec;
    rec.attach(second);
    QVERIFY(tryConnect(*first).isEmpty());
    QVERIFY(tryConnect(second).isEmpty());
    QVERIFY(writeFile(local.filePath(QStringLiteral("f.bin")), "data"));

    // SIGSTOP freezes the server process after both sessions have logged in, so it accepts nothing
    // and answers nothing.
    QCOMPARE(::kill(pid_t(server.pid()), SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    // The request is timed first, then the destruction of the first transfer.
    second.sendFile(local.filePath(QStringLiteral("f.bin")), QStringLiteral("f.bin"));
    const bool ended = rec.waitDone(1, 15000);
    const qint64 requestMs = clock.elapsed();
    clock.restart();
    first.reset();
    const qint64 dropMs = clock.elapsed();
    ::kill(pid_t(server.pid()), SIGCONT);

    QVERIFY(ended);
    QCOMPARE(rec.dones[0].first, 28);
    // With a 2-second timeout, the request must end with code 28 between 1500 and 7000 ms.
    // Destroying the idle first transfer must take under a second.
    QVERIFY2(requestMs >= 1500 && requestMs < 7000, qPrintable(QString::number(requestMs)));
    QVERIFY2(dropMs < 1000, qPrintable(QString::number(dropMs)));
#endif
}

void FtpTransferTest::cancel_data()
{
    // The connecting rows cancel through a single-shot timer. It can only fire once connectToHost
    // processes events, so a delay of 0 cancels at the earliest such point and 300 ms cancels
    // during the wait.
    QTest::addColumn<bool>("whileConnecting");
    QTest::addColumn<int>("afterMs");
    QTest::newRow("during a transfer") << false << 0;
    QTest::newRow("while connecting") << true << 300;
    QTest::newRow("before connecting starts") << true << 0;
}

void FtpTransferTest::cancel()
{
    QFETCH(bool, whileConnecting);
    QFETCH(int, afterMs);
    QTemporaryDir root, local;
    if (whileConnecting) {
        // The silent server never answers, and the timeout is 60 seconds, so only the cancel can
        // end the connect within 5 seconds.
        LoopbackServer silent(QStringLiteral("silent"), root.path());
        QVERIFY(silent.ready());
        FtpTransfer t;
        configure(t, silent.port(), FtpTransfer::ProtocolFtp, 60);
        QTimer::singleShot(afterMs, &t, [&t] { t.cancel(); });
        QElapsedTimer clock;
        clock.start();
        int thrown = 0;
        try {
            t.connectToHost();
        } catch (const FtpError &e) {
            thrown = e.code();
        }
        QCOMPARE(thrown, int(FtpTransfer::ErrorCancelled));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(t.connectionState(), 0);
        return;
    }

    // A server that takes uploads at 256 KB/s: the file is still on its way
    // when the first progress report comes, and that is when we cancel.
    LoopbackServer server(QStringLiteral("ftp"), root.path(),
                          {QStringLiteral("--read-limit"), QStringLiteral("262144")});
    QVERIFY(server.ready());
    FtpTransfer t;
    configure(t, server.port(), FtpTransfer::ProtocolFtp);
    Recorder rec;
    rec.attach(t);
    QVERIFY(tryConnect(t).isEmpty());
    // 8 MiB is 8388608 bytes. At the server's 262144 bytes per second that would take about 32
    // seconds, so the file is still in flight when the first report arrives.
    const int size = 8 << 20;
    QVERIFY(writeFile(local.filePath(QStringLiteral("big.bin")), QByteArray(size, 'x')));
    QVERIFY(writeFile(local.filePath(QStringLiteral("second.bin")), "second"));
    // The first report with a non-zero position cancels everything, including the second file
    // queued behind it.
    QObject::connect(&t, &FtpTransfer::progress, &t, [&t](qint64 position, qint64) {
        if (position > 0)
            t.cancel();
    });
    QElapsedTimer clock;
    clock.start();
    t.sendFile(local.filePath(QStringLiteral("big.bin")), QStringLiteral("big.bin"));
    // Queued before the cancel fires. It must also end with ErrorCancelled, and its STOR must
    // never be sent.
    t.sendFile(local.filePath(QStringLiteral("second.bin")), QStringLiteral("second.bin"));
    QVERIFY(rec.waitDone(2, 20000));
    // Both dones must arrive within 10 seconds, well short of the 32 a full upload would take, and
    // the server must hold only part of big.bin.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rec.dones[0].first, int(FtpTransfer::ErrorCancelled));
    QCOMPARE(rec.dones[1].first, int(FtpTransfer::ErrorCancelled));
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("big.bin"))).size() < size);
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("second.bin"))));
    QVERIFY(!rec.commands.contains(QStringLiteral("STOR second.bin")));
}

void FtpTransferTest::unknownIdentityRefused_data()
{
    // code is the error each identity kind gives when refused; valueName is the settings value it
    // would be stored under.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("valueName");
    QTest::newRow("FTP + SSL") << "ftpes" << 2 << int(FtpTransfer::ErrorCertificateRefused) << "Certificate";
    QTest::newRow("FTP + SSL Implicit") << "ftps" << 4 << int(FtpTransfer::ErrorCertificateRefused) << "Certificate";
    QTest::newRow("SFTP") << "sftp" << 1 << int(FtpTransfer::ErrorHostKeyRefused) << "Host Key";
}

// The user dismisses the prompt: no connection, nothing remembered, and the
// login never went out.
void FtpTransferTest::unknownIdentityRefused()
{
    QFETCH(QString, mode);
    QFETCH(int, protocol);
    QFETCH(int, code);
    QFETCH(QString, valueName);
    QTemporaryDir root;
    LoopbackServer server(mode, root.path());
    QVERIFY(server.ready());
    TrustScript script; // nothing queued: the prompt is dismissed
    FtpTransfer t;
    script.attach(t);
    configure(t, server.port(), protocol);
    Recorder rec;
    rec.attach(t);
    int thrown = 0;
    try {
        t.connectToHost();
    } catch (const FtpError &e) {
        thrown = e.code();
    }
    // Exactly one question was asked, nothing was stored, and PASS never went out, because the
    // identity is checked before the login.
    QCOMPARE(thrown, code);
    QCOMPARE(script.asked.size(), size_t(1));
    QVERIFY(script.asked.front().fingerprint.contains(server.fingerprint()));
    QVERIFY(rememberedTrust(server.port(), valueName).isEmpty());
    QVERIFY(!rec.commands.contains(QStringLiteral("PASS secret")));
}

void FtpTransferTest::trustIsRemembered_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("valueName");
    QTest::newRow("certificate, once") << "ftpes" << 3 << 0 << "Certificate";
    QTest::newRow("certificate, always") << "ftpes" << 3 << 1 << "Certificate";
    QTest::newRow("host key, once") << "sftp" << 1 << 0 << "Host Key";
    QTest::newRow("host key, always") << "sftp" << 1 << 1 << "Host Key";
}

// "Trust always" is kept in the settings store and not asked again; "Trust
// once" holds for one connection only.
void FtpTransferTest::trustIsRemembered()
{
    QFETCH(QString, mode);
    QFETCH(int, protocol);
    QFETCH(int, choice);
    QFETCH(QString, valueName);
    QTemporaryDir root;
    LoopbackServer server(mode, root.path());
    QVERIFY(server.ready());
    TrustScript script;
    // choice 1 maps to "trust always", 0 to "trust once".
    const TrustAnswer answer = choice == 1 ? TrustAnswer::Always : TrustAnswer::Once;
    // Two answers are queued, one per connection. With "always", the second answer must stay
    // unused.
    script.answer(answer).answer(answer);
    FtpTransfer t;
    script.attach(t);
    configure(t, server.port(), protocol);
    // The same transfer object connects and disconnects twice.
    for (int i = 0; i < 2; ++i) {
        const QString failure = tryConnect(t);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        t.disconnectFromHost();
    }
    // "Always" is asked once and then read from the store; "once" is asked on each connection.
    QCOMPARE(script.asked.size(), size_t(choice == 1 ? 1 : 2));
    const QString remembered = rememberedTrust(server.port(), valueName);
    // Only the end of the stored value is checked against the fingerprint.
    if (choice == 1)
        QVERIFY2(remembered.endsWith(server.fingerprint()), qPrintable(remembered));
    else
        QVERIFY(remembered.isEmpty());
}

void FtpTransferTest::changedIdentityRefused_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("valueName");
    QTest::newRow("certificate") << "ftpes" << 2 << int(FtpTransfer::ErrorCertificateChanged) << "Certificate";
    QTest::newRow("host key") << "sftp" << 1 << int(FtpTransfer::ErrorHostKeyChanged) << "Host Key";
}

// The store remembers another identity for this host: refused with a
// message, without asking, and the remembered one stays.
void FtpTransferTest::changedIdentityRefused()
{
    QFETCH(QString, mode);
    QFETCH(int, protocol);
    QFETCH(int, code);
    QFETCH(QString, valueName);
    QTemporaryDir root;
    LoopbackServer server(mode, root.path());
    QVERIFY(server.ready());
    // A fixed value that differs from the server's own fingerprint. It is stored as the remembered
    // identity before connecting.
    const QString old = QStringLiteral("AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99");
    {
        // The settings handle is released at the end of the block, before the transfer opens the
        // store itself.
        auto settings = openUserSettings();
        SettingsKey(*settings, trustedHosts)
            .subKey(QStringLiteral("127.0.0.1:%1").arg(server.port()))
            .setValue(valueName, old);
    }
    TrustScript script;
    script.answer(TrustAnswer::Always); // would trust, if it were asked
    FtpTransfer t;
    script.attach(t);
    configure(t, server.port(), protocol);
    int thrown = 0;
    try {
        t.connectToHost();
    } catch (const FtpError &e) {
        thrown = e.code();
    }
    QCOMPARE(thrown, code);
    // Nothing was asked. The user was told once, with the stored value and the server's
    // fingerprint, and the store still holds the old value.
    QCOMPARE(script.asked.size(), size_t(0));
    QCOMPARE(script.told.size(), size_t(1));
    QCOMPARE(script.told[0].remembered, old);
    QVERIFY(script.told[0].fingerprint.contains(server.fingerprint()));
    QCOMPARE(rememberedTrust(server.port(), valueName), old);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(FtpTransferTest)
#include "tst_ftptransfer.moc"
