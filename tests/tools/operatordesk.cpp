// A test tool: the program's own main window as the operator's chat desk,
// driven the way an operator works, for the end-to-end test.
//   operatordesk CHATFILE ANSWER [SHOTDIR]
// Opens CHATFILE (a published chat: its script beside it gives the login),
// waits until the console in the operator view has signed in, then goes to
// the editing view and hides the window (as into the tray). When the program
// calls the operator about a visitor's message, it brings the window back,
// picks the visitor in the console and answers ANSWER. Before all that it
// previews the chat. Each step is one line on standard output:
//   preview: STATUS | signed-in | ready | alert: TITLE | TEXT | seen | answered
// A step that does not happen in time ends the tool with "failed: ..." and
// exit code 1. Messages the program would show go to standard error.
#include "windows/webFixture.h"
#include "common/settledPicture.h"
#include "dialogs.h"
#include "flashDoc.h"
#include "lib.h"
#include "designer/main.h"
#include "ui_main.h"
#include "publish/wPreview.h"
#include "webView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {
using webtest::engineOf;
using webtest::js;

QJsonObject consoleState(QWebEnginePage *page)
{
    return QJsonDocument::fromJson(webtest::movieText(page, "rivuConsoleText").toUtf8()).object();
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &what)
{
    say(QStringLiteral("failed: ") + what);
    std::exit(1);
}

// A click at a point of the console movie (its own coordinates), the button
// held down for a moment as a hand holds it. What the click does is waited
// for by the caller.
void clickMovie(WebView *browser, QPointF movieTopLeft, QPoint at)
{
    QWidget *view = engineOf(browser);
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint p = (movieTopLeft + at).toPoint();
    QTest::mouseMove(target, p);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, p);
    QTest::qWait(60);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, p);
}

// A picture of the window once it stops changing: two pictures taken 100 ms
// apart are the same (or, after 5 s, the last one).
void shoot(QWidget *w, const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return;
    const auto picture = [w] {
        QPixmap shot = w->screen() ? w->screen()->grabWindow(w->winId()) : QPixmap();
        if (shot.isNull() || shot.toImage().pixelColor(shot.width() / 2, shot.height() / 2).value() == 0)
            shot = w->grab();
        return shot.toImage();
    };
    bool settled = false;
    const QImage shot = settledPicture(picture, &settled);
    if (!settled)
        std::fprintf(stderr, "%s: the window still changes; its last picture is kept\n", qPrintable(name));
    shot.save(dir + QLatin1Char('/') + name);
}
// The preview of the published chat plays it (the light chat, as on a site
// with its script), which reads its chat file.
int previewStep(TwMain &w, const QString &shots)
{
    w.ui->xddgfdfdgAction->trigger();
    w.ui->actionPreview->trigger();
    TpreviewWindow *preview = previewWindow();
    if (!preview)
        fail(QStringLiteral("no preview window"));
    QString movieStatus;
    QElapsedTimer since;
    since.start();
    if (!QTest::qWaitFor(
            [&] {
                movieStatus = webtest::movieText(engineOf(preview->WebBrowser1)->page(), "rivuStatusText");
                if (since.elapsed() > 20000) {
                    since.restart();
                    std::fprintf(stderr, "preview: %s %s\n", qPrintable(movieStatus),
                                 qPrintable(js(engineOf(preview->WebBrowser1)->page(),
                                               QStringLiteral("document.readyState"))
                                                .toString()));
                }
                return !movieStatus.isEmpty() && movieStatus != QLatin1String("Loading the chat...");
            },
            180000))
        fail(QStringLiteral("the preview's movie did not start: \"%1\" at %2")
                 .arg(movieStatus, preview->WebBrowser1->url().toString()));
    say(QStringLiteral("preview: ") + movieStatus);
    shoot(preview, shots, QStringLiteral("preview.png"));
    if (currentMovie)
        currentMovie->modified = false;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: operatordesk CHATFILE ANSWER [SHOTDIR]\n", stderr);
        return 2;
    }
    const QString chatFile = QFileInfo(args.at(0)).absoluteFilePath();
    const QString answer = args.at(1);
    const QString shots = args.size() > 2 ? args.at(2) : QString();

    // The build's program folder for reading; the pages written go to a folder of our own.
    QTemporaryDir own;
    const QChar sep = QDir::separator();
    appDir = addBackslash(QStringLiteral(RIVU_PROGRAM_DIR));
    tempDir = own.path() + sep + QStringLiteral("temp") + sep;
    swfDir = own.path() + sep + QStringLiteral("swf") + sep;
    phpDir = appDir + QStringLiteral("php") + sep;
    buttonsDir = appDir + QStringLiteral("buttons") + sep;
    backgroundsDir = appDir + QStringLiteral("backgrounds") + sep;
    soundsDir = appDir + QStringLiteral("sounds") + sep;
    imagesDir = appDir + QStringLiteral("images") + sep;
    QDir().mkpath(tempDir);
    QDir().mkpath(swfDir);
    for (const char *movie : {"admin.swf", "chat.swf"})
        QFile::copy(appDir + QStringLiteral("swf") + sep + QLatin1String(movie), swfDir + QLatin1String(movie));

    dialogs::setResponder([&](const dialogs::Request &r) {
        dialogs::Reply reply;
        if (r.kind == dialogs::Kind::OpenFile) {
            reply.path = chatFile;
            return reply;
        }
        std::fprintf(stderr, "dialog: %s\n", r.text.toUtf8().constData());
        reply.answer = r.kind == dialogs::Kind::Message ? dialogs::Answer::Ok : dialogs::Answer::No;
        return reply;
    });

    TwMain w;
    w.resize(820, 640);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        fail(QStringLiteral("the main window is not shown"));
    QList<QPair<QString, QString>> alerts;
    QObject::connect(&w, &TwMain::operatorAlerted,
                     [&](const QString &title, const QString &text) { alerts.append({title, text}); });

    // The preview of the published chat, before any operator is present. The
    // program starts without a chat: a new one reads the published file.
    w.actionNewExecute();
    currentMovie->loadFromFile(chatFile);
    if (previewStep(w, shots) != 0)
        return 1;
    previewWindow()->hide();

    // Open the published chat: the program shows its operator page.
    w.ui->actionOpen->trigger();
    if (!w.adminBrowser || !w.operatorView())
        fail(QStringLiteral("the chat did not open in the operator view"));
    QWebEnginePage *page = engineOf(w.adminBrowser)->page();
    QString status;
    if (!QTest::qWaitFor(
            [&] {
                status = consoleState(page).value(QStringLiteral("status")).toString();
                return status.startsWith(QLatin1String("Signed in as"));
            },
            90000))
        fail(QStringLiteral("the console did not sign in: ") + status);
    say(QStringLiteral("signed-in"));

    // The operator designs, then sends the window to the tray.
    w.ui->xddgfdfdgAction->trigger();
    w.hide();
    say(QStringLiteral("ready"));

    const auto messageAlert = [&] {
        for (const auto &a : alerts)
            if (a.first.startsWith(QLatin1String("Message from")))
                return true;
        return false;
    };
    if (!QTest::qWaitFor(messageAlert, 120000))
        fail(QStringLiteral("no alert about the visitor's message"));
    for (const auto &a : alerts)
        say(QStringLiteral("alert: %1 | %2").arg(a.first, a.second));
    if (!w.visitorWaiting())
        fail(QStringLiteral("the program does not show that someone waits"));

    // The operator comes back to the console.
    w.bringToFront();
    w.ui->admibToolButton8Action->trigger();
    if (!QTest::qWaitForWindowExposed(&w))
        fail(QStringLiteral("the main window is not shown"));
    if (w.visitorWaiting())
        fail(QStringLiteral("someone still waits with the console in sight"));
    say(QStringLiteral("seen"));

    // Pick the visitor, write the answer, press Send: once the console is in
    // the view and laid out on its page.
    QVariantList box;
    const bool inView = QTest::qWaitFor(
        [&] {
            box = js(page, QStringLiteral("(function(){var p=document.querySelector('ruffle-object, ruffle-embed');"
                                          "var r=p&&p.getBoundingClientRect();"
                                          "return r&&r.width>0?[r.left,r.top]:null;})()"))
                      .toList();
            return w.adminBrowser->geometry().top() >= 0 && box.size() == 2;
        },
        20000);
    if (!inView)
        fail(QStringLiteral("the console cannot be found on its page"));
    const QPointF topLeft(box.at(0).toDouble(), box.at(1).toDouble());
    clickMovie(w.adminBrowser, topLeft, QPoint(12 + 40, 58 + 12));
    if (!QTest::qWaitFor(
            [&] { return consoleState(page).value(QStringLiteral("heading")).toString().startsWith("Chat with"); },
            20000))
        fail(QStringLiteral("the visitor could not be picked"));
    shoot(&w, shots, QStringLiteral("operator-view.png"));
    clickMovie(w.adminBrowser, topLeft, QPoint(260, 328));
    QWidget *console = engineOf(w.adminBrowser);
    QTest::keyClicks(console->focusProxy() ? console->focusProxy() : console, answer, {}, 20);
    clickMovie(w.adminBrowser, topLeft, QPoint(550 - 10 - 31, 316 + 12));
    if (!QTest::qWaitFor(
            [&] {
                return consoleState(page).value(QStringLiteral("transcript")).toString().contains(
                    QStringLiteral("You: ") + answer);
            },
            30000))
        fail(QStringLiteral("the answer did not reach the console's conversation: ") +
             consoleState(page).value(QStringLiteral("transcript")).toString());
    say(QStringLiteral("answered"));
    shoot(&w, shots, QStringLiteral("operator-answered.png"));

    return 0;
}
