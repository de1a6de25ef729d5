#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ChatDesign;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The program's own sign-in to a chat's script as an operator's desk. The
// script answers a local page (the program's desk and preview: "Origin: null",
// which a sandboxed frame on any web site sends too) only with the session of
// an operator signed in. So the program signs in the way every desk does, with
// a login of the design's operator name and password that counts against the
// script's login budgets like any other, and hands its pages the session's key,
// never the password: the desk gets it at run time, and the program's browser
// puts it on its local pages' requests to the script (the header
// X-Rivu-Session). The device token the script hands out with a login is kept
// in the user's settings store, one per script address, so other people's
// failed logins never keep the program out; signOut() ends the session and
// forgets it.
//
// Contract: one sign-in at a time (signIn() again replaces one under way);
// signedIn() once a session is there; failed() when a sign-in did not work,
// saying whether it is tried again by itself: a script out of reach is asked
// again after a wait that grows (2 s, then twice as long up to a minute), one
// that throttles logins when it says; a refused password never (the operator
// is asked: signInAgain()). The requests run on the event loop; nothing blocks.
class DeskLink : public QObject
{
    Q_OBJECT
public:
    explicit DeskLink(QObject *parent = nullptr);
    ~DeskLink() override;

    // The program's one link, made on first use; it lives as long as the program.
    static DeskLink &program();

    // Signs in to the script at scriptUrl as user with pass (the old session, if any, is left).
    void signIn(const QString &scriptUrl, const QString &user, const QString &pass);
    // The login the next sign-in to scriptUrl uses, without signing in now:
    // a login changed in Settings reaches the site with the next upload, and
    // until the script there ends the session, the session goes on.
    void setLogin(const QString &scriptUrl, const QString &user, const QString &pass);
    // Signs in again now with the login given last (its session ended).
    void signInAgain();
    // Ends the session at the script and forgets this program as its device.
    void signOut();
    // The session was ended elsewhere (the desk's own "Sign out" told the
    // script): nothing is asked, the key and the device token are forgotten.
    void forgetSession();

    QString script() const { return scriptUrl; }
    QString user() const { return login; }
    // The session's key; empty while signed out.
    QString key() const { return sessionKey; }
    bool isSignedIn() const { return !sessionKey.isEmpty(); }
    // A login is under way, or will be tried again by itself.
    bool busy() const;
    bool retrying() const;

    // The device token kept for scriptUrl; empty when there is none.
    static QString deviceToken(const QString &scriptUrl);

signals:
    void signedIn(const QString &key);
    // Why a sign-in did not work, and whether it is tried again by itself.
    void failed(const QString &message, bool retrying);
    void signedOut();

private:
    void sendLogin();
    void loginAnswered(QNetworkReply *reply, int attempt);
    static void keepDeviceToken(const QString &scriptUrl, const QString &token);

    QNetworkAccessManager *network = nullptr;
    QTimer *retry = nullptr;
    QPointer<QNetworkReply> pending;
    QString scriptUrl;
    QString login;
    QString password;
    QString sessionKey;
    int attempts = 0; // logins sent since the last success or new login
};

// The header that carries the session on the requests of the program's local pages.
inline constexpr char sessionHeader[] = "X-Rivu-Session";

// The address of the chat's script without its query: where the program's
// desk and preview sign in, and what its browser puts the session on.
QString scriptAddress(const ChatDesign &design);
