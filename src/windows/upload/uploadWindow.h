#pragma once

#include "serverProfiles.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class UploadWindow;
}
class FtpTransfer;
class QEventLoop;
class QTimer;
class QTreeWidgetItem;
class ScriptCheck;
struct FtpItem;
struct ScriptAnswer;

// The files of the chat waiting to be uploaded, relative to the chat's
// folder (uploadListFolder); absent when there are none. Kept from
// startUpload until the upload window closes.
extern std::unique_ptr<QStringList> uploadList;
extern QString uploadListFolder;

// What became of an upload: how many of the files went to which folder of
// which host, and whether the chat's script answered at its address then.
struct UploadOutcome
{
    int sent = 0;
    int total = 0;
    bool cancelled = false;
    QString host;
    QString folder;
    // The script was asked (files went up and the chat has a script address),
    // and whether it answered; why not, when it did not.
    bool scriptAsked = false;
    bool scriptAnswers = false;
    QString scriptAddress;
    QString reason;
    // Every file went up and the chat's script answers at its address.
    bool complete() const { return total > 0 && sent == total && scriptAnswers; }
};

// The chat the pending files belong to: its chat file, by which the folder it
// went to is remembered for its next upload, and the web address of its
// server script, which is asked once the files are up. Either may be empty.
// done, when set, hears once what became of the upload: when the script has
// answered after it, when it was cancelled, or when the window closed first.
struct UploadChat
{
    QString chatFile;
    QString scriptAddress;
    std::function<void(const UploadOutcome &)> done;
};
extern UploadChat uploadListChat;

// A byte count as the upload window shows it: "0", "512 Bytes", "12 KB",
// "1.50 MB", "2.00 GB" (megabytes and gigabytes with the locale's separators).
QString formatSize(qint64 n);
// Units of the progress bar: thousands of bytes, never below zero.
int progressUnits(qint64 n);

// "Remote Server": connects to the server of one profile, shows the remote
// folder and a coloured log of the dialogue, and uploads the pending file
// list into the folder shown. It opens at the folder the chat went to last
// time on that server, else at the profile's initial host folder; the user
// opens folders (double-click, Enter), goes up (Up, Backspace) and makes new
// ones. Files in a sub-folder of the chat's folder go to the same sub-folder
// of the folder shown, made when missing. When the upload ends the window
// stays open and says how many files went to which folder of which host, then
// asks the chat's script at its web address whether it answers there.
//
// Nothing here blocks the window. The transfer works on a thread of its own;
// each step of an upload waits for the transfer's done() in an event loop that
// keeps the window live and ends at the latest when the profile's time-out
// passes without any sign of the server. A file counts as sent only once the
// server has confirmed it. Closing the window during an upload cancels the
// running transfer and waits for it to end before the file list is let go.
class UploadWindow : public QDialog
{
    Q_OBJECT
public:
    explicit UploadWindow(QWidget *parent = nullptr);
    ~UploadWindow() override;

    std::unique_ptr<Ui::UploadWindow> ui;
    FtpTransfer *transfer = nullptr;

    // Connects with the profile's settings (the proxy settings too); true when
    // the login succeeded.
    bool connectSite(const QString &host, const QString &user, const QString &password, const ServerProfile &profile,
                     int port);
    // Hand one file, and one permission command, to the transfer; each ends
    // with its own done(), in the order handed over.
    void uploadFile(const QString &remoteName, const QString &localPath);
    void chmod(const QString &remoteName, const QString &mode);

    // Arms the wait for the operations handed over next, and waits until
    // every one of them has ended.
    void prepareWait();
    void waitForTransfers();

    // "Upload Files Here" and "Close".
    void uploadFiles();
    void closeWindow();
    // Opens a folder of the server, relative to the one shown or absolute,
    // and shows it; "Up" opens "..". "New Folder..." asks for a name, makes
    // the folder in the one shown and opens it.
    void openRemoteFolder(const QString &path);
    void goUp();
    void makeNewFolder();
    // A row of the folder view double-clicked or entered: a folder opens.
    void remoteFolderActivated(QTreeWidgetItem *item);

    // Adds one line to the log in the colour set last. Lines reach the
    // screen a few times a second, and at once with flushView().
    void addLog(const QString &text);
    void flushView();
    void setLogColor(const QColor &color) { logColor = color; }

    bool isUploading() const { return uploading; }
    // What the last upload did, for the status line and the closing message.
    int filesSent() const { return sentCount; }
    QStringList failedFiles() const { return failures; }

    static const QString anonymousPassword;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Handlers of the transfer's signals.
    void onConnected(int errorCode, const QString &errorText);
    void onListItems(const QList<FtpItem> &items);
    void onDisconnected();
    void onCommandSent(const QString &command);
    void onFtpReply(const QString &command, int replyCode, const QString &replyText);
    void onDone(int errorCode, const QString &errorText);
    void onProgress(qint64 position, qint64 total);

    void setStatus(const QString &text);
    void setProgressText(const QString &text);
    void scheduleView();
    void followLogEnd();
    bool followLog = true; // the log shows its last line as lines come
    // An operation handed to the transfer; each one ends with one done(),
    // after which `then` runs with its result (error code, server's reason).
    using FollowUp = std::function<void(int code, const QString &why)>;
    void submitted(FollowUp then = {});
    QHash<quint64, FollowUp> followUps;
    // The result of the upload and of the question to the chat's script.
    void showResult(const QString &text);
    void askChatScript();
    void onScriptAnswer(const ScriptAnswer &answer);
    void updateBrowseButtons();
    // Lets go of the connection and the file list as the window closes.
    void closeDown();

    QString startFolder;
    QString hostShown;        // the host name connected to, as the user gave it
    QStringList shownFolders; // the names of the folders the view lists
    ScriptCheck *scriptCheck = nullptr;
    int checkRound = 0; // answers of an earlier upload's question are dropped
    QString checkedAddress;
    QString uploadSummary; // what the status line says once the upload has ended
    UploadOutcome outcome; // what became of the last upload, told through uploadListChat.done
    QString deskAddress;   // the operators' desk of the chat that answered last
    class QPushButton *openDeskButton = nullptr;
    // Tells whoever started the upload what became of it, once.
    void report();
    bool folderReady = false; // the host folder is current on the server
    QString folderError;      // why it is not
    quint64 openFolderOp = 0; // the operation that opens it
    QString pathBeforeOpen;
    QColor logColor = Qt::black;
    int timeoutSecs = 60;

    // The wait: operations are numbered in the order they were handed over,
    // and done() arrives for each in that order.
    struct UploadOp
    {
        enum Kind { Upload, Chmod, MakeFolder } kind = Upload;
        int file = -1; // position in `files`; -1 for a folder made for the files after it
        bool settled = false;
        int code = 0;
        QString text;
    };
    // One operation has ended with this result.
    void settle(qsizetype index, int code, const QString &text);
    // Hands a folder to make, for the files that go into it, to the transfer.
    void makeFolder(const QString &remoteName);
    int filesHanded = 0;
    // The transfer starts on a file: status and log say so.
    void beginFile(int file);
    quint64 opsSubmitted = 0;
    quint64 opsDone = 0;
    quint64 firstOp = 0;
    QList<UploadOp> ops;
    qsizetype settledCount = 0;
    bool waitDone = true;
    QString lastErrorReply; // the last reply of 400 and above since the last done()
    QEventLoop *waitLoop = nullptr;
    bool activity = false; // a sign of the server since the guard last looked
    bool fileInFlight = false;
    QStringList files;
    QString uploadFolder;

    // What waits to be shown.
    QTimer *viewTimer = nullptr;
    QList<QPair<QString, QColor>> pendingLog;
    QString pendingStatus;
    QString pendingProgress;
    QPair<int, int> pendingBar{-1, 0};

    bool uploading = false;
    bool cancelRequested = false;
    bool closeAfterUpload = false;
    QString currentRemote;
    int sentCount = 0;
    QStringList failures;
};

// The upload window of the run, made on first use.
UploadWindow *uploadWindow(QWidget *owner = nullptr);
// The one that exists, or none.
UploadWindow *existingUploadWindow();
