// The program's start, as far as its main window shown: the same steps as the
// program's own start (the browser hook before the application, the main
// window and the long-lived windows, the operator view), with the build's
// program folder and no single-instance guard. Prints "shown" once the main
// window is on the screen. Links what the program links, so the browser's
// module is not loaded here either.
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/mainWindow.h"
#include "publish/saveWizard.h"
#include "start/setupWizard.h"
#include "start/startDialog.h"
#include "webView.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    MainWindow mainWindow;
    SetupWizard setupWindow(&mainWindow);
    StartDialog startDialog(&mainWindow);
    SaveWizard saveWindow(&mainWindow);
    mainWindow.showOperatorView();
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow))
        return 1;
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
