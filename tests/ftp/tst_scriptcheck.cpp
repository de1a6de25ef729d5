// Asking a chat's script at its web address whether it is there: PHP's web
// server on loopback serves a folder with a script that answers as the chat's
// script does, a page that is something else, and nothing at a missing
// address; and the question goes through the uploads' proxy.
#include "common/readFile.h"
#include "common/webServer.h"
#include "ftp/loopbackServer.h"
#include "scriptCheck.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace

class TestScriptCheck : public QObject
{
    Q_OBJECT
    QTemporaryDir site;
    std::unique_ptr<WebServer> web;

    QString address(const QString &path) const { return web->address(path); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void throughTheProxy();
    void onItsOwnThread();
};

void TestScriptCheck::initTestCase()
{
    QVERIFY(site.isValid());
    // As the chat's script answers its status action, and only to a POST of it.
    QVERIFY(writeFile(site.filePath(QStringLiteral("chat.php")),
                      "<?php header('Content-Type: application/json');"
                      "if (($_POST['a'] ?? '') === 'status') echo json_encode(['ok' => true, 'online' => false]);"
                      "else { http_response_code(400); echo json_encode(['ok' => false]); }"));
    // The same script, noting each request it answers.
    QVERIFY(writeFile(site.filePath(QStringLiteral("noted.php")),
                      "<?php file_put_contents(__DIR__ . '/asked.log', \"asked\\n\", FILE_APPEND);"
                      "header('Content-Type: application/json'); echo json_encode(['ok' => true]);"));
    QVERIFY(writeFile(site.filePath(QStringLiteral("page.php")), "<?php echo '<html>a page</html>';"));
    QVERIFY(writeFile(site.filePath(QStringLiteral("moved.php")), "<?php header('Location: /chat.php', true, 308);"));
    web = std::make_unique<WebServer>(site.path());
    QVERIFY(web->ready);
}

void TestScriptCheck::cleanupTestCase()
{
    web.reset();
}

void TestScriptCheck::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the chat's script") << "chat.php" << true << 200 << "";
    QTest::newRow("moved, still asked by POST") << "moved.php" << true << 200 << "";
    QTest::newRow("nothing there") << "chat2/chat.php" << false << 404 << "HTTP 404";
    QTest::newRow("some other page") << "page.php" << false << 200 << "HTTP 200, but not the chat's script";
    QTest::newRow("nobody listens") << "" << false << 0 << "Failed to connect to 127.0.0.1 port";
}

void TestScriptCheck::answers()
{
    QFETCH(QString, path);
    QFETCH(bool, answers);
    QFETCH(int, status);
    QFETCH(QString, reason);
    const QString url = path.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/chat.php").arg(freePort()) : address(path);
    const ScriptAnswer a = askChatScript(url, ProxyValues(), 10);
    QCOMPARE(a.answers, answers);
    QCOMPARE(a.httpStatus, status);
    QVERIFY2(answers ? a.reason.isEmpty() : a.reason.startsWith(reason), qPrintable(a.reason));
}

// The proxy the uploads go through carries the question too.
void TestScriptCheck::throughTheProxy()
{
    LoopbackServer proxy(QStringLiteral("proxy"), site.path());
    QVERIFY2(proxy.ready(), qPrintable(proxy.errors()));
    ProxyValues via;
    via.type = QStringLiteral("Socks5");
    via.hostName = QStringLiteral("127.0.0.1");
    via.port = QString::number(proxy.port());
    const ScriptAnswer a = askChatScript(address(QStringLiteral("chat.php")), via, 10);
    QVERIFY2(a.answers, qPrintable(a.reason));
    QVERIFY(proxy.output().contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(web->port)));
    // A proxy nobody runs: no answer, and not a direct one either.
    via.port = QString::number(freePort());
    const ScriptAnswer none = askChatScript(address(QStringLiteral("chat.php")), via, 10);
    QVERIFY(!none.answers);
    QCOMPARE(none.httpStatus, 0);
}

// The window's way: the answer comes as a signal while events go on.
void TestScriptCheck::onItsOwnThread()
{
    ScriptCheck check;
    QSignalSpy answered(&check, &ScriptCheck::answered);
    check.start(address(QStringLiteral("chat.php")), ProxyValues(), 10);
    QVERIFY(check.running());
    QVERIFY(answered.wait(15000));
    QCOMPARE(answered.size(), 1);
    QVERIFY(answered.first().first().value<ScriptAnswer>().answers);
    QVERIFY(!check.running());
    // Deleted while it asks: its answer is dropped once the script has
    // given it, and the next check still gets its own answer, once.
    const QString log = site.filePath(QStringLiteral("asked.log"));
    QFile::remove(log);
    auto *gone = new ScriptCheck;
    gone->start(address(QStringLiteral("noted.php")), ProxyValues(), 10);
    delete gone;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 15000);
    ScriptCheck next;
    QSignalSpy nextAnswered(&next, &ScriptCheck::answered);
    next.start(address(QStringLiteral("noted.php")), ProxyValues(), 10);
    QVERIFY(nextAnswered.wait(15000));
    QCOMPARE(nextAnswered.size(), 1);
    QVERIFY(nextAnswered.first().first().value<ScriptAnswer>().answers);
    QCOMPARE(readFile(log), QByteArray("asked\nasked\n"));
}

QTEST_MAIN(TestScriptCheck)
#include "tst_scriptcheck.moc"
