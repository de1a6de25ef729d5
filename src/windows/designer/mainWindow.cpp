#include "mainWindow.h"

#include "artwork.h"
#include "chatDesign.h"
#include "commands.h"
#include "designCanvas.h"
#include "designHistory.h"
#include "dialogs.h"
#include "errors.h"
#include "openPage.h"
#include "paths.h"
#include "pictureInfo.h"
#include "programFolder.h"
#include "publish/saveWizard.h"
#include "start/aboutBox.h"
#include "start/startDialog.h"
#include "start/tipsWindow.h"
#include "ui_mainWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

namespace {
// How far above the canvas area a new chat waits to be placed.
constexpr int notYetPlaced = 1000;

const QString makerSite = QStringLiteral("http://www.marrowind.com");

} // namespace

// "All graphics" first, then one entry per picture format Qt reads here.
QString MainWindow::pictureFilter()
{
    QStringList all;
    QStringList entries;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString f = QString::fromLatin1(format).toLower();
        if (f == QLatin1String("jpeg"))
            continue; // listed together with "jpg"
        QStringList patterns{QStringLiteral("*.") + f};
        if (f == QLatin1String("jpg"))
            patterns << QStringLiteral("*.jpeg");
        all << patterns;
        entries << f.toUpper() << patterns.join(QLatin1Char(';'));
    }
    return (QStringList{QStringLiteral("All graphics"), all.join(QLatin1Char(';'))} + entries).join(QLatin1Char('|'));
}

namespace {

// The edit commands of the property pages act on the text field that has the focus.
template<class OnLine, class OnText> void editFocused(OnLine onLine, OnText onText)
{
    QWidget *w = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        onLine(line);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(w))
        onText(text);
}

void deleteInText(QPlainTextEdit *text)
{
    QTextCursor c = text->textCursor();
    if (!c.hasSelection())
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    dialogs::setOwner(this);

    setWindowTitle(productTitle());
    resize(744, 607);
    setMinimumSize(700, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    openDialogFolder = documentsFolder();
    // The canvas keys of the whole application pass through handleCanvasKey.
    qApp->installEventFilter(this);
    panelsUpdating = false;

    // The canvas area: silver, no border, the chat on a page that scrolls.
    ui->canvasArea->setStyleSheet(
        QStringLiteral("QScrollArea#canvasArea, QWidget#canvasPage { background: #c0c0c0; }"));
    ui->canvasArea->setBackgroundRole(QPalette::NoRole);
    // Clicks on the canvas area leave the keyboard focus where it is; only
    // selecting a design object takes it.
    ui->canvasArea->viewport()->setFocusPolicy(Qt::NoFocus);

    createMenus();
    createToolbar();
    createTray();
    connectPanels();
    createUndo();
    // The operator view, the preview and the settings.
    createOperatorView();
    startWindowsTimer = new QTimer(this);
    startWindowsTimer->setSingleShot(true);
    startWindowsTimer->setInterval(10);
    connect(startWindowsTimer, &QTimer::timeout, this, &MainWindow::showStartWindows);
    // No chat is open at start: the start dialog chooses what comes next.
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    closeDesign();
}

void MainWindow::createMenus()
{
    connect(ui->actionNew, &QAction::triggered, this, &MainWindow::newChat);
    connect(ui->actionOpen, &QAction::triggered, this, &MainWindow::browseForChat);
    connect(ui->actionSave, &QAction::triggered, this, &MainWindow::save);
    connect(ui->actionExit, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(ui->actionAddText, &QAction::triggered, this, &MainWindow::addText);
    connect(ui->actionAddImage, &QAction::triggered, this, &MainWindow::addImage);
    connect(ui->actionAddEmoticons, &QAction::triggered, this, &MainWindow::addEmoticons);
    connect(ui->actionAddAcronyms, &QAction::triggered, this, &MainWindow::addAcronyms);
    connect(ui->actionHelp, &QAction::triggered, this, &MainWindow::showHelp);
    connect(ui->actionOnlineHelp, &QAction::triggered, this, &MainWindow::showOnlineHelp);
    connect(ui->actionContactUs, &QAction::triggered, this, &MainWindow::contactUs);
    connect(ui->actionShowTips, &QAction::triggered, this, &MainWindow::showTipsFromMenu);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAboutBox);
    // Upload: the chat's files go to the server manager.
    connect(ui->actionUpload, &QAction::triggered, this, &MainWindow::upload);
    // In the File menu; the shortcut works from anywhere in the window.
    addAction(ui->actionSettings);

    // The standard edit commands work on the text fields of the property pages.
    const std::pair<QAction *, std::function<void()>> edits[] = {
        {ui->actionCut, [] { editFocused([](QLineEdit *e) { e->cut(); }, [](QPlainTextEdit *e) { e->cut(); }); }},
        {ui->actionCopy, [] { editFocused([](QLineEdit *e) { e->copy(); }, [](QPlainTextEdit *e) { e->copy(); }); }},
        {ui->actionPaste, [] { editFocused([](QLineEdit *e) { e->paste(); }, [](QPlainTextEdit *e) { e->paste(); }); }},
        {ui->actionSelectAll,
         [] { editFocused([](QLineEdit *e) { e->selectAll(); }, [](QPlainTextEdit *e) { e->selectAll(); }); }},
        {ui->actionUndoTyping,
         [] { editFocused([](QLineEdit *e) { e->undo(); }, [](QPlainTextEdit *e) { e->undo(); }); }},
        {ui->actionDelete, [] { editFocused([](QLineEdit *e) { e->del(); }, deleteInText); }},
    };
    for (const auto &[action, run] : edits) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ui->propertyTabs->addAction(action);
        connect(action, &QAction::triggered, this, run);
    }

    canvasPopup = new QMenu(this);
    canvasPopup->setObjectName(QStringLiteral("canvasPopup"));
    showGridItem = canvasPopup->addAction(QStringLiteral("Show Grid"));
    showGridItem->setObjectName(QStringLiteral("showGridItem"));
    showGridItem->setCheckable(true);
    showGridItem->setChecked(true);
    connect(showGridItem, &QAction::triggered, this, [this](bool checked) {
        if (canvas && !panelsUpdating)
            canvas->setShowGrid(checked);
    });

    componentPopup = new QMenu(this);
    componentPopup->setObjectName(QStringLiteral("componentPopup"));
    auto addItem = [this](const QString &name, const QString &text, std::function<void(ChatDesign *)> run) {
        QAction *a = componentPopup->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, run, text] {
            runCommand([&] {
                if (!chat)
                    return;
                DesignStep step(*chat, text.trimmed());
                run(chat);
            });
        });
    };
    addItem(QStringLiteral("deleteItem"), QStringLiteral("Delete"),
            [](ChatDesign *m) { m->deleteComponent(m->selectedComponent); });
    componentPopup->addSeparator();
    addItem(QStringLiteral("alignLeftItem"), QStringLiteral("Align to Left"), [](ChatDesign *m) { m->alignLeft(); });
    addItem(QStringLiteral("alignRightItem"), QStringLiteral("Align to Right "),
            [](ChatDesign *m) { m->alignRight(); });
    addItem(QStringLiteral("alignTopItem"), QStringLiteral("Align to Top"), [](ChatDesign *m) { m->alignTop(); });
    addItem(QStringLiteral("alignBottomItem"), QStringLiteral("Align to Bottom"),
            [](ChatDesign *m) { m->alignBottom(); });

    emoticonsMenu = new QMenu(this);
    emoticonsMenu->setObjectName(QStringLiteral("emoticonsMenu"));
    emoticonsMenu->addAction(ui->actionAddEmoticons);
    emoticonsMenu->addAction(ui->actionAddAcronyms);
}

void MainWindow::createToolbar()
{
    using artwork::Drawing;
    const struct
    {
        QAction *action;
        const char *buttonName;
        Drawing picture;
    } buttons[] = {
        {ui->operatorViewAction, "operatorViewButton", Drawing::Operators},
        {ui->editingViewAction, "editingViewButton", Drawing::EditChat},
        {ui->toolbarNewAction, "newButton", Drawing::NewChat},
        {ui->toolbarOpenAction, "openButton", Drawing::OpenChat},
        {ui->toolbarSaveAction, "saveButton", Drawing::SaveChat},
        {ui->toolbarAddTextAction, "addTextButton", Drawing::AddText},
        {ui->toolbarAddImageAction, "addImageButton", Drawing::AddImage},
        {ui->toolbarEmoticonsAction, "emoticonsButton", Drawing::Emoticons},
        {ui->toolbarPreviewAction, "previewButton", Drawing::Preview},
    };
    for (const auto &b : buttons) {
        b.action->setIcon(artwork::toolbarIcon(b.picture));
        if (QWidget *w = ui->mainToolBar->widgetForAction(b.action))
            w->setObjectName(QString::fromLatin1(b.buttonName));
    }
    // The operator view and the editing view share toggle group 1. Until the
    // start dialog chooses, the program opens in the editing view.
    auto *views = new QActionGroup(this);
    views->setExclusive(true);
    views->addAction(ui->operatorViewAction);
    views->addAction(ui->editingViewAction);
    ui->editingViewAction->setChecked(true);

    // The toolbar's New shows the start dialog, not the New command.
    connect(ui->toolbarNewAction, &QAction::triggered, this, &MainWindow::showStartDialog);
    connect(ui->toolbarOpenAction, &QAction::triggered, ui->actionOpen, &QAction::trigger);
    connect(ui->toolbarSaveAction, &QAction::triggered, ui->actionSave, &QAction::trigger);
    connect(ui->toolbarAddTextAction, &QAction::triggered, ui->actionAddText, &QAction::trigger);
    connect(ui->toolbarAddImageAction, &QAction::triggered, ui->actionAddImage, &QAction::trigger);
    connect(ui->toolbarPreviewAction, &QAction::triggered, ui->actionPreview, &QAction::trigger);
    ui->toolbarEmoticonsAction->setMenu(emoticonsMenu);
    if (auto *emoticons = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->toolbarEmoticonsAction)))
        emoticons->setPopupMode(QToolButton::InstantPopup);
}

void MainWindow::createTray()
{
    trayIcon = new QSystemTrayIcon(artwork::trayIcon(), this);
    trayIcon->setObjectName(QStringLiteral("trayIcon"));
    trayIcon->setToolTip(QStringLiteral("Marrowind Rivu Vivo"));
    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    QAction *maximize = trayMenu->addAction(QStringLiteral("Maximize"));
    maximize->setObjectName(QStringLiteral("maximizeItem"));
    connect(maximize, &QAction::triggered, this, &MainWindow::bringToFront);
    QAction *minimize = trayMenu->addAction(QStringLiteral("Minimize"));
    minimize->setObjectName(QStringLiteral("minimizeItem"));
    connect(minimize, &QAction::triggered, this, &QWidget::hide);
    trayMenu->addSeparator();
    QAction *exit = trayMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("exitItem"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringToFront();
    });
}

// --------------------------------------------------------------------------
// Undo and redo

void MainWindow::createUndo()
{
    const QString undoText = QStringLiteral("&Undo");
    const QString redoText = QStringLiteral("&Redo");
    undoAction = new QAction(undoText, this);
    undoAction->setObjectName(QStringLiteral("actionUndo"));
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = new QAction(redoText, this);
    redoAction->setObjectName(QStringLiteral("actionRedo"));
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *action : {undoAction, redoAction}) {
        action->setEnabled(false);
        addAction(action);
    }
    connect(undoAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            if (chat)
                chat->history().undo();
        });
    });
    connect(redoAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            if (chat)
                chat->history().redo();
        });
    });
    QAction *first = ui->menuEdit->actions().value(0);
    ui->menuEdit->insertAction(first, undoAction);
    ui->menuEdit->insertAction(first, redoAction);
    if (first)
        ui->menuEdit->insertSeparator(first);
    // A text field of the property pages takes Ctrl+Z for its own typing
    // before any window shortcut sees it; elsewhere the key undoes design
    // steps, so the pages' own Undo entry must not claim it as well.
    ui->actionUndoTyping->setShortcut(QKeySequence());
    // A run of typing ends when its field loses the focus.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (chat)
            chat->history().closeRun();
    });
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the window goes to the tray (when there is one); the icon then stays.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon->show();
        QTimer::singleShot(0, this, &QWidget::hide);
    }
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        checkOperatorSeen();
}

// --------------------------------------------------------------------------
// Commands

bool MainWindow::confirmSave()
{
    if (!chat)
        return true;
    switch (dialogs::question(QStringLiteral("Save changes to your file?"), true, QStringLiteral("Save"))) {
    case dialogs::Answer::Cancel:
        return false;
    case dialogs::Answer::Yes:
        // A Save As the user cancels stops the pending action, so no change is lost.
        return saveAs(*chat);
    default:
        return true;
    }
}

void MainWindow::newDesign()
{
    if (chat && chat->modified && !confirmSave())
        return;
    closeDesign();
    auto *fresh = new ChatDesign(this);
    if (!fresh->serverScriptRead)
        dialogs::message(ChatDesign::noScriptText);
    showDesign(fresh);
    // Lay out and paint the new canvas and its panels.
    QCoreApplication::processEvents();
    if (chat)
        chat->modified = false;
}

void MainWindow::newChat()
{
    runCommand([this] { newDesign(); });
}

void MainWindow::browseForChat()
{
    runCommand([this] {
        if (chat)
            openDialogFolder = chat->folder;
        if (chat && chat->modified && !confirmSave())
            return;
        const QString path =
            dialogs::openFileName(QStringLiteral("Open File"), openDialogFolder, QStringLiteral("My Chat Files|*.xml"));
        if (path.isEmpty())
            return;
        const ChatDesign *before = chat;
        openChat(path);
        // A chat that opened is shown with its operator page.
        if (chat && chat != before)
            showOperatorPage();
    });
}

void MainWindow::openChat(const QString &path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString &why) {
        dialogs::message(QStringLiteral("This file cannot be opened in Marrowind Rivu Vivo!\n\n") + why);
    };
    if (!QFileInfo(path).isFile()) {
        refuse(QStringLiteral("\"%1\" does not exist.").arg(shownPath));
        return;
    }
    // What no chat file needs (and would keep the parser busy) is refused
    // before anything parses it.
    if (const QString why = ChatDesign::refusalReason(path); !why.isEmpty()) {
        refuse(QStringLiteral("\"%1\" is not a chat file: %2").arg(shownPath, why));
        return;
    }
    // The file is checked first: what is not XML, or XML of another kind,
    // never reaches the open chat.
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            refuse(QStringLiteral("\"%1\" cannot be read: %2.").arg(shownPath, file.errorString()));
            return;
        }
        QDomDocument doc;
        int line = 0, column = 0;
        if (!doc.setContent(&file, nullptr, &line, &column)) {
            refuse(QStringLiteral("\"%1\" is not a chat file: it is damaged at line %2, column %3.")
                       .arg(shownPath)
                       .arg(line)
                       .arg(column));
            return;
        }
        if (doc.documentElement().tagName() != QLatin1String("marrowindchat")) {
            refuse(QStringLiteral("\"%1\" is not a chat file: it holds no Marrowind Rivu Vivo chat.").arg(shownPath));
            return;
        }
    }
    // Read into a design of its own. What the reader has to say is told
    // once it is known whether the file read.
    ChatDesign *fresh = nullptr;
    QString failure;
    ChatDesign::ReadResult read;
    try {
        fresh = new ChatDesign(this);
        read = fresh->readChatFile(path);
        // Refused without an error: the file holds no chat.
        if (!read.holdsChat)
            failure = ChatDesign::cannotOpenText;
    } catch (const RivuError &e) {
        failure = QStringLiteral("\"%1\" is not a chat file: %2").arg(shownPath, e.text());
    } catch (const std::exception &e) {
        failure = QStringLiteral("\"%1\" is not a chat file: %2").arg(shownPath, QString::fromUtf8(e.what()));
    }
    if (!failure.isEmpty()) {
        delete fresh;
        if (failure == ChatDesign::cannotOpenText)
            dialogs::message(failure);
        else
            refuse(failure);
        return;
    }
    closeDesign();
    showDesign(fresh);
    if (!fresh->serverScriptRead)
        dialogs::message(ChatDesign::noScriptText);
    for (const QString &notice : read.notices())
        dialogs::message(notice);
}

void MainWindow::closeDesign()
{
    // The canvas shows the design: it goes first.
    delete canvas;
    canvas = nullptr;
    delete chat;
    chat = nullptr;
    for (QAction *action : {undoAction, redoAction})
        if (action)
            action->setEnabled(false);
}

void MainWindow::showDesign(ChatDesign *design)
{
    PanelsUpdatingGuard building;
    chat = design;
    canvas = new DesignCanvas(*design, this, ui->canvasPage);
    // Shown first above the canvas area, out of sight, until layoutCanvas places it.
    canvas->move(canvas->x(), -notYetPlaced);
    canvas->show();
    canvas->installEventFilter(this);
    showGridItem->setChecked(canvas->showGrid());
    layoutCanvas();

    // The panels follow the design: the selected component's panel, the
    // chat's size, and everything after an undo or redo.
    connect(design, &ChatDesign::selectionChanged, this, &MainWindow::showComponentPanel);
    connect(design, &ChatDesign::resized, this, [this] {
        PanelsUpdatingGuard filling;
        fillDesignPanel(chat);
    });
    connect(design, &ChatDesign::restored, this, [this] {
        {
            PanelsUpdatingGuard filling;
            fillDesignPanel(chat);
        }
        // The panel shows the selected component as it now is; with the
        // component gone, no component panel stays open to take typing that
        // changes nothing.
        if (chat->selectedComponent)
            showComponentPanel();
        else
            showPanel(ComponentPanel::None);
    });

    // The Edit menu's Undo and Redo name the steps of this design's history.
    QUndoStack *stack = design->history().stack();
    for (auto [action, prefix, textChanged, canChanged] :
         {std::tuple{undoAction, QStringLiteral("&Undo"), &QUndoStack::undoTextChanged, &QUndoStack::canUndoChanged},
          std::tuple{redoAction, QStringLiteral("&Redo"), &QUndoStack::redoTextChanged, &QUndoStack::canRedoChanged}}) {
        // "Undo Move", "Redo Font Color": each entry names its step.
        const auto name = [action, prefix](const QString &step) {
            action->setText(step.isEmpty() ? prefix : prefix + QLatin1Char(' ') + step);
        };
        name(QString());
        action->setEnabled(false);
        connect(stack, textChanged, action, name);
        connect(stack, canChanged, action, &QAction::setEnabled);
    }

    fillDesignPanel(design);
    showComponentPanel();
    showFirstPage();
}

void MainWindow::showComponentPanel()
{
    Component *c = chat ? chat->selectedComponent : nullptr;
    if (!c)
        return;
    PanelsUpdatingGuard filling;
    switch (c->kind()) {
    case ComponentKind::Label:
        showPanel(ComponentPanel::Label);
        fillLabelPanel(static_cast<Label *>(c));
        break;
    case ComponentKind::InputBox:
        showPanel(ComponentPanel::InputBox);
        fillInputBoxPanel(static_cast<InputBox *>(c));
        break;
    case ComponentKind::ChatBox:
        showPanel(ComponentPanel::ChatBox);
        fillChatBoxPanel(static_cast<ChatBox *>(c));
        break;
    case ComponentKind::SendButton:
        showPanel(ComponentPanel::SendButton);
        fillSendButtonPanel(static_cast<SendButton *>(c));
        break;
    case ComponentKind::Picture:
        // The send button's panel stays in sight with the values it last
        // showed; nothing in it applies to a picture.
        showPanel(ComponentPanel::SendButton);
        break;
    case ComponentKind::EmoticonPalette:
    case ComponentKind::AcronymPalette:
        // No panel shows; a palette is a box underneath and fills the
        // hidden input box panel from itself.
        showPanel(ComponentPanel::None);
        fillInputBoxPanel(static_cast<Palette *>(c));
        break;
    }
}

void MainWindow::save()
{
    if (!chat)
        return;
    // The save wizard; a main window made without it (tests of the designer
    // alone) saves through the chat's Save As.
    if (theSaveWizard)
        theSaveWizard->execute();
    else
        runCommand([this] { saveAs(*chat); });
}

void MainWindow::exitProgram()
{
    // Ends the program the way the close box does, save question included.
    close();
}

namespace {
// A component just added is selected alone, so its panel shows.
void selectAdded(ChatDesign *chat, Component *added)
{
    if (!chat || !added)
        return;
    chat->deselectAll();
    chat->selectComponent(added, true);
}
} // namespace

void MainWindow::addText()
{
    runCommand([this] {
        if (!chat)
            return;
        DesignStep step(*chat, QStringLiteral("Add Text"));
        selectAdded(chat, chat->addLabel());
    });
}

void MainWindow::addImage()
{
    runCommand([this] {
        if (!chat)
            return;
        const QString chosen = dialogs::openFileName(QStringLiteral("Open"), imagesDir, pictureFilter());
        if (chosen.isEmpty())
            return;
        const QString use = acceptPicture(chosen);
        if (!use.isEmpty() && chat) {
            DesignStep step(*chat, QStringLiteral("Add Image"));
            selectAdded(chat, chat->addPicture(use));
        }
    });
}

void MainWindow::addEmoticons()
{
    runCommand([this] {
        if (!chat)
            return;
        DesignStep step(*chat, QStringLiteral("Add Emoticons"));
        selectAdded(chat, chat->addEmoticonPalette());
    });
}

void MainWindow::addAcronyms()
{
    runCommand([this] {
        if (!chat)
            return;
        DesignStep step(*chat, QStringLiteral("Add Text Acronyms"));
        selectAdded(chat, chat->addAcronymPalette());
    });
}

void MainWindow::showHelp()
{
    // No browser, or one that will not run: the user is told where the page is.
    openPage(appDir + QStringLiteral("help.html"), [](const QString &why) { dialogs::message(why); });
}

void MainWindow::showOnlineHelp()
{
    shellOpen(makerSite + QStringLiteral("/help/"));
}

void MainWindow::contactUs()
{
    shellOpen(makerSite + QStringLiteral("/contact/"));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first showing brings the tips and the start dialog, not the
    // showings from the tray.
    if (theStartDialog && !theStartDialog->shownAtStart) {
        theStartDialog->shownAtStart = true;
        startWindowsTimer->start();
    }
}

void MainWindow::showStartWindows()
{
    // A tips file that cannot be read is reported; the start dialog still comes.
    runCommand([this] { showTips(ui->actionShowTips); });
    if (theStartDialog)
        theStartDialog->execute();
}

void MainWindow::showStartDialog()
{
    if (theStartDialog)
        theStartDialog->execute();
}

void MainWindow::showTipsFromMenu()
{
    // The check mark shows whether tips come at start-up; a click on the
    // entry itself does not change that.
    ui->actionShowTips->setChecked(true);
    runCommand([this] { showTips(ui->actionShowTips); });
}

void MainWindow::showAboutBox()
{
    showAbout();
}

QString MainWindow::acceptPicture(const QString &path)
{
    const PictureInfo info = PictureInfo::read(path);
    if (info.format.startsWith(QLatin1String("JPEG")) && !info.progressive)
        return path;
    dialogs::message(QStringLiteral("This image must be converted to work in Marrowind Rivu Vivo\r\n"
                                    "Please choose where you want to save the converted version."));
    const QString target =
        dialogs::saveFileName(QStringLiteral("Save As"), QString(), fileBaseName(path) + QStringLiteral(".jpg"),
                              QStringLiteral("JPEG Bitmap (JPG,JPEG)|*.jpg;*.jpeg"));
    if (target.isEmpty())
        return QString();
    saveAsBaselineJpeg(path, target);
    return target;
}

// --------------------------------------------------------------------------
// Layout, keys and closing

namespace {
// The part of the canvas area a chat of the given size can be seen in: the
// area less a scroll bar where the other direction needs one.
QSize visibleArea(const QScrollArea *area, const QSize &chat)
{
    QSize avail = area->maximumViewportSize();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    const bool tall = chat.height() > avail.height();
    const bool wide = chat.width() > avail.width() - (tall ? bar : 0);
    if (tall)
        avail.rwidth() -= bar;
    if (wide)
        avail.rheight() -= bar;
    return avail;
}
} // namespace

void MainWindow::layoutCanvas()
{
    if (!canvas)
        return;
    ui->canvasArea->setUpdatesEnabled(false);
    const QSize area = visibleArea(ui->canvasArea, canvas->size());
    // Halving rounds toward zero; a chat larger than the area sits at the top left.
    const int left = std::max(0, (area.width() - canvas->width()) / 2);
    const int top = std::max(0, (area.height() - canvas->height()) / 2);
    canvas->move(left, top);
    canvas->lower();
    fitCanvasPage();
    ui->canvasArea->setUpdatesEnabled(true);
}

void MainWindow::fitCanvasPage()
{
    QSize page = visibleArea(ui->canvasArea, canvas ? canvas->size() : QSize());
    if (canvas)
        page = page.expandedTo(QSize(canvas->geometry().right() + 1, canvas->geometry().bottom() + 1));
    if (ui->canvasPage->size() != page)
        ui->canvasPage->resize(page);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutCanvas();
}

bool MainWindow::canvasVisible()
{
    return ui->canvasArea->isVisible();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleCanvasKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::ShortcutOverride:
        if (deskShortcut(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Resize:
        if (watched == ui->canvasArea)
            layoutCanvas();
        else if (canvas && watched == canvas)
            fitCanvasPage();
        break;
    case QEvent::Move:
        if (canvas && watched == canvas)
            fitCanvasPage();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleCanvasKey(QObject *receiver, QKeyEvent *event)
{
    // Only the first delivery, to the focused control, counts; the same key
    // passed on to the parents is not handled again.
    if (!chat || !chat->selectedComponent || !isActiveWindow())
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (receiver != focus || !qobject_cast<DesignItemView *>(focus))
        return false;
    QPointer<QObject> alive(receiver);
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Delete:
        runCommand([this] {
            DesignStep step(*chat, QStringLiteral("Delete"));
            chat->deleteSelected();
        });
        break;
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    default:
        break;
    }
    if (!step.isNull()) {
        // Arrow presses in a row, on the same selection, are one step.
        DesignStep nudge(*chat, QStringLiteral("Move"), QStringLiteral("nudge"));
        chat->moveSelected(step.x(), step.y());
    }
    // The key goes on as usual, unless the control it was meant for is gone.
    return alive.isNull();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    if (chat && chat->modified) {
        mayClose = false;
        runCommand([&] { mayClose = confirmSave(); });
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    closeDesign();
    event->accept();
    // The main window also ends the program when it closes from the tray, hidden.
    QCoreApplication::quit();
}

// Upload: saves first when the chat was never saved or has changes, then
// hands its file list to the server manager.
void MainWindow::upload()
{
    uploadChat(chat);
}
