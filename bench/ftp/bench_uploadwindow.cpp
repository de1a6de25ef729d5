// The upload window's own cost. Part one uploads a list of 50 files (1 KB to
// 256 KB) to a loopback FTP server through the upload window, log and
// progress on, and the same files and permission commands through the
// transfer alone, in the same run; it prints the window's time as a ratio of
// the transfer's (goal: at most 1.2). Part two appends lines to the log and
// prints the cost of the 10,000th line as a ratio of the 100th (goal: at most
// 2: the log must not slow down as it grows).
// Usage: bench_uploadwindow [rounds] [upload|log]   (the best round of each side
// counts; the second argument runs one part alone)

#include "../benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "dialogs.h"
#include "ftp/loopbackServer.h"
#include "ftpTransfer.h"
#include "ui_uploadWindow.h"
#include "upload/serverManager.h"
#include "upload/uploadWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QStringList makeFiles(const QString &folder, int count)
{
    QStringList names;
    QRandomGenerator gen(4711);
    for (int i = 0; i < count; ++i) {
        const int size = 1024 + int(qint64(262144 - 1024) * i / std::max(1, count - 1));
        QByteArray data(size, Qt::Uninitialized);
        for (int k = 0; k < size; ++k)
            data[k] = char(gen.generate() & 0xFF);
        const QString name = QStringLiteral("file%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(folder + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
            return {};
        names << name;
    }
    return names;
}

ServerProfile profileFor(int port)
{
    ServerProfile p;
    p.name = QStringLiteral("bench");
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("user");
    p.password = QStringLiteral("secret");
    p.port = port;
    p.timeout = 30;
    p.hostFolder = QStringLiteral("up");
    return p;
}

// The transfer alone: connect, open the folder, then every file and its
// permission command handed over at once; the clock runs from the first file
// to the last answer.
qint64 runEngine(int port, const QString &folder, const QStringList &names)
{
    FtpTransfer t;
    const ServerProfile p = profileFor(port);
    t.host = p.host;
    t.login = p.user;
    t.password = p.password;
    t.port = p.port;
    t.timeout = p.timeout;
    int failures = 0;
    QObject::connect(&t, &FtpTransfer::done, [&](int code, const QString &) { failures += code != 0; });
    try {
        t.connectToHost();
    } catch (const FtpError &) {
        return -1;
    }
    t.openFolder(p.hostFolder);
    t.finishTransfers();
    QElapsedTimer clock;
    clock.start();
    for (const QString &name : names) {
        t.sendFile(folder + name, name);
        t.sendCommand(QStringLiteral("SITE CHMOD 644 ") + name + QStringLiteral("\r\n"));
    }
    t.finishTransfers();
    const qint64 ns = clock.nsecsElapsed();
    t.disconnectFromHost();
    return failures == 0 ? ns : -1;
}

// The same through the window, as the user's "Upload Files Here" does it.
qint64 runWindow(int port, const QString &folder, const QStringList &names)
{
    UploadWindow *w = uploadWindow();
    w->show();
    uploadList = std::make_unique<QStringList>(names);
    uploadListFolder = folder;
    const ServerProfile p = profileFor(port);
    if (!w->connectSite(p.host, p.user, p.password, p, p.port))
        return -1;
    // Wait for the folder to be current, as a user does before pressing the button.
    QElapsedTimer wait;
    wait.start();
    while (w->ui->remotePathLabel->text() != QLatin1String("Remote Path: /up") && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer clock;
    int dones = 0;
    qint64 lastAnswer = 0;
    QMetaObject::Connection c = QObject::connect(w->transfer, &FtpTransfer::done, w, [&] {
        if (++dones == 2 * names.size())
            lastAnswer = clock.nsecsElapsed();
    });
    clock.start();
    w->uploadFiles();
    const qint64 ns = clock.nsecsElapsed();
    QObject::disconnect(c);
    if (qEnvironmentVariableIsSet("RIVU_BENCH_DETAIL"))
        std::printf("  window: last answer handled at %.1f ms, done at %.1f ms\n", lastAnswer / 1e6, ns / 1e6);
    return w->filesSent() == names.size() && w->failedFiles().isEmpty() ? ns : -1;
}

// Nanoseconds per line for `batch` lines appended once the log holds `before` lines.
double appendCost(int before, int batch)
{
    UploadWindow *w = uploadWindow();
    w->ui->logView->clear();
    w->ui->viewTabs->setCurrentIndex(1); // the log on screen
    w->show();
    const QString line = QStringLiteral("226 Transfer complete, 123456 bytes sent to the server.");
    for (int i = 0; i < before; ++i) {
        w->setLogColor(i % 2 ? Qt::black : Qt::blue);
        w->addLog(line);
    }
    w->flushView();
    // Let the filled log lay out, scroll and paint before the clock starts.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < batch; ++i) {
        w->setLogColor(i % 2 ? Qt::black : Qt::blue);
        w->addLog(line);
        w->flushView(); // each line on its own, the costly way
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / batch;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = benchQuick();
    const int rounds = quick ? 1 : argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int fileCount = quick ? 5 : 50;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    QStandardPaths::setTestModeEnabled(false);
    QTemporaryDir home, root, local;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    dialogs::Script script;
    const QString folder = withFolderSeparator(local.path());
    const QStringList names = makeFiles(folder, fileCount);
    QDir().mkpath(root.path() + QStringLiteral("/up"));
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    if (names.isEmpty() || !server.ready()) {
        std::fprintf(stderr, "setup failed\n");
        return 1;
    }
    // The window uploads from the chat's folder.
    ChatDesign chat;
    chat.setFolder(folder);

    qint64 bestEngine = -1, bestWindow = -1;
    for (int r = 0; r < rounds && part != QLatin1String("log"); ++r) {
        const qint64 e = runEngine(server.port(), folder, names);
        const qint64 w = runWindow(server.port(), chat.folder, names);
        if (e < 0 || w < 0) {
            std::fprintf(stderr, "an upload failed (engine %lld, window %lld)\n", (long long)e, (long long)w);
            return 1;
        }
        bestEngine = bestEngine < 0 ? e : std::min(bestEngine, e);
        bestWindow = bestWindow < 0 ? w : std::min(bestWindow, w);
    }
    const double uploadRatio = part == QLatin1String("log") ? 0 : double(bestWindow) / double(bestEngine);
    if (part != QLatin1String("log"))
        std::printf("upload of %d files: window %.1f ms, transfer alone %.1f ms, ratio %.2f (goal <= 1.2)\n", fileCount,
                    bestWindow / 1e6, bestEngine / 1e6, uploadRatio);

    const int far = quick ? 1000 : 10000;
    const int batch = quick ? 20 : 100;
    double early = 1e18, late = 1e18;
    for (int r = 0; r < rounds && part != QLatin1String("upload"); ++r) {
        early = std::min(early, appendCost(100 - batch / 2, batch));
        late = std::min(late, appendCost(far - batch / 2, batch));
    }
    const double logRatio = part == QLatin1String("upload") ? 0 : late / early;
    if (part != QLatin1String("upload"))
        std::printf("log line %d: %.1f us, line 100: %.1f us, ratio %.2f (goal <= 2)\n", far, late / 1e3, early / 1e3,
                    logRatio);
    delete existingUploadWindow();
    if (quick)
        return 0;
    return uploadRatio <= 1.2 && logRatio <= 2.0 ? 0 : 2;
}
