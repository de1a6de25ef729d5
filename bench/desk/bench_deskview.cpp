// The operator's desk in the program's browser: the light desk (the program's
// WebView, its page and the session the program signs in for it, as the
// operator view opens it)
// against the console movie in the player, as the program showed it before
// (a browser module of its own, loaded when first shown, with Ruffle's script
// injected in every page, and the movie's page with its movie variables).
// Both talk to the same chat script, served by PHP's web server on loopback,
// with a few chats waiting for an answer.
//
//  1. Desk ready: from the page's load started (the program asks its browser
//     to open the page) to "signed in, list drawn": the desk signed in and
//     every waiting chat in its list, then one frame of the page drawn. Once
//     in a fresh process, where the browser engine starts for the page (as
//     when the operator first opens a chat), and once more with the engine
//     running (the page opened again, as for another chat). Goal: the light
//     desk at most 1/5 of the movie's time.
//  2. Memory with the desk signed in: the process and its browser processes
//     (QtWebEngineProcess), summed resident sizes from /proc, a poll period
//     after the desk was ready. Goal: light at most 0.6 of the movie's.
//  3. A visitor's message reaching the desk: from the visitor's send (an HTTP
//     POST of this benchmark) to the program's view passing on the desk's
//     host event "message"; sends spread over the poll period. Goal: p95
//     within the poll period + 0.5 s.
//
// Every desk runs in a fresh process of its own (this program started again in
// one of its roles); light and movie alternate, so both see the same load.
// RIVU_BENCH_QUICK=1: one round, fewer chats and messages, no goal judged.
#include "../benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "deskLink.h"
#include "embed.h"
#include "programFolder.h"
#include "publish.h"
#include "textfile.h"
#include "webView.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {
// The desk's poll period (rivu.DeskSession.POLL_MS).
constexpr int pollMs = 2000;
// The longest a desk may take to be ready before the round counts as failed.
constexpr int readyBoundMs = 120000;
// The size of the operator view's browser in the main window.
const QSize viewSize(820, 600);

// A measurement that could not be made: it ends the program (main catches
// it), after the web server and the temporary folders are gone.
struct Failure
{
    QString what;
};

[[noreturn]] void fail(const QString &what)
{
    throw Failure{what};
}

void say(const char *key, qint64 value)
{
    std::printf("%s %lld\n", key, static_cast<long long>(value));
    std::fflush(stdout);
}

// Runs the event loop as the program does (the thread waits for events and
// wakes for each) until done() holds, asked every 20 ms, or ms have passed.
// QTest's waits sleep 10 ms between rounds of events instead; seen here, that
// made the light desk's page take ten times as long to load.
bool runUntil(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QTimer limit;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(20);
    limit.setSingleShot(true);
    limit.start(ms);
    loop.exec();
    return done();
}

// The event loop running for ms milliseconds.
void pause(int ms)
{
    runUntil([] { return false; }, ms);
}

// The names of the visitors whose chats wait while the desks sign in.
QStringList waitingNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Waiting %1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// ---- the chat's script on loopback ------------------------------------------

// A request to the script as a visitor's chat sends it, from the address
// `from` (forwarded by a proxy the script trusts); the answer.
QJsonObject post(QNetworkAccessManager &net, const QString &script, const QList<std::pair<QString, QString>> &fields,
                 const QString &from)
{
    QUrlQuery q;
    for (const auto &[k, v] : fields)
        q.addQueryItem(k, v);
    QNetworkRequest request{QUrl(script)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("X-Forwarded-For", from.toLatin1());
    QNetworkReply *reply = net.post(request, q.toString(QUrl::FullyEncoded).toUtf8());
    if (!runUntil([&] { return reply->isFinished(); }, 30000))
        fail(QStringLiteral("the script did not answer ") + fields.value(0).second);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

// Sets "$RIVU_NAME = value;" lines of a script.
QString configure(QString script, const QList<std::pair<QString, QString>> &settings)
{
    for (const auto &[name, value] : settings)
        script.replace(
            QRegularExpression(QStringLiteral("^(\\$RIVU_%1 = ).*?;").arg(name), QRegularExpression::MultilineOption),
            QStringLiteral("\\1%1;").arg(value));
    return script;
}

// PHP's web server on a free loopback port, serving one folder.
class PhpSite
{
public:
    explicit PhpSite(const QString &folder)
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost))
            port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The desk polls while visitors write.
        env.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QStringLiteral("4"));
        server.setProcessEnvironment(env);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
        // The server and its workers in a group of their own, ended together.
        server.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
        server.start(QStringLiteral("php"),
                     {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"), folder});
        ready = QTest::qWaitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(100);
            },
            10000);
    }
    ~PhpSite()
    {
#ifdef Q_OS_UNIX
        const qint64 group = server.processId();
        if (group > 0) {
            ::kill(-group, SIGTERM);
            if (!server.waitForFinished(5000))
                ::kill(-group, SIGKILL);
        }
#endif
        server.kill();
        server.waitForFinished(5000);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path);
    }
    bool ready = false;

private:
    QProcess server;
    quint16 port = 0;
};

// ---- what the desks show ------------------------------------------------------

// Code run in every page before its own: once `ready` holds, the next frame
// of the page tells its host the time (Date.now()) through the desk's host
// event, kind "bench-ready" (a measure of the page's own clock, whenever the
// host hears of it).
QString readyProbe(const QString &ready)
{
    return QStringLiteral(R"JS(
(function () {
    var ready = function () { %1 };
    var timer = setInterval(function () {
        var done = false;
        try { done = ready(); } catch (e) {}
        if (!done)
            return;
        clearInterval(timer);
        requestAnimationFrame(function () { window.rivuConsoleEvent("bench-ready", String(Date.now()), ""); });
    }, 10);
})();
)JS")
        .arg(ready);
}

// The light desk is ready when it has signed in and lists every waiting chat.
QString lightReady(const QStringList &names)
{
    return QStringLiteral(
               "var s = window.RivuDesk && RivuDesk.state();"
               "if (!s || !s.signedIn) return false;"
               "var texts = s.list.map(function (c) { return c.state === 'waiting' ? c.text : ''; }).join('\\n');"
               "return %1.every(function (n) { return texts.indexOf(n) >= 0; });")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
}

// The movie is ready when its status line says who is signed in and its list
// holds every waiting chat (what the movie tells through rivuConsoleText).
QString movieReady(const QStringList &names)
{
    return QStringLiteral("var p = document.querySelector('ruffle-object, ruffle-embed');"
                          "if (!p || typeof p.rivuConsoleText !== 'function') return false;"
                          "var t = JSON.parse(p.rivuConsoleText());"
                          "if (String(t.status).indexOf('Signed in as') !== 0) return false;"
                          "var texts = t.list.join('\\n');"
                          "return %1.every(function (n) { return texts.indexOf(n) >= 0; });")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
}

// The host events of a desk's view, and when its page said it was ready.
class DeskEvents : public QObject
{
    Q_OBJECT
public:
    DeskEvents()
    {
        connect(this, &DeskEvents::consoleEvent, this, [this](const QString &kind, const QString &name) {
            if (kind == QLatin1String("bench-ready"))
                readyAt = name.toLongLong();
        });
    }

    // The time of the page's being ready (milliseconds since the epoch), once
    // it is later than `since`; 0 when that does not come in time.
    qint64 waitReady(qint64 since)
    {
        return runUntil([&] { return readyAt > since; }, readyBoundMs) ? readyAt : 0;
    }

signals:
    void consoleEvent(const QString &kind, const QString &name, const QString &text);

private:
    qint64 readyAt = 0;
};

// ---- the light desk, as the operator view opens it -------------------------

// The program's browser with the desk's page: the page written as the
// operator view writes it; as the view does when it opens a chat, the
// program signs in (a link of its own) while the page opens, and hands the
// desk the session once it has it.
class LightDesk
{
public:
    LightDesk(QWidget *host, const QString &folder, const QString &script, const QString &user, const QString &pass,
              const QString &probe)
        : view(new WebView(host))
    {
        movie.setScriptUrl(script);
        movie.setOperatorUser(user);
        movie.setOperatorPassword(pass);
        page = folder + QStringLiteral("/admin.html");
        view->setGeometry(QRect(QPoint(), viewSize));
        view->show();
        view->setPageScript(QStringLiteral("rivu-bench-probe"), probe);
        QObject::connect(view, &WebView::consoleEvent, &events, &DeskEvents::consoleEvent);
        QObject::connect(&link, &DeskLink::signedIn, view, [this](const QString &key) {
            const QString values = hostValues(key);
            view->setSession(scriptAddress(movie), key);
            view->setPageScript(QStringLiteral("rivu-desk-host"),
                                QStringLiteral("window.rivuDeskHost = %1;").arg(values));
            view->runScript(QStringLiteral("window.RivuDesk && RivuDesk.start(%1);").arg(values));
        });
    }

    void open()
    {
        writeAdminPage(movie, page);
        link.signIn(scriptAddress(movie), movie.operatorUser, movie.operatorPassword);
        view->setPageScript(QStringLiteral("rivu-desk-host"),
                            QStringLiteral("window.rivuDeskHost = %1;").arg(hostValues(link.key())));
        view->openFile(page);
    }

    WebView *view;
    DeskEvents events;

private:
    QString hostValues(const QString &key) const
    {
        QJsonObject host{{QStringLiteral("script"), scriptAddress(movie)},
                         {QStringLiteral("user"), movie.operatorUser}};
        if (!key.isEmpty())
            host.insert(QStringLiteral("key"), key);
        return QString::fromUtf8(QJsonDocument(host).toJson(QJsonDocument::Compact));
    }

    ChatDesign movie;
    QString page;
    DeskLink link;
};

// ---- the console movie, as the program showed it before ----------------------

// A value inside the movie-variable list, percent-encoded but for / and :.
QString urlValue(const QString &s)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s, "/:"));
}

// The console's page as the program wrote it beside admin.swf: the object
// markup with the script's address and the login as movie variables.
QString moviePage(const QString &script, const QString &user, const QString &pass)
{
    const QString vars =
        QStringLiteral("phppath=%1&phpuser=%2&phppass=%3").arg(urlValue(script), urlValue(user), urlValue(pass));
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral(
               "<html><body bgcolor=\"#C0C0C0\"><p align=\"center\">"
               "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" "
               "codebase=\"http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=7,0,0,0\""
               " width=\"550\" height=\"400\" id=\"admin\" align=\"middle\">"
               "<param name=\"allowScriptAccess\" value=\"sameDomain\" />"
               "<param name=\"movie\" value=\"admin.swf\" />"
               "<param name=\"FlashVars\" VALUE=\"%1\"/>")
               .arg(vars) +
           crlf +
           QStringLiteral("<param name=\"quality\" value=\"high\" /><param name=\"bgcolor\" value=\"#ffffff\" />"
                          "<embed src=\"admin.swf\" FlashVars=\"%1\" quality=\"high\" bgcolor=\"#ffffff\" "
                          "width=\"550\" height=\"400\" name=\"admin\" align=\"middle\" "
                          "allowScriptAccess=\"sameDomain\" type=\"application/x-shockwave-flash\" "
                          "pluginspage=\"http://www.macromedia.com/go/getflashplayer\" /></object>"
                          "</p></body></html>")
               .arg(vars);
}

// The console movie's browser (bench_movieconsole beside this program, see
// movieConsole.cpp), loaded and its view made the first time the console
// is shown, as the program's browser module is.
using MakeMovieConsole = QWidget *(*)(QWidget *parent, const QString &ruffleFolder, const QString &probe);

class MovieConsole
{
public:
    MovieConsole(QWidget *host, const QString &folder, const QString &script, const QString &user, const QString &pass,
                 const QString &probe)
        : host(host), folder(folder), script(script), user(user), pass(pass), probe(probe)
    {
        // The movie sits in the folder of its page.
        QFile::copy(swfDir + QStringLiteral("admin.swf"), folder + QStringLiteral("/admin.swf"));
    }

    void open()
    {
        const QString page = folder + QStringLiteral("/admin.html");
        writeTextFile(page, moviePage(script, user, pass));
        if (!view)
            makeView();
        QMetaObject::invokeMethod(view, "openFile", Q_ARG(QString, page));
    }

    DeskEvents events;

private:
    void makeView()
    {
        QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_movieconsole"));
        auto make = reinterpret_cast<MakeMovieConsole>(module.resolve("rivuMakeMovieConsole"));
        if (!make)
            fail(QStringLiteral("the console's browser could not be loaded: ") + module.errorString());
        view = make(host, WebView::ruffleFolder(), probe);
        QObject::connect(view, SIGNAL(consoleEvent(QString, QString, QString)), &events,
                         SIGNAL(consoleEvent(QString, QString, QString)));
        view->setGeometry(QRect(QPoint(), viewSize));
        view->show();
    }

    QWidget *host;
    QString folder, script, user, pass, probe;
    QWidget *view = nullptr;
};

// ---- memory -------------------------------------------------------------------

// One figure of /proc/PID/FILE ("VmRSS:" of status, "Pss:" of smaps_rollup), in kB.
qint64 procKb(qint64 pid, const char *file, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// This process and every browser process it started (QtWebEngineProcess,
// at any depth: the renderers are children of the engine's zygote).
QList<qint64> processAndBrowsers()
{
    QHash<qint64, QList<qint64>> children;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        bool number = false;
        const qint64 pid = it.next().section(QLatin1Char('/'), -1).toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so from its last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        children[rest.value(1).toLongLong()] << pid;
    }
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> all{self};
    for (int i = 0; i < all.size(); ++i)
        for (qint64 child : children.value(all.at(i)))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child))
                    .symLinkTarget()
                    .endsWith(QLatin1String("QtWebEngineProcess")))
                all << child;
    return all;
}

// ---- the roles ------------------------------------------------------------------

struct DeskArgs
{
    QString script, user, pass;
    QStringList names;
};

DeskArgs deskArgs(const QStringList &args)
{
    if (args.size() < 5)
        fail(QStringLiteral("a desk role needs SCRIPT USER PASS WAITING"));
    return {args.at(1), args.at(2), args.at(3), waitingNames(args.at(4).toInt())};
}

// Role "light" or "movie": the desk opened in a fresh process (the engine
// starts), its memory a poll period after it was ready, then the desk
// opened again in the running engine. Prints "ready", "rss", "pss", "again".
template<class Desk> int readyRole(const DeskArgs &a, const QString &probe)
{
    QTemporaryDir own;
    QWidget host;
    host.resize(viewSize);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        fail(QStringLiteral("the window is not shown"));
    Desk desk(&host, own.path(), a.script, a.user, a.pass, probe);

    qint64 start = QDateTime::currentMSecsSinceEpoch();
    desk.open();
    qint64 at = desk.events.waitReady(start);
    if (!at)
        fail(QStringLiteral("the desk was not ready in time"));
    say("ready", at - start);

    // Signed in, polling: the memory once it has polled again.
    pause(pollMs + 1000);
#ifdef Q_OS_LINUX
    qint64 rss = 0, pss = 0;
    for (qint64 pid : processAndBrowsers()) {
        rss += procKb(pid, "status", "VmRSS:");
        pss += procKb(pid, "smaps_rollup", "Pss:");
    }
    say("rss", rss);
    say("pss", pss);
#endif

    start = QDateTime::currentMSecsSinceEpoch();
    desk.open();
    at = desk.events.waitReady(start);
    if (!at)
        fail(QStringLiteral("the desk opened again was not ready in time"));
    say("again", at - start);
    return 0;
}

// Role "messages": the light desk signed in, a visitor writing; prints
// "lag" for each message, from its send to the view's event "message".
int messagesRole(const DeskArgs &a, int count)
{
    QTemporaryDir own;
    QWidget host;
    host.resize(viewSize);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        fail(QStringLiteral("the window is not shown"));
    LightDesk desk(&host, own.path(), a.script, a.user, a.pass, readyProbe(lightReady(a.names)));
    QElapsedTimer clock;
    clock.start();
    QHash<QString, qint64> arrived;
    QObject::connect(&desk.events, &DeskEvents::consoleEvent,
                     [&](const QString &kind, const QString &, const QString &text) {
                         if (kind == QLatin1String("message") && !arrived.contains(text))
                             arrived.insert(text, clock.elapsed());
                     });
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    desk.open();
    if (!desk.events.waitReady(start))
        fail(QStringLiteral("the desk was not ready in time"));

    QNetworkAccessManager net;
    const QString from = QStringLiteral("10.200.0.1");
    const QJsonObject chat = post(net, a.script, {{"a", "open"}, {"name", "Timed visitor"}}, from);
    if (!chat.value("ok").toBool())
        fail(QStringLiteral("the visitor's chat did not open: ") + QString::fromUtf8(QJsonDocument(chat).toJson()));
    const QString conv = QString::number(chat.value("conv").toInt());
    const QString token = chat.value("token").toString();
    for (int i = 0; i < count; ++i) {
        // Sent at any moment of the desk's poll period.
        pause(QRandomGenerator::global()->bounded(pollMs));
        const QString text = QStringLiteral("timed message %1").arg(i);
        const qint64 sent = clock.elapsed();
        const QJsonObject r =
            post(net, a.script, {{"a", "send"}, {"conv", conv}, {"token", token}, {"text", text}}, from);
        if (!r.value("ok").toBool())
            fail(QStringLiteral("a timed message was refused: ") + QString::fromUtf8(QJsonDocument(r).toJson()));
        if (!runUntil([&] { return arrived.contains(text); }, 20000))
            fail(QStringLiteral("\"%1\" did not reach the desk").arg(text));
        say("lag", arrived.value(text) - sent);
    }
    return 0;
}

// Starts this program in a role; its "key value" lines, or fails.
QMultiHash<QByteArray, qint64> runRole(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForStarted(30000) || !p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        fail(QStringLiteral("the role \"%1\" failed").arg(args.value(0)));
    QMultiHash<QByteArray, qint64> values;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            values.insert(parts.at(0), parts.at(1).toLongLong());
    }
    return values;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("unknown");
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The benchmark: the chat's script served on loopback with chats waiting,
// the desks in their own processes, the figures.
int measure()
{
    const bool quick = benchQuick();
    const int rounds = quick ? 1 : 5;
    const int waiting = quick ? 3 : 5;
    const int messages = quick ? 3 : 40;
    const QString loadBefore = loadAverage();

    QTemporaryDir work;
    const QString site = work.path() + QStringLiteral("/site");
    QDir().mkpath(site);
    PhpSite server(site);
    if (!server.ready)
        fail(QStringLiteral("PHP's web server did not start"));
    const QString script = server.url(QStringLiteral("desk.php"));

    // The published script with a login of its own; the visitors' addresses
    // come forwarded from loopback, and the timed visitor may write as fast as
    // the benchmark sends.
    ChatDesign movie;
    if (!movie.readOperatorLogin(phpDir + QStringLiteral("chat.php")))
        fail(QStringLiteral("no script in ") + phpDir);
    movie.setDefaultLogin();
    writePhpFile(movie, site + QStringLiteral("/desk.php"));
    QFile file(site + QStringLiteral("/desk.php"));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the script was not written"));
    const QString configured = configure(QString::fromUtf8(file.readAll()), {{"TRUSTED_PROXIES", "'127.0.0.1'"},
                                                                             {"SEND_RATE", "1000"},
                                                                             {"SEND_BURST", "1000"},
                                                                             {"ADDRESS_RATE", "1000"},
                                                                             {"ADDRESS_BURST", "1000"}});
    file.close();
    writeTextFile(site + QStringLiteral("/desk.php"), configured);

    QNetworkAccessManager net;
    const QStringList names = waitingNames(waiting);
    for (int i = 0; i < names.size(); ++i) {
        const QString from = QStringLiteral("10.100.0.%1").arg(i + 1);
        const QJsonObject c = post(net, script, {{"a", "open"}, {"name", names.at(i)}}, from);
        const QJsonObject r = post(net, script,
                                   {{"a", "send"},
                                    {"conv", QString::number(c.value("conv").toInt())},
                                    {"token", c.value("token").toString()},
                                    {"text", "Is anybody there?"}},
                                   from);
        if (!c.value("ok").toBool() || !r.value("ok").toBool())
            fail(QStringLiteral("a waiting chat could not be made"));
    }

    const QStringList desk{script, movie.operatorUser, movie.operatorPassword, QString::number(waiting)};
    QList<qint64> lightReadyMs, movieReadyMs, lightAgainMs, movieAgainMs, lightRss, movieRss, lightPss, moviePss;
    for (int round = 0; round < rounds; ++round) {
        // Alternating which goes first, so both see the same machine load.
        for (int turn = 0; turn < 2; ++turn) {
            const bool light = (round + turn) % 2 == 0;
            const auto v = runRole(QStringList{light ? QStringLiteral("light") : QStringLiteral("movie")} + desk);
            if (!v.contains("ready") || !v.contains("again"))
                fail(QStringLiteral("a desk gave no figures"));
            (light ? lightReadyMs : movieReadyMs) << v.value("ready");
            (light ? lightAgainMs : movieAgainMs) << v.value("again");
            (light ? lightRss : movieRss) << v.value("rss");
            (light ? lightPss : moviePss) << v.value("pss");
        }
    }
    const auto lagValues =
        runRole(QStringList{QStringLiteral("messages")} + desk + QStringList{QString::number(messages)});
    QList<qint64> lags = lagValues.values("lag");
    if (lags.size() != messages)
        fail(QStringLiteral("messages went missing"));
    std::sort(lags.begin(), lags.end());
    const qint64 p95 = lags.at(std::min<qsizetype>(lags.size() - 1, (lags.size() * 95 + 99) / 100 - 1));

    const double readyRatio = ratio(median(lightReadyMs), median(movieReadyMs));
    const double againRatio = ratio(median(lightAgainMs), median(movieAgainMs));
    const double rssRatio = ratio(median(lightRss), median(movieRss));
    std::printf(
        "desk ready (signed in, %d waiting chats listed), first opening (the browser engine starts): light desk "
        "%lld ms, console movie in the player %lld ms, ratio %.2f (goal <= 0.20)\n",
        waiting, static_cast<long long>(median(lightReadyMs)), static_cast<long long>(median(movieReadyMs)),
        readyRatio);
    std::printf("desk ready, opened again in the running browser: light desk %lld ms, console movie %lld ms, "
                "ratio %.2f (goal <= 0.20)\n",
                static_cast<long long>(median(lightAgainMs)), static_cast<long long>(median(movieAgainMs)), againRatio);
#ifdef Q_OS_LINUX
    std::printf("memory with the desk signed in, the process and its browser processes (summed RSS): light desk "
                "%.1f MB, console movie %.1f MB, ratio %.2f (goal <= 0.6); summed PSS %.1f MB and %.1f MB\n",
                median(lightRss) / 1024.0, median(movieRss) / 1024.0, rssRatio, median(lightPss) / 1024.0,
                median(moviePss) / 1024.0);
#else
    std::printf("memory: not measured on this platform\n");
#endif
    std::printf("a visitor's message reaches the desk after %lld ms (median), %lld ms (p95 of %d), slowest %lld ms; "
                "the poll period + 0.5 s is %d ms\n",
                static_cast<long long>(median(lags)), static_cast<long long>(p95), int(lags.size()),
                static_cast<long long>(lags.last()), pollMs + 500);
    const auto eachRound = [](const QList<qint64> &v, double unit) {
        QStringList t;
        for (qint64 x : v)
            t << QString::number(x / unit, 'f', unit > 1 ? 1 : 0);
        return t.join(QLatin1Char(' '));
    };
    std::printf("each round: ready %s | %s ms; again %s | %s ms; RSS %s | %s MB (light | movie)\n",
                qPrintable(eachRound(lightReadyMs, 1)), qPrintable(eachRound(movieReadyMs, 1)),
                qPrintable(eachRound(lightAgainMs, 1)), qPrintable(eachRound(movieAgainMs, 1)),
                qPrintable(eachRound(lightRss, 1024)), qPrintable(eachRound(movieRss, 1024)));
    std::printf("medians of %d round(s); load average before %s, after %s\n", rounds, qPrintable(loadBefore),
                qPrintable(loadAverage()));
    if (quick)
        return 0;
    const bool readyMet = readyRatio <= 0.2 && againRatio <= 0.2;
#ifdef Q_OS_LINUX
    const bool memoryMet = rssRatio <= 0.6;
#else
    const bool memoryMet = true;
#endif
    const bool lagMet = p95 <= pollMs + 500;
    std::printf("goals: desk ready %s, memory %s, message %s\n", verdict(readyMet), verdict(memoryMet),
                verdict(lagMet));
    return readyMet && memoryMet && lagMet ? 0 : 3;
}
} // namespace

int main(int argc, char **argv)
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    pointProgramFolders(QStringLiteral(RIVU_PROGRAM_DIR));
    const QStringList args = app.arguments().mid(1);
    const QString role = args.value(0);
    try {
        if (role == QLatin1String("light")) {
            const DeskArgs a = deskArgs(args);
            return readyRole<LightDesk>(a, readyProbe(lightReady(a.names)));
        }
        if (role == QLatin1String("movie")) {
            const DeskArgs a = deskArgs(args);
            return readyRole<MovieConsole>(a, readyProbe(movieReady(a.names)));
        }
        if (role == QLatin1String("messages"))
            return messagesRole(deskArgs(args), args.value(5).toInt());
        return measure();
    } catch (const Failure &f) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(f.what));
        return 1;
    }
}

#include "bench_deskview.moc"
