#include "dialogs.h"
#include "errors.h"
#include "lib.h"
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
    return 0;
}
