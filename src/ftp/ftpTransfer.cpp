/*
 * Owner-thread half of the FTP client: it copies the public connection properties into a job,
 * hands jobs to the FtpSession worker, and receives the session's reports through the on*
 * handlers, which run queued on this thread. It keeps the connection state, the current remote
 * folder and a count of operations still owed a done(). connectToHost and finishTransfers block by
 * running a nested event loop until those handlers emit the signal they wait for. closedUpTo
 * separates results that belong to the current connection from stale ones that arrive after a
 * disconnect.
 */
#include "ftpTransfer.h"

#include "ftpSession.h"

#include <QEventLoop>
#include <QPointer>

#include <curl/curl.h>

FtpTransfer::FtpTransfer(QObject *parent) : QObject(parent), session(std::make_unique<FtpSession>(this))
{
    // Registered so that FtpItem values and lists can travel in queued calls from the worker
    // thread.
    qRegisterMetaType<FtpItem>();
    qRegisterMetaType<QList<FtpItem>>();
}

FtpTransfer::~FtpTransfer()
{
    // Resetting here, in the destructor's body, joins the session's thread before any member of
    // this object is destroyed.
    session.reset();
}

quint64 FtpTransfer::submitJob(JobKind kind, const QString &a, const QString &b)
{
    Job job;
    job.kind = kind;
    job.a = a;
    job.b = b;
    // Only Connect jobs carry settings; the copy freezes them, so writing the properties later
    // does not affect this connection.
    if (kind == JobKind::Connect) {
        job.settings.host = host.trimmed();
        job.settings.login = login;
        job.settings.password = password;
        job.settings.port = port;
        job.settings.protocol = protocol;
        job.settings.passive = passive;
        job.settings.timeout = timeout;
        job.settings.proxyType = proxyType;
        job.settings.proxyHost = proxyHost;
        job.settings.proxyPort = proxyPort;
        job.settings.proxyLogin = proxyLogin;
        job.settings.proxyPassword = proxyPassword;
    }
    // Connect reports through connected() and Close reports nothing, so only the other kinds are
    // counted; onJobDone decrements the count and finishTransfers waits for it to reach zero.
    if (kind != JobKind::Close && kind != JobKind::Connect)
        ++pendingJobs;
    return session->submit(std::move(job));
}

void FtpTransfer::connectToHost()
{
    if (state != StateDisconnected)
        disconnectFromHost();
    // Checked before anything is queued; the error is both emitted and thrown, so signal listeners
    // and the caller both learn of it.
    if (protocol < ProtocolFtp || protocol > ProtocolFtpImplicit) {
        lastError = ErrorBadProtocol;
        emit connected(lastError, describeError(lastError));
        throw FtpError(lastError, describeError(lastError));
    }
    state = StateConnecting;
    connectFinished = false;
    connectJobId = submitJob(JobKind::Connect);

    // Detects deletion of this object during the nested loop, after which no member may be
    // touched.
    QPointer<FtpTransfer> self(this);
    QEventLoop loop;
    QObject::connect(this, &FtpTransfer::connected, &loop, &QEventLoop::quit);
    // The owner may go away while we wait; the wait ends with it.
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Skips the loop when the result has already been handled; otherwise exec would wait for a
    // connected() that has already passed.
    if (!connectFinished)
        loop.exec();
    if (!self)
        throw FtpError(ErrorCancelled, describeError(ErrorCancelled));
    if (!connectFinished || lastConnectError != 0) {
        // A loop that ended without a result counts as cancelled.
        const int code = connectFinished ? lastConnectError : int(ErrorCancelled);
        throw FtpError(code, connectFinished ? connectText : describeError(code));
    }
}

void FtpTransfer::disconnectFromHost()
{
    trust.endSession();
    // Remembers the last submitted number, so that results for operations up to it, such as a
    // login finishing late, are treated as belonging to the closed connection.
    closedUpTo = session->cancelAll();
    state = StateDisconnected;
    // Queued after cancelAll, so its number is above closedUpTo and it is not itself cancelled.
    submitJob(JobKind::Close);
}

void FtpTransfer::openFolder(const QString &path)
{
    submitJob(JobKind::List, path);
}

void FtpTransfer::sendFile(const QString &localPath, const QString &remoteName)
{
    submitJob(JobKind::Upload, localPath, remoteName);
}

void FtpTransfer::sendCommand(const QString &line)
{
    submitJob(JobKind::Command, line);
}

void FtpTransfer::cancel()
{
    // Does not change closedUpTo or the state; each cancelled operation still reports through
    // done().
    session->cancelAll();
}

void FtpTransfer::finishTransfers()
{
    // With nothing pending no done() would come, so the loop would never end.
    if (pendingJobs == 0)
        return;
    // Each queued operation is bounded by the time-out, so this wait is too.
    QPointer<FtpTransfer> self(this);
    QEventLoop loop;
    // onJobDone decrements before it emits done(), so with three operations queued the loop quits
    // on the third signal.
    QObject::connect(this, &FtpTransfer::done, &loop, [&] {
        if (pendingJobs == 0)
            loop.quit();
    });
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

QString FtpTransfer::describeError(int code)
{
    switch (code) {
    case ErrorNone:
        return QStringLiteral("No error.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Host not found.");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Proxy host not found.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Could not connect to the server.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The server did not answer in time.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Login denied: the user name or password was not accepted.");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("The connection was lost.");
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("The server refused the file.");
    case CURLE_QUOTE_ERROR:
        return QStringLiteral("The server refused the command.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("The server denied access to the folder or file.");
    case ErrorCancelled:
        return QStringLiteral("The operation was cancelled.");
    case ErrorNotConnected:
        return QStringLiteral("Not connected.");
    case ErrorLocalFile:
        return QStringLiteral("The local file could not be read:");
    case ErrorCertificateRefused:
        return QStringLiteral("The server's certificate was not trusted.");
    case ErrorCertificateChanged:
        return QStringLiteral("The server's certificate has changed since it was trusted; the connection was refused.");
    case ErrorHostKeyRefused:
        return QStringLiteral("The server's host key was not trusted.");
    case ErrorHostKeyChanged:
        return QStringLiteral("The server's host key has changed since it was trusted; the connection was refused.");
    case ErrorCommandNotSupported:
        return QStringLiteral("The command is not available over this connection.");
    case ErrorBadProtocol:
        return QStringLiteral("Unknown connection type.");
    default:
        // Other codes from 1 up to CURL_LAST use libcurl's text; anything else, such as 5000,
        // becomes "Error 5000.".
        if (code > 0 && code < CURL_LAST)
            return QString::fromUtf8(curl_easy_strerror(CURLcode(code))) + QLatin1Char('.');
        return QStringLiteral("Error %1.").arg(code);
    }
}

void FtpTransfer::onConnectResult(quint64 id, int code, QString text, const QString &entryPath)
{
    // Only the result of the most recent Connect counts; results of earlier attempts are ignored.
    if (id != connectJobId)
        return;
    // A login that succeeded after disconnectFromHost was asked for does not count:
    // the session is closed, and the caller must not take it as connected.
    if (code == 0 && id <= closedUpTo) {
        code = ErrorCancelled;
        text = describeError(ErrorCancelled);
    }
    connectFinished = true;
    lastConnectError = code;
    connectText = text;
    if (code != 0) {
        lastError = code;
        // The state changes only for a connection that is still current, so a stale failure does
        // not undo a newer disconnect or connect.
        if (id > closedUpTo)
            state = StateDisconnected;
    } else if (id > closedUpTo) {
        state = StateConnected;
        remotePath = entryPath;
    }
    emit connected(code, text);
}

void FtpTransfer::onJobDone(int code, const QString &text, bool connectionLost)
{
    if (pendingJobs > 0)
        --pendingJobs;
    if (code != 0)
        lastError = code;
    emit done(code, text);
    // The state check makes sure disconnected() is emitted only once for a connection that is
    // lost.
    if (connectionLost && state != StateDisconnected) {
        state = StateDisconnected;
        emit disconnected();
    }
}

void FtpTransfer::onListed(const QString &path, const QList<FtpItem> &items)
{
    remotePath = path;
    emit listItems(items);
}

void FtpTransfer::onFolderEntered(const QString &path)
{
    remotePath = path;
}

void FtpTransfer::onClosed(bool wasOpen)
{
    if (wasOpen)
        emit disconnected();
}

TrustOutcome FtpTransfer::askTrust(IdentityKind kind, const QString &host, const QString &fingerprint,
                                   const QString &details)
{
    // The session supplies the host; the store decides, asking trustAsker when it needs an answer.
    return trust.check(kind, host, fingerprint, details, trustAsker);
}
