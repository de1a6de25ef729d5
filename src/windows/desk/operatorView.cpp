// The main window as the operator's chat desk: the operator view with the
// console's browser, the editing view, the alerts that tell the operator
// someone waits, and the commands for the preview and the settings.
#include "designer/mainWindow.h"

#include "artwork.h"
#include "chatDesign.h"
#include "commands.h"
#include "desk/alertText.h"
#include "dialogs.h"
#include "embed.h"
#include "errors.h"
#include "paths.h"
#include "programFolder.h"
#include "publish.h"
#include "publish/previewWindow.h"
#include "publish/saveWizard.h"
#include "publish/settingsWindow.h"
#include "settingsKey.h"
#include "textfile.h"
#include "ui_mainWindow.h"
#include "webView.h"

#include <QActionGroup>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace {
// The longest visitor name a notification shows.
constexpr int alertNameLength = 40;

// How far above the window the console's browser waits while the user designs:
// out of sight, but alive, so its page keeps running.
constexpr int outOfSight = -10000;

// The tray icon while someone waits: the usual icon with a red dot, and in
// it the number of chats waiting for an answer (when known).
QIcon waitingIcon(int count)
{
    QPixmap pm = artwork::trayIcon().pixmap(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    p.drawEllipse(QRectF(15, 13, 16, 16));
    if (count > 0) {
        QFont font = p.font();
        font.setPixelSize(count > 9 ? 9 : 12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(15, 13, 16, 16), Qt::AlignCenter, count > 99 ? QStringLiteral("99") : QString::number(count));
    }
    return QIcon(pm);
}

// Keeps the console running while the main window is hidden (in the tray):
// the browser stops the frames of a view that is hidden, and the console runs
// on them. While the window is hidden, the browser waits in a window that
// counts as shown but never reaches the screen.
class BrowserParking : public QObject
{
public:
    explicit BrowserParking(MainWindow *main) : QObject(main), main(main) { main->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != main || !main->operatorBrowser)
            return false;
        if (event->type() == QEvent::Hide && main->operatorBrowser->parentWidget() != parking.get())
            park();
        else if (event->type() == QEvent::Show && parking && main->operatorBrowser->parentWidget() == parking.get())
            bringBack();
        return false;
    }

private:
    void park()
    {
        if (!parking) {
            parking = std::make_unique<QWidget>();
            parking->setAttribute(Qt::WA_DontShowOnScreen);
            parking->setObjectName(QStringLiteral("browserParking"));
        }
        WebView *browser = main->operatorBrowser;
        const QSize size = browser->size();
        main->ui->centralwidget->layout()->removeWidget(browser);
        parking->resize(size);
        browser->setParent(parking.get());
        browser->setGeometry(QRect(QPoint(0, 0), size));
        browser->show();
        parking->show();
    }

    void bringBack()
    {
        WebView *browser = main->operatorBrowser;
        browser->setParent(main->ui->centralwidget);
        browser->show();
        parking->hide();
        if (main->operatorView())
            main->showOperatorView();
        else
            browser->move(0, outOfSight);
    }

    MainWindow *main;
    std::unique_ptr<QWidget> parking;
};
} // namespace

const QString MainWindow::deskSettingsPath = QStringLiteral("Software\\Marrowind Software\\Rivu Vivo\\Desk");

void MainWindow::createOperatorView()
{
    connect(ui->operatorViewAction, &QAction::triggered, this, &MainWindow::showOperatorView);
    connect(ui->editingViewAction, &QAction::triggered, this, &MainWindow::showEditingView);
    connect(ui->actionPreview, &QAction::triggered, this, &MainWindow::preview);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::showSettings);
    connect(trayIcon, &QSystemTrayIcon::messageClicked, this, [this] {
        bringToFront();
        ui->operatorViewAction->setChecked(true);
        showOperatorView();
    });

    // The operator's status, from the tray (and the desk, which reports it back).
    trayMenu->insertSeparator(trayMenu->actions().value(0));
    auto *status = new QActionGroup(this);
    operatorOnline = new QAction(QStringLiteral("Online"), status);
    operatorOnline->setObjectName(QStringLiteral("operatorOnline"));
    operatorAway = new QAction(QStringLiteral("Away"), status);
    operatorAway->setObjectName(QStringLiteral("operatorAway"));
    for (QAction *a : {operatorOnline, operatorAway})
        a->setCheckable(true);
    operatorOnline->setChecked(true);
    connect(operatorOnline, &QAction::triggered, this, [this] { setOperatorStatus(QStringLiteral("online")); });
    connect(operatorAway, &QAction::triggered, this, [this] { setOperatorStatus(QStringLiteral("away")); });
    // A flash of the window and the tray icon, for operators who cannot hear the chime.
    flashAlerts = new QAction(QStringLiteral("Flash when someone waits"), this);
    flashAlerts->setObjectName(QStringLiteral("flashAlerts"));
    flashAlerts->setCheckable(true);
    {
        auto settings = openUserSettings();
        flashAlerts->setChecked(SettingsKey(*settings, deskSettingsPath).value(QStringLiteral("Flash")) ==
                                QLatin1String("1"));
    }
    connect(flashAlerts, &QAction::toggled, this, [](bool on) {
        auto settings = openUserSettings();
        SettingsKey(*settings, deskSettingsPath)
            .setValue(QStringLiteral("Flash"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    QAction *first = trayMenu->actions().value(0);
    trayMenu->insertActions(first, {operatorOnline, operatorAway, flashAlerts});
    createDeskSignIn();
    flashTimer = new QTimer(this);
    flashTimer->setInterval(500);
    connect(flashTimer, &QTimer::timeout, this, [this] {
        flashOn = !flashOn;
        trayIcon->setIcon(flashOn ? waitingIcon(waitingChats) : artwork::trayIcon());
        if (flashOn)
            QApplication::alert(this, 400);
    });
    // A new address or login (Settings) reaches the desk with the next save.
    setChatSavedListener([self = QPointer<MainWindow>(this)](const ChatDesign &design) {
        if (self && &design == self->chat)
            self->handDeskTheChat(true);
    });

    operatorPlaceholder =
        new QLabel(QStringLiteral("The chat desk appears here once a chat is opened or saved."), ui->centralwidget);
    operatorPlaceholder->setObjectName(QStringLiteral("operatorPlaceholder"));
    operatorPlaceholder->setAlignment(Qt::AlignCenter);
    operatorPlaceholder->setStyleSheet(QStringLiteral("background: #c0c0c0; color: #404040;"));
    operatorPlaceholder->hide();
    new BrowserParking(this);
}

QString MainWindow::operatorPageFolder(bool programFolderWritable)
{
    if (programFolderWritable)
        return swfDir;
    const QString own = withFolderSeparator(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/operator")));
    if (!QDir().mkpath(own))
        throw IoError(QStringLiteral("Cannot create folder \"%1\".").arg(own));
    return own;
}

void MainWindow::showOperatorPage()
{
    if (!chat)
        return;
    QString page;
    const QFileInfo folder(swfDir);
    bool inProgram = folder.isDir() && folder.isWritable();
    if (inProgram) {
        // The folder may let nobody replace the page even where it looks writable.
        page = operatorPageFolder(true) + QStringLiteral("admin.html");
        try {
            writeAdminPage(*chat, page);
        } catch (const IoError &) {
            inProgram = false;
        }
    }
    if (!inProgram) {
        page = operatorPageFolder(false) + QStringLiteral("admin.html");
        writeAdminPage(*chat, page);
    }
    if (!operatorBrowser) {
        operatorBrowser = new WebView(ui->centralwidget);
        operatorBrowser->setObjectName(QStringLiteral("operatorBrowser"));
        operatorBrowser->move(0, outOfSight);
        operatorBrowser->setEnabled(false);
        connect(operatorBrowser, &WebView::consoleEvent, this, &MainWindow::consoleEvent);
    }
    handDeskTheChat(false);
    operatorBrowser->openFile(page);
    showOperatorView();
    ui->operatorViewAction->setChecked(true);
}

void MainWindow::fillWithOperatorArea(QWidget *area)
{
    auto *grid = qobject_cast<QGridLayout *>(ui->centralwidget->layout());
    grid->addWidget(area, 0, 0, 2, grid->columnCount());
    area->show();
}

void MainWindow::showOperatorView()
{
    if (chat && chat->modified) {
        // Unsaved changes are offered the save window (the chat's Save As for a
        // main window made without it); whatever the user does there, the view changes.
        if (theSaveWizard)
            theSaveWizard->execute();
        else
            runCommand([this] { saveAs(*chat); });
    }
    inOperatorView = true;
    ui->operatorViewAction->setChecked(true);
    ui->propertyTabs->hide();
    ui->canvasArea->hide();
    if (operatorBrowser) {
        operatorPlaceholder->hide();
        operatorBrowser->setEnabled(true);
        fillWithOperatorArea(operatorBrowser);
        // The desk's keys (Alt+N, Alt+R, ...) work at once: it takes the keyboard.
        operatorBrowser->focusPage();
    } else {
        fillWithOperatorArea(operatorPlaceholder);
    }
    for (QAction *a : {ui->toolbarAddTextAction, ui->toolbarAddImageAction, ui->toolbarPreviewAction,
                       ui->toolbarEmoticonsAction, ui->toolbarSaveAction})
        a->setVisible(false);
    for (QAction *a : {ui->actionAddText, ui->actionAddImage, ui->actionAddEmoticons, ui->actionAddAcronyms})
        a->setEnabled(false);
    checkOperatorSeen();
}

void MainWindow::showEditingView()
{
    inOperatorView = false;
    ui->editingViewAction->setChecked(true);
    auto *grid = qobject_cast<QGridLayout *>(ui->centralwidget->layout());
    grid->removeWidget(operatorPlaceholder);
    operatorPlaceholder->hide();
    if (operatorBrowser) {
        // Out of sight but alive: the desk stays signed in and keeps polling.
        // It takes no keys there: what the user types while designing never
        // reaches a visitor.
        const bool hadFocus = operatorBrowser->isAncestorOf(QApplication::focusWidget());
        grid->removeWidget(operatorBrowser);
        operatorBrowser->move(operatorBrowser->x(), outOfSight);
        operatorBrowser->setEnabled(false);
        if (hadFocus)
            ui->canvasArea->setFocus(Qt::OtherFocusReason);
    }
    ui->propertyTabs->show();
    ui->canvasArea->show();
    for (QAction *a : {ui->toolbarAddTextAction, ui->toolbarAddImageAction, ui->toolbarPreviewAction,
                       ui->toolbarEmoticonsAction, ui->toolbarSaveAction})
        a->setVisible(true);
    for (QAction *a : {ui->actionAddText, ui->actionAddImage, ui->actionAddEmoticons, ui->actionAddAcronyms})
        a->setEnabled(true);
    layoutCanvas();
}

void MainWindow::preview()
{
    runCommand([this] {
        if (chat)
            previewChat(*chat, this);
    });
}

void MainWindow::showSettings()
{
    if (!chat)
        return;
    if (findChild<SettingsWindow *>())
        return;
    auto *settings = new SettingsWindow(chat, this);
    settings->setAttribute(Qt::WA_DeleteOnClose);
    settings->open();
}

void MainWindow::consoleEvent(const QString &kind, const QString &name, const QString &text)
{
    if (kind == QLatin1String("waiting")) {
        showWaitingChats(name.toInt());
        return;
    }
    if (kind == QLatin1String("savetext")) {
        saveDeskText(name, text);
        return;
    }
    if (kind == QLatin1String("status")) {
        operatorOnline->setChecked(name != QLatin1String("away"));
        operatorAway->setChecked(name == QLatin1String("away"));
        return;
    }
    if (kind == QLatin1String("signin")) {
        if (name == QLatin1String("needed"))
            signInToDeskAgain();
        return;
    }
    if (kind == QLatin1String("signout")) {
        deskSignedOutItself();
        return;
    }
    const bool inSight = inOperatorView && isVisible() && !isMinimized() && isActiveWindow();
    if (inSight)
        return;
    // What a visitor typed reaches the desktop's notifications as plain text.
    QString title;
    QString body;
    if (kind == QLatin1String("visitor")) {
        title = QStringLiteral("New visitor");
        body = plainAlertText(name);
    } else if (kind == QLatin1String("message")) {
        title = QStringLiteral("Message from %1").arg(plainAlertText(name, alertNameLength));
        body = plainAlertText(text);
    } else {
        return;
    }
    waiting = true;
    trayIcon->setIcon(waitingIcon(waitingChats));
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon->show();
        trayIcon->showMessage(title, body, QSystemTrayIcon::Information, 15000);
    }
    if (operatorBrowser)
        operatorBrowser->playAlertSound();
    // Flagged until the window is looked at.
    QApplication::alert(this, 0);
    if (flashAlerts->isChecked())
        flashTimer->start();
    emit operatorAlerted(title, body);
}

void MainWindow::saveDeskText(const QString &name, const QString &text)
{
    // Only a plain file name is offered; the user picks the folder.
    const QString plain = cleanFileName(fileNamePart(name));
    const QString offered = plain.isEmpty() ? QStringLiteral("transcript.txt") : plain;
    const QString path = dialogs::saveFileName(QStringLiteral("Save as Text"), documentsFolder(), offered,
                                               QStringLiteral("Text Files|*.txt"));
    bool saved = false;
    if (!path.isEmpty())
        runCommand([&] {
            writeTextFile(path, text);
            saved = true;
        });
    // The desk says how it went, as it says its own news.
    const QString told = saved ? QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(path))
                               : QStringLiteral("%1 was not saved.").arg(offered);
    if (operatorBrowser)
        operatorBrowser->runScript(
            QStringLiteral("window.RivuDesk && RivuDesk.tell(%1[0]);")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{told}).toJson(QJsonDocument::Compact))));
}

void MainWindow::showWaitingChats(int count)
{
    waitingChats = std::max(0, count);
    const QString suffix = waitingChats > 0 ? QStringLiteral(" (%1)").arg(waitingChats) : QString();
    // Where the desktop has no tray, the window says how many wait.
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    ui->operatorViewAction->setText(QStringLiteral("RivuVivo with Users") + (tray ? QString() : suffix));
    setWindowTitle(productTitle() +
                   (tray || waitingChats == 0 ? QString() : QStringLiteral(" - %1 waiting").arg(waitingChats)));
    trayIcon->setToolTip(waitingChats > 0 ? QStringLiteral("Marrowind Rivu Vivo - %1 waiting").arg(waitingChats)
                                          : QStringLiteral("Marrowind Rivu Vivo"));
    if (waitingChats == 0) {
        // Answered or closed: the notice is over.
        waiting = false;
        flashTimer->stop();
        trayIcon->setIcon(artwork::trayIcon());
    } else {
        trayIcon->setIcon(waitingIcon(waitingChats));
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QApplication::alert(this, 0);
    }
}

void MainWindow::checkOperatorSeen()
{
    if (!waiting || !inOperatorView || !isVisible() || isMinimized())
        return;
    waiting = false;
    flashTimer->stop();
    // The count stays on the icon while chats wait for an answer.
    trayIcon->setIcon(waitingChats > 0 ? waitingIcon(waitingChats) : artwork::trayIcon());
}

void MainWindow::setOperatorStatus(const QString &status)
{
    if (operatorBrowser)
        operatorBrowser->runScript(QStringLiteral("window.RivuDesk && RivuDesk.setStatus('%1');").arg(status));
}

bool MainWindow::deskShortcut(QObject *receiver, QKeyEvent *event)
{
    // The desk's page gets every key first; the window's own commands (Upload,
    // Preview, Settings, the File menu) still work while it has the focus.
    // Editing keys (cut, copy, paste, undo in the answer field) stay the page's.
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!operatorBrowser || !widget || !operatorBrowser->isAncestorOf(widget))
        return false;
    const QKeySequence pressed(event->keyCombination());
    static const QList<QKeySequence::StandardKey> editing{
        QKeySequence::Cut,  QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete};
    for (QKeySequence::StandardKey key : editing)
        if (QKeySequence::keyBindings(key).contains(pressed))
            return false;
    for (QAction *action : findChildren<QAction *>()) {
        if (!action->isEnabled() || action == undoAction || action == redoAction)
            continue;
        if (action->shortcuts().contains(pressed)) {
            event->ignore();
            return true;
        }
    }
    return false;
}
