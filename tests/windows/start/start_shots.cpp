// Takes pictures of the start dialog (with recent chats), the tips window,
// the about box and every page of the setup and save wizards, for looking at
// by eye. Usage: start_shots <output folder>
#include "chatDesign.h"
#include "commands.h"
#include "common/modalScript.h"
#include "common/programFolders.h"
#include "common/settledPicture.h"
#include "common/unscriptedDialogs.h"
#include "designer/mainWindow.h"
#include "dialogs.h"
#include "publish/saveWizard.h"
#include "start/aboutBox.h"
#include "start/setupWizard.h"
#include "start/startDialog.h"
#include "start/tipsWindow.h"
#include "ui_saveWizard.h"
#include "ui_setupWizard.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {
QString out;

// The window as it shows on the screen, frame included when the platform has
// one, once it is shown and stops changing: two pictures taken 100 ms apart
// are the same (or, after 5 s, the last one).
void save(QWidget *w, const QString &name)
{
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("%s: the window is not shown", qPrintable(name));
    const auto picture = [w] {
        QPixmap shot;
        if (QScreen *screen = w->screen())
            shot = screen->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(), w->frameGeometry().width(),
                                      w->frameGeometry().height());
        if (shot.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            shot = w->grab();
        return shot.toImage();
    };
    bool settled = false;
    const QImage shot = settledPicture(picture, &settled);
    if (!settled)
        qWarning("%s: the window still changes; its last picture is kept", qPrintable(name));
    shot.save(QDir(out).filePath(name + QStringLiteral(".png")));
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QApplication app(argc, argv);
    out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    dialogs::Script script;

    MainWindow w;
    SetupWizard setup(&w);
    StartDialog startDialog(&w);
    SaveWizard saveWindow(&w);
    startDialog.shownAtStart = true;
    w.show();
    // A few recent chats, as saves leave them.
    for (const char *name : {"support", "sales desk", "night shift"}) {
        w.newChat();
        script.path(home.filePath(QString::fromLatin1(name) + QStringLiteral(".xml")));
        saveAs(*w.design());
    }

    ModalScript modal;
    modal.then([](QDialog *d) {
        save(d, QStringLiteral("startdialog"));
        d->reject();
    });
    startDialog.execute();

    modal.then([](QDialog *d) {
        save(d, QStringLiteral("tips"));
        d->accept();
    });
    showTips(nullptr);
    modal.then([](QDialog *d) {
        save(d, QStringLiteral("about"));
        d->accept();
    });
    showAbout();

    w.newChat();
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        save(d, QStringLiteral("setup1"));
        s->ui->addressEdit->setText(QStringLiteral("http://www.example.org/chat"));
        s->ui->nextButton1->setEnabled(true);
        script.path(home.filePath(QStringLiteral("mychat.xml")));
        s->checkAddressAndSave();
        save(d, QStringLiteral("setup2"));
        s->showPage(3);
        save(d, QStringLiteral("setup3"));
        d->hide();
    });
    setup.execute();

    w.design()->addLabel();
    script.path(home.filePath(QStringLiteral("mychat.xml")));
    modal.then([](QDialog *d) {
        auto *s = static_cast<SaveWizard *>(d);
        s->showPage(1);
        save(d, QStringLiteral("save1"));
        s->showPage(2);
        save(d, QStringLiteral("save2"));
        s->showPage(3);
        save(d, QStringLiteral("save3"));
        d->reject();
    });
    saveWindow.execute();
    w.design()->modified = false;
    return 0;
}
