// Uploads 50 files of 1 KB to 1 MB to a loopback FTP server on one
// connection, once through FtpTransfer and once through curl's command-line
// tool, and prints our time as a ratio of curl's, measured in the same run.
// Both data connection modes are measured: passive (the profiles' default)
// and active.
// Usage: bench_ftpupload [rounds]   (the best round of each side counts)

#include "../benchQuick.h"
#include "ftp/loopbackServer.h"
#include "ftpTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int fileCount = 50;

QStringList makeFiles(const QString &folder, qint64 &totalBytes)
{
    QStringList paths;
    QRandomGenerator gen(4711);
    totalBytes = 0;
    for (int i = 0; i < fileCount; ++i) {
        const int size = 1024 + int(qint64(1048576 - 1024) * i / (fileCount - 1));
        QByteArray data(size, Qt::Uninitialized);
        for (int k = 0; k < size; ++k)
            data[k] = char(gen.generate() & 0xFF);
        const QString path = folder + QStringLiteral("/file%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
            return {};
        paths << path;
        totalBytes += size;
    }
    return paths;
}

// All files arrived whole in the server's folder.
bool arrived(const QString &folder, const QStringList &paths)
{
    for (const QString &p : paths) {
        const QFileInfo local(p), remote(folder + QLatin1Char('/') + local.fileName());
        if (!remote.exists() || remote.size() != local.size())
            return false;
    }
    return true;
}

qint64 runCurl(int port, const QString &remoteFolder, const QStringList &paths, bool passive)
{
    // One invocation with a glob of all files: curl keeps one connection.
    QStringList args{QStringLiteral("-sS")};
    if (!passive)
        args << QStringLiteral("-P") << QStringLiteral("-");
    args << QStringList{QStringLiteral("-T"), QLatin1Char('{') + paths.join(QLatin1Char(',')) + QLatin1Char('}'),
                        QStringLiteral("ftp://user:secret@127.0.0.1:%1/%2/").arg(port).arg(remoteFolder)};
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return clock.elapsed();
}

qint64 runTransfer(int port, const QString &remoteFolder, const QStringList &paths, bool passive)
{
    FtpTransfer t;
    t.passive = passive;
    t.host = QStringLiteral("127.0.0.1");
    t.login = QStringLiteral("user");
    t.password = QStringLiteral("secret");
    t.port = port;
    t.timeout = 30;
    int done = 0, failures = 0;
    QObject::connect(&t, &FtpTransfer::done, [&](int code, const QString &text) {
        ++done;
        if (code) {
            ++failures;
            std::fprintf(stderr, "transfer failed: %s\n", qPrintable(text));
        }
    });
    QElapsedTimer clock;
    clock.start();
    // The upload window's way: each file waited for before the next one.
    auto wait = [&](int count) {
        QEventLoop loop;
        auto c = QObject::connect(&t, &FtpTransfer::done, &loop, [&] {
            if (done >= count)
                loop.quit();
        });
        if (done < count)
            loop.exec();
        QObject::disconnect(c);
    };
    try {
        t.connectToHost();
    } catch (const FtpError &e) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(e.text()));
        return -1;
    }
    t.openFolder(remoteFolder);
    wait(1);
    for (int i = 0; i < paths.size(); ++i) {
        t.sendFile(paths[i], QFileInfo(paths[i]).fileName());
        wait(2 + i);
    }
    t.finishTransfers();
    bool closed = false;
    QObject::connect(&t, &FtpTransfer::disconnected, [&] { closed = true; });
    t.disconnectFromHost();
    QEventLoop loop;
    QObject::connect(&t, &FtpTransfer::disconnected, &loop, &QEventLoop::quit);
    if (!closed)
        loop.exec();
    return failures ? -1 : clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = benchQuick() ? 1 : argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir root, local;
    qint64 totalBytes = 0;
    const QStringList paths = makeFiles(local.path(), totalBytes);
    if (paths.size() != fileCount)
        return 1;
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    if (!server.ready()) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.errors()));
        return 1;
    }

    bool goalMet = true;
    for (const bool passive : {true, false}) {
        const char *mode = passive ? "passive" : "active";
        qint64 bestCurl = -1, bestOurs = -1;
        for (int r = 0; r < rounds; ++r) {
            const QString curlFolder = QStringLiteral("curl_%1%2").arg(QLatin1String(mode)).arg(r);
            const QString ourFolder = QStringLiteral("ours_%1%2").arg(QLatin1String(mode)).arg(r);
            QDir(root.path()).mkdir(curlFolder);
            QDir(root.path()).mkdir(ourFolder);
            // Alternate which side goes first, so neither always meets a warm server.
            qint64 c, o;
            if (r % 2 == 0) {
                c = runCurl(server.port(), curlFolder, paths, passive);
                o = runTransfer(server.port(), ourFolder, paths, passive);
            } else {
                o = runTransfer(server.port(), ourFolder, paths, passive);
                c = runCurl(server.port(), curlFolder, paths, passive);
            }
            if (c < 0 || o < 0 || !arrived(root.filePath(curlFolder), paths) ||
                !arrived(root.filePath(ourFolder), paths)) {
                std::fprintf(stderr, "%s round %d failed\n", mode, r + 1);
                return 1;
            }
            std::printf("%s round %d: curl %lld ms, FtpTransfer %lld ms\n", mode, r + 1, c, o);
            bestCurl = bestCurl < 0 ? c : std::min(bestCurl, c);
            bestOurs = bestOurs < 0 ? o : std::min(bestOurs, o);
        }
        const double ratio = double(bestOurs) / double(std::max<qint64>(1, bestCurl));
        goalMet = goalMet && ratio <= 1.2;
        std::printf("%s, %d files, %lld bytes, one connection each side: best curl %lld ms, FtpTransfer %lld ms\n",
                    mode, fileCount, totalBytes, bestCurl, bestOurs);
        std::printf("%s ratio FtpTransfer/curl: %.2f (goal: at most 1.20)\n", mode, ratio);
    }
    std::printf("goal %s\n", goalMet ? "met" : "missed");
    return 0;
}
