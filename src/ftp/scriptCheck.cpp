/*
 * Probes the chat's server script with a single blocking libcurl POST and reads its verdict from
 * the status code and a JSON body. askChatScript does the request; ScriptCheck runs it on a thread
 * of its own and hands the answer back through a queued call. A QPointer lets the answer be
 * dropped if the object has been deleted in the meantime.
 */
#include "scriptCheck.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>

#include <curl/curl.h>

#include <mutex>

namespace {
// curl_global_init must not run twice at the same time, so it runs once, whichever thread asks
// first.
std::once_flag curlReady;

// The body of the answer, kept up to a size no status answer comes near.
size_t keepBody(char *data, size_t size, size_t count, void *user)
{
    auto *body = static_cast<QByteArray *>(user);
    const size_t n = size * count;
    // Keeps at most 64 KiB but returns the full count, because a smaller return makes libcurl
    // abort the transfer. With 65000 bytes kept and 1000 arriving, 536 are appended and 1000 are
    // returned. A truncated body then fails to parse as JSON.
    if (body->size() < 65536)
        body->append(data, qsizetype(qMin<size_t>(n, size_t(65536 - body->size()))));
    return n;
}

// The proxy types of the proxy window as libcurl knows them: an HTTP proxy
// ("Web Standard", "Relay") carries web requests either way.
long proxyKind(const QString &type)
{
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("socks4"))
        return CURLPROXY_SOCKS4;
    if (t == QLatin1String("socks4a"))
        return CURLPROXY_SOCKS4A;
    // The SOCKS5 variant that lets the proxy resolve host names.
    if (t == QLatin1String("socks5"))
        return CURLPROXY_SOCKS5_HOSTNAME;
    if (t == QLatin1String("web standard") || t == QLatin1String("relay"))
        return CURLPROXY_HTTP;
    // Unknown or empty types give -1, and the caller then connects without a proxy.
    return -1;
}
} // namespace

ScriptAnswer askChatScript(const QString &scriptAddress, const ProxyValues &proxy, int timeoutSecs)
{
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    ScriptAnswer result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.reason = QStringLiteral("The request could not be prepared.");
        return result;
    }
    const QByteArray url = scriptAddress.trimmed().toUtf8();
    QByteArray body;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Only http and https are allowed, for the first request and for any redirection.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "a=status");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps the POST and its body across 301, 302 and 303 redirections instead of switching to
    // GET.
    curl_easy_setopt(curl, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
    // Zero would mean no limit to libcurl, so values below one become one second.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(qMax(1, timeoutSecs)));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Marrowind Rivu Vivo 4.0");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Only the proxy set in the program counts, not the environment's.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    const long kind = proxyKind(proxy.type);
    const QByteArray proxyHost = proxy.hostName.trimmed().toUtf8();
    const QByteArray proxyLogin = proxy.login.toUtf8();
    const QByteArray proxyPassword = proxy.password.toUtf8();
    if (kind >= 0 && !proxyHost.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(proxy.port.toInt()));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, kind);
        if (!proxyLogin.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyLogin.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        // An empty proxy makes libcurl connect directly, even if a proxy is set in the
        // environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Stays 0 when no response arrived, which is what httpStatus reports then.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    result.httpStatus = int(status);
    if (rc != CURLE_OK) {
        // libcurl's detailed message when it wrote one, otherwise the generic text for the code.
        result.reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
        return result;
    }
    const QJsonDocument answer = QJsonDocument::fromJson(body);
    // The status is checked first: a 200 whose body is {"ok": false} or is not JSON gives "HTTP
    // 200, but not the chat's script".
    if (status < 200 || status > 299)
        result.reason = QStringLiteral("HTTP %1").arg(status);
    else if (!answer.isObject() || !answer.object().value(QStringLiteral("ok")).toBool())
        result.reason = QStringLiteral("HTTP %1, but not the chat's script").arg(status);
    else
        result.answers = true;
    return result;
}

ScriptCheck::~ScriptCheck() = default;

void ScriptCheck::start(const QString &scriptAddress, const ProxyValues &proxy, int timeoutSecs)
{
    qRegisterMetaType<ScriptAnswer>();
    busy = true;
    QPointer<ScriptCheck> self(this);
    // The lambda holds copies of its arguments, so the caller's values may change or go away once
    // start returns.
    QThread *worker = QThread::create([self, scriptAddress, proxy, timeoutSecs] {
        const ScriptAnswer answer = askChatScript(scriptAddress, proxy, timeoutSecs);
        // Queued to the application object's thread, where the QPointer is read; busy is cleared
        // and answered() is emitted only if the object still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, answer] {
                if (!self)
                    return;
                self->busy = false;
                emit self->answered(answer);
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself when it ends, so nothing else owns it.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
