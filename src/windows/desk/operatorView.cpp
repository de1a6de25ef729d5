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
#include "webView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace {
// How far above the window the console's browser waits while the user designs:
// out of sight, but alive, so its page keeps running.
constexpr int outOfSight = -10000;

// The tray icon while someone waits: the usual icon with a red dot.
QIcon waitingIcon()
{
    QPixmap pm = artwork::trayIcon().pixmap(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    p.drawEllipse(QRectF(17, 15, 14, 14));
    return QIcon(pm);
}

// A copy of the console beside a page written outside the program folder,
// renewed when the program's own copy changes.
void copyConsole(const QString &folder)
{
    const QString from = swfDir + QStringLiteral("admin.swf");
    const QString to = folder + QStringLiteral("admin.swf");
    const QFileInfo f(from);
    const QFileInfo t(to);
    if (!f.exists())
        return;
    if (t.exists() && t.size() == f.size() && t.lastModified() >= f.lastModified())
        return;
    QFile::remove(to);
    QFile::copy(from, to);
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
    copyConsole(own);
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
        connect(adminBrowser, &WebView::consoleEvent, this, &TwMain::consoleEvent);
    }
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
        // Out of sight but alive: the console stays signed in and keeps polling.
        grid->removeWidget(adminBrowser);
        adminBrowser->move(adminBrowser->x(), outOfSight);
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
    const bool inSight = inOperatorView && isVisible() && !isMinimized() && isActiveWindow();
    if (inSight)
        return;
    QString title;
    QString body;
    if (kind == QLatin1String("visitor")) {
        title = QStringLiteral("New visitor");
        body = name;
    } else if (kind == QLatin1String("message")) {
        title = QStringLiteral("Message from %1").arg(name);
        body = text;
    } else {
        return;
    }
    waiting = true;
    CoolTrayIcon1->setIcon(waitingIcon());
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        CoolTrayIcon1->show();
        CoolTrayIcon1->showMessage(title, body, QSystemTrayIcon::Information, 15000);
    }
    if (adminBrowser)
        adminBrowser->playAlertSound();
    QApplication::alert(this);
    emit operatorAlerted(title, body);
}

void TwMain::checkOperatorSeen()
{
    if (!waiting || !inOperatorView || !isVisible() || isMinimized())
        return;
    waiting = false;
    CoolTrayIcon1->setIcon(artwork::trayIcon());
}
