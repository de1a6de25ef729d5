#include "commands.h"
#include "designer/mainWindow.h"
#include "programFolder.h"
#include "publish/saveWizard.h"
#include "singleInstance.h"
#include "start/setupWizard.h"
#include "start/startDialog.h"
#include "startup.h"
#include "webView.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    // The browser is made only when a page is first shown; it needs this before the application.
    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marrowind Rivu Vivo"));
    QApplication::setOrganizationName(QStringLiteral("Marrowind Software"));
    // One running copy: a later start brings the running window to the front
    // and ends, before it touches the program folders (the running copy's
    // temporary files stay).
    SingleInstance guard(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    if (!guard.acquire())
        return 0;
    // A sub-folder that cannot be made stops start-up before any window exists.
    if (!runCommand([] { resolveProgramFolders(programFolderPath()); }))
        return 1;
    MainWindow mainWindow;
    // The long-lived windows, in the order they are made; the start dialog
    // stores its recent list when it ends with the program.
    SetupWizard setupWindow(&mainWindow);
    StartDialog startDialog(&mainWindow);
    SaveWizard saveWindow(&mainWindow);
    // The program opens in the operator view; the start dialog chooses what comes next.
    mainWindow.showOperatorView();
    QObject::connect(&guard, &SingleInstance::activationRequested, &mainWindow, &MainWindow::bringToFront);
    mainWindow.show();
    return app.exec();
}
