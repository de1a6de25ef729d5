// A test tool: writes, re-writes and publishes chat files through the
// program's own document, with the build's program folder as program folder.
//   chatfile new                         the chat file of a new design
//   chatfile roundtrip FILE              FILE read, then written again
//   chatfile publish FILE OUTDIR [--preview] [--plain]
//                                        --plain: the page without the light
//                                        chat, as a site that turned it off
//   chatfile adminpage FILE OUT [PHPPATH]  the operator page of FILE's chat
//                                          (login from the script beside FILE)
//   chatfile fields                      the attributes the chat file's writer
//                                        puts, "element<TAB>attribute" a line
// Messages the program would show go to standard error; a failure ends with a
// non-zero exit code and its message.
#include "chatDesign.h"
#include "common/programFolders.h"
#include "designFields.h"
#include "embed.h"
#include "errors.h"
#include "lightChat.h"
#include "paths.h"
#include "publish.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
int usage()
{
    std::fputs("usage: chatfile new | roundtrip FILE | publish FILE OUTDIR [--preview] [--plain]"
               " | adminpage FILE OUT [PHPPATH] | fields\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    // Reading and writing a chat file needs no display. Publishing measures
    // the labels' texts with the fonts the program's canvas uses, so that
    // command starts Qt's GUI, off screen.
    const bool measures = argc > 1 && std::strcmp(argv[1], "publish") == 0;
    if (measures)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings store of the tool's own, fresh at every run: what it writes
    // never depends on the choices of the user who runs it.
    QTemporaryDir settingsHome;
    qputenv("HOME", settingsHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (settingsHome.path() + QStringLiteral("/config")).toLocal8Bit());
    std::unique_ptr<QCoreApplication> app =
        measures ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    pointProgramFolders(QStringLiteral(RIVU_PROGRAM_DIR));
    int status = 0;
    ChatDesign design;
    // What the program would tell the user about a chat file it reads.
    auto load = [&](const QString &path) {
        for (const QString &notice : design.readChatFile(path).notices())
            std::fprintf(stderr, "%s\n", notice.toUtf8().constData());
    };
    auto run = [&] {
        const QString command = args.at(0);
        if (command == QLatin1String("new") && args.size() == 1) {
            // nothing to read
        } else if (command == QLatin1String("roundtrip") && args.size() == 2) {
            if (!QFileInfo(args.at(1)).isFile())
                throw IoError(QStringLiteral("No such file: %1").arg(args.at(1)));
            load(QFileInfo(args.at(1)).absoluteFilePath());
        } else if (command == QLatin1String("publish") && args.size() >= 3) {
            const QStringList options = args.mid(3);
            const bool preview = options.contains(QLatin1String("--preview"));
            const bool plain = options.contains(QLatin1String("--plain"));
            if (options.size() != int(preview) + int(plain)) {
                status = usage();
                return;
            }
            setLightChatPublished(!plain);
            const QString file = QFileInfo(args.at(1)).absoluteFilePath();
            if (!QFileInfo(file).isFile())
                throw IoError(QStringLiteral("No such file: %1").arg(args.at(1)));
            load(file);
            QDir().mkpath(args.at(2));
            const QString out = withFolderSeparator(QDir::toNativeSeparators(QFileInfo(args.at(2)).absoluteFilePath()));
            publishFiles(design, out, fileBaseName(file), preview);
            return;
        } else if (command == QLatin1String("fields") && args.size() == 1) {
            QString lines;
            for (const QString &attribute : designAttributes())
                lines += QStringLiteral("marrowindchat\t%1\n").arg(attribute);
            for (const KindTable &kind : kindTables())
                for (const QString &attribute : kind.attributes)
                    lines +=
                        QStringLiteral("%1\t%2\n")
                            .arg(kind.element ? QString::fromLatin1(kind.element) : QStringLiteral("marrowindchat"),
                                 attribute);
            const QByteArray bytes = lines.toUtf8();
            std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
            return;
        } else if (command == QLatin1String("adminpage") && (args.size() == 3 || args.size() == 4)) {
            const QString file = QFileInfo(args.at(1)).absoluteFilePath();
            if (!QFileInfo(file).isFile())
                throw IoError(QStringLiteral("No such file: %1").arg(args.at(1)));
            load(file);
            if (args.size() == 4)
                design.setScriptUrl(args.at(3));
            writeAdminPage(design, QFileInfo(args.at(2)).absoluteFilePath());
            return;
        } else {
            status = usage();
            return;
        }
        const QByteArray bytes = design.chatFileText().toUtf8();
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    };
    bool ok = true;
    try {
        run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        ok = false;
    }
    if (!ok)
        return 1;
    return status;
}
