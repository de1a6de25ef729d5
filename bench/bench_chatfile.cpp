// Opening and re-writing a chat with 2,000 labels through the program's own
// reader and writer, against a bare DOM parse of the same file that visits
// every attribute: the floor any reader has to pay. Prints the ratio.
#include "benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "label.h"
#include "paths.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
// Reads the file and touches every attribute of every element.
qint64 bareParse(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&f);
    qint64 sum = 0;
    QList<QDomElement> stack{doc.documentElement()};
    while (!stack.isEmpty()) {
        QDomElement e = stack.takeLast();
        QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i)
            sum += attrs.item(i).toAttr().value().size();
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            stack.append(c);
    }
    return sum;
}
} // namespace

int main(int argc, char **argv)
{
    // Reading and writing chat files needs no display: no GUI is started
    // (so the labels keep the sizes the file gives them; the canvas measures
    // them where fonts are at hand).
    QCoreApplication app(argc, argv);
    pointProgramFolders(QStringLiteral(RIVU_PROGRAM_DIR));
    QTemporaryDir dir;
    const QString path = withFolderSeparator(dir.path()) + QStringLiteral("big.xml");
    const int labels = benchQuick() ? 100 : 2000;
    {
        ChatDesign source;
        source.setSize(1000, 5000);
        for (int i = 0; i < labels; ++i) {
            Label *label = source.addLabel();
            label->setText(QStringLiteral("Label number %1 & <more>").arg(i));
            label->setX((i * 37) % 900);
            label->setY((i * 13) % 4900);
            label->setFontSize(8 + i % 12);
        }
        writeTextFile(path, source.chatFileText());
    }
    const int rounds = benchQuick() ? 1 : 5;
    std::vector<double> bare, ours;
    qint64 guard = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        guard += bareParse(path);
        bare.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        {
            ChatDesign design;
            design.readChatFile(path);
            guard += design.chatFileText().size();
        }
        ours.push_back(t.nsecsElapsed() / 1e6);
    }
    const double b = median(bare), o = median(ours);
    std::printf("chat file with %d labels (%lld bytes): bare DOM parse %.1f ms, open + re-write %.1f ms\n", labels,
                static_cast<long long>(QFile(path).size()), b, o);
    std::printf("ratio %.2f (goal: at most 3.00)%s\n", o / b, guard ? "" : " ");
    return 0;
}
