#include "main.h"

#include "artwork.h"
#include "commands.h"
#include "designHistory.h"
#include "dialogs.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "openPage.h"
#include "pictureInfo.h"
#include "publish/wsave.h"
#include "start/wAbout.h"
#include "start/wNewOpen.h"
#include "start/wTips.h"
#include "ui_main.h"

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
QString TwMain::pictureFilter()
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

TwMain::TwMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TwMain>())
{
    ui->setupUi(this);
    panelHost = this;
    dialogs::setOwner(this);

    setWindowTitle(productTitle());
    resize(744, 607);
    setMinimumSize(700, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    openXMLdialogFolder = getMyDocumentsDir();
    // The canvas keys of the whole application pass through keyHook.
    qApp->installEventFilter(this);
    panelsUpdating = false;

    // The canvas area: silver, no border, the chat on a page that scrolls.
    ui->moviePanel->setStyleSheet(
        QStringLiteral("QScrollArea#moviePanel, QWidget#movieHolder { background: #c0c0c0; }"));
    ui->moviePanel->setBackgroundRole(QPalette::NoRole);
    // Clicks on the canvas area leave the keyboard focus where it is; only
    // selecting a design object takes it.
    ui->moviePanel->viewport()->setFocusPolicy(Qt::NoFocus);

    createMenus();
    createToolbar();
    createTray();
    connectPanels();
    createUndo();
    // The operator view, the preview and the settings.
    createAdminView();
    // No chat is open at start: the start dialog chooses what comes next.
}

TwMain::~TwMain()
{
    qApp->removeEventFilter(this);
    if (panelHost == this)
        panelHost = nullptr;
    if (currentMovie)
        currentMovie->closeDocument();
}

void TwMain::createMenus()
{
    connect(ui->actionNew, &QAction::triggered, this, &TwMain::actionNewExecute);
    connect(ui->actionOpen, &QAction::triggered, this, &TwMain::actionOpenExecute);
    connect(ui->actionSaveAs, &QAction::triggered, this, &TwMain::actionSaveAsExecute);
    connect(ui->actionExit, &QAction::triggered, this, &TwMain::actionExitExecute);
    connect(ui->actionAddLabel, &QAction::triggered, this, &TwMain::actionAddLabelExecute);
    connect(ui->actionAddImage, &QAction::triggered, this, &TwMain::actionAddImageExecute);
    connect(ui->actionAddEmoticons, &QAction::triggered, this, &TwMain::actionAddEmoticonsExecute);
    connect(ui->actionAddAcronyms, &QAction::triggered, this, &TwMain::actionAddAcronymsExecute);
    connect(ui->actionHelp, &QAction::triggered, this, &TwMain::actionHelpExecute);
    connect(ui->actionOnlineHelp, &QAction::triggered, this, &TwMain::actionOnlineHelpExecute);
    connect(ui->actionContactUs, &QAction::triggered, this, &TwMain::actionContactUsExecute);
    connect(ui->actionShowTips, &QAction::triggered, this, &TwMain::actionShowTipsExecute);
    connect(ui->actionAbout, &QAction::triggered, this, &TwMain::actionAboutExecute);
    // Upload: the chat's files go to the server manager.
    connect(ui->actionPublish, &QAction::triggered, this, &TwMain::actionPublishExecute);
    // In the File menu; the shortcut works from anywhere in the window.
    addAction(ui->ActionDoruZezoSettings);

    // The standard edit commands work on the text fields of the property pages.
    const std::pair<QAction *, std::function<void()>> edits[] = {
        {ui->EditCut1, [] { editFocused([](QLineEdit *e) { e->cut(); }, [](QPlainTextEdit *e) { e->cut(); }); }},
        {ui->EditCopy1, [] { editFocused([](QLineEdit *e) { e->copy(); }, [](QPlainTextEdit *e) { e->copy(); }); }},
        {ui->EditPaste1, [] { editFocused([](QLineEdit *e) { e->paste(); }, [](QPlainTextEdit *e) { e->paste(); }); }},
        {ui->EditSelectAll1,
         [] { editFocused([](QLineEdit *e) { e->selectAll(); }, [](QPlainTextEdit *e) { e->selectAll(); }); }},
        {ui->EditUndo1, [] { editFocused([](QLineEdit *e) { e->undo(); }, [](QPlainTextEdit *e) { e->undo(); }); }},
        {ui->EditDelete1, [] { editFocused([](QLineEdit *e) { e->del(); }, deleteInText); }},
    };
    for (const auto &[action, run] : edits) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ui->RzPageControl2->addAction(action);
        connect(action, &QAction::triggered, this, run);
    }

    mvpopup = new QMenu(this);
    mvpopup->setObjectName(QStringLiteral("mvpopup"));
    showGridItem = mvpopup->addAction(QStringLiteral("Show Grid"));
    showGridItem->setObjectName(QStringLiteral("ShowGrid1"));
    showGridItem->setCheckable(true);
    showGridItem->setChecked(true);
    connect(showGridItem, &QAction::triggered, this, [](bool checked) {
        if (currentMovie && !panelsUpdating)
            currentMovie->setShowGrid(checked);
    });

    compPopup = new QMenu(this);
    compPopup->setObjectName(QStringLiteral("compPopup"));
    auto addItem = [this](const QString &name, const QString &text, std::function<void(FflashMovie *)> run) {
        QAction *a = compPopup->addAction(text);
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
    addItem(QStringLiteral("Delete1"), QStringLiteral("Delete"),
            [](FflashMovie *m) { m->deleteComponent(m->selectedComponent); });
    compPopup->addSeparator();
    addItem(QStringLiteral("AligntoLeft1"), QStringLiteral("Align to Left"), [](FflashMovie *m) { m->alignLeft(); });
    addItem(QStringLiteral("AligntoRight1"), QStringLiteral("Align to Right "),
            [](FflashMovie *m) { m->alignRight(); });
    addItem(QStringLiteral("AligntoTop1"), QStringLiteral("Align to Top"), [](FflashMovie *m) { m->alignTop(); });
    addItem(QStringLiteral("AligntoBottom1"), QStringLiteral("Align to Bottom"),
            [](FflashMovie *m) { m->alignBottom(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->actionAddEmoticons);
    PopupMenu1->addAction(ui->actionAddAcronyms);
}

void TwMain::createToolbar()
{
    using artwork::Picture;
    const struct
    {
        QAction *action;
        const char *buttonName;
        Picture picture;
    } buttons[] = {
        {ui->admibToolButton8Action, "admibToolButton8", Picture::Operators},
        {ui->xddgfdfdgAction, "xddgfdfdg", Picture::EditChat},
        {ui->RzToolButton1kkk1Action, "RzToolButton1kkk1", Picture::NewChat},
        {ui->RzToolButton13Action, "RzToolButton13", Picture::OpenChat},
        {ui->RzToolButton12Action, "RzToolButton12", Picture::SaveChat},
        {ui->RzToolButton1Action, "RzToolButton1", Picture::AddText},
        {ui->RzToolButton2Action, "RzToolButton2", Picture::AddImage},
        {ui->RzToolButton7Action, "RzToolButton7", Picture::Emoticons},
        {ui->RzToolButton6Action, "RzToolButton6", Picture::Preview},
    };
    for (const auto &b : buttons) {
        b.action->setIcon(artwork::toolbarIcon(b.picture));
        if (QWidget *w = ui->RzToolbar3->widgetForAction(b.action))
            w->setObjectName(QString::fromLatin1(b.buttonName));
    }
    // The operator view and the editing view share toggle group 1. Until the
    // start dialog chooses, the program opens in the editing view.
    auto *views = new QActionGroup(this);
    views->setExclusive(true);
    views->addAction(ui->admibToolButton8Action);
    views->addAction(ui->xddgfdfdgAction);
    ui->xddgfdfdgAction->setChecked(true);

    // The toolbar's New shows the start dialog, not the New command.
    connect(ui->RzToolButton1kkk1Action, &QAction::triggered, this, &TwMain::RzToolButton1kkk1Click);
    connect(ui->RzToolButton13Action, &QAction::triggered, ui->actionOpen, &QAction::trigger);
    connect(ui->RzToolButton12Action, &QAction::triggered, ui->actionSaveAs, &QAction::trigger);
    connect(ui->RzToolButton1Action, &QAction::triggered, ui->actionAddLabel, &QAction::trigger);
    connect(ui->RzToolButton2Action, &QAction::triggered, ui->actionAddImage, &QAction::trigger);
    connect(ui->RzToolButton6Action, &QAction::triggered, ui->actionPreview, &QAction::trigger);
    ui->RzToolButton7Action->setMenu(PopupMenu1);
    if (auto *emoticons = qobject_cast<QToolButton *>(ui->RzToolbar3->widgetForAction(ui->RzToolButton7Action)))
        emoticons->setPopupMode(QToolButton::InstantPopup);
}

void TwMain::createTray()
{
    CoolTrayIcon1 = new QSystemTrayIcon(artwork::trayIcon(), this);
    CoolTrayIcon1->setObjectName(QStringLiteral("CoolTrayIcon1"));
    CoolTrayIcon1->setToolTip(QStringLiteral("Marrowind Rivu Vivo"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *maximize = PopupMenu2->addAction(QStringLiteral("Maximize"));
    maximize->setObjectName(QStringLiteral("Maximize1"));
    connect(maximize, &QAction::triggered, this, &TwMain::bringToFront);
    QAction *minimize = PopupMenu2->addAction(QStringLiteral("Minimize"));
    minimize->setObjectName(QStringLiteral("Minimize1"));
    connect(minimize, &QAction::triggered, this, &QWidget::hide);
    PopupMenu2->addSeparator();
    QAction *exit = PopupMenu2->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit2"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    CoolTrayIcon1->setContextMenu(PopupMenu2);
    connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringToFront();
    });
}

// --------------------------------------------------------------------------
// Undo and redo

void TwMain::createUndo()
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
    ui->EditUndo1->setShortcut(QKeySequence());
    // A run of typing ends when its field loses the focus.
    connect(qApp, &QApplication::focusChanged, history, &DesignHistory::closeRun);
}

void TwMain::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TwMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the window goes to the tray (when there is one); the icon then stays.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
        CoolTrayIcon1->show();
        QTimer::singleShot(0, this, &QWidget::hide);
    }
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        checkOperatorSeen();
}

// --------------------------------------------------------------------------
// Commands

bool TwMain::confirmSave()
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

void TwMain::newDocument()
{
    if (currentMovie && currentMovie->modified && !confirmSave())
        return;
    if (currentMovie)
        currentMovie->closeDocument();
    {
        PanelsUpdatingGuard building;
        auto *movie = new FflashMovie(ui->movieHolder);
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

void TwMain::actionNewExecute()
{
    runCommand([this] { newDocument(); });
}

void TwMain::actionOpenExecute()
{
    runCommand([this] {
        if (currentMovie)
            openXMLdialogFolder = currentMovie->getFolder();
        if (currentMovie && currentMovie->modified && !confirmSave())
            return;
        const QString path = dialogs::openFileName(QStringLiteral("Open File"), openXMLdialogFolder,
                                                   QStringLiteral("My Chat Files|*.xml"));
        if (path.isEmpty())
            return;
        const FflashMovie *before = currentMovie;
        openChat(path);
        // A chat that opened is shown with its operator page.
        if (currentMovie && currentMovie != before)
            showAdminPage();
    });
}

void TwMain::openChat(const QString &path)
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
        fresh = new FflashMovie(ui->movieHolder);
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

void TwMain::showDocument(FflashMovie *movie)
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

void TwMain::actionSaveAsExecute()
{
    if (!currentMovie)
        return;
    // The save wizard; a main window made without it (tests of the designer
    // alone) saves through the chat's Save As.
    if (saveWin)
        saveWin->execute();
    else
        runCommand([] { saveAs(*currentMovie); });
}

void TwMain::actionExitExecute()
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

void TwMain::actionAddLabelExecute()
{
    runCommand([] {
        if (!currentMovie)
            return;
        DesignStep step(QStringLiteral("Add Text"));
        selectAdded(currentMovie->addLabel());
    });
}

void TwMain::actionAddImageExecute()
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

void TwMain::actionAddEmoticonsExecute()
{
    runCommand([] {
        if (!currentMovie)
            return;
        DesignStep step(QStringLiteral("Add Emoticons"));
        selectAdded(currentMovie->addEmoticons());
    });
}

void TwMain::actionAddAcronymsExecute()
{
    runCommand([] {
        if (!currentMovie)
            return;
        DesignStep step(QStringLiteral("Add Text Acronyms"));
        selectAdded(currentMovie->addAcronyms());
    });
}

void TwMain::actionHelpExecute()
{
    // No browser, or one that will not run: the user is told where the page is.
    openPage(appDir + QStringLiteral("help.html"), [](const QString &why) { dialogs::message(why); });
}

void TwMain::actionOnlineHelpExecute()
{
    shellOpen(makerSite + QStringLiteral("/help/"));
}

void TwMain::actionContactUsExecute()
{
    shellOpen(makerSite + QStringLiteral("/contact/"));
}

void TwMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first showing brings the tips and the start dialog, not the
    // showings from the tray.
    if (winNewOpen && !winNewOpen->shownAtStart) {
        winNewOpen->shownAtStart = true;
        QTimer::singleShot(10, this, &TwMain::opentimerTimer);
    }
}

void TwMain::opentimerTimer()
{
    // A tips file that cannot be read is reported; the start dialog still comes.
    runCommand([this] { showTips(ui->actionShowTips); });
    if (winNewOpen)
        winNewOpen->execute();
}

void TwMain::RzToolButton1kkk1Click()
{
    if (winNewOpen)
        winNewOpen->execute();
}

void TwMain::actionShowTipsExecute()
{
    // The check mark shows whether tips come at start-up; a click on the
    // entry itself does not change that.
    ui->actionShowTips->setChecked(true);
    runCommand([this] { showTips(ui->actionShowTips); });
}

void TwMain::actionAboutExecute()
{
    showAbout();
}

QString TwMain::acceptPicture(const QString &path)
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

void TwMain::layoutCanvas()
{
    if (!currentMovie)
        return;
    ui->moviePanel->setUpdatesEnabled(false);
    const QSize area = visibleArea(ui->moviePanel, currentMovie->size());
    // Halving rounds toward zero; a chat larger than the area sits at the top left.
    const int left = std::max(0, (area.width() - currentMovie->width()) / 2);
    const int top = std::max(0, (area.height() - currentMovie->height()) / 2);
    currentMovie->move(left, top);
    currentMovie->lower();
    fitMovieHolder();
    ui->moviePanel->setUpdatesEnabled(true);
}

void TwMain::fitMovieHolder()
{
    QSize page = visibleArea(ui->moviePanel, currentMovie ? currentMovie->size() : QSize());
    if (currentMovie)
        page = page.expandedTo(QSize(currentMovie->geometry().right() + 1, currentMovie->geometry().bottom() + 1));
    if (ui->movieHolder->size() != page)
        ui->movieHolder->resize(page);
}

void TwMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutCanvas();
}

bool TwMain::canvasVisible()
{
    return ui->moviePanel->isVisible();
}

bool TwMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (keyHook(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::ShortcutOverride:
        if (deskShortcut(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Resize:
        if (watched == ui->moviePanel)
            layoutCanvas();
        else if (currentMovie && watched == currentMovie)
            fitMovieHolder();
        break;
    case QEvent::Move:
        if (currentMovie && watched == currentMovie)
            fitMovieHolder();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TwMain::keyHook(QObject *receiver, QKeyEvent *event)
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

void TwMain::closeEvent(QCloseEvent *event)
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
void TwMain::actionPublishExecute()
{
    uploadChat();
}
