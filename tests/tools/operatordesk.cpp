// A test tool: the program's own main window as the operator's chat desk,
// driven the way an operator works, for the end-to-end test.
//   operatordesk CHATFILE ANSWER [SHOTDIR]
// Opens CHATFILE (a published chat: its script beside it gives the login),
// waits until the desk in the operator view has signed in, then goes to
// the editing view and hides the window (as into the tray). When the program
// calls the operator about a visitor's message, it brings the window back,
// picks the visitor in the desk by keyboard and answers ANSWER. Before all that it
// previews the chat. Each step is one line on standard output:
//   preview: STATUS | signed-in | ready | alert: TITLE | TEXT | seen | answered
// A step that does not happen in time ends the tool with "failed: ..." and
// exit code 1. Messages the program would show go to standard error.
#include "chatDesign.h"
#include "common/settledPicture.h"
#include "designer/mainWindow.h"
#include "dialogs.h"
#include "paths.h"
#include "programFolder.h"
#include "publish/previewWindow.h"
#include "ui_mainWindow.h"
#include "webView.h"
#include "windows/webFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

// What the desk shows (RivuDesk.state()), or nothing before it runs.
QVariantMap deskState(QWebEnginePage *page)
{
    return js(page, QStringLiteral("window.RivuDesk ? RivuDesk.state() : null")).toMap();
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
int previewStep(MainWindow &w, const QString &shots)
{
    w.ui->editingViewAction->trigger();
    w.ui->actionPreview->trigger();
    PreviewWindow *preview = previewWindow();
    if (!preview)
        fail(QStringLiteral("no preview window"));
    QString movieStatus;
    QElapsedTimer since;
    since.start();
    if (!QTest::qWaitFor(
            [&] {
                movieStatus = webtest::movieText(engineOf(preview->browser)->page(), "rivuStatusText");
                if (since.elapsed() > 20000) {
                    since.restart();
                    std::fprintf(
                        stderr, "preview: %s %s\n", qPrintable(movieStatus),
                        qPrintable(
                            js(engineOf(preview->browser)->page(), QStringLiteral("document.readyState")).toString()));
                }
                return !movieStatus.isEmpty() && movieStatus != QLatin1String("Loading the chat...");
            },
            180000))
        fail(QStringLiteral("the preview's movie did not start: \"%1\" at %2")
                 .arg(movieStatus, preview->browser->url().toString()));
    say(QStringLiteral("preview: ") + movieStatus);
    shoot(preview, shots, QStringLiteral("preview.png"));
    if (w.design())
        w.design()->modified = false;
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
    appDir = withFolderSeparator(QStringLiteral(RIVU_PROGRAM_DIR));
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

    MainWindow w;
    w.resize(820, 640);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        fail(QStringLiteral("the main window is not shown"));
    QList<QPair<QString, QString>> alerts;
    QObject::connect(&w, &MainWindow::operatorAlerted, [&](const QString &title, const QString &text) {
        alerts.append({title, text});
    });

    // The preview of the published chat, before any operator is present. The
    // program starts without a chat: a new one reads the published file.
    w.newChat();
    w.design()->readChatFile(chatFile);
    if (previewStep(w, shots) != 0)
        return 1;
    previewWindow()->hide();

    // Open the published chat: the program shows its operator page.
    w.ui->actionOpen->trigger();
    if (!w.operatorBrowser || !w.operatorView())
        fail(QStringLiteral("the chat did not open in the operator view"));
    QWebEnginePage *page = engineOf(w.operatorBrowser)->page();
    QString status;
    if (!QTest::qWaitFor(
            [&] {
                const QVariantMap state = deskState(page);
                status = state.value(QStringLiteral("stateLine")).toString();
                return state.value(QStringLiteral("signedIn")).toBool();
            },
            90000))
        fail(QStringLiteral("the desk did not sign in: ") + status);
    say(QStringLiteral("signed-in"));

    // The operator designs, then sends the window to the tray.
    w.ui->editingViewAction->trigger();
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
    w.ui->operatorViewAction->trigger();
    if (!QTest::qWaitForWindowExposed(&w))
        fail(QStringLiteral("the main window is not shown"));
    if (w.visitorWaiting())
        fail(QStringLiteral("someone still waits with the console in sight"));
    say(QStringLiteral("seen"));

    // By keyboard, as the operator works: the next waiting chat (Alt+N), the
    // answer typed into it, Enter sends it.
    if (!QTest::qWaitFor([&] { return w.operatorBrowser->geometry().top() >= 0; }, 20000))
        fail(QStringLiteral("the desk is not in the view"));
    QWidget *desk = engineOf(w.operatorBrowser);
    QWidget *keys = desk->focusProxy() ? desk->focusProxy() : desk;
    keys->setFocus();
    QTest::keyClick(keys, Qt::Key_N, Qt::AltModifier);
    if (!QTest::qWaitFor(
            [&] {
                return deskState(page)
                    .value(QStringLiteral("heading"))
                    .toString()
                    .startsWith(QLatin1String("Chat with"));
            },
            20000))
        fail(QStringLiteral("the visitor could not be picked: ") +
             deskState(page).value(QStringLiteral("heading")).toString());
    // The picture once the chat's messages are drawn, not just its heading.
    if (!QTest::qWaitFor([&] { return !deskState(page).value(QStringLiteral("entries")).toList().isEmpty(); }, 20000))
        fail(QStringLiteral("the picked chat shows no message"));
    shoot(&w, shots, QStringLiteral("operator-view.png"));
    QTest::keyClick(keys, Qt::Key_R, Qt::AltModifier);
    QTest::keyClicks(keys, answer, {}, 20);
    QTest::keyClick(keys, Qt::Key_Return);
    const auto answered = [&] {
        for (const QVariant &e : deskState(page).value(QStringLiteral("entries")).toList())
            if (e.toMap().value(QStringLiteral("from")) == QLatin1String("operator") &&
                e.toMap().value(QStringLiteral("text")) == answer)
                return true;
        return false;
    };
    if (!QTest::qWaitFor(answered, 30000))
        fail(QStringLiteral("the answer did not reach the desk's conversation"));
    say(QStringLiteral("answered"));
    shoot(&w, shots, QStringLiteral("operator-answered.png"));

    return 0;
}
