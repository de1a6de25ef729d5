// The main window as the operator's chat desk: the operator view with the
// console's browser, the editing view, the alerts that tell the operator
// someone waits, and the commands for the preview and the settings.
#include "designer/main.h"

#include "artwork.h"
#include "commands.h"
#include "embed.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "publish/wPreview.h"
#include "publish/wSettings.h"
#include "publish/wsave.h"
#include "ui_main.h"
#include "deskLink.h"
#include "publish.h"
#include "desk/alertText.h"
#include "settingsKey.h"
#include "textfile.h"
#include "dialogs.h"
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
class AdminParking : public QObject
{
public:
    explicit AdminParking(TwMain *main) : QObject(main), main(main)
    {
        main->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != main || !main->adminBrowser)
            return false;
        if (event->type() == QEvent::Hide && main->adminBrowser->parentWidget() != parking.get())
            park();
        else if (event->type() == QEvent::Show && parking && main->adminBrowser->parentWidget() == parking.get())
            bringBack();
        return false;
    }

private:
    void park()
    {
        if (!parking) {
            parking = std::make_unique<QWidget>();
            parking->setAttribute(Qt::WA_DontShowOnScreen);
            parking->setObjectName(QStringLiteral("adminParking"));
        }
        WebView *browser = main->adminBrowser;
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
        WebView *browser = main->adminBrowser;
        browser->setParent(main->ui->centralwidget);
        browser->show();
        parking->hide();
        if (main->operatorView())
            main->admibToolButton8Click();
        else
            browser->move(0, outOfSight);
    }

    TwMain *main;
    std::unique_ptr<QWidget> parking;
};
} // namespace

const QString TwMain::deskSettingsPath = QStringLiteral("Software\\Marrowind Software\\Rivu Vivo\\Desk");

void TwMain::createAdminView()
{
    connect(ui->admibToolButton8Action, &QAction::triggered, this, &TwMain::admibToolButton8Click);
    connect(ui->xddgfdfdgAction, &QAction::triggered, this, &TwMain::xddgfdfdgClick);
    connect(ui->actionPreview, &QAction::triggered, this, &TwMain::actionPreviewExecute);
    connect(ui->ActionDoruZezoSettings, &QAction::triggered, this, &TwMain::ActionDoruZezoSettingsExecute);
    connect(CoolTrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        bringToFront();
        ui->admibToolButton8Action->setChecked(true);
        admibToolButton8Click();
    });

    // The operator's status, from the tray (and the desk, which reports it back).
    PopupMenu2->insertSeparator(PopupMenu2->actions().value(0));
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
        SettingsKey(*settings, deskSettingsPath).setValue(QStringLiteral("Flash"), on ? QStringLiteral("1")
                                                                                      : QStringLiteral("0"));
    });
    QAction *first = PopupMenu2->actions().value(0);
    PopupMenu2->insertActions(first, {operatorOnline, operatorAway, flashAlerts});
    flashTimer = new QTimer(this);
    flashTimer->setInterval(500);
    connect(flashTimer, &QTimer::timeout, this, [this] {
        flashOn = !flashOn;
        CoolTrayIcon1->setIcon(flashOn ? waitingIcon(waitingChats) : artwork::trayIcon());
        if (flashOn)
            QApplication::alert(this, 400);
    });
    // A new address or login (Settings) reaches the desk with the next save.
    setChatSavedListener([self = QPointer<TwMain>(this)](const FflashMovie &movie) {
        if (self && &movie == currentMovie)
            self->handDeskTheChat(true);
    });

    adminPlaceholder = new QLabel(QStringLiteral("The chat desk appears here once a chat is opened or saved."),
                                  ui->centralwidget);
    adminPlaceholder->setObjectName(QStringLiteral("adminPlaceholder"));
    adminPlaceholder->setAlignment(Qt::AlignCenter);
    adminPlaceholder->setStyleSheet(QStringLiteral("background: #c0c0c0; color: #404040;"));
    adminPlaceholder->hide();
    new AdminParking(this);
}

QString TwMain::adminPageFolder(bool programFolderWritable)
{
    if (programFolderWritable)
        return swfDir;
    const QString own = addBackslash(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/operator")));
    if (!QDir().mkpath(own))
        throw IoError(QStringLiteral("Cannot create folder \"%1\".").arg(own));
    return own;
}

void TwMain::showAdminPage()
{
    if (!currentMovie)
        return;
    QString page;
    const QFileInfo folder(swfDir);
    bool inProgram = folder.isDir() && folder.isWritable();
    if (inProgram) {
        // The folder may let nobody replace the page even where it looks writable.
        page = adminPageFolder(true) + QStringLiteral("admin.html");
        try {
            writeAdminPage(*currentMovie, page);
        } catch (const IoError &) {
            inProgram = false;
        }
    }
    if (!inProgram) {
        page = adminPageFolder(false) + QStringLiteral("admin.html");
        writeAdminPage(*currentMovie, page);
    }
    if (!adminBrowser) {
        adminBrowser = new WebView(ui->centralwidget);
        adminBrowser->setObjectName(QStringLiteral("adminBrowser"));
        adminBrowser->move(0, outOfSight);
        adminBrowser->setEnabled(false);
        connect(adminBrowser, &WebView::consoleEvent, this, &TwMain::consoleEvent);
    }
    handDeskTheChat(false);
    adminBrowser->openFile(page);
    admibToolButton8Click();
    ui->admibToolButton8Action->setChecked(true);
}

void TwMain::fillWithAdminArea(QWidget *area)
{
    auto *grid = qobject_cast<QGridLayout *>(ui->centralwidget->layout());
    grid->addWidget(area, 0, 0, 2, grid->columnCount());
    area->show();
}

void TwMain::admibToolButton8Click()
{
    if (currentMovie && currentMovie->modified) {
        // Unsaved changes are offered the save window (the chat's Save As for a
        // main window made without it); whatever the user does there, the view changes.
        if (saveWin)
            saveWin->execute();
        else
            runCommand([] { saveAs(*currentMovie); });
    }
    inOperatorView = true;
    ui->admibToolButton8Action->setChecked(true);
    ui->RzPageControl2->hide();
    ui->moviePanel->hide();
    if (adminBrowser) {
        adminPlaceholder->hide();
        adminBrowser->setEnabled(true);
        fillWithAdminArea(adminBrowser);
    } else {
        fillWithAdminArea(adminPlaceholder);
    }
    for (QAction *a : {ui->RzToolButton1Action, ui->RzToolButton2Action, ui->RzToolButton6Action,
                       ui->RzToolButton7Action, ui->RzToolButton12Action})
        a->setVisible(false);
    for (QAction *a : {ui->actionAddLabel, ui->actionAddImage, ui->actionAddEmoticons, ui->actionAddAcronyms})
        a->setEnabled(false);
    checkOperatorSeen();
}

void TwMain::xddgfdfdgClick()
{
    inOperatorView = false;
    ui->xddgfdfdgAction->setChecked(true);
    auto *grid = qobject_cast<QGridLayout *>(ui->centralwidget->layout());
    grid->removeWidget(adminPlaceholder);
    adminPlaceholder->hide();
    if (adminBrowser) {
        // Out of sight but alive: the desk stays signed in and keeps polling.
        // It takes no keys there: what the user types while designing never
        // reaches a visitor.
        const bool hadFocus = adminBrowser->isAncestorOf(QApplication::focusWidget());
        grid->removeWidget(adminBrowser);
        adminBrowser->move(adminBrowser->x(), outOfSight);
        adminBrowser->setEnabled(false);
        if (hadFocus)
            ui->moviePanel->setFocus(Qt::OtherFocusReason);
    }
    ui->RzPageControl2->show();
    ui->moviePanel->show();
    for (QAction *a : {ui->RzToolButton1Action, ui->RzToolButton2Action, ui->RzToolButton6Action,
                       ui->RzToolButton7Action, ui->RzToolButton12Action})
        a->setVisible(true);
    for (QAction *a : {ui->actionAddLabel, ui->actionAddImage, ui->actionAddEmoticons, ui->actionAddAcronyms})
        a->setEnabled(true);
    layoutCanvas();
}

void TwMain::actionPreviewExecute()
{
    runCommand([] {
        if (currentMovie)
            previewChat(*currentMovie);
    });
}

void TwMain::ActionDoruZezoSettingsExecute()
{
    if (!currentMovie)
        return;
    if (findChild<TwSettings *>())
        return;
    auto *settings = new TwSettings(currentMovie, this);
    settings->setAttribute(Qt::WA_DeleteOnClose);
    settings->open();
}

void TwMain::consoleEvent(const QString &kind, const QString &name, const QString &text)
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
    CoolTrayIcon1->setIcon(waitingIcon(waitingChats));
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        CoolTrayIcon1->show();
        CoolTrayIcon1->showMessage(title, body, QSystemTrayIcon::Information, 15000);
    }
    if (adminBrowser)
        adminBrowser->playAlertSound();
    // Flagged until the window is looked at.
    QApplication::alert(this, 0);
    if (flashAlerts->isChecked())
        flashTimer->start();
    emit operatorAlerted(title, body);
}

void TwMain::saveDeskText(const QString &name, const QString &text)
{
    // Only a plain file name is offered; the user picks the folder.
    const QString plain = cleanFileName(fileNamePart(name));
    const QString offered = plain.isEmpty() ? QStringLiteral("transcript.txt") : plain;
    const QString path = dialogs::saveFileName(QStringLiteral("Save as Text"), getMyDocumentsDir(), offered,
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
    if (adminBrowser)
        adminBrowser->runScript(
            QStringLiteral("window.RivuDesk && RivuDesk.tell(%1[0]);")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{told}).toJson(QJsonDocument::Compact))));
}

void TwMain::showWaitingChats(int count)
{
    waitingChats = std::max(0, count);
    const QString suffix = waitingChats > 0 ? QStringLiteral(" (%1)").arg(waitingChats) : QString();
    // Where the desktop has no tray, the window says how many wait.
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    ui->admibToolButton8Action->setText(QStringLiteral("RivuVivo with Users") + (tray ? QString() : suffix));
    setWindowTitle(productTitle() + (tray || waitingChats == 0 ? QString()
                                                                : QStringLiteral(" - %1 waiting").arg(waitingChats)));
    CoolTrayIcon1->setToolTip(waitingChats > 0 ? QStringLiteral("Marrowind Rivu Vivo - %1 waiting").arg(waitingChats)
                                               : QStringLiteral("Marrowind Rivu Vivo"));
    if (waitingChats == 0) {
        // Answered or closed: the notice is over.
        waiting = false;
        flashTimer->stop();
        CoolTrayIcon1->setIcon(artwork::trayIcon());
    } else {
        CoolTrayIcon1->setIcon(waitingIcon(waitingChats));
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QApplication::alert(this, 0);
    }
}

void TwMain::checkOperatorSeen()
{
    if (!waiting || !inOperatorView || !isVisible() || isMinimized())
        return;
    waiting = false;
    flashTimer->stop();
    // The count stays on the icon while chats wait for an answer.
    CoolTrayIcon1->setIcon(waitingChats > 0 ? waitingIcon(waitingChats) : artwork::trayIcon());
}

void TwMain::handDeskTheChat(bool signInAgain)
{
    if (!adminBrowser || !currentMovie)
        return;
    const QString script = scriptAddress(*currentMovie);
    const QStringList login{script, currentMovie->adminUser, currentMovie->adminPass};
    if (signInAgain && login == deskLogin)
        return;
    // The script on the site may still have a password used before (saved,
    // not yet uploaded): its mark goes along, so the desk is told "wrong
    // login" rather than nothing at all.
    if (!deskLogin.isEmpty() && deskLogin.at(0) == script)
        deskPasses.removeAll(login.at(2));
    else
        deskPasses.clear();
    deskPasses.prepend(login.at(2));
    while (deskPasses.size() > 4)
        deskPasses.removeLast();
    deskLogin = login;
    adminBrowser->setProgramMark(script, programMarks(deskPasses));
    const QString values = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("script"), script}, {QStringLiteral("user"), login.at(1)},
                                  {QStringLiteral("pass"), login.at(2)}})
            .toJson(QJsonDocument::Compact));
    // Handed to the page each time it opens, never written to a file.
    adminBrowser->setPageScript(QStringLiteral("rivu-desk-host"), QStringLiteral("window.rivuDeskHost = %1;").arg(values));
    if (signInAgain)
        adminBrowser->runScript(QStringLiteral("window.RivuDesk && RivuDesk.start(%1);").arg(values));
}

void TwMain::setOperatorStatus(const QString &status)
{
    if (adminBrowser)
        adminBrowser->runScript(QStringLiteral("window.RivuDesk && RivuDesk.setStatus('%1');").arg(status));
}

bool TwMain::deskShortcut(QObject *receiver, QKeyEvent *event)
{
    // The desk's page gets every key first; the window's own commands (Upload,
    // Preview, Settings, the File menu) still work while it has the focus.
    // Editing keys (cut, copy, paste, undo in the answer field) stay the page's.
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!adminBrowser || !widget || !adminBrowser->isAncestorOf(widget))
        return false;
    const QKeySequence pressed(event->keyCombination());
    static const QList<QKeySequence::StandardKey> editing{QKeySequence::Cut, QKeySequence::Copy,
                                                          QKeySequence::Paste, QKeySequence::SelectAll,
                                                          QKeySequence::Undo, QKeySequence::Redo,
                                                          QKeySequence::Delete};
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
