// Two costs of the program's browser, each against a floor measured in the
// same run:
//  - start-up: from starting the program to its main window shown
//    (bench_start_window, which starts as the program does), against a bare Qt
//    Widgets window shown (goal: at most 1.5 times; the browser is not made,
//    nor its module loaded, at start-up); a window with a little text is
//    measured beside them for reference;
//  - preview: from the Preview command to the first frame of the page, the
//    first time (the browser engine starts) and the second time (2 s after the
//    first, as a user looks before previewing again), against a bare
//    QWebEngineView opening the same page (goal: at most 1.2 times).
// Every measurement runs in a fresh process of its own (this program started
// again in one of its roles), so each "first time" really is the first.
// RIVU_BENCH_QUICK=1: one round, no goal judged.
#include "../benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/mainWindow.h"
#include "publish.h"
#include "publish/previewWindow.h"
#include "ui_mainWindow.h"
#include "webView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// The pause between the two rounds of one process.
constexpr int settleMs = 2000;

// The page has painted a frame: its load finished and one animation frame ran.
bool waitFirstFrame(QWebEngineView *view, QElapsedTimer &clock, qint64 &ms)
{
    bool loaded = false;
    const QMetaObject::Connection c =
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool) { loaded = true; });
    const bool ok = QTest::qWaitFor([&] { return loaded; }, 120000);
    QObject::disconnect(c);
    if (!ok)
        return false;
    // One animation frame after the load: the page has been drawn.
    view->page()->runJavaScript(
        QStringLiteral("window.rivuFramed=false;requestAnimationFrame(function(){window.rivuFramed=true;});"));
    const auto framed = [view] {
        auto state = std::make_shared<std::pair<bool, bool>>(false, false);
        view->page()->runJavaScript(QStringLiteral("window.rivuFramed===true"), [state](const QVariant &v) {
            state->second = v.toBool();
            state->first = true;
        });
        return QTest::qWaitFor([&] { return state->first; }, 20000) && state->second;
    };
    if (!QTest::qWaitFor(framed, 60000))
        return false;
    ms = clock.elapsed();
    return true;
}

// Role "preview": the program's Preview command, twice. Role "bare": a plain
// QWebEngineView opening the page the preview writes, twice.
int previewRole(bool bare)
{
    QTemporaryDir own;
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    tempDir = own.path() + QStringLiteral("/temp/");
    QDir().mkpath(tempDir);
    MainWindow w;
    w.show();
    // The program starts without a chat; these rounds work on a new one.
    w.newChat();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    const QString page = tempDir + QStringLiteral("temp.html");
    if (bare)
        publishFiles(*w.design(), tempDir, QStringLiteral("temp"), true);
    std::unique_ptr<QWebEngineView> plain;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer clock;
        clock.start();
        QWebEngineView *view = nullptr;
        if (bare) {
            if (!plain) {
                plain = std::make_unique<QWebEngineView>();
                plain->resize(500, 390);
            }
            plain->load(QUrl::fromLocalFile(page));
            plain->show();
            view = plain.get();
        } else {
            w.ui->actionPreview->trigger();
            if (!previewWindow())
                return 1;
            view = qobject_cast<QWebEngineView *>(previewWindow()->browser->engineView());
            if (!view)
                return 1;
        }
        qint64 ms = 0;
        if (!waitFirstFrame(view, clock, ms))
            return 1;
        std::printf("%lld\n", static_cast<long long>(ms));
        std::fflush(stdout);
        // A user previews again after looking at the first preview: the page
        // has finished its own work (the light chat draws the design after its
        // first frame) before the second Preview, for both views alike.
        QTest::qWait(settleMs);
    }
    w.design()->modified = false;
    return 0;
}

// Starts a program and returns the milliseconds until it has printed its
// lines, with the numbers it printed; -1 on failure.
qint64 run(const QString &program, const QStringList &args, QList<qint64> *numbers = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return -1;
    QByteArray out;
    qint64 shownAt = -1;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
        if (shownAt < 0 && out.contains("shown"))
            shownAt = clock.elapsed();
        if (clock.elapsed() > 300000) {
            p.kill();
            return -1;
        }
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    if (numbers)
        for (const QByteArray &line : out.split('\n'))
            if (!line.trimmed().isEmpty())
                numbers->append(line.trimmed().toLongLong());
    return shownAt >= 0 ? shownAt : clock.elapsed();
}
} // namespace

int main(int argc, char **argv)
{
    WebView::prepareApplication();
    const QByteArray role = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (role == "preview" || role == "bare") {
        QApplication app(argc, argv);
        return previewRole(role == "bare");
    }

    QCoreApplication app(argc, argv);
    const bool quick = qgetenv("RIVU_BENCH_QUICK") == "1";
    const int rounds = quick ? 1 : 5;
    const QString self = QCoreApplication::applicationFilePath();
    const QString bareWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window");
    const QString startWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_start_window");
    const QString textWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_text_window");

    QList<qint64> mainShown, bareShown, textShown, first, second, bareFirst, bareSecond;
    for (int i = 0; i < rounds; ++i) {
        // Alternating, so both see the same machine load.
        const qint64 m = run(startWindow, {});
        const qint64 b = run(bareWindow, {});
        const qint64 t = run(textWindow, {});
        QList<qint64> ours, plain;
        if (run(self, {QStringLiteral("preview")}, &ours) < 0 || run(self, {QStringLiteral("bare")}, &plain) < 0 ||
            m < 0 || b < 0 || t < 0 || ours.size() != 2 || plain.size() != 2) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        mainShown << m;
        bareShown << b;
        textShown << t;
        first << ours.at(0);
        second << ours.at(1);
        bareFirst << plain.at(0);
        bareSecond << plain.at(1);
    }
    const auto ratio = [](qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; };
    const double startRatio = ratio(median(mainShown), median(bareShown));
    const double firstRatio = ratio(median(first), median(bareFirst));
    const double secondRatio = ratio(median(second), median(bareSecond));
    std::printf("start-up to main window shown: %lld ms, bare Qt Widgets window: %lld ms, ratio %.2f (goal <= 1.5)\n",
                static_cast<long long>(median(mainShown)), static_cast<long long>(median(bareShown)), startRatio);
    std::printf("  for reference, a window with a menu, a tool button and a label: %lld ms, ratio %.2f to it\n",
                static_cast<long long>(median(textShown)), ratio(median(mainShown), median(textShown)));
    std::printf("preview first frame, first time: %lld ms, bare QWebEngineView: %lld ms, ratio %.2f (goal <= 1.2)\n",
                static_cast<long long>(median(first)), static_cast<long long>(median(bareFirst)), firstRatio);
    std::printf("preview first frame, second time: %lld ms, bare QWebEngineView: %lld ms, ratio %.2f (goal <= 1.2)\n",
                static_cast<long long>(median(second)), static_cast<long long>(median(bareSecond)), secondRatio);
    std::printf("medians of %d round(s)\n", rounds);
    if (quick)
        return 0;
    const bool met = startRatio <= 1.5 && firstRatio <= 1.2 && secondRatio <= 1.2;
    std::printf(met ? "goals met\n" : "goals missed\n");
    return met ? 0 : 3;
}
