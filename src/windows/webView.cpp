/*
 * Hosts a browser engine that is loaded from a separate module at run time rather than linked in.
 * browserFactory finds the module and caches its factory, and makeEngine builds the engine's view
 * inside this widget the first time a page is opened. Until then, calls that need the view do
 * nothing, except setPageScript and setSession, which keep their values in lists that are replayed
 * into each newly made view. If loading fails, a label filling the widget shows the reason.
 */
#include "webView.h"

#include "browserModule.h"
#include "deskLink.h"
#include "lightChat.h"
#include "programFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QResizeEvent>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The browser process cannot sandbox itself when it runs as root.
void allowRootWithoutSandbox()
{
#ifdef Q_OS_UNIX
    // Only a process with effective user id 0 is changed; any other user keeps the sandbox.
    if (geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The check makes repeated calls harmless, so both prepareApplication and makeEngine can call
    // this.
    if (flags.contains("--no-sandbox"))
        return;
    // A space separates the flag from flags already set: "--foo" becomes "--foo --no-sandbox", and
    // an empty value becomes just "--no-sandbox".
    flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
#endif
}

// The browser needs graphics contexts shared from the application's start;
// set before main(), so every program with these windows has it, whether or
// not it calls prepareApplication().
void shareGraphicsContexts()
{
    // Qt needs this attribute set before the application object is constructed, so calling it
    // later in the program's life has no effect on that.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
// Runs during static initialisation, before main(), in every program that links this file.
Q_CONSTRUCTOR_FUNCTION(shareGraphicsContexts)

// The module's factory, loaded once per process: beside the executable, or
// in the program folder. On failure, `failure` says why.
MakeBrowserView browserFactory(QString &failure)
{
    // Only a successful lookup is cached; after a failure, the next call searches again.
    static MakeBrowserView factory = nullptr;
    if (factory)
        return factory;
    // The executable's folder is tried before the program folder, and an empty entry is skipped.
    // failure ends up holding the error from the last folder tried.
    for (const QString &folder : {QCoreApplication::applicationDirPath(), appDir}) {
        if (folder.isEmpty())
            continue;
        QLibrary module(QDir(folder).filePath(QLatin1String(browserModuleName)));
        if (module.load())
            factory = reinterpret_cast<MakeBrowserView>(module.resolve(makeBrowserViewSymbol));
        if (factory)
            return factory;
        // This reports a failed load or a missing symbol, whichever stopped this folder.
        failure = module.errorString();
    }
    return nullptr;
}
} // namespace

void WebView::prepareApplication()
{
    // Repeating the attribute here is harmless, because it was already set before main().
    shareGraphicsContexts();
    allowRootWithoutSandbox();
}

QString WebView::ruffleFolder()
{
    return appDir + QStringLiteral("ruffle/");
}

WebView::WebView(QWidget *parent) : QWidget(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

QWidget *WebView::makeEngine()
{
    // Once made, the same view is returned; it is made again only after it has been deleted, as in
    // usePreviewProfile.
    if (engine)
        return engine;
    QString failure;
    MakeBrowserView make = browserFactory(failure);
    if (!make) {
        loadFailure = QStringLiteral("The browser could not be started: %1").arg(failure);
        // The label is made once and reused on each failed attempt, and resizeEvent keeps it the
        // size of the widget.
        if (!failureLabel) {
            failureLabel = new QLabel(this);
            failureLabel->setObjectName(QStringLiteral("browserFailure"));
            failureLabel->setAlignment(Qt::AlignCenter);
            failureLabel->setWordWrap(true);
            failureLabel->setGeometry(rect());
        }
        failureLabel->setText(loadFailure);
        failureLabel->show();
        return nullptr;
    }
    // This covers programs that never called prepareApplication.
    allowRootWithoutSandbox();
    BrowserSetup setup;
    setup.ruffleFolder = ruffleFolder();
    setup.preview = preview;
    if (preview)
        setup.lightChat = lightChatScript();
    engine = make(this, setup);
    engine->setGeometry(rect());
    // Connections use signal names, so the engine's concrete type is never needed at compile time.
    connect(engine, SIGNAL(consoleEvent(QString, QString, QString)), this,
            SIGNAL(consoleEvent(QString, QString, QString)));
    connect(engine, SIGNAL(loadStarted()), this, SIGNAL(loadStarted()));
    connect(engine, SIGNAL(loadFinished(bool)), this, SIGNAL(loadFinished(bool)));
    // The lists are never cleared, so a view made again after usePreviewProfile gets the same
    // scripts and sessions.
    for (const auto &[name, code] : std::as_const(pendingScripts))
        QMetaObject::invokeMethod(engine, "setPageScript", Q_ARG(QString, name), Q_ARG(QString, code));
    for (const auto &[url, key] : std::as_const(pendingSessions))
        QMetaObject::invokeMethod(engine, "setScriptHeader", Q_ARG(QString, url),
                                  Q_ARG(QString, QString::fromLatin1(sessionHeader)), Q_ARG(QString, key));
    engine->show();
    return engine;
}

void WebView::usePreviewProfile()
{
    if (preview)
        return;
    preview = true;
    // A view made for the other profile gives way to one of this profile.
    delete engine;
}

void WebView::openFile(const QString &path)
{
    // The count rises even when the engine could not be made.
    ++opened;
    if (QWidget *view = makeEngine())
        QMetaObject::invokeMethod(view, "openFile", Q_ARG(QString, path));
}

QUrl WebView::url() const
{
    return engine ? engine->property("url").toUrl() : QUrl();
}

void WebView::playAlertSound()
{
    // The guard in the script makes this do nothing on a page that has no such function.
    if (engine)
        QMetaObject::invokeMethod(engine, "runScript",
                                  Q_ARG(QString, QStringLiteral("window.rivuAlertSound && window.rivuAlertSound();")));
}

void WebView::runScript(const QString &code)
{
    if (engine)
        QMetaObject::invokeMethod(engine, "runScript", Q_ARG(QString, code));
}

void WebView::setPageScript(const QString &name, const QString &code)
{
    // An existing entry with the same name is removed first, so the list keeps one entry per name,
    // with the latest at the end. Empty code is stored and passed on like any other code.
    pendingScripts.removeIf([&](const auto &p) { return p.first == name; });
    pendingScripts.append({name, code});
    if (engine)
        QMetaObject::invokeMethod(engine, "setPageScript", Q_ARG(QString, name), Q_ARG(QString, code));
}

void WebView::setSession(const QString &scriptUrl, const QString &key)
{
    pendingSessions.removeIf([&](const auto &p) { return p.first == scriptUrl; });
    pendingSessions.append({scriptUrl, key});
    if (engine)
        QMetaObject::invokeMethod(engine, "setScriptHeader", Q_ARG(QString, scriptUrl),
                                  Q_ARG(QString, QString::fromLatin1(sessionHeader)), Q_ARG(QString, key));
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (engine)
        engine->setGeometry(rect());
    if (failureLabel)
        failureLabel->setGeometry(rect());
}

void WebView::focusPage()
{
    if (!engine)
        return;
    // Keys go to the engine's focus proxy when it has one, and otherwise to the view itself.
    QWidget *keys = engine->focusProxy() ? engine->focusProxy() : engine.data();
    keys->setFocus(Qt::OtherFocusReason);
}
