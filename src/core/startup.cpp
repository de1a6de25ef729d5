/*
 * Sets the program's folder values from one program folder: each sub-folder path is that folder,
 * given a separator at its end, plus the sub-folder's name and a separator, passed through
 * ensureFolder.
 */
#include "startup.h"

#include "paths.h"
#include "programFolder.h"

#include <QDir>

void resolveProgramFolders(const QString &programFolder)
{
    appDir = withFolderSeparator(programFolder);
    const QChar sep = QDir::separator();
    // Only the temporary folder passes true, the one sub-folder that is also emptied.
    tempDir = ensureFolder(appDir + QStringLiteral("temp") + sep, true);
    swfDir = ensureFolder(appDir + QStringLiteral("swf") + sep, false);
    phpDir = ensureFolder(appDir + QStringLiteral("php") + sep, false);
    buttonsDir = ensureFolder(appDir + QStringLiteral("buttons") + sep, false);
    backgroundsDir = ensureFolder(appDir + QStringLiteral("backgrounds") + sep, false);
    soundsDir = ensureFolder(appDir + QStringLiteral("sounds") + sep, false);
    imagesDir = ensureFolder(appDir + QStringLiteral("images") + sep, false);
}
