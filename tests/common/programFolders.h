#pragma once

#include "lib.h"

#include <QDir>
#include <QStandardPaths>

// Points the program folder values at the build's program folder (read only:
// nothing is emptied or written there) and keeps settings in test mode.
inline void useBuildProgramFolder()
{
    QStandardPaths::setTestModeEnabled(true);
    const QChar sep = QDir::separator();
    appDir = addBackslash(QStringLiteral(RIVU_PROGRAM_DIR));
    tempDir = appDir + QStringLiteral("temp") + sep;
    swfDir = appDir + QStringLiteral("swf") + sep;
    phpDir = appDir + QStringLiteral("php") + sep;
    buttonsDir = appDir + QStringLiteral("buttons") + sep;
    backgroundsDir = appDir + QStringLiteral("backgrounds") + sep;
    soundsDir = appDir + QStringLiteral("sounds") + sep;
    imagesDir = appDir + QStringLiteral("images") + sep;
}
