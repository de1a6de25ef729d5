// The console movie's browser as the program had it before the light desk:
// a module loaded the first time the console is shown (as the program's
// browser module is), making a QWebEngineView whose pages get the player's
// settings, the bridge for the console's events and Ruffle's own script
// before any script of their own. Local pages may reach local files and the
// web; the console signs in itself (a login the script takes from a local
// page) and its requests carry the key it gets.
//
// The view has:
//   Q_INVOKABLE void openFile(const QString &path)   a fresh load of a local file
//   signal consoleEvent(QString kind, QString name, QString text)
#include <QCoreApplication>
#include <QFile>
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

QString jsString(const QString &s)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QWebEngineScript pageScript(const QString &name, const QString &code)
{
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(code);
    return script;
}

// The player's settings and the console's bridge, then Ruffle's script.
QString playerSetup(const QString &ruffleFolder)
{
    QString source = QStringLiteral(R"JS(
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
})();
)JS")
                         .arg(jsString(QUrl::fromLocalFile(ruffleFolder).toString()), jsString(eventMark));
    QFile ruffle(ruffleFolder + QStringLiteral("ruffle.js"));
    // Without the player the page still opens; the movie then does not play.
    if (ruffle.open(QIODevice::ReadOnly))
        source += QStringLiteral("\n;") + QString::fromUtf8(ruffle.readAll());
    return source;
}

// Off the record and without a cache, so the page always shows the files as
// they are; kept until the application ends, after every page of it.
QWebEngineProfile *makeProfile(const QString &ruffleFolder)
{
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    profile->scripts()->insert(pageScript(QStringLiteral("rivu-player"), playerSetup(ruffleFolder)));
    return profile;
}

class ConsoleView : public QWebEngineView
{
    Q_OBJECT
public:
    ConsoleView(QWidget *parent, QWebEngineProfile *profile, const QString &probe);

    Q_INVOKABLE void openFile(const QString &path) { load(QUrl::fromLocalFile(path)); }

signals:
    void consoleEvent(const QString &kind, const QString &name, const QString &text);
};

// Passes the console's events on to its view.
class ConsolePage : public QWebEnginePage
{
public:
    ConsolePage(QWebEngineProfile *profile, ConsoleView *view) : QWebEnginePage(profile, view), view(view) {}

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
    ConsoleView *view;
};

ConsoleView::ConsoleView(QWidget *parent, QWebEngineProfile *profile, const QString &probe) : QWebEngineView(parent)
{
    setPage(new ConsolePage(profile, this));
    if (!probe.isEmpty())
        page()->scripts().insert(pageScript(QStringLiteral("rivu-bench-probe"), probe));
}
} // namespace

// Makes the console's view: the player's folder (ends with a separator) and
// code that runs first in every page of this view (may be empty).
extern "C" Q_DECL_EXPORT QWidget *rivuMakeMovieConsole(QWidget *parent, const QString &ruffleFolder,
                                                       const QString &probe)
{
    static QWebEngineProfile *profile = makeProfile(ruffleFolder);
    return new ConsoleView(parent, profile, probe);
}

#include "movieConsole.moc"
