#include "errors.h"
#include "lib.h"
#include "main.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marrowind Rivu Vivo"));
    QApplication::setOrganizationName(QStringLiteral("Marrowind Software"));
    // A sub-folder that cannot be made stops start-up before any window exists.
    if (!runCommand([] { resolveProgramFolders(getAppDir()); }))
        return 1;
    TwMain mainWindow;
    mainWindow.show();
    return app.exec();
}
