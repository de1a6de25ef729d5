#include "webView.h"

#include "lib.h"
#include "lightChat.h"

#include <QCoreApplication>
#include <QFile>
#include <QHideEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// What the page's bridge writes on the console for each console event.
const QString eventMark = QStringLiteral("rivu-console-event:");

// The player's settings and the console's bridge, set up before any script
// of the page runs. Ruffle's own script follows in the same injection.
QString pageSetup(const QString &publicPath)
{
    return QStringLiteral(R"JS(
(function () {
    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.config = Object.assign({}, window.RufflePlayer.config || {}, {
        publicPath: %1,
        autoplay: "on",
        splashScreen: false,
        unmuteOverlay: "hidden",
        preferredRenderer: "canvas",
        deviceFontRenderer: "canvas",
        allowScriptAccess: true,
        contextMenu: "off",
        logLevel: "error"
    });
    // The operator console calls this for each new visitor and message.
    window.rivuConsoleEvent = function (kind, name, text) {
        console.info(%2 + JSON.stringify([String(kind), String(name == null ? "" : name),
            String(text == null ? "" : text)]));
    };
    // A short two-note chime, made by the page's own audio.
    window.rivuAlertSound = function () {
        try {
            var ctx = new (window.AudioContext || window.webkitAudioContext)();
            [[880, 0], [1175, 0.12]].forEach(function (note) {
                var osc = ctx.createOscillator(), gain = ctx.createGain();
                var start = ctx.currentTime + note[1];
                osc.frequency.value = note[0];
                gain.gain.setValueAtTime(0.2, start);
                gain.gain.exponentialRampToValueAtTime(0.001, start + 0.3);
                osc.connect(gain);
                gain.connect(ctx.destination);
                osc.start(start);
                osc.stop(start + 0.3);
            });
            setTimeout(function () { ctx.close(); }, 800);
        } catch (e) {}
    };
})();
)JS")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{publicPath}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
             QString::fromUtf8(QJsonDocument(QJsonArray{eventMark}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
}

// The page of every view: passes the console's events on to its view.
class ConsolePage : public QWebEnginePage
{
public:
    ConsolePage(QWebEngineProfile *profile, WebView *view) : QWebEnginePage(profile, view), view(view) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (message.startsWith(eventMark)) {
            const QJsonArray a = QJsonDocument::fromJson(message.mid(eventMark.size()).toUtf8()).array();
            if (a.size() == 3)
                emit view->consoleEvent(a.at(0).toString(), a.at(1).toString(), a.at(2).toString());
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

private:
    WebView *view;
};

// The browser process cannot sandbox itself when it runs as root.
void allowRootWithoutSandbox()
{
#ifdef Q_OS_UNIX
    if (geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox"))
        return;
    flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
#endif
}
} // namespace

void WebView::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    allowRootWithoutSandbox();
}

QString WebView::ruffleFolder()
{
    return appDir + QStringLiteral("ruffle/");
}

QWebEngineProfile *WebView::sharedProfile()
{
    static QWebEngineProfile *profile = makeProfile(false);
    return profile;
}

QWebEngineProfile *WebView::previewProfile()
{
    static QWebEngineProfile *profile = makeProfile(true);
    return profile;
}

QWebEngineProfile *WebView::makeProfile(bool lightChat)
{
    allowRootWithoutSandbox();
    // Off the record: nothing of the pages is kept on disk between runs.
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);

    QString source = pageSetup(QUrl::fromLocalFile(ruffleFolder()).toString());
    QFile ruffle(ruffleFolder() + QStringLiteral("ruffle.js"));
    // Without the player the pages still open; the movies then do not play.
    if (ruffle.open(QIODevice::ReadOnly))
        source += QString::fromUtf8(ruffle.readAll());
    // The light chat, as on a site that adds its script: it takes the chat
    // movie's place before the player would start it.
    if (lightChat)
        source += QStringLiteral("\n;") + lightChatScript();
    QWebEngineScript script;
    script.setName(QStringLiteral("rivu-player"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    profile->scripts()->insert(script);
    return profile;
}

WebView::WebView(QWidget *parent) : QWebEngineView(parent)
{
    setPage(new ConsolePage(sharedProfile(), this));
    setContextMenuPolicy(Qt::NoContextMenu);
}

void WebView::useProfile(QWebEngineProfile *profile)
{
    QWebEnginePage *old = page();
    setPage(new ConsolePage(profile, this));
    delete old;
}

void WebView::openFile(const QString &path)
{
    // A fresh load each time, never a cached copy of the page or its files.
    load(QUrl::fromLocalFile(path));
}

void WebView::playAlertSound()
{
    page()->runJavaScript(QStringLiteral("window.rivuAlertSound && window.rivuAlertSound();"));
}

void WebView::hideEvent(QHideEvent *event)
{
    QWebEngineView::hideEvent(event);
    // The browser stops the timers and frames of a page it thinks nobody sees;
    // the operator console must keep polling while its window is in the tray.
    page()->setVisible(true);
}
