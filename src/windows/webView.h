#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;

// The program's browser: the one kind of view that shows the chat preview and
// the operator console. Every page it opens gets the Flash player that comes
// with the program (the ruffle/ folder beside the executable), set to start
// the movie at once, without a splash screen and with a renderer that needs
// no graphics card. Local pages may reach local files and the web site's
// script, as the published chat does on the site.
//
// The browser engine is not part of the program's start: its module is loaded
// and the engine's view made inside this widget the first time a page is
// opened. Should the module be missing, the view says so in place of the page.
//
// The operator console tells its host page about new visitors and messages;
// the view passes each one on as consoleEvent(). A page that is out of sight
// keeps running: the console stays signed in and keeps polling.
//
// The operator's desk is the light desk (no player); the preview's pages get
// the light chat. Both are local pages whose requests to the chat's script
// carry the session the program signed in (setSession; see publish/deskLink.h).
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);

    // Opens a local file; a page already showing is loaded again from disk.
    void openFile(const QString &path);
    // The address of the page shown (empty before the first).
    QUrl url() const;

    // Settings the process needs before the application object is made
    // (shared graphics contexts; no sandbox for a browser run by root).
    // Cheap: nothing of the engine is loaded.
    static void prepareApplication();
    // The preview's own profile instead of the shared one: its pages run in a
    // browser process of their own, apart from the operator console, so
    // neither slows the other. Its pages get the light chat in place of the
    // player, which shows the chat as a site with the light chat's script does
    // (the player only if the program folder lacks the light chat). Takes
    // effect from the next page opened.
    void usePreviewProfile();
    // Where the player's files are looked for: appDir + "ruffle/".
    static QString ruffleFolder();

    // A short sound that tells the operator someone waits (played by the page's
    // audio, so it needs nothing beyond the browser).
    void playAlertSound();

    // Runs code in the page shown (nothing before the first page).
    void runScript(const QString &code);
    // Code that runs first in every page this view opens from now on, under a
    // name (the same name replaces it; empty code takes it away).
    void setPageScript(const QString &name, const QString &code);
    // The session (its key) the local pages of this view's profile send with
    // their requests to the chat's script at scriptUrl, in the header
    // X-Rivu-Session (see publish/deskLink.h); an empty key takes it away.
    void setSession(const QString &scriptUrl, const QString &key);

    // The engine's view filling this widget (a QWebEngineView), made on the
    // first page; nullptr before that or when the browser could not be loaded.
    QWidget *engineView() const { return engine; }
    // Gives the page the keyboard focus, so its own keys work at once.
    void focusPage();
    // Why the browser could not be loaded; empty while all is well.
    QString failure() const { return loadFailure; }
    // How many pages openFile was asked to open, since the view was made.
    int pagesOpened() const { return opened; }

signals:
    // kind is "visitor" (someone started a chat) or "message" (a visitor wrote).
    void consoleEvent(const QString &kind, const QString &name, const QString &text);
    void loadStarted();
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The engine's view, made (and the module loaded) when first needed.
    QWidget *makeEngine();

    QPointer<QWidget> engine;
    // Page scripts and sessions set before the engine was made: handed to it when it is.
    QList<std::pair<QString, QString>> pendingScripts;
    QList<std::pair<QString, QString>> pendingSessions;
    QLabel *failureLabel = nullptr;
    QString loadFailure;
    bool preview = false;
    int opened = 0;
};
