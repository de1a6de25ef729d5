#pragma once

#include "trustStore.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <curl/curl.h>
#include <openssl/x509.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class FtpTransfer;

// What a connection is made with, copied when connectToHost starts so that later
// writes to the transfer's properties do not reach a running session.
struct ConnectionSettings
{
    QString host;
    QString login;
    QString password;
    int port = 21;
    int protocol = 0; // one of FtpTransfer::Protocols
    bool passive = true;
    int timeout = 60;
    QString proxyType;
    QString proxyHost;
    int proxyPort = 0;
    QString proxyLogin;
    QString proxyPassword;

    // FTP through a proxy that speaks HTTP and does the FTP work itself.
    bool throughRelay() const;
    bool sftp() const;
    QString hostAndPort() const { return host + QLatin1Char(':') + QString::number(port); }
};

enum class JobKind { Connect, List, Upload, Command, Close };

// One operation the owner asked for, in the order it was asked.
struct Job
{
    JobKind kind = JobKind::Close;
    QString a; // folder, local path or command line
    QString b; // remote file name
    quint64 id = 0;
    ConnectionSettings settings; // for Connect
};

// The network side of the transfer: one thread with one libcurl handle, which
// keeps the connection between operations. Operations come in through a queue
// and run one after the other; what happens goes back to the owner as queued
// calls on the owner's thread, in order. Every operation but Close ends with
// one report to the owner (a connect result or a done), also when it was
// cancelled. A certificate or host key to be trusted is put to the owner's
// trust store while the session waits; cancelling ends that wait as a refusal.
// Destroying the session cancels everything, cuts the connection and joins
// the thread.
class FtpSession
{
public:
    explicit FtpSession(FtpTransfer *owner);
    ~FtpSession();

    // Queues an operation; returns its number (numbers only grow).
    quint64 submit(Job job);
    // Everything submitted so far ends as cancelled; returns the last number.
    quint64 cancelAll();

private:
    // Runs f on the owner's thread, after everything posted before it.
    template<typename F> void post(F f);

    bool cancelled() const { return stopping || currentId <= cancelUpTo; }

    void run();
    void dropHandle();
    void finish(int code, const QString &text, bool lost);
    void fail(int code);
    bool ready();

    // Setting up and running one request.
    void prepare(const QString &path);
    void applyProxy();
    int perform();
    CURLcode run(CURL *easy);
    QString errorText(int code) const;
    // Whether libcurl still held the connection when the last request ended.
    bool connectionAlive() const { return alive; }

    // The operations.
    void connectSession(const Job &job);
    void list(const Job &job);
    void upload(const Job &job);
    void command(const Job &job);
    void close();

    // The dialogue as the log shows it.
    QString sftpQuote(const QString &line) const;
    void sftpCommand(const QString &line);
    void sftpReply(int code, const QString &text);
    void relayDialogue(curl_infotype type, const QString &text);

    // Trust questions, asked on the owner's thread.
    TrustOutcome askTrust(IdentityKind kind, const QString &fingerprint, const QString &details);
    void answer(quint64 prompt, TrustOutcome outcome);

    // libcurl and OpenSSL callbacks.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *p);
    static int onProgress(void *p, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow);
    static size_t onReadFile(char *buffer, size_t size, size_t count, void *p);
    static size_t onListData(char *data, size_t size, size_t count, void *p);
    static CURLcode onSslContext(CURL *, void *context, void *p);
    static int verifyCertificate(X509_STORE_CTX *context, void *p);
    static int onHostKey(void *p, int keytype, const char *key, size_t keylen);

    FtpTransfer *owner;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable answerReady;
    std::deque<Job> queue;
    std::atomic<bool> stopping{false};
    std::atomic<quint64> cancelUpTo{0};
    std::atomic<quint64> currentId{0};
    quint64 lastId = 0;
    bool answered = false;
    TrustOutcome answerValue = TrustOutcome::Refused;
    quint64 promptNumber = 0;

    // Worker-thread state.
    CURL *curl = nullptr;
    CURLM *multi = nullptr;
    bool alive = false;
    curl_socket_t lastSocket = CURL_SOCKET_BAD;
    ConnectionSettings s;
    QString folder = QStringLiteral("/");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    int trustError = 0;
    QString lastCommand;
    QString lastReplyText;
    // The server accepted a change of folder during the current request.
    bool folderEntered = false;
    QStringList replyLines;
    bool reportProgress = false;
    qint64 uploadTotal = 0;
    qint64 lastPosition = -1;
    QElapsedTimer progressClock;
};
