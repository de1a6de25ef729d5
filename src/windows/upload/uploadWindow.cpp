#include "uploadWindow.h"

#include "desktopKeychain.h"
#include "dialogs.h"
#include "ftpTransfer.h"
#include "programFolder.h"
#include "proxyWindow.h"
#include "scriptCheck.h"
#include "trustPrompt.h"
#include "ui_uploadWindow.h"
#include "uploadFolders.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <cmath>

std::unique_ptr<QStringList> uploadList;
QString uploadListFolder;
UploadChat uploadListChat;

const QString UploadWindow::anonymousPassword = QStringLiteral("rivuvivo@marrowind.net");

namespace {
QPointer<UploadWindow> theUploadWindow;

const QColor commandColor(0, 0, 255);
const QColor replyColor(0, 0, 0);
const QColor uploadColor(0, 128, 0);
// Our own notes in the log (failures, the summary) stand out from the dialogue.
const QColor noteColor(160, 0, 0);

// What the folder view keeps of each row besides its text.
constexpr int nameRole = Qt::UserRole;
constexpr int folderRole = Qt::UserRole + 1;

// A count of megabytes or gigabytes to seven significant digits, shown with
// two decimals and the locale's separators.
QString largeSize(double value, const char *unit)
{
    const int digits = value >= 1 ? int(std::floor(std::log10(value))) + 1 : 1;
    const double scale = std::pow(10.0, 7 - digits);
    const double rounded = std::round(value * scale) / scale;
    return QLocale().toString(rounded, 'f', 2) + QLatin1Char(' ') + QLatin1String(unit);
}

// The trimming of host names and credentials: blanks and control characters
// at either end go.
QString trimmed(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text.at(start) <= QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) <= QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// An entry of the list as it goes to the server: its path below the chat's
// folder, below the folder shown.
QString remotePathOf(const QString &entry)
{
    QString e = entry;
    e.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return e;
}
} // namespace

QString formatSize(qint64 n)
{
    if (n < 1)
        return QStringLiteral("0");
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" Bytes");
    if (n < 1048576)
        return QString::number(n / 1024) + QStringLiteral(" KB");
    if (n < 1073741824)
        return largeSize(double(n) / 1048576.0, "MB");
    return largeSize(double(n) / 1073741824.0, "GB");
}

int progressUnits(qint64 n)
{
    const qint64 units = n / 1000;
    return units < 0 ? 0 : int(qMin<qint64>(units, INT_MAX));
}

UploadWindow::UploadWindow(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      ui(std::make_unique<Ui::UploadWindow>())
{
    ui->setupUi(this);
    ui->fileProgress->setVisible(false);
    ui->remoteFolder->header()->setStretchLastSection(true);
    ui->remoteFolder->setColumnWidth(0, 220);
    ui->remoteFolder->setColumnWidth(1, 90);

    viewTimer = new QTimer(this);
    viewTimer->setSingleShot(true);
    viewTimer->setInterval(40);
    connect(viewTimer, &QTimer::timeout, this, &UploadWindow::flushView);

    transfer = new FtpTransfer(this);
    transfer->setObjectName(QStringLiteral("transfer"));
    transfer->setTrustAsker(askUserToTrust);
    connect(transfer, &FtpTransfer::connected, this, &UploadWindow::onConnected);
    connect(transfer, &FtpTransfer::listItems, this, &UploadWindow::onListItems);
    connect(transfer, &FtpTransfer::disconnected, this, &UploadWindow::onDisconnected);
    connect(transfer, &FtpTransfer::commandSent, this, &UploadWindow::onCommandSent);
    connect(transfer, &FtpTransfer::ftpReply, this, &UploadWindow::onFtpReply);
    connect(transfer, &FtpTransfer::done, this, &UploadWindow::onDone);
    connect(transfer, &FtpTransfer::progress, this, &UploadWindow::onProgress);
    QScrollBar *logBar = ui->logView->verticalScrollBar();
    connect(logBar, &QScrollBar::actionTriggered, this,
            [this, logBar] { followLog = logBar->sliderPosition() >= logBar->maximum() - 1; });
    connect(ui->viewTabs, &QTabWidget::currentChanged, this, &UploadWindow::followLogEnd);
    connect(ui->uploadButton, &QPushButton::clicked, this, &UploadWindow::uploadFiles);
    connect(ui->closeButton, &QPushButton::clicked, this, &UploadWindow::closeWindow);
    connect(ui->upButton, &QPushButton::clicked, this, &UploadWindow::goUp);
    connect(ui->newFolderButton, &QPushButton::clicked, this, &UploadWindow::makeNewFolder);
    connect(ui->remoteFolder, &QTreeWidget::itemActivated, this, &UploadWindow::remoteFolderActivated);
    ui->remoteFolder->installEventFilter(this);

    scriptCheck = new ScriptCheck(this);
    // Once the chat answers on the site: its desk for operators, a click away.
    openDeskButton = new QPushButton(QStringLiteral("Open in my browser"), this);
    openDeskButton->setObjectName(QStringLiteral("openDeskButton"));
    openDeskButton->setVisible(false);
    auto *row = new QHBoxLayout;
    row->addWidget(openDeskButton);
    row->addStretch(1);
    ui->mainLayout->insertLayout(ui->mainLayout->indexOf(ui->resultLabel) + 1, row);
    connect(openDeskButton, &QPushButton::clicked, this, [this] { shellOpen(deskAddress); });
    updateBrowseButtons();
}

UploadWindow::~UploadWindow()
{
    if (waitLoop)
        waitLoop->quit();
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

void UploadWindow::setStatus(const QString &text)
{
    // During an upload the status, like the progress and the log, is shown a
    // few times a second instead of at every event: the window then keeps up
    // with any number of small files.
    pendingStatus = text;
    if (uploading)
        scheduleView();
    else
        flushView();
}

void UploadWindow::setProgressText(const QString &text)
{
    pendingProgress = text;
    if (uploading)
        scheduleView();
    else
        flushView();
}

void UploadWindow::addLog(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    pendingLog.append({line, logColor});
    scheduleView();
}

void UploadWindow::scheduleView()
{
    if (!viewTimer->isActive())
        viewTimer->start();
}

void UploadWindow::flushView()
{
    viewTimer->stop();
    if (!pendingStatus.isNull()) {
        ui->statusLabel->setText(pendingStatus);
        pendingStatus = QString();
    }
    if (!pendingProgress.isNull()) {
        ui->progressLabel->setText(pendingProgress);
        pendingProgress = QString();
    }
    if (pendingBar.first >= 0) {
        ui->fileProgress->setMaximum(pendingBar.first);
        ui->fileProgress->setValue(pendingBar.second);
        pendingBar = {-1, 0};
    }
    if (pendingLog.isEmpty())
        return;
    // Each line goes in with its line break at the end of the document: an
    // insertion that costs the same however long the log has grown (putting
    // the break first, as a new block, makes the layout redo more and more).
    QPlainTextEdit *log = ui->logView;
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const auto &[text, color] : std::as_const(pendingLog)) {
        QTextCharFormat format;
        format.setForeground(color);
        cursor.insertText(text + QLatin1Char('\n'), format);
    }
    cursor.endEditBlock();
    pendingLog.clear();
    followLogEnd();
}

void UploadWindow::followLogEnd()
{
    // Once the new lines are laid out, show the last one, unless the user has
    // scrolled up to read.
    QTimer::singleShot(0, this, [this] {
        if (!followLog)
            return;
        QScrollBar *bar = ui->logView->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

bool UploadWindow::connectSite(const QString &host, const QString &user, const QString &password,
                               const ServerProfile &profile, int port)
{
    // The folder this chat went to on this server before, else the profile's.
    hostShown = trimmed(host);
    const QString remembered = rememberedUploadFolder(uploadListChat.chatFile, hostShown);
    startFolder = remembered.isEmpty() ? profile.hostFolder : remembered;
    ++checkRound;
    ui->resultLabel->clear();
    ui->resultLabel->setVisible(false);
    openDeskButton->setVisible(false);
    followUps.clear();
    folderReady = false;
    folderError.clear();
    lastErrorReply.clear();
    if (transfer->connectionState() != 0)
        transfer->disconnectFromHost();
    setStatus(QStringLiteral("Connecting to ") + host);
    pendingLog.clear();
    ui->logView->clear();
    followLog = true;
    ui->remoteFolder->clear();
    shownFolders.clear();
    ui->remotePathLabel->setText(QStringLiteral("Remote Path:"));
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    setLogColor(replyColor);
    addLog(QStringLiteral("Connecting to ") + host + QStringLiteral("         ") +
           locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat));

    transfer->host = trimmed(host);
    if (profile.anonymous) {
        transfer->login = QStringLiteral("anonymous");
        transfer->password = anonymousPassword;
    } else if (!user.isEmpty() && !password.isEmpty()) {
        transfer->login = trimmed(user);
        transfer->password = trimmed(password);
    } else {
        // Never the login of an earlier connection to another server.
        transfer->login.clear();
        transfer->password.clear();
    }
    // A profile marked secure is an SFTP profile, as the manager shows it.
    transfer->protocol = profile.secure ? int(FtpTransfer::ProtocolSftp) : profile.protocol;
    transfer->port = port;
    transfer->passive = profile.passiveMode;
    timeoutSecs = profile.timeout > 0 ? profile.timeout : 60;
    transfer->timeout = timeoutSecs;

    if (QString why; !loadProxyOnce(&why))
        dialogs::message(why);
    // Told once a run, in the log: passwords stay in the settings file when
    // no keychain answers.
    if (const QString notice = keychain::notice(); !notice.isEmpty()) {
        setLogColor(noteColor);
        addLog(notice);
    }
    transfer->proxyType = proxySettings.type;
    transfer->proxyHost = proxySettings.hostName;
    transfer->proxyPort = proxySettings.port.toInt();
    transfer->proxyLogin = proxySettings.login;
    transfer->proxyPassword = proxySettings.password;

    try {
        transfer->connectToHost();
    } catch (const FtpError &e) {
        transfer->disconnectFromHost();
        setStatus(QStringLiteral("Error Connecting"));
        setLogColor(noteColor);
        // Where it tried and why, in the transfer library's words.
        addLog(QStringLiteral("Could not connect to %1 port %2: %3").arg(hostShown).arg(port).arg(e.text()));
        flushView();
        updateBrowseButtons();
        const QString text = FtpTransfer::describeError(transfer->lastErrorCode());
        if (text == QLatin1String("Host not found."))
            dialogs::message(QStringLiteral(
                "Site not found. Make sure you are connected to the internet and your hostname is spelled correctly."));
        return false;
    }
    setWindowTitle(QStringLiteral("Remote Server - ") + profile.name);
    setStatus(QStringLiteral("Connected"));
    setLogColor(replyColor);
    addLog(QStringLiteral("Connected."));
    flushView();
    updateBrowseButtons();
    return true;
}

void UploadWindow::onConnected(int errorCode, const QString &)
{
    if (errorCode != 0)
        return;
    // The folder listing shows where the files will go; with no host folder
    // that is the folder the server put us in.
    openFolderOp = opsSubmitted + 1;
    pathBeforeOpen = transfer->currentFolder();
    transfer->openFolder(startFolder.isEmpty() ? QStringLiteral(".") : startFolder);
    submitted();
}

void UploadWindow::onListItems(const QList<FtpItem> &items)
{
    ui->remotePathLabel->setText(QStringLiteral("Remote Path: ") + transfer->currentFolder());
    QList<QTreeWidgetItem *> rows;
    rows.reserve(items.size());
    shownFolders.clear();
    for (const FtpItem &item : items) {
        // The folder itself and the one above it are what Up is for.
        if (item.name == QLatin1String(".") || item.name == QLatin1String(".."))
            continue;
        auto *row = new QTreeWidgetItem;
        row->setText(0, item.isFolder ? item.name + QLatin1Char('/') : item.name);
        row->setText(1, item.isFolder ? QString() : formatSize(item.size));
        row->setText(2, item.line);
        row->setData(0, nameRole, item.name);
        row->setData(0, folderRole, item.isFolder);
        if (item.isFolder)
            shownFolders << item.name;
        rows << row;
    }
    ui->remoteFolder->clear();
    ui->remoteFolder->addTopLevelItems(rows);
    if (!rows.isEmpty())
        ui->remoteFolder->setCurrentItem(rows.constFirst(), 0, QItemSelectionModel::NoUpdate);
    updateBrowseButtons();
}

void UploadWindow::onDisconnected()
{
    setStatus(QStringLiteral("Disconnected"));
    updateBrowseButtons();
}

void UploadWindow::onCommandSent(const QString &command)
{
    setLogColor(commandColor);
    if (command.startsWith(QLatin1String("PASS")))
        addLog(QStringLiteral("PASS ****"));
    else
        addLog(command);
}

void UploadWindow::onFtpReply(const QString &, int replyCode, const QString &replyText)
{
    setLogColor(replyColor);
    addLog(replyText);
    if (replyCode >= 400)
        lastErrorReply = replyText;
    if (replyCode == 530) {
        // The login failed: the status says so while the message is up.
        setStatus(QStringLiteral("Error Connecting"));
        flushView();
    }
    if (replyCode == 530)
        dialogs::message(QStringLiteral("Login Error: The Username and/or Password supplied are incorrect.") +
                         QStringLiteral("\n\r") + QStringLiteral("Please check your server settings and try again."));
    // The answer to a permission command settles it at once; its done()
    // follows on its own.
    if (replyText.contains(QLatin1String("SITE CHMOD"))) {
        const qsizetype running = qsizetype(opsDone + 1) - qsizetype(firstOp);
        if (running >= 0 && running < ops.size() && ops[running].kind == UploadOp::Chmod)
            settle(running, replyCode < 400 ? 0 : replyCode, replyText);
    }
}

void UploadWindow::onDone(int errorCode, const QString &errorText)
{
    ++opsDone;
    addLog(QString());
    if (FollowUp then = followUps.take(opsDone)) {
        const QString why = lastErrorReply.isEmpty() ? errorText : lastErrorReply;
        lastErrorReply.clear();
        then(errorCode, why);
    }
    if (opsDone == openFolderOp) {
        // A folder the server let us into is current even when its listing
        // failed; one it refused is not, and nothing may land elsewhere.
        const QString path = transfer->currentFolder();
        folderReady = errorCode == 0 || startFolder.isEmpty() || path != pathBeforeOpen ||
                      QString(startFolder).remove(QLatin1Char('/')) == QString(path).remove(QLatin1Char('/'));
        if (!folderReady) {
            folderError = lastErrorReply.isEmpty() ? errorText : lastErrorReply;
            setStatus(QStringLiteral("The folder ") + startFolder + QStringLiteral(" could not be opened"));
        }
    }
    const qsizetype index = qsizetype(opsDone) - qsizetype(firstOp);
    if (index >= 0 && index < ops.size()) {
        settle(index, errorCode, lastErrorReply.isEmpty() ? errorText : lastErrorReply);
        lastErrorReply.clear();
        // The transfer goes straight on with the next one.
        if (index + 1 < ops.size() && ops[index + 1].kind == UploadOp::Upload && !cancelRequested)
            beginFile(ops[index + 1].file);
    }
}

void UploadWindow::onProgress(qint64 position, qint64 total)
{
    activity = true;
    pendingBar = {progressUnits(total), progressUnits(position)};
    if (position >= total && fileInFlight) {
        // Everything is handed to the network; the file is not there until
        // the server says so.
        setProgressText(formatSize(position) + QStringLiteral(" of ") + formatSize(total) +
                        QStringLiteral(" sent, waiting for the server"));
        setStatus(QStringLiteral("Waiting for the server to confirm ") + currentRemote + QStringLiteral("..."));
    } else {
        setProgressText(formatSize(position) + QStringLiteral(" of ") + formatSize(total) +
                        QStringLiteral(" complete"));
    }
}

void UploadWindow::settle(qsizetype index, int code, const QString &text)
{
    UploadOp &op = ops[index];
    if (op.settled)
        return;
    op.settled = true;
    op.code = code;
    op.text = text;
    activity = true;
    // A folder made for the files has no result of its own to show: one that
    // exists already is refused too, and the files that go into it tell.
    if (op.kind == UploadOp::Upload) {
        fileInFlight = false;
        const QString remote = remotePathOf(files[op.file]);
        if (code == 0) {
            ++sentCount;
            setProgressText(remote + QStringLiteral(" sent"));
        } else {
            failures << remote + QStringLiteral(": ") + text;
            setLogColor(noteColor);
            addLog(QStringLiteral("FAILED: ") + remote + QStringLiteral(" - ") + text);
        }
    }
    if (++settledCount == ops.size()) {
        waitDone = true;
        if (waitLoop)
            waitLoop->quit();
    }
}

void UploadWindow::beginFile(int file)
{
    const QString local = uploadFolder + files[file];
    currentRemote = remotePathOf(files[file]);
    fileInFlight = true;
    setStatus(QStringLiteral("Uploading ") + local + QStringLiteral("..."));
    setLogColor(uploadColor);
    addLog(QStringLiteral("UPLOADING: ") + local);
    pendingBar = {ui->fileProgress->maximum(), 0};
}

void UploadWindow::makeFolder(const QString &remoteName)
{
    UploadOp op;
    op.kind = UploadOp::MakeFolder;
    ops.append(op);
    transfer->sendCommand(QStringLiteral("MKD ") + remoteName + QStringLiteral("\r\n"));
    submitted();
}

void UploadWindow::prepareWait()
{
    waitDone = false;
    filesHanded = 0;
    ops.clear();
    settledCount = 0;
    firstOp = opsSubmitted + 1;
}

void UploadWindow::waitForTransfers()
{
    if (waitDone || ops.isEmpty())
        return;
    // The transfer ends every operation by the time-out on its own; this
    // guard only makes sure the window never waits longer than the time-out
    // without any sign of the server, whatever happens beneath.
    QEventLoop loop;
    waitLoop = &loop;
    QTimer guard;
    guard.setSingleShot(true);
    const int guardMs = (timeoutSecs + 10) * 1000;
    bool cancelledByGuard = false;
    connect(&guard, &QTimer::timeout, &loop, [&] {
        if (activity) {
            activity = false;
            guard.start(guardMs);
            return;
        }
        if (!cancelledByGuard) {
            cancelledByGuard = true;
            transfer->cancel();
            guard.start(5000);
            return;
        }
        for (qsizetype i = 0; i < ops.size(); ++i)
            settle(i, FtpTransfer::ErrorCancelled, QStringLiteral("The server did not answer in time."));
    });
    activity = false;
    guard.start(guardMs);
    if (!waitDone)
        loop.exec();
    waitLoop = nullptr;
}

void UploadWindow::uploadFile(const QString &remoteName, const QString &localPath)
{
    UploadOp op;
    op.kind = UploadOp::Upload;
    op.file = filesHanded++;
    ops.append(op);
    transfer->sendFile(localPath, remoteName);
    submitted();
}

void UploadWindow::chmod(const QString &remoteName, const QString &mode)
{
    UploadOp op;
    op.kind = UploadOp::Chmod;
    op.file = filesHanded - 1;
    ops.append(op);
    transfer->sendCommand(QStringLiteral("SITE CHMOD ") + mode + QLatin1Char(' ') + remoteName +
                          QStringLiteral("\r\n"));
    submitted();
}

void UploadWindow::uploadFiles()
{
    if (uploading)
        return;
    if (!uploadList || uploadList->isEmpty()) {
        dialogs::message(QStringLiteral("There are no files to upload!"));
        return;
    }
    if (transfer->connectionState() != FtpTransfer::StateConnected) {
        setStatus(QStringLiteral("Not connected to the server."));
        dialogs::message(QStringLiteral("Not connected to the server."));
        return;
    }
    if (!folderReady && !folderError.isEmpty()) {
        const QString text = QStringLiteral("The folder ") + startFolder +
                             QStringLiteral(" could not be opened on the server, so nothing was uploaded.\n") +
                             folderError;
        setStatus(QStringLiteral("Nothing uploaded."));
        dialogs::message(text);
        return;
    }
    uploadFolder = uploadListFolder;
    // A copy: the list may be replaced by a new publish while we upload.
    files = *uploadList;

    uploading = true;
    cancelRequested = false;
    sentCount = 0;
    failures.clear();
    ++checkRound;
    ui->resultLabel->clear();
    ui->resultLabel->setVisible(false);
    openDeskButton->setVisible(false);
    updateBrowseButtons();
    ui->fileProgress->setValue(0);
    ui->fileProgress->setVisible(true);
    // Every file and its permission command go to the transfer at once, in
    // list order; it works through them one after the other without waiting
    // for the window, which follows along as their done() signals come. A
    // sub-folder the folder shown lacks is made before its first file.
    prepareWait();
    QStringList folders = shownFolders;
    for (const QString &entry : std::as_const(files)) {
        const QString remote = remotePathOf(entry);
        const QString sub = remote.section(QLatin1Char('/'), 0, -2);
        if (!sub.isEmpty() && !folders.contains(sub)) {
            makeFolder(sub);
            folders << sub;
        }
        uploadFile(remote, uploadFolder + entry);
        chmod(remote, QStringLiteral("644"));
    }
    if (ops.constFirst().kind == UploadOp::Upload)
        beginFile(0);
    QPointer<UploadWindow> self(this);
    waitForTransfers();
    if (!self)
        return; // the program is ending
    transfer->finishTransfers();
    uploading = false;
    fileInFlight = false;
    pendingBar = {-1, 0};
    pendingProgress = QString();
    flushView();
    ui->fileProgress->setVisible(false);
    ui->progressLabel->clear();

    QStringList modeFailures;
    for (qsizetype i = 0; i < ops.size(); ++i)
        if (ops[i].kind == UploadOp::Chmod && ops[i].code != 0 && ops[i - 1].code == 0)
            modeFailures << remotePathOf(files[ops[i].file]) + QStringLiteral(": ") + ops[i].text;

    const int total = int(files.size());
    setLogColor(noteColor);
    outcome = UploadOutcome();
    outcome.sent = sentCount;
    outcome.total = total;
    outcome.host = hostShown;
    outcome.folder = transfer->currentFolder();
    if (cancelRequested) {
        setStatus(QStringLiteral("Upload cancelled: %1 of %2 files sent.").arg(sentCount).arg(total));
        addLog(QStringLiteral("Upload cancelled."));
        flushView();
        outcome.cancelled = true;
        report();
        if (closeAfterUpload) {
            closeAfterUpload = false;
            reject();
        }
        return;
    }
    QString summary = QStringLiteral("%1 of %2 files uploaded.").arg(sentCount).arg(total);
    if (failures.isEmpty())
        summary = QStringLiteral("Done. All %1 files uploaded.").arg(total);
    uploadSummary = summary;
    setStatus(summary);
    addLog(summary);
    // Where the files went, in so many words; the window stays until closed.
    const QString folder = transfer->currentFolder();
    showResult(sentCount == total
                   ? QStringLiteral("%1 files went to the folder %2 on %3.").arg(total).arg(folder, hostShown)
                   : QStringLiteral("%1 of %2 files went to the folder %3 on %4.")
                         .arg(sentCount)
                         .arg(total)
                         .arg(folder, hostShown));
    flushView();
    if (sentCount > 0)
        rememberUploadFolder(uploadListChat.chatFile, hostShown, folder);
    // Show what is on the server now, beside the log.
    if (transfer->connectionState() == FtpTransfer::StateConnected) {
        transfer->openFolder(QStringLiteral("."));
        submitted();
    }
    updateBrowseButtons();
    QString text = summary;
    if (!failures.isEmpty())
        text += QStringLiteral("\n\nNot uploaded:\n") + failures.join(QLatin1Char('\n'));
    if (!modeFailures.isEmpty())
        text += QStringLiteral("\n\nThe permissions could not be set for:\n") + modeFailures.join(QLatin1Char('\n'));
    if (!failures.isEmpty() || !modeFailures.isEmpty())
        dialogs::message(text, QStringLiteral("Upload"));
    if (self && sentCount > 0 && !uploadListChat.scriptAddress.trimmed().isEmpty())
        askChatScript();
    else if (self)
        report();
}

void UploadWindow::report()
{
    if (const auto done = std::exchange(uploadListChat.done, nullptr))
        done(outcome);
}

void UploadWindow::showResult(const QString &text)
{
    setLogColor(noteColor);
    addLog(text);
    ui->resultLabel->setText(ui->resultLabel->text().isEmpty() ? text
                                                               : ui->resultLabel->text() + QLatin1Char('\n') + text);
    ui->resultLabel->setVisible(true);
}

void UploadWindow::askChatScript()
{
    checkedAddress = uploadListChat.scriptAddress.trimmed();
    if (checkedAddress.isEmpty())
        return;
    setStatus(QStringLiteral("Asking ") + checkedAddress + QStringLiteral(" whether your chat answers there..."));
    flushView();
    const int round = checkRound;
    // A late answer to an earlier upload's question is not this upload's.
    scriptCheck->disconnect(this);
    connect(scriptCheck, &ScriptCheck::answered, this, [this, round](const ScriptAnswer &answer) {
        if (round == checkRound)
            onScriptAnswer(answer);
    });
    scriptCheck->start(checkedAddress, proxySettings, qBound(5, timeoutSecs, 30));
}

void UploadWindow::onScriptAnswer(const ScriptAnswer &answer)
{
    const QString text =
        answer.answers
            ? QStringLiteral("Your chat answers at %1.").arg(checkedAddress)
            : QStringLiteral("Nothing answers at %1: the folder on the server may not be the one your address "
                             "points to.")
                      .arg(checkedAddress) +
                  QStringLiteral(" (%1)").arg(answer.reason);
    showResult(text);
    if (answer.answers) {
        // The script's own address, without a query, then the desk's.
        deskAddress = QUrl(checkedAddress).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString() +
                      QStringLiteral("?desk");
        showResult(QStringLiteral("Operators answer visitors at %1").arg(deskAddress));
        openDeskButton->setVisible(true);
    }
    // The answer stands in the result; the status line is the upload's again.
    setStatus(uploadSummary);
    flushView();
    outcome.scriptAsked = true;
    outcome.scriptAnswers = answer.answers;
    outcome.scriptAddress = checkedAddress;
    outcome.reason = answer.reason;
    report();
}

void UploadWindow::submitted(FollowUp then)
{
    ++opsSubmitted;
    if (then)
        followUps.insert(opsSubmitted, std::move(then));
}

void UploadWindow::updateBrowseButtons()
{
    const bool connected = transfer->connectionState() == FtpTransfer::StateConnected && !uploading;
    ui->upButton->setEnabled(connected && transfer->currentFolder() != QLatin1String("/"));
    ui->newFolderButton->setEnabled(connected);
}

void UploadWindow::openRemoteFolder(const QString &path)
{
    if (uploading || transfer->connectionState() != FtpTransfer::StateConnected || path.isEmpty())
        return;
    setStatus(QStringLiteral("Opening ") + path + QStringLiteral("..."));
    const QString before = transfer->currentFolder();
    lastErrorReply.clear();
    transfer->openFolder(path);
    submitted([this, path, before](int code, const QString &why) {
        ui->remotePathLabel->setText(QStringLiteral("Remote Path: ") + transfer->currentFolder());
        updateBrowseButtons();
        // A folder the server let us into is the one shown even when its
        // listing failed; uploads go there.
        if (code == 0 || transfer->currentFolder() != before) {
            folderReady = true;
            folderError.clear();
            setStatus(QStringLiteral("Connected"));
        } else {
            setStatus(QStringLiteral("The folder ") + path + QStringLiteral(" could not be opened: ") + why);
        }
    });
}

void UploadWindow::goUp()
{
    openRemoteFolder(QStringLiteral(".."));
}

void UploadWindow::remoteFolderActivated(QTreeWidgetItem *item)
{
    if (item && item->data(0, folderRole).toBool())
        openRemoteFolder(item->data(0, nameRole).toString());
}

void UploadWindow::makeNewFolder()
{
    if (uploading || transfer->connectionState() != FtpTransfer::StateConnected)
        return;
    const QString name =
        dialogs::askText(QStringLiteral("New Folder"),
                         QStringLiteral("Name of the new folder in %1:").arg(transfer->currentFolder()), QString())
            .trimmed();
    if (name.isEmpty())
        return;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        dialogs::message(QStringLiteral("\"%1\" cannot be a folder name: it may not hold / or \\.").arg(name),
                         QStringLiteral("New Folder"));
        return;
    }
    setStatus(QStringLiteral("Making the folder ") + name + QStringLiteral("..."));
    lastErrorReply.clear();
    transfer->sendCommand(QStringLiteral("MKD ") + name + QStringLiteral("\r\n"));
    submitted([this, name](int code, const QString &why) {
        if (code != 0) {
            setStatus(QStringLiteral("The folder ") + name + QStringLiteral(" could not be made."));
            dialogs::message(
                QStringLiteral("The folder %1 could not be made in %2.\n%3").arg(name, transfer->currentFolder(), why),
                QStringLiteral("New Folder"));
            return;
        }
        openRemoteFolder(name);
    });
}

bool UploadWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Backspace in the folder view goes up, as in a file manager.
    if (watched == ui->remoteFolder && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        goUp();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void UploadWindow::closeWindow()
{
    reject();
}

// "Close", Esc and the close box all end here.
void UploadWindow::reject()
{
    if (uploading) {
        // Stop the running transfer; the upload ends on its done() and then
        // closes the window.
        cancelRequested = true;
        closeAfterUpload = true;
        setStatus(QStringLiteral("Cancelling the upload..."));
        transfer->cancel();
        return;
    }
    closeDown();
    QDialog::reject();
}

void UploadWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->progressLabel->clear();
    ui->fileProgress->setValue(0);
}

void UploadWindow::closeEvent(QCloseEvent *event)
{
    if (uploading) {
        reject();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // hides through reject()
}

void UploadWindow::closeDown()
{
    flushView();
    // Closed before anything was told: what there is to tell so far.
    report();
    outcome = UploadOutcome();
    transfer->disconnectFromHost();
    uploadList.reset();
    uploadListFolder.clear();
    uploadListChat = {};
}

UploadWindow *uploadWindow(QWidget *owner)
{
    if (!theUploadWindow)
        theUploadWindow = new UploadWindow(owner);
    return theUploadWindow;
}

UploadWindow *existingUploadWindow()
{
    return theUploadWindow;
}
