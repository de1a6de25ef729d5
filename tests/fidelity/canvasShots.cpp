// A test tool of the fidelity check: opens chat files in the program's own
// design, takes a picture of the canvas as the designer shows it (grid off,
// nothing selected) and publishes the chat's file set beside the picture.
//   fidelity_canvas LIST
// LIST holds one chat a line: chat file, output folder and base name,
// separated by tabs. Writes OUT/BASE.canvas.png and the published set
// OUT/BASE.xml, .html, .swf, ...; a failure ends with its message.
#include "chatDesign.h"
#include "common/programFolders.h"
#include "designer/designCanvas.h"
#include "errors.h"
#include "paths.h"
#include "publish.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: fidelity_canvas LIST\n", stderr);
        return 2;
    }
    pointProgramFolders(QStringLiteral(RIVU_PROGRAM_DIR));
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QStringList lines = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 3) {
            std::fprintf(stderr, "bad line: %s\n", line.toUtf8().constData());
            return 2;
        }
        const QString out = withFolderSeparator(QFileInfo(f[1]).absoluteFilePath());
        bool ok = true;
        try {
            ChatDesign design;
            design.readChatFile(QFileInfo(f[0]).absoluteFilePath());
            design.deselectAll();
            DesignCanvas canvas(design, nullptr);
            canvas.setShowGrid(false);
            canvas.show();
            QCoreApplication::processEvents();
            if (!canvas.grab().save(out + f[2] + QStringLiteral(".canvas.png")))
                throw IoError(QStringLiteral("Cannot write the picture of %1").arg(f[0]));
            publishFiles(design, out, f[2], false);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            ok = false;
        }
        if (!ok)
            return 1;
    }
    return 0;
}
