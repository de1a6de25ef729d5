#pragma once

#include <QString>

class QWidget;

// The program's browser lives in a module of its own (rivubrowser beside the
// executable), loaded the first time a page is shown: the browser engine's
// libraries are large, and a start that never shows a page should not pay for
// loading them.
//
// The module makes the engine's view as a plain widget. The view has:
//   Q_INVOKABLE void openFile(const QString &path)   a fresh load of a local file
//   Q_INVOKABLE void runScript(const QString &code)  runs code in the page
//   Q_INVOKABLE void setScriptHeader(const QString &scriptUrl, const QString &header, const QString &value)
//                                                    a header on the local pages' requests to scriptUrl
//   signal consoleEvent(QString kind, QString name, QString text)
//   signals loadStarted() and loadFinished(bool)
struct BrowserSetup
{
    // The player's folder (ends with a separator).
    QString ruffleFolder;
    // The light chat's script: only the preview's pages get it.
    QString lightChat;
    // The preview's own profile (and browser process) instead of the shared one.
    bool preview = false;
};

using MakeBrowserView = QWidget *(*)(QWidget *parent, const BrowserSetup &setup);

// The module's one exported function, of type MakeBrowserView.
inline constexpr char makeBrowserViewSymbol[] = "rivuMakeBrowserView";
// The module's base name (the platform's prefix and suffix are added).
inline constexpr char browserModuleName[] = "rivubrowser";
