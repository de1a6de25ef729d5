#include "ftpSession.h"

#include "ftpListing.h"
#include "ftpTransfer.h"
#include "serverIdentity.h"

#include <QFile>
#include <QRegularExpression>

#include <openssl/ssl.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#define RIVU_SHUT_BOTH SD_BOTH
#else
#include <sys/socket.h>
#define RIVU_SHUT_BOTH SHUT_RDWR
#endif

namespace {
std::once_flag curlInitOnce;
}

bool ConnectionSettings::throughRelay() const
{
    return proxyType.trimmed().compare(QLatin1String("relay"), Qt::CaseInsensitive) == 0 &&
           !proxyHost.trimmed().isEmpty();
}

bool ConnectionSettings::sftp() const
{
    return protocol == FtpTransfer::ProtocolSftp;
}

template<typename F> void FtpSession::post(F f)
{
    if (!stopping)
        QMetaObject::invokeMethod(owner, std::move(f), Qt::QueuedConnection);
}

FtpSession::FtpSession(FtpTransfer *owner) : owner(owner)
{
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    thread = std::thread([this] { run(); });
}

FtpSession::~FtpSession()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        cancelUpTo = lastId;
    }
    wake.notify_all();
    answerReady.notify_all();
    thread.join();
}

quint64 FtpSession::submit(Job job)
{
    std::lock_guard lock(mutex);
    job.id = ++lastId;
    queue.push_back(std::move(job));
    wake.notify_one();
    return lastId;
}

quint64 FtpSession::cancelAll()
{
    {
        std::lock_guard lock(mutex);
        cancelUpTo = lastId;
    }
    answerReady.notify_all();
    return cancelUpTo;
}

void FtpSession::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            job = std::move(queue.front());
            queue.pop_front();
            currentId = job.id;
        }
        if (job.kind == JobKind::Connect && cancelled()) {
            const quint64 id = job.id;
            post([o = owner, id] {
                o->onConnectResult(id, FtpTransfer::ErrorCancelled,
                                   FtpTransfer::describeError(FtpTransfer::ErrorCancelled), QString());
            });
            continue;
        }
        if (job.kind != JobKind::Close && cancelled()) {
            finish(FtpTransfer::ErrorCancelled, FtpTransfer::describeError(FtpTransfer::ErrorCancelled), false);
            continue;
        }
        switch (job.kind) {
        case JobKind::Connect:
            connectSession(job);
            break;
        case JobKind::List:
            list(job);
            break;
        case JobKind::Upload:
            upload(job);
            break;
        case JobKind::Command:
            command(job);
            break;
        case JobKind::Close:
            close();
            break;
        }
    }
    dropHandle();
}

void FtpSession::dropHandle()
{
    // When the object goes away nothing may wait on the server: libcurl
    // would say QUIT and wait for the answer, so cut the connection first.
    if (stopping && alive && lastSocket != CURL_SOCKET_BAD)
        ::shutdown(lastSocket, RIVU_SHUT_BOTH);
    if (curl) {
        curl_easy_cleanup(curl);
        curl = nullptr;
    }
    if (multi) {
        curl_multi_cleanup(multi); // closes the connection it still keeps
        multi = nullptr;
    }
}

// Ends an operation: the owner gets done(), and a lost connection after it.
void FtpSession::finish(int code, const QString &text, bool lost)
{
    post([o = owner, code, text, lost] { o->onJobDone(code, text, lost); });
}

// Ends a failed operation; drops the session when its connection is gone.
void FtpSession::fail(int code)
{
    const QString text = errorText(code);
    const bool lost = !connectionAlive();
    if (lost)
        dropHandle();
    finish(code, text, lost);
}

// Whether there is a session to run an operation on; ends it when there is none.
bool FtpSession::ready()
{
    if (curl)
        return true;
    finish(FtpTransfer::ErrorNotConnected, FtpTransfer::describeError(FtpTransfer::ErrorNotConnected), false);
    return false;
}

// Options every request of the session starts from.
void FtpSession::prepare(const QString &path)
{
    curl_easy_reset(curl);
    errorBuffer[0] = 0;
    trustError = 0;
    lastReplyText.clear();
    replyLines.clear();
    folderEntered = false;
    reportProgress = false;

    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &FtpSession::onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FtpSession::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");

    // Every wait on the server is bounded by the session's time-out: the
    // connection with its greeting and login, each reply, and a transfer
    // that stops moving.
    const long timeout = std::max(1, s.timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);

    if (!s.login.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.login.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.toUtf8().constData());
    }

    QString scheme = QStringLiteral("ftp");
    if (s.sftp()) {
        scheme = QStringLiteral("sftp");
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, &FtpSession::onHostKey);
        curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, this);
    } else {
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        if (!s.passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        if (s.protocol != FtpTransfer::ProtocolFtp) {
            if (s.protocol == FtpTransfer::ProtocolFtpImplicit)
                scheme = QStringLiteral("ftps");
            else
                curl_easy_setopt(curl, CURLOPT_USE_SSL,
                                 long(s.protocol == FtpTransfer::ProtocolFtpTls ? CURLUSESSL_CONTROL : CURLUSESSL_ALL));
            curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
            // The chain is checked by OpenSSL as usual; the host name and
            // any certificate the system does not vouch for are checked by
            // verifyCertificate, which asks the user.
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &FtpSession::onSslContext);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
        }
    }
    applyProxy();

    QString host = s.host;
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString urlPath;
    if (s.sftp())
        urlPath = encodePath(path.isEmpty() ? QStringLiteral("/") : path);
    else if (path.isEmpty())
        urlPath = QStringLiteral("/"); // the login folder: no change of folder at all
    else
        urlPath = QStringLiteral("/%2F") + encodePath(path.mid(1)); // an absolute path on the server
    const QString url = scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(s.port) + urlPath;
    curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
}

// The proxy types the user picks from, in libcurl's terms.
void FtpSession::applyProxy()
{
    // An explicit empty proxy also keeps the environment's proxy settings out.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    const QString type = s.proxyType.trimmed().toLower();
    long kind = -1;
    bool tunnel = false;
    if (type == QLatin1String("socks4"))
        kind = CURLPROXY_SOCKS4;
    else if (type == QLatin1String("socks4a"))
        kind = CURLPROXY_SOCKS4A;
    else if (type == QLatin1String("socks5"))
        kind = CURLPROXY_SOCKS5_HOSTNAME;
    else if (type == QLatin1String("web standard"))
        kind = CURLPROXY_HTTP, tunnel = true;
    else if (type == QLatin1String("relay"))
        kind = CURLPROXY_HTTP;
    if (kind < 0 || s.proxyHost.trimmed().isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, s.proxyHost.trimmed().toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(s.proxyPort));
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, kind);
    curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, tunnel ? 1L : 0L);
    if (!s.proxyLogin.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, s.proxyLogin.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, s.proxyPassword.toUtf8().constData());
    }
}

// Runs the prepared request; returns our error code (0 on success).
int FtpSession::perform()
{
    const CURLcode rc = run(curl);
    if (rc == CURLE_OK)
        return 0;
    if (cancelled())
        return FtpTransfer::ErrorCancelled;
    if (trustError)
        return trustError;
    return int(rc);
}

QString FtpSession::errorText(int code) const
{
    QString text = FtpTransfer::describeError(code);
    if (code < 1000 && errorBuffer[0] && QString::fromUtf8(errorBuffer) != text)
        text += QStringLiteral(" (") + QString::fromUtf8(errorBuffer) + QLatin1Char(')');
    return text;
}

// Drives one request on the session's multi handle, which keeps the
// connection between requests. libcurl can leave a step undone without
// asking to be woken for it (after a passive-mode reply it opens the data
// connection only on its next call, and would otherwise sit out its full
// one-second wait there), so each round calls it twice, and the wait for
// the sockets is capped at a few milliseconds, which also bounds how late
// a cancel is seen.
CURLcode FtpSession::run(CURL *easy)
{
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        curl_multi_perform(multi, &running);
        int left = 0;
        bool finished = false;
        while (CURLMsg *m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                result = m->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        if (cancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        long wait = -1;
        curl_multi_timeout(multi, &wait);
        if (wait < 0 || wait > 10)
            wait = 10;
        curl_multi_poll(multi, nullptr, 0, int(wait), nullptr);
    }
    lastSocket = CURL_SOCKET_BAD;
    alive = curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &lastSocket) == CURLE_OK && lastSocket != CURL_SOCKET_BAD;
    curl_multi_remove_handle(multi, easy);
    return result;
}

void FtpSession::connectSession(const Job &job)
{
    dropHandle();
    s = job.settings;
    curl = curl_easy_init();
    multi = curl_multi_init();
    // Logging in stays in the login folder: a server that will not let
    // us into its root can still be used.
    prepare(QString());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const int code = perform();
    const quint64 id = job.id;
    if (code != 0) {
        const QString text = errorText(code);
        dropHandle();
        post([o = owner, id, code, text] { o->onConnectResult(id, code, text, QString()); });
        return;
    }
    const char *entry = nullptr;
    curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    folder = entry && *entry ? resolvePath(QStringLiteral("/"), QString::fromUtf8(entry)) : QStringLiteral("/");
    const QString text = lastReplyText;
    const QString path = folder;
    post([o = owner, id, text, path] { o->onConnectResult(id, 0, text, path); });
}

void FtpSession::list(const Job &job)
{
    if (!ready())
        return;
    const QString target = resolvePath(folder, job.a);
    if (s.sftp())
        sftpCommand(QStringLiteral("LIST ") + target);
    QByteArray listing;
    prepare(target == QLatin1String("/") ? target : target + QLatin1Char('/'));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpSession::onListData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    const int code = perform();
    if (code != 0) {
        if (s.sftp())
            sftpReply(550, QStringLiteral("550 ") + errorText(code));
        // A folder the server let us into is current even when its listing
        // failed (a drop folder may refuse to be listed): files sent next
        // go there, not to the folder before it.
        if (folderEntered) {
            folder = target;
            post([o = owner, target] { o->onFolderEntered(target); });
        }
        fail(code);
        return;
    }
    if (s.sftp())
        sftpReply(226, QStringLiteral("226 Directory listing sent."));
    folder = target;
    const QList<FtpItem> items = parseListing(listing);
    const QString text = lastReplyText;
    post([o = owner, target, items] { o->onListed(target, items); });
    finish(0, text, false);
}

void FtpSession::upload(const Job &job)
{
    if (!ready())
        return;
    QFile file(job.a);
    if (!file.open(QIODevice::ReadOnly)) {
        finish(FtpTransfer::ErrorLocalFile,
               FtpTransfer::describeError(FtpTransfer::ErrorLocalFile) + QLatin1Char(' ') + job.a, false);
        return;
    }
    const QString remote = resolvePath(folder, job.b);
    if (s.sftp())
        sftpCommand(QStringLiteral("STOR ") + job.b);
    prepare(remote);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpSession::onReadFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    uploadTotal = file.size();
    lastPosition = -1;
    reportProgress = true;
    progressClock.start();
    const int code = perform();
    reportProgress = false;
    if (code != 0) {
        if (s.sftp())
            sftpReply(550, QStringLiteral("550 ") + errorText(code));
        fail(code);
        return;
    }
    if (lastPosition != uploadTotal) {
        const qint64 total = uploadTotal;
        post([o = owner, total] { emit o->progress(total, total); });
    }
    if (s.sftp())
        sftpReply(226, QStringLiteral("226 Transfer complete."));
    finish(0, lastReplyText, false);
}

void FtpSession::command(const Job &job)
{
    if (!ready())
        return;
    QString line = job.a;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);

    curl_slist *commands = nullptr;
    if (s.sftp()) {
        sftpCommand(line);
        const QString quote = sftpQuote(line);
        if (quote.isEmpty()) {
            sftpReply(502, QStringLiteral("502 Command not implemented over SFTP."));
            finish(FtpTransfer::ErrorCommandNotSupported,
                   FtpTransfer::describeError(FtpTransfer::ErrorCommandNotSupported), false);
            return;
        }
        commands = curl_slist_append(commands, quote.toUtf8().constData());
        prepare(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
        curl_easy_setopt(curl, CURLOPT_QUOTE, commands);
    } else if (s.throughRelay()) {
        // A relay proxy carries files and listings over HTTP; it has no
        // way to pass a raw command, and libcurl would drop it silently.
        finish(FtpTransfer::ErrorCommandNotSupported,
               QStringLiteral("The command cannot be sent through a relay proxy."), false);
        return;
    } else {
        // Sent after the request has made the current folder current, so
        // relative names in the command mean what the caller sees.
        commands = curl_slist_append(commands, line.toUtf8().constData());
        prepare(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
    }
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const int code = perform();
    curl_slist_free_all(commands);
    if (code != 0) {
        if (s.sftp())
            sftpReply(550, QStringLiteral("550 ") + line.section(QLatin1Char(' '), 0, 1) + QStringLiteral(" failed."));
        fail(code);
        return;
    }
    if (s.sftp()) {
        const QString verb = line.startsWith(QLatin1String("SITE "), Qt::CaseInsensitive)
                                 ? line.section(QLatin1Char(' '), 0, 1).toUpper()
                                 : line.section(QLatin1Char(' '), 0, 0).toUpper();
        sftpReply(200, QStringLiteral("200 ") + verb + QStringLiteral(" command successful."));
    }
    finish(0, lastReplyText, false);
}

// The SFTP request for an FTP command line, in libcurl's quote syntax, or
// empty text when there is none.
QString FtpSession::sftpQuote(const QString &line) const
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto quoted = [this](const QString &name) {
        QString p = resolvePath(folder, name);
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + p + QLatin1Char('"');
    };
    auto rest = [&line](int skip) { return line.section(QLatin1Char(' '), skip, -1, QString::SectionSkipEmpty); };
    if (words.size() >= 4 && words[0].compare(QLatin1String("SITE"), Qt::CaseInsensitive) == 0 &&
        words[1].compare(QLatin1String("CHMOD"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("chmod ") + words[2] + QLatin1Char(' ') + quoted(rest(3));
    if (words.size() >= 2) {
        const QString verb = words[0].toUpper();
        if (verb == QLatin1String("MKD"))
            return QStringLiteral("mkdir ") + quoted(rest(1));
        if (verb == QLatin1String("RMD"))
            return QStringLiteral("rmdir ") + quoted(rest(1));
        if (verb == QLatin1String("DELE"))
            return QStringLiteral("rm ") + quoted(rest(1));
    }
    return QString();
}

// SFTP has no text dialogue; the log shows its requests in the FTP words
// the rest of the program knows.
void FtpSession::sftpCommand(const QString &line)
{
    lastCommand = line;
    post([o = owner, line] { emit o->commandSent(line); });
}

void FtpSession::sftpReply(int code, const QString &text)
{
    lastReplyText = text;
    const QString command = lastCommand;
    post([o = owner, command, code, text] { emit o->ftpReply(command, code, text); });
}

void FtpSession::close()
{
    const bool wasOpen = curl != nullptr;
    if (curl && !s.sftp() && connectionAlive()) {
        // libcurl says QUIT when it drops a connection it may not keep;
        // done through this handle, the QUIT and its reply reach the log.
        prepare(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        run(curl);
    }
    dropHandle();
    post([o = owner, wasOpen] { o->onClosed(wasOpen); });
}

// Asks the owner's thread whether to trust a certificate or host key and
// waits for the answer; a cancel ends the wait as a refusal.
TrustOutcome FtpSession::askTrust(IdentityKind kind, const QString &fingerprint, const QString &details)
{
    quint64 prompt;
    {
        std::lock_guard lock(mutex);
        answered = false;
        prompt = ++promptNumber;
    }
    const QString host = s.hostAndPort();
    FtpSession *self = this;
    post([o = owner, self, prompt, kind, host, fingerprint, details] {
        self->answer(prompt, o->askTrust(kind, host, fingerprint, details));
    });
    std::unique_lock lock(mutex);
    answerReady.wait(lock, [this] { return answered || cancelled(); });
    return answered ? answerValue : TrustOutcome::Refused;
}

// The answer to prompt number `prompt`; a late answer to an earlier,
// abandoned prompt is dropped.
void FtpSession::answer(quint64 prompt, TrustOutcome outcome)
{
    {
        std::lock_guard lock(mutex);
        if (prompt != promptNumber)
            return;
        answerValue = outcome;
        answered = true;
    }
    answerReady.notify_all();
}

// Through a relay proxy the dialogue is HTTP: each request is logged by its
// request line, without the password libcurl puts into the address (it
// also travels in a header that is not logged), and each answer by its
// status line.
void FtpSession::relayDialogue(curl_infotype type, const QString &text)
{
    if (type == CURLINFO_HEADER_OUT) {
        QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        static const QRegularExpression password(QStringLiteral("(://[^/@:]*):[^/@]*@"));
        line.replace(password, QStringLiteral("\\1@"));
        lastCommand = line;
        post([o = owner, line] { emit o->commandSent(line); });
    } else if (type == CURLINFO_HEADER_IN && text.startsWith(QLatin1String("HTTP/"))) {
        const QString line = text.trimmed();
        const int code = line.section(QLatin1Char(' '), 1, 1).toInt();
        lastReplyText = line;
        post([o = owner, command = lastCommand, code, line] { emit o->ftpReply(command, code, line); });
    }
}

// What libcurl reports of the dialogue: FTP commands and replies as they go
// over the wire, and SSH's steps told in FTP words.
int FtpSession::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *p)
{
    auto *w = static_cast<FtpSession *>(p);
    if (w->s.throughRelay() && !w->s.sftp()) {
        w->relayDialogue(type, QString::fromUtf8(data, qsizetype(size)));
        return 0;
    }
    if (type == CURLINFO_HEADER_OUT && !w->s.sftp()) {
        QString line = QString::fromUtf8(data, qsizetype(size));
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        w->lastCommand = line;
        w->post([o = w->owner, line] { emit o->commandSent(line); });
    } else if (type == CURLINFO_HEADER_IN && !w->s.sftp()) {
        QString line = QString::fromUtf8(data, qsizetype(size));
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        w->replyLines.append(line);
        // A reply ends with the line that has its code and a blank (or nothing) after it.
        const bool last = line.size() >= 3 && line.at(0).isDigit() && line.at(1).isDigit() && line.at(2).isDigit() &&
                          (line.size() == 3 || line.at(3) == QLatin1Char(' '));
        if (last) {
            const int code = line.left(3).toInt();
            const QString text = w->replyLines.join(QStringLiteral("\r\n"));
            w->replyLines.clear();
            w->lastReplyText = text;
            if (code >= 200 && code < 300 && w->lastCommand.startsWith(QLatin1String("CWD "), Qt::CaseInsensitive))
                w->folderEntered = true;
            w->post([o = w->owner, command = w->lastCommand, code, text] { emit o->ftpReply(command, code, text); });
        }
    } else if (type == CURLINFO_TEXT && w->s.sftp()) {
        const QByteArray text(data, qsizetype(size));
        if (text.startsWith("Initialized password authentication")) {
            w->sftpCommand(QStringLiteral("USER ") + w->s.login);
            w->sftpCommand(QStringLiteral("PASS ") + w->s.password);
        } else if (text.startsWith("Authentication complete")) {
            w->sftpReply(230, QStringLiteral("230 Login successful."));
        } else if (text.startsWith("Authentication failure")) {
            w->sftpReply(530, QStringLiteral("530 Login incorrect."));
        }
    }
    return 0;
}

int FtpSession::onProgress(void *p, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *w = static_cast<FtpSession *>(p);
    if (w->cancelled())
        return 1; // ends the transfer with CURLE_ABORTED_BY_CALLBACK
    if (w->reportProgress && ulnow != w->lastPosition &&
        (ulnow == w->uploadTotal || w->progressClock.elapsed() >= 100)) {
        w->lastPosition = ulnow;
        w->progressClock.restart();
        const qint64 position = ulnow;
        const qint64 total = w->uploadTotal;
        w->post([o = w->owner, position, total] { emit o->progress(position, total); });
    }
    return 0;
}

size_t FtpSession::onReadFile(char *buffer, size_t size, size_t count, void *p)
{
    auto *file = static_cast<QFile *>(p);
    const qint64 n = file->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

size_t FtpSession::onListData(char *data, size_t size, size_t count, void *p)
{
    static_cast<QByteArray *>(p)->append(data, qsizetype(size * count));
    return size * count;
}

CURLcode FtpSession::onSslContext(CURL *, void *context, void *p)
{
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX *>(context), &FtpSession::verifyCertificate, p);
    return CURLE_OK;
}

// A certificate that a system authority vouches for and that names the
// host passes; any other one passes only when the user trusts it.
int FtpSession::verifyCertificate(X509_STORE_CTX *context, void *p)
{
    auto *w = static_cast<FtpSession *>(p);
    const bool chainOk = X509_verify_cert(context) == 1;
    X509 *cert = X509_STORE_CTX_get0_cert(context);
    if (!cert)
        return 0;
    if (chainOk && certificateNamesHost(cert, w->s.host))
        return 1;

    const QString why = chainOk ? QStringLiteral("It was issued for another host name.")
                                : QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)));
    const TrustOutcome outcome =
        w->askTrust(IdentityKind::Certificate, certificateFingerprint(cert), certificateDetails(cert, why));
    if (outcome == TrustOutcome::Trusted) {
        X509_STORE_CTX_set_error(context, X509_V_OK);
        return 1;
    }
    w->trustError =
        outcome == TrustOutcome::Changed ? FtpTransfer::ErrorCertificateChanged : FtpTransfer::ErrorCertificateRefused;
    X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

int FtpSession::onHostKey(void *p, int keytype, const char *key, size_t keylen)
{
    auto *w = static_cast<FtpSession *>(p);
    const TrustOutcome outcome =
        w->askTrust(IdentityKind::HostKey, hostKeyFingerprint(keytype, key, keylen), QString());
    if (outcome == TrustOutcome::Trusted)
        return CURLKHMATCH_OK;
    w->trustError =
        outcome == TrustOutcome::Changed ? FtpTransfer::ErrorHostKeyChanged : FtpTransfer::ErrorHostKeyRefused;
    return CURLKHMATCH_MISMATCH;
}
