#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

// The program's browser: the one kind of view that shows the chat preview and
// the operator console. Every page it opens gets the Flash player that comes
// with the program (the ruffle/ folder beside the executable), set to start
// the movie at once, without a splash screen and with a renderer that needs
// no graphics card. Local pages may reach local files and the web site's
// script, as the published chat does on the site.
//
// Nothing of the browser engine starts before the first view is made, so a
// window that never needs one pays nothing for it.
//
// The operator console tells its host page about new visitors and messages;
// the view passes each one on as consoleEvent(). A page that is out of sight
// keeps running: the console stays signed in and keeps polling.
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);

    // Opens a local file; a page already showing is loaded again from disk.
    void openFile(const QString &path);

    // Settings the process needs before the application object is made
    // (shared graphics contexts; no sandbox for a browser run by root).
    // Cheap: the engine itself does not start.
    static void prepareApplication();
    // The one profile every view shares: no disk cache, so a page always shows
    // the files as they are now.
    static QWebEngineProfile *sharedProfile();
    // The preview's own profile: its pages run in a browser process of their
    // own, apart from the operator console, so neither slows the other. Its
    // pages also get the light chat, which shows the chat as a site with the
    // light chat's script does; the player stays for anything else.
    static QWebEngineProfile *previewProfile();
    // Gives the view a fresh page of another profile.
    void useProfile(QWebEngineProfile *profile);
    // Where the player's files are looked for: appDir + "ruffle/".
    static QString ruffleFolder();

    // A short sound that tells the operator someone waits (played by the page's
    // audio, so it needs nothing beyond the browser).
    void playAlertSound();

protected:
    static QWebEngineProfile *makeProfile(bool lightChat);
    void hideEvent(QHideEvent *event) override;

signals:
    // kind is "visitor" (someone started a chat) or "message" (a visitor wrote).
    void consoleEvent(const QString &kind, const QString &name, const QString &text);
};
