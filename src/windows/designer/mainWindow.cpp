#include "mainWindow.h"

#include "artwork.h"
#include "commands.h"
#include "designHistory.h"
#include "dialogs.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "openPage.h"
#include "pictureInfo.h"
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
#include <QUndoStack>
#include <QToolButton>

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
    panelHost = this;
    dialogs::setOwner(this);

    setWindowTitle(productTitle());
    resize(744, 607);
    setMinimumSize(700, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    openDialogFolder = getMyDocumentsDir();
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
    // No chat is open at start: the start dialog chooses what comes next.
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    if (panelHost == this)
        panelHost = nullptr;
    if (currentMovie)
        currentMovie->closeDocument();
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
    connect(showGridItem, &QAction::triggered, this, [](bool checked) {
        if (currentMovie && !panelsUpdating)
            currentMovie->setShowGrid(checked);
    });

    componentPopup = new QMenu(this);
    componentPopup->setObjectName(QStringLiteral("componentPopup"));
    auto addItem = [this](const QString &name, const QString &text, std::function<void(FflashMovie *)> run) {
        QAction *a = componentPopup->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [run, text] {
            runCommand([&] {
                if (!currentMovie)
                    return;
                DesignStep step(text.trimmed());
                run(currentMovie);
            });
        });
    };
    addItem(QStringLiteral("deleteItem"), QStringLiteral("Delete"),
            [](FflashMovie *m) { m->deleteComponent(m->selectedComponent); });
    componentPopup->addSeparator();
    addItem(QStringLiteral("alignLeftItem"), QStringLiteral("Align to Left"), [](FflashMovie *m) { m->alignLeft(); });
    addItem(QStringLiteral("alignRightItem"), QStringLiteral("Align to Right "),
            [](FflashMovie *m) { m->alignRight(); });
    addItem(QStringLiteral("alignTopItem"), QStringLiteral("Align to Top"), [](FflashMovie *m) { m->alignTop(); });
    addItem(QStringLiteral("alignBottomItem"), QStringLiteral("Align to Bottom"),
            [](FflashMovie *m) { m->alignBottom(); });

    emoticonsMenu = new QMenu(this);
    emoticonsMenu->setObjectName(QStringLiteral("emoticonsMenu"));
    emoticonsMenu->addAction(ui->actionAddEmoticons);
    emoticonsMenu->addAction(ui->actionAddAcronyms);
}

void MainWindow::createToolbar()
{
    using artwork::Picture;
    const struct
    {
        QAction *action;
        const char *buttonName;
        Picture picture;
    } buttons[] = {
        {ui->operatorViewAction, "operatorViewButton", Picture::Operators},
        {ui->editingViewAction, "editingViewButton", Picture::EditChat},
        {ui->toolbarNewAction, "newButton", Picture::NewChat},
        {ui->toolbarOpenAction, "openButton", Picture::OpenChat},
        {ui->toolbarSaveAction, "saveButton", Picture::SaveChat},
        {ui->toolbarAddTextAction, "addTextButton", Picture::AddText},
        {ui->toolbarAddImageAction, "addImageButton", Picture::AddImage},
        {ui->toolbarEmoticonsAction, "emoticonsButton", Picture::Emoticons},
        {ui->toolbarPreviewAction, "previewButton", Picture::Preview},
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
    history = new DesignHistory(this);
    designHistory = history;
    QUndoStack *stack = history->stack();
    const QString undoText = QStringLiteral("&Undo");
    const QString redoText = QStringLiteral("&Redo");
    undoAction = new QAction(undoText, this);
    undoAction->setObjectName(QStringLiteral("actionUndo"));
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = new QAction(redoText, this);
    redoAction->setObjectName(QStringLiteral("actionRedo"));
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (auto [action, prefix, textChanged, canChanged] :
         {std::tuple{undoAction, undoText, &QUndoStack::undoTextChanged, &QUndoStack::canUndoChanged},
          std::tuple{redoAction, redoText, &QUndoStack::redoTextChanged, &QUndoStack::canRedoChanged}}) {
        action->setEnabled(false);
        // "Undo Move", "Redo Font Color": each entry names its step.
        connect(stack, textChanged, action, [action, prefix](const QString &step) {
            action->setText(step.isEmpty() ? prefix : prefix + QLatin1Char(' ') + step);
        });
        connect(stack, canChanged, action, &QAction::setEnabled);
        addAction(action);
    }
    connect(undoAction, &QAction::triggered, this, [this] { runCommand([this] { history->undo(); }); });
    connect(redoAction, &QAction::triggered, this, [this] { runCommand([this] { history->redo(); }); });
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
    connect(qApp, &QApplication::focusChanged, history, &DesignHistory::closeRun);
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
    if (!currentMovie)
        return true;
    switch (dialogs::question(QStringLiteral("Save changes to your file?"), true, QStringLiteral("Save"))) {
    case dialogs::Answer::Cancel:
        return false;
    case dialogs::Answer::Yes:
        // A Save As the user cancels stops the pending action, so no change is lost.
        return saveAs(*currentMovie);
    default:
        return true;
    }
}

void MainWindow::newDocument()
{
    if (currentMovie && currentMovie->modified && !confirmSave())
        return;
    if (currentMovie)
        currentMovie->closeDocument();
    {
        PanelsUpdatingGuard building;
        auto *movie = new FflashMovie(ui->canvasPage);
        if (!movie->templateRead)
            dialogs::message(FflashMovie::noScriptText);
        movie->setObjectName(QStringLiteral("currentMovie"));
        currentMovie = movie;
        // Shown first above the canvas area, out of sight, until layoutCanvas places it.
        movie->move(movie->x(), -notYetPlaced);
        movie->show();
        showGridItem->setChecked(movie->showGrid);
        layoutCanvas();
        // Lay out and paint the new canvas and its panels.
        QCoreApplication::processEvents();
        if (currentMovie)
            currentMovie->modified = false;
    }
    history->clear();
}

void MainWindow::newChat()
{
    runCommand([this] { newDocument(); });
}

void MainWindow::browseForChat()
{
    runCommand([this] {
        if (currentMovie)
            openDialogFolder = currentMovie->getFolder();
        if (currentMovie && currentMovie->modified && !confirmSave())
            return;
        const QString path =
            dialogs::openFileName(QStringLiteral("Open File"), openDialogFolder, QStringLiteral("My Chat Files|*.xml"));
        if (path.isEmpty())
            return;
        const FflashMovie *before = currentMovie;
        openChat(path);
        // A chat that opened is shown with its operator page.
        if (currentMovie && currentMovie != before)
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
    if (const QString why = FflashMovie::refusalReason(path); !why.isEmpty()) {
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
    // Read into a document of its own. What the reader has to say is told
    // once it is known whether the file read.
    FflashMovie *fresh = nullptr;
    QString failure;
    FflashMovie::ReadResult read;
    try {
        fresh = new FflashMovie(ui->canvasPage);
        read = fresh->loadFromFile(path);
        // Refused without an error: the file holds no chat.
        if (!read.holdsChat)
            failure = FflashMovie::cannotOpenText;
    } catch (const RivuError &e) {
        failure = QStringLiteral("\"%1\" is not a chat file: %2").arg(shownPath, e.text());
    } catch (const std::exception &e) {
        failure = QStringLiteral("\"%1\" is not a chat file: %2").arg(shownPath, QString::fromUtf8(e.what()));
    }
    if (!failure.isEmpty()) {
        delete fresh;
        if (currentMovie) {
            // The panels were filled from the document that was read: show the open chat's again.
            currentMovie->updateProperties();
            currentMovie->showComponentPanel();
        }
        if (failure == FflashMovie::cannotOpenText)
            dialogs::message(failure);
        else
            refuse(failure);
        return;
    }
    if (currentMovie)
        currentMovie->closeDocument();
    currentMovie = fresh;
    showDocument(fresh);
    if (!fresh->templateRead)
        dialogs::message(FflashMovie::noScriptText);
    for (const QString &notice : read.notices())
        dialogs::message(notice);
}

void MainWindow::showDocument(FflashMovie *movie)
{
    movie->setObjectName(QStringLiteral("currentMovie"));
    movie->show();
    showGridItem->setChecked(movie->showGrid);
    layoutCanvas();
    history->clear();
    PanelsUpdatingGuard filling;
    movie->updateProperties();
    movie->showComponentPanel();
}

void MainWindow::save()
{
    if (!currentMovie)
        return;
    // The save wizard; a main window made without it (tests of the designer
    // alone) saves through the chat's Save As.
    if (theSaveWizard)
        theSaveWizard->execute();
    else
        runCommand([] { saveAs(*currentMovie); });
}

void MainWindow::exitProgram()
{
    // Ends the program the way the close box does, save question included.
    close();
}

namespace {
// A component just added is selected alone, so its panel shows.
void selectAdded(FflashComponentBaseClass *added)
{
    if (!currentMovie || !added)
        return;
    currentMovie->deselectAll();
    currentMovie->selectComponent(added, true);
}
} // namespace

void MainWindow::addText()
{
    runCommand([] {
        if (!currentMovie)
            return;
        DesignStep step(QStringLiteral("Add Text"));
        selectAdded(currentMovie->addLabel());
    });
}

void MainWindow::addImage()
{
    runCommand([this] {
        if (!currentMovie)
            return;
        const QString chosen = dialogs::openFileName(QStringLiteral("Open"), imagesDir, pictureFilter());
        if (chosen.isEmpty())
            return;
        const QString use = acceptPicture(chosen);
        if (!use.isEmpty() && currentMovie) {
            DesignStep step(QStringLiteral("Add Image"));
            selectAdded(currentMovie->addImage(use));
        }
    });
}

void MainWindow::addEmoticons()
{
    runCommand([] {
        if (!currentMovie)
            return;
        DesignStep step(QStringLiteral("Add Emoticons"));
        selectAdded(currentMovie->addEmoticons());
    });
}

void MainWindow::addAcronyms()
{
    runCommand([] {
        if (!currentMovie)
            return;
        DesignStep step(QStringLiteral("Add Text Acronyms"));
        selectAdded(currentMovie->addAcronyms());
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
        QTimer::singleShot(10, this, &MainWindow::showStartWindows);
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
    if (!currentMovie)
        return;
    ui->canvasArea->setUpdatesEnabled(false);
    const QSize area = visibleArea(ui->canvasArea, currentMovie->size());
    // Halving rounds toward zero; a chat larger than the area sits at the top left.
    const int left = std::max(0, (area.width() - currentMovie->width()) / 2);
    const int top = std::max(0, (area.height() - currentMovie->height()) / 2);
    currentMovie->move(left, top);
    currentMovie->lower();
    fitCanvasPage();
    ui->canvasArea->setUpdatesEnabled(true);
}

void MainWindow::fitCanvasPage()
{
    QSize page = visibleArea(ui->canvasArea, currentMovie ? currentMovie->size() : QSize());
    if (currentMovie)
        page = page.expandedTo(QSize(currentMovie->geometry().right() + 1, currentMovie->geometry().bottom() + 1));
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
        else if (currentMovie && watched == currentMovie)
            fitCanvasPage();
        break;
    case QEvent::Move:
        if (currentMovie && watched == currentMovie)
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
    if (!currentMovie || !currentMovie->selectedComponent || !isActiveWindow())
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (receiver != focus || !qobject_cast<FflashObjectBaseClass *>(focus))
        return false;
    QPointer<QObject> alive(receiver);
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Delete:
        runCommand([] {
            DesignStep step(QStringLiteral("Delete"));
            currentMovie->deleteSelected();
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
        DesignStep nudge(QStringLiteral("Move"), QStringLiteral("nudge"));
        const auto &all = currentMovie->components;
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            FflashComponentBaseClass *c = all.at(i);
            if (c->isSelected) {
                c->move(c->pos() + step);
                c->positionChanged();
            }
        }
    }
    // The key goes on as usual, unless the control it was meant for is gone.
    return alive.isNull();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    if (currentMovie && currentMovie->modified) {
        mayClose = false;
        runCommand([&] { mayClose = confirmSave(); });
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    if (currentMovie)
        currentMovie->closeDocument();
    event->accept();
    // The main window also ends the program when it closes from the tray, hidden.
    QCoreApplication::quit();
}

// Upload: saves first when the chat was never saved or has changes, then
// hands its file list to the server manager.
void MainWindow::upload()
{
    uploadChat();
}
