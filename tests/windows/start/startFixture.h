#pragma once

#include "chatDesign.h"
#include "common/modalScript.h"
#include "common/noKeychain.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/mainWindow.h"
#include "dialogs.h"
#include "publish.h"
#include "publish/saveWizard.h"
#include "settingsKey.h"
#include "start/setupWizard.h"
#include "start/startDialog.h"
#include "ui_mainWindow.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The program as it starts: the main window and its long-lived windows (setup
// wizard, start dialog, save wizard), made in that order, with dialogs and
// modal windows answered from scripts. The user's settings live in a home
// folder of the test's own.
class StartFixture
{
public:
    std::unique_ptr<dialogs::Script> script;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<SetupWizard> setup;
    std::unique_ptr<StartDialog> startDialog;
    std::unique_ptr<SaveWizard> save;
    // A program folder of the test's own (for the tips file), or empty for the build's.
    QString programFolder;

    // Points the settings store at a fresh home folder; call once per test case.
    static void isolateSettings(const QTemporaryDir &home)
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        noDesktopKeychain(home.path());
    }

    // Makes the windows; with firstShowing the main window's first showing
    // brings the tips and the start dialog as at a real start.
    void start(bool firstShowing = false)
    {
        useBuildProgramFolder();
        answerUnscriptedDialogs();
        if (!programFolder.isEmpty())
            appDir = withFolderSeparator(programFolder);
        script = std::make_unique<dialogs::Script>();
        w = std::make_unique<MainWindow>();
        setup = std::make_unique<SetupWizard>(w.get());
        startDialog = std::make_unique<StartDialog>(w.get());
        save = std::make_unique<SaveWizard>(w.get());
        if (!firstShowing)
            startDialog->shownAtStart = true;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void stop()
    {
        if (w && w->design())
            w->design()->modified = false;
        save.reset();
        startDialog.reset();
        setup.reset();
        w.reset();
        script.reset();
    }

    // The recent list as kept in the settings store.
    static QStringList storedRecent()
    {
        const std::unique_ptr<QSettings> settings = openUserSettings();
        const SettingsKey key(*settings, StartDialog::settingsKeyPath);
        QStringList entries;
        const int count = key.value(QStringLiteral("Count")).toInt();
        for (int i = 0; i < count; ++i)
            entries << key.value(QStringLiteral("Item%1").arg(i));
        return entries;
    }
    static void storeRecent(const QStringList &entries)
    {
        const std::unique_ptr<QSettings> settings = openUserSettings();
        SettingsKey key(*settings, StartDialog::settingsKeyPath);
        key.setValue(QStringLiteral("Count"), QString::number(entries.size()));
        for (int i = 0; i < entries.size(); ++i)
            key.setValue(QStringLiteral("Item%1").arg(i), entries.at(i));
    }

    // A saved chat with one label, under the given base name in the folder.
    static QString makeChat(const QString &folder, const QString &name)
    {
        ChatDesign movie;
        movie.addLabel()->setText(name);
        movie.setFolder(folder + QLatin1Char('/'));
        movie.setBaseName(name + QStringLiteral(".xml"));
        saveChat(movie);
        return folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    }
    static QString entryFor(const QString &folder, const QString &name)
    {
        return name + QStringLiteral(" : ") + folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    }

    bool operatorViewChosen() const { return w->ui->operatorViewAction->isChecked(); }
};
