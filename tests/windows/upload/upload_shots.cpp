// Takes pictures of the four upload windows for looking at by eye: the
// server manager with a profile shown, the wizard's steps, the proxy window
// and the upload window after an upload to a loopback server whose folder
// PHP serves, on its folder page (with the chat's address answering) and on
// its log. Usage: upload_shots <output folder>
#include "chatDesign.h"
#include "commands.h"
#include "common/noKeychain.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "common/webServer.h"
#include "dialogs.h"
#include "ftp/loopbackServer.h"
#include "serverProfiles.h"
#include "ui_proxyWindow.h"
#include "ui_serverManager.h"
#include "ui_serverWizard.h"
#include "ui_uploadWindow.h"
#include "upload/proxyWindow.h"
#include "upload/serverManager.h"
#include "upload/serverWizard.h"
#include "upload/uploadWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

// Runs the event loop five times first so queued layout and paint work is done before the grab,
// then writes name plus ".png" into folder.
static void save(QWidget *w, const QString &folder, const QString &name)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no argument the pictures go to the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    QStandardPaths::setTestModeEnabled(false);
    QTemporaryDir home, root;
    // Settings land in the temporary home, so the profiles saved below never touch the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    noDesktopKeychain(home.path());
    dialogs::Script script;
    QDir().mkpath(root.path() + QStringLiteral("/site/images"));
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    // If the loopback server cannot start, the run ends with 1 and no pictures.
    if (!server.ready())
        return 1;
    // The web server serves root/site, the same folder the profiles name as hostFolder, so
    // uploaded files answer at web.address.
    WebServer web(root.path() + QStringLiteral("/site"));

    auto design = std::make_unique<ChatDesign>();
    ChatDesign *movie = design.get();
    movie->addPicture(imagesDir + QStringLiteral("support_logo.png"));
    movie->setScriptUrl(web.address(QStringLiteral("mychat.php")));
    // The path is set before getFileList, so the chat is saved as mychat.xml in the temporary
    // home; an empty optional ends the run with 1.
    script.path(home.path() + QStringLiteral("/mychat.xml"));
    const std::optional<QStringList> files = getFileList(*movie);
    if (!files)
        return 1;

    ServerProfile p;
    p.name = QStringLiteral("My Home Site");
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("user");
    p.password = QStringLiteral("secret");
    p.savePassword = true;
    p.port = server.port();
    p.timeout = 30;
    p.hostFolder = QStringLiteral("site");
    p.comment = QStringLiteral("The shop's web space");
    // The second profile is a copy of the first that differs only in name and secure, so the tree
    // shows two sites.
    ServerProfile work = p;
    work.name = QStringLiteral("Work");
    work.secure = true;
    saveProfiles({p, work});

    // The third argument pairs the saved chat file with its script address; the call leaves a
    // server manager open for the steps below.
    startUpload(*files, movie->folder, {movie->folder + QStringLiteral("mychat.xml"), movie->scriptUrl, {}});
    ServerManager *m = existingServerManager();
    // Selecting the first site fills in its details for the picture.
    m->ui->siteTree->setCurrentItem(m->ui->siteTree->topLevelItem(0));
    save(m, out, QStringLiteral("servers"));

    m->addSite();
    ServerWizard *wiz = m->wizard;
    wiz->ui->profileNameEdit->setText(QStringLiteral("My Home Site 2"));
    wiz->ui->nextButton1->setEnabled(true);
    save(wiz, out, QStringLiteral("wizard-1"));
    // goToStep jumps straight to each step; only step 3 gets a host typed in.
    for (int step = 2; step <= 5; ++step) {
        wiz->goToStep(step);
        if (step == 3)
            wiz->ui->hostEdit->setText(QStringLiteral("ftp.example.net"));
        save(wiz, out, QStringLiteral("wizard-%1").arg(step));
    }
    wiz->close();

    showProxyWindow();
    ProxyWindow *proxy = proxyWindow();
    proxy->ui->hostEdit->setText(QStringLiteral("proxy.example.net"));
    proxy->ui->loginEdit->setText(QStringLiteral("ann"));
    proxy->ui->passwordEdit->setText(QStringLiteral("secret"));
    proxy->ui->portEdit->setValue(1080);
    proxy->ui->typeCombo->setCurrentIndex(1);
    save(proxy, out, QStringLiteral("proxy"));
    proxy->hide();

    // The upload window is ready once the remote folder tree has at least one item, waited for up
    // to ten seconds.
    m->connectToSite(true);
    UploadWindow *w = existingUploadWindow();
    if (!QTest::qWaitFor([w] { return w->ui->remoteFolder->topLevelItemCount() > 0; }, 10000))
        return 1;
    save(w, out, QStringLiteral("upload-connected"));
    // The result label gains a second line only when the chat's address has answered, which may
    // take up to twenty seconds.
    w->uploadFiles();
    // Once the chat's address has answered.
    if (!QTest::qWaitFor([w] { return w->ui->resultLabel->text().contains(QLatin1Char('\n')); }, 20000))
        return 1;
    save(w, out, QStringLiteral("upload-after"));
    w->ui->viewTabs->setCurrentIndex(1);
    save(w, out, QStringLiteral("upload-log"));
    w->closeWindow();
    // The chat is released while the application still exists.
    design.reset();
    return 0;
}
