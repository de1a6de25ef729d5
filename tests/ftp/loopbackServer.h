/*
 * Starts a Python test server as a child process and reads its standard output until it announces
 * its port, an optional fingerprint and READY, or a 20 second deadline passes. The constructor
 * does the whole handshake, so ready() can be checked right after construction and tells whether
 * the server can be used. After that, output() collects further lines the server prints and
 * errors() drains its standard error. stop() ends the process; the destructor calls it, and a
 * second call does nothing.
 */
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A test server of testservers.py on 127.0.0.1, on a port the system picks.
// The server ends when this object closes its standard input (or kills it),
// so no server outlives the test that started it.
class LoopbackServer
{
public:
    LoopbackServer(const QString &mode, const QString &root, const QStringList &extra = {})
    {
        // The absolute interpreter path is used when it exists; otherwise the name alone is left
        // to the PATH lookup.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        QStringList args{QStringLiteral(RIVU_FTP_TOOLS "/testservers.py"), QStringLiteral("--mode"), mode,
                         QStringLiteral("--root"), root};
        args += extra;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(python, args);
        // If the process has not started within 10 seconds, the constructor returns with port 0
        // and ready false, so ready() reports the failure.
        if (!process.waitForStarted(10000))
            return;
        // One 20 second budget covers all the announcement lines together, not each line.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            // It waits only when no whole line is buffered, and only for the time left on the
            // deadline, so the total wait stays within 20 seconds; a timeout or the end of output
            // leaves the loop.
            if (!process.canReadLine() && !process.waitForReadyRead(int(deadline.remainingTime())))
                break;
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                // "PORT " is 5 characters long and "FINGERPRINT " is 12, so mid(5) and mid(12)
                // keep only the value; for example "PORT 40123" gives port 40123.
                if (line.startsWith(QLatin1String("PORT ")))
                    port_ = line.mid(5).toInt();
                else if (line.startsWith(QLatin1String("FINGERPRINT ")))
                    fingerprint_ = line.mid(12);
                else if (line == QLatin1String("READY"))
                    ready_ = true;
            }
            // The wait ends as soon as READY has been seen, without running out the deadline.
            if (ready_)
                break;
        }
    }

    ~LoopbackServer() { stop(); }

    // Both conditions are needed, because a READY without a PORT line leaves the port at 0.
    bool ready() const { return ready_ && port_ > 0; }
    int port() const { return port_; }
    qint64 pid() const { return process.processId(); }
    QString fingerprint() const { return fingerprint_; }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
    // Lines the server printed after READY (the proxy reports its tunnels).
    QStringList output()
    {
        // The server gets up to 200 ms to send more; only complete lines are returned, and a
        // partial line stays buffered for the next call.
        process.waitForReadyRead(200);
        QStringList lines;
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
        return lines;
    }

    void stop()
    {
        // This makes stop() repeatable, and it is also a no-op when the process never started.
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        // Closing standard input asks the server to exit; it is killed only if it is still running
        // after 3 seconds.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

private:
    QProcess process;
    int port_ = 0;
    QString fingerprint_;
    bool ready_ = false;
};
