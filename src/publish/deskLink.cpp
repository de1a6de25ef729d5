/*
 * Keeps a sign-in session with a chat server script through HTTP form posts. signIn stores the
 * address and credentials and sends a login. loginAnswered either keeps the returned session key
 * and device token and emits signedIn, or emits failed. Except after a wrong login, it then arms a
 * single-shot timer that calls sendLogin again after a growing wait. The device token is kept per
 * script address in the settings store, sent with each login, and dropped by forgetSession.
 */
#include "deskLink.h"

#include "chatDesign.h"
#include "settingsKey.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

namespace {
// Where the device tokens are kept: one value per script address.
const QString devicesPath = QStringLiteral("Software\\Marrowind Software\\Rivu Vivo\\Desk\\Devices");
constexpr int requestTimeoutMs = 15000;
constexpr int firstRetryMs = 2000;
constexpr int longestRetryMs = 60000;

// A form's fields as a POST body, every character but the unreserved ones encoded.
QByteArray form(const QList<std::pair<QString, QString>> &fields)
{
    QByteArrayList parts;
    for (const auto &[name, value] : fields)
        parts << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return parts.join('&');
}

QNetworkRequest formRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(requestTimeoutMs);
    return request;
}
} // namespace

DeskLink::DeskLink(QObject *parent) : QObject(parent), network(new QNetworkAccessManager(this)), retry(new QTimer(this))
{
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, &DeskLink::sendLogin);
}

DeskLink::~DeskLink() = default;

DeskLink &DeskLink::program()
{
    // Created on first use and never deleted, so the one link outlives every window that uses it.
    static DeskLink *link = new DeskLink;
    return *link;
}

bool DeskLink::busy() const
{
    return pending || retry->isActive();
}

bool DeskLink::retrying() const
{
    return retry->isActive();
}

void DeskLink::setLogin(const QString &url, const QString &user, const QString &pass)
{
    // A new address invalidates the session and cancels any login under way; the same address only
    // swaps the credentials.
    if (url != scriptUrl) {
        sessionKey.clear();
        if (pending)
            pending->abort();
        retry->stop();
    }
    scriptUrl = url;
    login = user;
    password = pass;
}

void DeskLink::signIn(const QString &url, const QString &user, const QString &pass)
{
    setLogin(url, user, pass);
    signInAgain();
}

void DeskLink::signInAgain()
{
    retry->stop();
    if (pending)
        pending->abort();
    attempts = 0;
    sendLogin();
}

void DeskLink::sendLogin()
{
    if (scriptUrl.isEmpty())
        return;
    ++attempts;
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("a"), QStringLiteral("login")},
        {QStringLiteral("user"), login},
        {QStringLiteral("pass"), password},
        {QStringLiteral("label"), QStringLiteral("Rivu Vivo on %1").arg(QSysInfo::machineHostName())}};
    const QString device = deviceToken(scriptUrl);
    if (!device.isEmpty())
        fields.append({QStringLiteral("device"), device});
    QNetworkReply *reply = network->post(formRequest(scriptUrl), form(fields));
    pending = reply;
    // The attempt number is captured per request, so the backoff uses the count of the request
    // that failed, not a later one.
    const int attempt = attempts;
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] { loginAnswered(reply, attempt); });
}

void DeskLink::loginAnswered(QNetworkReply *reply, int attempt)
{
    // This is scheduled before any early return, so every finished reply, stale or canceled, is
    // freed.
    reply->deleteLater();
    // A reply that is no longer pending was replaced by a newer login, and an aborted one was
    // ended on purpose; neither changes any state.
    if (reply != pending || reply->error() == QNetworkReply::OperationCanceledError)
        return;
    pending = nullptr;
    // An unreadable body gives an empty object with no ok and no error code, so it takes the retry
    // path below with the unreachable message.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (answer.value(QStringLiteral("ok")).toBool()) {
        attempts = 0;
        sessionKey = answer.value(QStringLiteral("key")).toString();
        const QString device = answer.value(QStringLiteral("device")).toString();
        if (!device.isEmpty())
            keepDeviceToken(scriptUrl, device);
        emit signedIn(sessionKey);
        return;
    }
    sessionKey.clear();
    const QString error = answer.value(QStringLiteral("error")).toString();
    QString message = answer.value(QStringLiteral("message")).toString();
    if (error == QLatin1String("badlogin")) {
        // Known to be wrong: sending it again only counts towards the lock-out.
        if (answer.contains(QStringLiteral("left"))) {
            const int left = answer.value(QStringLiteral("left")).toInt();
            message += left == 0   ? QStringLiteral(" The next try waits five minutes.")
                       : left == 1 ? QStringLiteral(" 1 try left before a five-minute pause.")
                                   : QStringLiteral(" %1 tries left before a five-minute pause.").arg(left);
        }
        emit failed(message, false);
        return;
    }
    int wait = firstRetryMs;
    if (error == QLatin1String("throttled")) {
        // The server's wait in seconds plus one: retry 30 gives 31000 ms, and a missing retry
        // gives 1000 ms.
        wait = answer.value(QStringLiteral("retry")).toInt() * 1000 + 1000;
    } else {
        if (message.isEmpty())
            message = QStringLiteral("The chat server cannot be reached.");
        // The wait doubles for each earlier attempt: attempts 1, 2 and 3 wait 2, 4 and 8 s, and
        // attempt 6 hits the cap, since 32 s doubled is 64 s, cut to 60.
        for (int i = 1; i < attempt && wait < longestRetryMs; ++i)
            wait = std::min(longestRetryMs, wait * 2);
    }
    retry->start(wait);
    emit failed(QStringLiteral("%1 Trying again in %2 s.").arg(message).arg(wait / 1000), true);
}

void DeskLink::signOut()
{
    retry->stop();
    if (pending)
        pending->abort();
    if (!sessionKey.isEmpty()) {
        // Sent and left: the session and the device end at the script whatever this program does next.
        QNetworkReply *reply =
            network->post(formRequest(scriptUrl), form({{QStringLiteral("a"), QStringLiteral("logout")},
                                                        {QStringLiteral("key"), sessionKey},
                                                        {QStringLiteral("forget"), QStringLiteral("1")}}));
        // The logout reply deletes itself, since nothing waits for its answer.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
    forgetSession();
}

void DeskLink::forgetSession()
{
    retry->stop();
    sessionKey.clear();
    // The device token is dropped locally too, so the next login to this address sends none.
    keepDeviceToken(scriptUrl, QString());
    emit signedOut();
}

QString DeskLink::deviceToken(const QString &url)
{
    auto settings = openUserSettings();
    return SettingsKey(*settings, devicesPath).value(url);
}

void DeskLink::keepDeviceToken(const QString &url, const QString &token)
{
    if (url.isEmpty())
        return;
    auto settings = openUserSettings();
    SettingsKey key(*settings, devicesPath);
    if (token.isEmpty())
        key.deleteValue(url);
    else
        key.setValue(url, token);
}

QString scriptAddress(const ChatDesign &design)
{
    // The address is trimmed and stripped of query and fragment, so addresses that differ only in
    // those parts give the same text.
    QUrl url(design.scriptUrl.trimmed());
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}
