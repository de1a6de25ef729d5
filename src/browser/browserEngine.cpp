// The browser module: the engine's view and the two profiles its pages run
// in. The program loads it the first time a page is shown (see
// browserModule.h); nothing here runs at the program's start.
#include "browserModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QHideEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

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
    // A transcript the desk saves goes to the program, which asks where.
    window.rivuSaveText = function (name, text) {
        window.rivuConsoleEvent("savetext", name, text);
    };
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

// Puts a header on the requests the program's local pages send to a chat's
// script (the operator's session, see publish/deskLink.h): only requests to
// one of the addresses set, and only from a page the program opened from a
// file, carry it.
class ScriptHeaderInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setHeader(const QString &scriptUrl, const QString &header, const QString &value)
    {
        const QUrl url(scriptUrl);
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
            return;
        const QString key = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
        if (value.isEmpty())
            headers.remove(key);
        else
            headers.insert(key, {header.toLatin1(), value.toLatin1()});
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (headers.isEmpty() || !info.firstPartyUrl().isLocalFile())
            return;
        const QString key = info.requestUrl().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
        const auto found = headers.constFind(key);
        if (found != headers.constEnd())
            info.setHttpHeader(found->first, found->second);
    }

private:
    QHash<QString, std::pair<QByteArray, QByteArray>> headers;
};

// The interceptor of each profile the module made.
QHash<const QWebEngineProfile *, ScriptHeaderInterceptor *> &interceptors()
{
    static QHash<const QWebEngineProfile *, ScriptHeaderInterceptor *> all;
    return all;
}

// Off the record: nothing of the pages is kept on disk between runs, and no
// cache, so a page always shows the files as they are now. Every page gets the
// player (in the preview, the light chat) before any script of its own.
QWebEngineProfile *makeProfile(const BrowserSetup &setup)
{
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);

    auto *interceptor = new ScriptHeaderInterceptor(profile);
    profile->setUrlRequestInterceptor(interceptor);
    interceptors().insert(profile, interceptor);
    QString source = pageSetup(QUrl::fromLocalFile(setup.ruffleFolder).toString());
    if (!setup.preview) {
        // The operator's desk is the light desk, a page of its own: no player.
    } else if (!setup.lightChat.isEmpty()) {
        // The preview's page holds only the chat, which the light chat shows as
        // a site with its script does; it takes the chat movie's place before
        // a player would start it, so the preview's pages need no player (and
        // are spared parsing its script on every load).
        source += QStringLiteral("\n;") + setup.lightChat;
    } else {
        QFile ruffle(setup.ruffleFolder + QStringLiteral("ruffle.js"));
        // Without the player the pages still open; the movies then do not play.
        if (ruffle.open(QIODevice::ReadOnly))
            source += QString::fromUtf8(ruffle.readAll());
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("rivu-player"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    profile->scripts()->insert(script);
    return profile;
}

// One profile for the operator console and anything else, one for the
// preview: the preview's pages run in a browser process of their own, so
// neither slows the other.
QWebEngineProfile *profileFor(const BrowserSetup &setup)
{
    static QWebEngineProfile *shared = nullptr;
    static QWebEngineProfile *preview = nullptr;
    QWebEngineProfile *&profile = setup.preview ? preview : shared;
    if (!profile)
        profile = makeProfile(setup);
    return profile;
}

class EngineView : public QWebEngineView
{
    Q_OBJECT
public:
    EngineView(QWidget *parent, const BrowserSetup &setup);

    Q_INVOKABLE void openFile(const QString &path)
    {
        // A fresh load each time, never a cached copy of the page or its files.
        load(QUrl::fromLocalFile(path));
    }
    Q_INVOKABLE void runScript(const QString &code) { page()->runJavaScript(code); }
    // A script of this view's own that runs first in every page it opens from
    // now on (replacing the one of the same name).
    Q_INVOKABLE void setPageScript(const QString &name, const QString &code)
    {
        QWebEngineScriptCollection &scripts = page()->scripts();
        for (const QWebEngineScript &old : scripts.find(name))
            scripts.remove(old);
        if (code.isEmpty())
            return;
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(code);
        scripts.insert(script);
    }
    // The header (name and value) the local pages of this view's profile send
    // with their requests to scriptUrl; an empty value takes it away.
    Q_INVOKABLE void setScriptHeader(const QString &scriptUrl, const QString &header, const QString &value)
    {
        if (ScriptHeaderInterceptor *interceptor = interceptors().value(page()->profile()))
            interceptor->setHeader(scriptUrl, header, value);
    }

signals:
    void consoleEvent(const QString &kind, const QString &name, const QString &text);

protected:
    void hideEvent(QHideEvent *event) override
    {
        QWebEngineView::hideEvent(event);
        // The browser stops the timers and frames of a page it thinks nobody
        // sees; the operator console must keep polling while its window is in
        // the tray.
        page()->setVisible(true);
    }
};

// The page of every view: passes the console's events on to its view.
class ConsolePage : public QWebEnginePage
{
public:
    ConsolePage(QWebEngineProfile *profile, EngineView *view) : QWebEnginePage(profile, view), view(view) {}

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
    EngineView *view;
};

EngineView::EngineView(QWidget *parent, const BrowserSetup &setup) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("browserEngineView"));
    setPage(new ConsolePage(profileFor(setup), this));
    setContextMenuPolicy(Qt::NoContextMenu);
}
} // namespace

extern "C" Q_DECL_EXPORT QWidget *rivuMakeBrowserView(QWidget *parent, const BrowserSetup &setup)
{
    return new EngineView(parent, setup);
}

#include "browserEngine.moc"
