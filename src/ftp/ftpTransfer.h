#pragma once

#include "errors.h"
#include "ftpListing.h"
#include "trustStore.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The network side, on its own thread (ftpSession.h).
class FtpSession;
enum class JobKind;

// A failed connection attempt; code() is the transfer's lastErrorCode().
class FtpError : public RivuError
{
public:
    FtpError(int code, const QString &text) : RivuError(text), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Our FTP, FTP over TLS and SFTP client. One object keeps one control
// connection for a whole session: connect, open a folder, send files and
// commands, disconnect. The network work runs on a thread of its own, so the
// window never freezes; everything the object reports arrives as signals on
// the thread that owns it, in the order it happened on the wire.
//
// Every operation started here ends with exactly one done() signal (connectToHost
// with connected()), also when it fails, times out or is cancelled.
//
// TLS certificates and SSH host keys are checked. A certificate that a system
// authority vouches for and that names the host passes; any other one, and
// every host key, is put to the asker the owner sets (setTrustAsker: the
// upload window asks the user) to trust once or always; without an asker it
// is refused. "Always" is remembered per host and port in the settings store
// (Software\Marrowind Software\Internet\Trusted Hosts\<host>:<port>, values
// "Certificate" and "Host Key"); an identity that differs from the remembered
// one is refused, and the asker is only told (its answer does not count).
class FtpTransfer : public QObject
{
    Q_OBJECT

public:
    enum Protocols {
        ProtocolFtp = 0,
        ProtocolSftp = 1,
        ProtocolFtpTls = 2,
        ProtocolFtpTlsData = 3,
        ProtocolFtpImplicit = 4
    };
    enum States { StateDisconnected = 0, StateConnecting = 1, StateConnected = 2, StateBusy = 3 };

    // Error codes below 1000 are libcurl's; ours start at 1000.
    enum Errors {
        ErrorNone = 0,
        ErrorHostNotFound = 6, // libcurl's "could not resolve host"
        ErrorCancelled = 1000,
        ErrorNotConnected,
        ErrorLocalFile,
        ErrorCertificateRefused,
        ErrorCertificateChanged,
        ErrorHostKeyRefused,
        ErrorHostKeyChanged,
        ErrorCommandNotSupported,
        ErrorBadProtocol,
    };

    explicit FtpTransfer(QObject *parent = nullptr);
    ~FtpTransfer() override;

    // Written before each connection; read when connectToHost starts.
    QString host;
    QString login;
    QString password;
    int port = 21;
    int protocol = ProtocolFtp;
    bool passive = true;
    int timeout = 60; // seconds any single wait on the server may last

    // The proxy the connection goes through: type "Socks4", "Socks5",
    // "Web Standard" (an HTTP proxy that tunnels), "Relay" (an HTTP proxy that
    // carries FTP itself) or "Socks4a"; no proxy when the type or host is empty.
    QString proxyType;
    QString proxyHost;
    int proxyPort = 0;
    QString proxyLogin;
    QString proxyPassword;

    // Zero when not connected.
    int connectionState() const { return state; }
    int lastErrorCode() const { return lastError; }
    // The current remote folder, an absolute path on the server.
    QString currentFolder() const { return remotePath; }

    // Connects and logs in. Events keep being handled while it waits; the
    // wait ends by itself after the time-out. Throws FtpError when the
    // connection could not be made (after the connected() signal).
    void connectToHost();
    // Closes the connection, cancelling whatever runs; harmless when not connected.
    void disconnectFromHost();
    // Makes the folder current (relative to the current one, or absolute) and lists it.
    void openFolder(const QString &path);
    // Uploads a local file byte for byte into the current remote folder.
    void sendFile(const QString &localPath, const QString &remoteName);
    // Sends one raw command line ("SITE CHMOD 644 name\r\n"). On SFTP the
    // usual commands (SITE CHMOD, MKD, RMD, DELE) are carried out as their
    // SFTP requests.
    void sendCommand(const QString &line);
    // Ends the running operation and drops the queued ones; each ends with a
    // done() carrying ErrorCancelled (or the error that came first).
    void cancel();
    // Waits, handling events, until every queued operation has ended.
    void finishTransfers();
    // The message for an error code; "Host not found." for a host name that
    // cannot be resolved.
    static QString describeError(int code);

    // Who answers trust questions; called on the owner's thread while the
    // connection waits.
    void setTrustAsker(TrustAsker asker) { trustAsker = std::move(asker); }

signals:
    void connected(int errorCode, const QString &errorText);
    void disconnected();
    void progress(qint64 position, qint64 total);
    void listItems(const QList<FtpItem> &items);
    void done(int errorCode, const QString &errorText);
    void ftpReply(const QString &command, int replyCode, const QString &replyText);
    void commandSent(const QString &command);

private:
    friend class FtpSession;

    quint64 submitJob(JobKind kind, const QString &a = QString(), const QString &b = QString());
    // Handlers of what the session reports, run on the owner's thread.
    void onConnectResult(quint64 id, int code, QString text, const QString &entryPath);
    void onJobDone(int code, const QString &text, bool connectionLost);
    void onListed(const QString &path, const QList<FtpItem> &items);
    void onFolderEntered(const QString &path);
    void onClosed(bool wasOpen);
    TrustOutcome askTrust(IdentityKind kind, const QString &host, const QString &fingerprint, const QString &details);
    TrustAsker trustAsker;
    TrustStore trust;

    std::unique_ptr<FtpSession> session;
    int state = StateDisconnected;
    int lastError = 0;
    QString remotePath;
    int pendingJobs = 0;
    bool connectFinished = false;
    int lastConnectError = 0;
    QString connectText;
    quint64 connectJobId = 0;
    quint64 closedUpTo = 0; // operations up to this one were ended by disconnectFromHost
};
