#pragma once

#include "chatHost.h"
#include "panelHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace Ui {
class MainWindow;
}
class QComboBox;
class QMenu;
class QSystemTrayIcon;
class QFontComboBox;
class ChatDesign;
class ColorPicker;
class DesignCanvas;
class QKeyEvent;
class QLabel;
class QTimer;
class WebView;

// The designer's main window: owns the open chat (a ChatDesign), shows it on
// the canvas area (a DesignCanvas, the view of the design) with the property
// pages beside it, and carries the menus, toolbar, shortcuts, context menus
// and tray icon. Closing it ends the program.
class MainWindow : public QMainWindow, public PanelHost, public ChatHost
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    std::unique_ptr<Ui::MainWindow> ui;
    // The canvas menu (one check item "Show Grid") and the component menu.
    QMenu *canvasPopup = nullptr;
    QMenu *componentPopup = nullptr;
    // The Emoticons toolbar button's drop-down menu and the tray icon's menu.
    QMenu *emoticonsMenu = nullptr;
    QMenu *trayMenu = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QAction *showGridItem = nullptr;
    // Start folder of the Open dialog: the documents folder, later the chat's folder.
    QString openDialogFolder;

    // The open chat, or none; and the canvas that shows it.
    ChatDesign *design() const override { return chat; }
    DesignCanvas *designCanvas() const { return canvas; }

    // True when the pending action may go on: no chat, or the user answered
    // the save question with No, or with Yes and the chat was saved.
    bool confirmSave() override;
    // The picture acceptance step: the path to use for a picture the user
    // chose, or empty text. Pictures the chat movie cannot show (anything but
    // a baseline JPEG) are converted where the user says.
    QString acceptPicture(const QString &path);
    // Keeps the chat centred in the canvas area, at the top left when larger.
    void layoutCanvas();
    // Brings the window back from the tray or from behind other windows.
    void bringToFront();

    // Commands.
    void newChat() override;
    void browseForChat() override;
    void closeChat() override { closeDesign(); }
    void save();
    void exitProgram();
    void addText();
    void addImage();
    void addEmoticons();
    void addAcronyms();
    void showHelp();
    void showOnlineHelp();
    void contactUs();
    // Upload.
    void upload();

    // The way in: 10 ms after the first showing (startWindowsTimer), the tips
    // and then the start dialog; the toolbar's "New" shows the start dialog again.
    void showStartWindows();
    QTimer *startWindowsTimer = nullptr;
    void showStartDialog();
    void showTipsFromMenu();
    void showAboutBox();

    // PanelHost
    void fillDesignPanel(ChatDesign *design) override;
    void fillLabelPanel(Label *label) override;
    void fillInputBoxPanel(TextBox *box) override;
    void fillChatBoxPanel(ChatBox *box) override;
    void fillSendButtonPanel(SendButton *button) override;
    void showPanel(ComponentPanel panel) override;
    void showFirstPage() override;
    QMenu *canvasMenu() override { return canvasPopup; }
    QMenu *componentMenu() override { return componentPopup; }
    bool canvasVisible() override;

    // The size list's items, and the four style lists' mapping to weight and style words.
    static const QStringList &sizeItems();
    static int styleIndex(bool bold, bool italic);
    // The filter of the picture dialogs: "All graphics" first, then each format.
    static QString pictureFilter();

    // ---- The operator view, the preview and the settings (desk/operatorView.cpp)
    // The operator console's browser: made the first time a page is opened in
    // it, then kept; out of sight while the user designs, its page still runs.
    WebView *operatorBrowser = nullptr;
    // Shown in the operator view before any operator page was opened.
    QLabel *operatorPlaceholder = nullptr;
    // Writes the open chat's operator page and shows it in the operator view.
    void showOperatorPage() override;
    // "RivuVivo with Users": the operator view (offers to save unsaved changes first).
    void showOperatorView() override;
    // "Edit Chat": the editing view.
    void showEditingView() override;
    void preview();
    void showSettings();
    // True while the operator view is the one chosen.
    bool operatorView() const { return inOperatorView; }
    // True when someone waits and the operator has not looked at the console since.
    bool visitorWaiting() const { return waiting; }
    // The chats waiting for an answer, as the desk last said.
    int chatsWaiting() const { return waitingChats; }
    // The script address the desk was handed last (empty before any).
    QString deskScript() const { return deskLogin.value(0); }
    // Where the desk's own settings are kept in the settings store.
    static const QString deskSettingsPath;
    // The folder the operator page goes into: the program's swf folder, or a
    // folder of the user's own (with a copy of the console) when that one
    // cannot be written.
    static QString operatorPageFolder(bool programFolderWritable);
    // ----

    // Undo and redo of the open chat's design steps: the Edit menu's two
    // entries, each naming the step it takes back or does again.
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    // Reads a chat file into a design of its own; only a file that reads
    // replaces the open chat, otherwise one message says why and where.
    void openChat(const QString &path) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void newDesign();
    void createUndo();
    // Makes design the open chat (the one open before is freed): shown
    // centred on the canvas area, its panels filled, its history on the Edit menu.
    void showDesign(ChatDesign *design);
    // Frees the open chat and its canvas.
    void closeDesign();
    // Shows the panel of the selected component, filled.
    void showComponentPanel();
    ChatDesign *chat = nullptr;
    DesignCanvas *canvas = nullptr;
    void createMenus();
    void createToolbar();
    void createTray();
    void connectPanels();
    // The canvas keys (Delete, arrows) for the selected components; true when
    // the key's receiver was deleted by it.
    bool handleCanvasKey(QObject *receiver, QKeyEvent *event);
    // Grows the canvas area's scrolling page so the whole chat can be reached.
    void fitCanvasPage();
    // Whether a panel's change handler may act: not while panels are filled, and only with a chat.
    bool panelsReady() const;
    template<class T> T *selectedAs() const;

    // Change handlers of the property panels.
    void widthChanged(int value);
    void heightChanged(int value);
    void backgroundStyleChanged(int index);
    void chooseBackgroundImage();
    void chooseButtonImage();
    void chooseButtonSound();
    void clearButtonImage();
    void clearButtonSound();

    // ---- The operator view (desk/operatorView.cpp)
    void createOperatorView();
    void fillWithOperatorArea(QWidget *area);
    void consoleEvent(const QString &kind, const QString &name, const QString &text);
    // Someone waits no more once the operator view is in sight.
    void checkOperatorSeen();
    // The number of chats waiting for an answer, on the tray icon (or, without
    // a tray, in the window's title and on "RivuVivo with Users").
    void showWaitingChats(int count);
    // ---- The desk signed in (desk/deskSignIn.cpp)
    void createDeskSignIn();
    // Signs the program in to the open chat's script (publish/deskLink.h) and
    // hands the desk its address and, once signed in, the session's key (the
    // page gets them when it opens). With signInAgain (after a save) nothing
    // is done unless the address or the login changed; a changed login goes
    // with the next sign-in, the session going on until the script ends it.
    void handDeskTheChat(bool signInAgain);
    // Hands the desk's page what it needs now: the session, or why there is none.
    void handDeskTheSession();
    // The desk asked for a new sign-in (its session ended, or "Sign in again").
    void signInToDeskAgain();
    // "Sign out" of the menus: the session ends and the device token is forgotten.
    void signOutOfDesk();
    // The desk's own "Sign out" ended the session; the program forgets its side.
    void deskSignedOutItself();
    // ----
    void setOperatorStatus(const QString &status);
    // A chat or a visitor's chats the desk saves as text: the Save dialog, then the file.
    void saveDeskText(const QString &name, const QString &text);
    // A key for one of the window's commands, pressed in the desk's page:
    // true when it goes to the command rather than the page.
    bool deskShortcut(QObject *receiver, QKeyEvent *event);
    bool inOperatorView = false;
    bool waiting = false;
    int waitingChats = 0;
    QStringList deskLogin;      // script, user, password handed to the desk last
    bool deskSignedOut = false; // the operator signed out: no sign-in until asked
    QString deskFailure;        // why the last sign-in failed, for a desk page opened meanwhile
    QAction *signOutAction = nullptr;
    QAction *operatorOnline = nullptr;
    QAction *operatorAway = nullptr;
    QAction *flashAlerts = nullptr;
    QTimer *flashTimer = nullptr;
    bool flashOn = false;

signals:
    // The operator was told, out of the operator view, that a visitor started
    // a chat ("New visitor") or wrote ("Message from NAME").
    void operatorAlerted(const QString &title, const QString &text);
    // ----
};
