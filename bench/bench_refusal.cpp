// Opening a file that no chat file resembles: 252 KB of nested unclosed
// elements (the root, then 84,000 <a>) and 30,000 attributes on the root.
// Before the reader looked at the markup first, the XML parser spent seconds
// on each. Measured against opening the chat file of a new design in the same
// run; the goal is well under a second for each refusal.
#include "benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::exit(1);
}

// Milliseconds to open the file in a fresh design; refused tells whether it was.
double openMs(const QString &path, bool *refused)
{
    QElapsedTimer t;
    t.start();
    *refused = false;
    try {
        ChatDesign design;
        design.readChatFile(path);
    } catch (const RivuError &) {
        *refused = true;
    }
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    // Reading chat files needs no display.
    QCoreApplication app(argc, argv);
    pointProgramFolders(QStringLiteral(RIVU_PROGRAM_DIR));
    const bool quick = benchQuick();
    QTemporaryDir dir;
    const QString base = withFolderSeparator(dir.path());
    const int levels = quick ? 10500 : 84000;
    const int attributes = quick ? 3000 : 30000;
    writeBytes(base + QStringLiteral("nested.xml"), "<marrowindchat>" + QByteArray("<a>").repeated(levels));
    QByteArray flood = "<marrowindchat";
    for (int i = 0; i < attributes; ++i)
        flood += " a" + QByteArray::number(i) + "=\"1\"";
    writeBytes(base + QStringLiteral("flood.xml"), flood + "/>");
    {
        ChatDesign fresh;
        writeTextFile(base + QStringLiteral("new.xml"), fresh.chatFileText());
    }

    const int rounds = quick ? 1 : 5;
    std::vector<double> floor, nested, flooded;
    bool allRefused = true, newRefused = false;
    for (int r = 0; r < rounds; ++r) {
        bool refused;
        floor.push_back(openMs(base + QStringLiteral("new.xml"), &refused));
        newRefused |= refused;
        nested.push_back(openMs(base + QStringLiteral("nested.xml"), &refused));
        allRefused &= refused;
        flooded.push_back(openMs(base + QStringLiteral("flood.xml"), &refused));
        allRefused &= refused;
    }
    if (!allRefused || newRefused) {
        std::fprintf(stderr, "a file was not refused, or the new chat was\n");
        return 1;
    }
    const double f = median(floor), n = median(nested), a = median(flooded);
    std::printf("open a new chat's file: %.1f ms (floor)\n", f);
    std::printf("refuse %lld KB of %d nested elements: %.1f ms, ratio %.2f\n",
                static_cast<long long>(QFile(base + QStringLiteral("nested.xml")).size() / 1024), levels + 1, n, n / f);
    std::printf("refuse %d attributes of one element (%lld KB): %.1f ms, ratio %.2f\n", attributes,
                static_cast<long long>(QFile(base + QStringLiteral("flood.xml")).size() / 1024), a, a / f);
    std::printf("goal: each refusal well under a second (at most 100 ms)\n");
    return 0;
}
