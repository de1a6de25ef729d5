// Takes pictures of the four upload windows for looking at by eye: the
// server manager with a profile shown, the wizard's steps, the proxy window
// and the upload window after an upload to a loopback server whose folder
// PHP serves, on its folder page (with the chat's address answering) and on
// its log. Usage: upload_shots <output folder>
#include "common/programFolders.h"
#include "commands.h"
#include "common/webServer.h"
#include "common/unscriptedDialogs.h"
#include "dialogs.h"
#include "flashDoc.h"
#include "ftp/loopbackServer.h"
#include "serverProfiles.h"
#include "ui_wFTP.h"
#include "ui_wProxy.h"
#include "ui_wServerWizard.h"
#include "ui_wServers.h"
#include "upload/wFTP.h"
#include "upload/wProxy.h"
#include "upload/wServerWizard.h"
#include "upload/wServers.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

static void save(QWidget *w, const QString &folder, const QString &name)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    QStandardPaths::setTestModeEnabled(false);
    QTemporaryDir home, root;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    dialogs::Script script;
    QDir().mkpath(root.path() + QStringLiteral("/site/images"));
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    if (!server.ready())
        return 1;
    WebServer web(root.path() + QStringLiteral("/site"));

    auto *movie = new FflashMovie;
    currentMovie = movie;
    movie->addImage(imagesDir + QStringLiteral("support_logo.png"));
    movie->setPhpPath(web.address(QStringLiteral("mychat.php")));
    script.path(home.path() + QStringLiteral("/mychat.xml"));
    const std::optional<QStringList> files = getFileList(*movie);
    if (!files)
        return 1;

    VornServerData p;
    p.ItemName = QStringLiteral("My Home Site");
    p.HostName = QStringLiteral("127.0.0.1");
    p.Username = QStringLiteral("user");
    p.Password = QStringLiteral("secret");
    p.SavePassword = true;
    p.Port = server.port();
    p.Timeout = 30;
    p.HostDirName = QStringLiteral("site");
    p.Comment = QStringLiteral("The shop's web space");
    VornServerData work = p;
    work.ItemName = QStringLiteral("Work");
    work.Secure = true;
    saveProfiles({p, work});

    startUpload(*files, currentMovie->folder, {currentMovie->folder + QStringLiteral("mychat.xml"), movie->phpPath});
    TwinServers *m = existingServersWindow();
    m->ui->tvServers->setCurrentItem(m->ui->tvServers->topLevelItem(0));
    save(m, out, QStringLiteral("servers"));

    m->btnAddClick();
    TwinServerWizard *wiz = m->wizard;
    wiz->ui->eNickname->setText(QStringLiteral("My Home Site 2"));
    wiz->ui->Button4->setEnabled(true);
    save(wiz, out, QStringLiteral("wizard-1"));
    for (int step = 2; step <= 5; ++step) {
        wiz->goToStep(step);
        if (step == 3)
            wiz->ui->eHost->setText(QStringLiteral("ftp.example.net"));
        save(wiz, out, QStringLiteral("wizard-%1").arg(step));
    }
    wiz->close();

    showProxyWindow();
    TwindowProxy *proxy = proxyWindow();
    proxy->ui->Edit1->setText(QStringLiteral("proxy.example.net"));
    proxy->ui->Edit2->setText(QStringLiteral("ann"));
    proxy->ui->Edit3->setText(QStringLiteral("secret"));
    proxy->ui->SpinEdit1->setValue(1080);
    proxy->ui->ComboBox1->setCurrentIndex(1);
    save(proxy, out, QStringLiteral("proxy"));
    proxy->hide();

    m->btnOkClick(true);
    TwinFTP *w = existingFtpWindow();
    if (!QTest::qWaitFor([w] { return w->ui->remoteFolder->topLevelItemCount() > 0; }, 10000))
        return 1;
    save(w, out, QStringLiteral("upload-connected"));
    w->RzBitBtn1Click();
    // Once the chat's address has answered.
    if (!QTest::qWaitFor([w] { return w->ui->lblResult->text().contains(QLatin1Char('\n')); }, 20000))
        return 1;
    save(w, out, QStringLiteral("upload-after"));
    w->ui->RzPageControl1->setCurrentIndex(1);
    save(w, out, QStringLiteral("upload-log"));
    w->RzBitBtn2Click();
    movie->closeDocument();
    return 0;
}
