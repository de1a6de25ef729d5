#pragma once

#include "paths.h"
#include "programFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// Points every program folder value into the program folder `program`, as
// the program's start does, without making or clearing any of them.
inline void pointProgramFolders(const QString &program)
{
    const QChar sep = QDir::separator();
    appDir = withFolderSeparator(program);
    tempDir = appDir + QStringLiteral("temp") + sep;
    swfDir = appDir + QStringLiteral("swf") + sep;
    phpDir = appDir + QStringLiteral("php") + sep;
    buttonsDir = appDir + QStringLiteral("buttons") + sep;
    backgroundsDir = appDir + QStringLiteral("backgrounds") + sep;
    soundsDir = appDir + QStringLiteral("sounds") + sep;
    imagesDir = appDir + QStringLiteral("images") + sep;
}

// Points the program folder values at the build's program folder and keeps
// settings in test mode. The two folders the program writes into (the operator
// page beside the movies, the preview's throw-away files) are this process's
// own copies, so tests running side by side never see each other's files.
inline void useBuildProgramFolder()
{
    QStandardPaths::setTestModeEnabled(true);
    const QChar sep = QDir::separator();
    pointProgramFolders(QStringLiteral(RIVU_PROGRAM_DIR));
    static QTemporaryDir own;
    const QString ownRoot = withFolderSeparator(own.path());
    QDir().mkpath(ownRoot + QStringLiteral("temp"));
    QDir().mkpath(ownRoot + QStringLiteral("swf"));
    const QDir movies(appDir + QStringLiteral("swf"));
    for (const QString &name : movies.entryList(QDir::Files))
        if (!QFile::exists(ownRoot + QStringLiteral("swf") + sep + name))
            QFile::copy(movies.filePath(name), ownRoot + QStringLiteral("swf") + sep + name);
    tempDir = ownRoot + QStringLiteral("temp") + sep;
    swfDir = ownRoot + QStringLiteral("swf") + sep;
}
