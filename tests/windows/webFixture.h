#pragma once

#include "chatDesign.h"
#include "common/programFolders.h"
#include "webView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <cstdio>
#include <memory>

// Helpers of the browser tests: the program folder of the build for reading
// (movies, Ruffle), with the temporary folder and the swf folder moved into a
// folder of the test's own, so nothing is written into the build.
namespace webtest {

// Points tempDir and swfDir into root (swf/ gets copies of the two movies);
// the other folders stay those of the build.
inline bool useOwnWritableFolders(const QString &root)
{
    const QString buildSwf =
        withFolderSeparator(QStringLiteral(RIVU_PROGRAM_DIR)) + QStringLiteral("swf") + QDir::separator();
    const QChar sep = QDir::separator();
    tempDir = root + sep + QStringLiteral("temp") + sep;
    swfDir = root + sep + QStringLiteral("swf") + sep;
    if (!QDir().mkpath(tempDir) || !QDir().mkpath(swfDir))
        return false;
    for (const char *movie : {"admin.swf", "chat.swf"})
        if (!QFile::exists(swfDir + QLatin1String(movie)) &&
            !QFile::copy(buildSwf + QLatin1String(movie), swfDir + QLatin1String(movie)))
            return false;
    return true;
}

// The engine's view inside one of the program's browsers (made on its first page).
inline QWebEngineView *engineOf(WebView *view)
{
    return view ? qobject_cast<QWebEngineView *>(view->engineView()) : nullptr;
}

// Runs a script in the page and waits for its result (invalid after 20 s).
inline QVariant js(QWebEnginePage *page, const QString &code)
{
    // The answer may come after the wait has given up: it must not land in a
    // finished call's variables.
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(code, [state](const QVariant &v) {
        state->second = v;
        state->first = true;
    });
    if (!QTest::qWaitFor([&] { return state->first; }, 20000))
        std::fprintf(stderr, "the page did not answer: %s\n", qPrintable(code.left(80)));
    return state->second;
}

// Runs a script whose value is a promise and waits for the value it settles to.
inline QVariant jsAwait(QWebEnginePage *page, const QString &promise)
{
    js(page, QStringLiteral("window.__rivuDone=false;Promise.resolve().then(function(){return %1;})"
                            ".then(function(v){window.__rivuValue=v;window.__rivuDone=true;},"
                            "function(e){window.__rivuValue='error: '+e;window.__rivuDone=true;});")
                 .arg(promise));
    if (!QTest::qWaitFor([&] { return js(page, QStringLiteral("window.__rivuDone===true")).toBool(); }, 20000))
        return QVariant();
    return js(page, QStringLiteral("window.__rivuValue"));
}

// What the movie in the page says about itself through one of its text hooks
// (rivuChatText of the chat movie, rivuConsoleText of the console), or empty
// text while the player or the movie is not ready.
inline QString movieText(QWebEnginePage *page, const char *hook)
{
    return js(page,
              QStringLiteral("(function(){var p=document.querySelector('.rivu-chat, ruffle-object, ruffle-embed');"
                             "try{return p&&typeof p.%1==='function'?String(p.%1()||''):'';}"
                             "catch(e){return '';}})()")
                  .arg(QLatin1String(hook)))
        .toString();
}

} // namespace webtest

// A test program with the browser: the shared graphics contexts must be set
// before the application object exists.
#define RIVU_WEB_TEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        WebView::prepareApplication();                                                                                 \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
