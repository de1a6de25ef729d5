#pragma once

#include "chatDesign.h"
#include "commands.h"
#include "common/noKeychain.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "desktopKeychain.h"
#include "dialogs.h"
#include "serverProfiles.h"
#include "settingsKey.h"
#include "ui_proxyWindow.h"
#include "ui_serverManager.h"
#include "ui_serverWizard.h"
#include "ui_uploadWindow.h"
#include "upload/proxyWindow.h"
#include "upload/serverManager.h"
#include "upload/serverWizard.h"
#include "upload/uploadWindow.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// The upload windows with a settings store of their own in a temporary
// folder, the dialogs answered from a script and a chat document saved in a
// folder of its own. Every window the test made is gone after stop().
class UploadFixture
{
public:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<dialogs::Script> script;
    QString chatFolder; // ends with a separator

    void start()
    {
        useBuildProgramFolder();
        answerUnscriptedDialogs();
        QStandardPaths::setTestModeEnabled(false);
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
        QVERIFY(openUserSettings()->fileName().startsWith(home->path()));
        // Each test runs as a run of its own that finds no keychain.
        noDesktopKeychain(home->path());
        keychain::forgetAnswers();
        script = std::make_unique<dialogs::Script>();
        chatFolder = withFolderSeparator(home->path() + QStringLiteral("/chat"));
        QVERIFY(QDir().mkpath(chatFolder));
        proxySettings = ProxyValues();
    }

    // The chat savedChat made, or none.
    std::unique_ptr<ChatDesign> design;

    void stop()
    {
        delete existingUploadWindow();
        delete existingServerManager(); // the proxy window goes with it
        uploadList.reset();
        design.reset();
        script.reset();
        home.reset();
    }

    // A new chat saved as "mychat" in chatFolder, with a picture so that the
    // file set holds more than the fixed files; returns its file list.
    QStringList savedChat(const QString &scriptUrl = QString())
    {
        design = std::make_unique<ChatDesign>();
        ChatDesign *movie = design.get();
        if (!scriptUrl.isEmpty())
            movie->setScriptUrl(scriptUrl);
        movie->addPicture(imagesDir + QStringLiteral("support_logo.png"));
        dialogs::Script save;
        save.path(chatFolder + QStringLiteral("mychat.xml"));
        const std::optional<QStringList> files = getFileList(*movie);
        return files ? *files : QStringList();
    }

    static ServerManager *manager() { return existingServerManager(); }
    static UploadWindow *upload() { return existingUploadWindow(); }

    // Runs the wizard the manager has open through all five steps.
    static void runWizard(const QString &name, const QString &host, const QString &user, const QString &password,
                          const QString &folder)
    {
        QVERIFY(QTest::qWaitFor([] { return manager() && manager()->wizard && manager()->wizard->isVisible(); }));
        ServerWizard *wiz = manager()->wizard;
        QTest::keyClicks(wiz->ui->profileNameEdit, name);
        QTest::keyClick(wiz->ui->profileNameEdit, Qt::Key_Return);
        QCOMPARE(wiz->step(), 2);
        wiz->ui->userEdit->setText(user);
        wiz->ui->passwordEdit->setText(password);
        QTest::mouseClick(wiz->ui->nextButton2, Qt::LeftButton);
        QCOMPARE(wiz->step(), 3);
        QTest::keyClicks(wiz->ui->hostEdit, host);
        wiz->ui->folderEdit->setText(folder);
        QTest::mouseClick(wiz->ui->nextButton3, Qt::LeftButton);
        QCOMPARE(wiz->step(), 4);
        QTest::mouseClick(wiz->ui->noProxyButton, Qt::LeftButton);
        QCOMPARE(wiz->step(), 5);
        QTest::mouseClick(wiz->ui->finishButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return manager()->indexOfSite(name) >= 0; }));
    }

    // The log's lines with their colours.
    static QList<QPair<QString, QColor>> logLines()
    {
        QList<QPair<QString, QColor>> lines;
        QTextDocument *doc = upload()->ui->logView->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QColor color;
            if (b.begin() != b.end())
                color = b.begin().fragment().charFormat().foreground().color();
            lines.append({b.text(), color});
        }
        return lines;
    }

    static QString logText() { return upload()->ui->logView->toPlainText(); }
};
