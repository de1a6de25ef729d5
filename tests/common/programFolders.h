#pragma once

#include "dialogs.h"
#include "lib.h"

#include <QDir>
#include <QStandardPaths>

// Points the program folder values at the build's program folder (read only:
// nothing is emptied or written there) and keeps settings in test mode.
// A dialog that a test did not script is answered (OK, or Cancel for a
// question) and noted on the test log, so no test ever waits on one.
inline void useBuildProgramFolder()
{
    dialogs::setResponder([](const dialogs::Request &r) {
        qInfo("dialog not scripted: %s", qPrintable(r.text));
        dialogs::Reply reply;
        reply.answer = r.kind == dialogs::Kind::Message ? dialogs::Answer::Ok : dialogs::Answer::Cancel;
        return reply;
    });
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
