#pragma once

#include "proxySettings.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// What the chat's server script said when asked at its web address.
struct ScriptAnswer
{
    bool answers = false; // the chat's own script answered there
    int httpStatus = 0;   // the web server's HTTP status; 0 when no answer came
    QString reason;       // why it does not count: the transfer library's error, or what the answer lacked
};

// Asks the chat's server script at its web address whether it is there: its
// status action (a POST of "a=status"), over HTTP or HTTPS, through the proxy
// the uploads use, following redirections. It answers when the web server
// says 2xx and the body is the script's {"ok": true, ...}. Waits at most
// timeoutSecs; call it off the window's thread (ScriptCheck does).
ScriptAnswer askChatScript(const QString &scriptAddress, const ProxyValues &proxy, int timeoutSecs);

// askChatScript on a thread of its own: start() returns at once, and
// answered() arrives once, on the thread that owns the object. The object may
// be deleted while it asks; the answer is then dropped.
class ScriptCheck : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScriptCheck() override;

    void start(const QString &scriptAddress, const ProxyValues &proxy, int timeoutSecs);
    bool running() const { return busy; }

signals:
    void answered(const ScriptAnswer &answer);

private:
    bool busy = false;
};

Q_DECLARE_METATYPE(ScriptAnswer)
