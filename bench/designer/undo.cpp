// Undo cost against the number of steps on the stack. On a chat of 500
// components, 1,000 edits are made as the user makes them (each one step:
// a label moved and recoloured), then undone one by one, each undo timed on
// its own. The 10th undo finds 991 steps on the stack, the 1,000th finds one:
// the figure is the ratio of the two, which must stay near 1 (at most 2).
// Windows of 20 undos at both ends and several rounds smooth the noise of
// single timings.
#include "../benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designHistory.h"
#include "designer/designCanvas.h"
#include "dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    dialogs::Script quiet;
    const bool quick = benchQuick();
    const int components = quick ? 60 : 500;
    const int edits = quick ? 50 : 1000;
    const int rounds = quick ? 1 : 5;
    const int window = quick ? 5 : 20;

    // The design on a canvas in a shown window, as in the program.
    ChatDesign design;
    ChatDesign *movie = &design;
    DesignHistory &history = design.history();
    QWidget holder;
    holder.resize(1100, 1100);
    DesignCanvas canvas(design, nullptr, &holder);
    movie->setSize(1000, 1000);
    std::vector<Label *> labels;
    while (movie->components.size() < components) {
        Label *label = movie->addLabel();
        label->setText(QStringLiteral("L%1").arg(labels.size()));
        label->moveTo(20 + int(labels.size() % 20) * 48, 300 + int(labels.size() / 20) * 27);
        labels.push_back(label);
    }
    holder.show();
    QCoreApplication::processEvents();

    // undoMicros[k]: the time of the (k+1)th undo, one list per round.
    std::vector<std::vector<double>> undoMicros(edits);
    std::vector<double> editMicros;
    bool restored = true;
    for (int r = 0; r < rounds; ++r) {
        history.clear();
        const QByteArray start = movie->chatFileText().toUtf8();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < edits; ++i) {
            DesignStep step(design, QStringLiteral("Edit"));
            Label *label = labels[size_t(i) % labels.size()];
            label->moveTo(label->x + 1, label->y + 1);
            label->setFontColor(QColor(i % 256, (i / 256) % 256, r * 40));
        }
        editMicros.push_back(double(clock.nsecsElapsed()) / 1000.0 / edits);
        if (history.stack()->count() != edits) {
            std::printf("expected %d steps on the stack, found %d\n", edits, history.stack()->count());
            return 1;
        }
        QCoreApplication::processEvents();
        for (int k = 0; k < edits; ++k) {
            clock.restart();
            history.undo();
            undoMicros[size_t(k)].push_back(double(clock.nsecsElapsed()) / 1000.0);
            // Repaints are the window system's work, not the undo's: done between timings.
            QCoreApplication::processEvents();
        }
        restored = restored && movie->chatFileText().toUtf8() == start;
    }
    if (!restored) {
        std::printf("the undone chat differs from the one before the edits\n");
        return 1;
    }
    auto at = [&](int nth) { return median(undoMicros[size_t(nth - 1)]); };
    auto windowAt = [&](int first) {
        std::vector<double> all;
        for (int k = first; k < first + window; ++k)
            all.insert(all.end(), undoMicros[size_t(k - 1)].begin(), undoMicros[size_t(k - 1)].end());
        return median(all);
    };
    const int tenth = std::min(10, edits);
    std::printf("%d components, %d edits then %d undos, median of %d rounds\n", components, edits, edits, rounds);
    std::printf("edit (one step, state taken before and after): %8.1f us\n", median(editMicros));
    std::printf("undo #%d (%d steps on the stack): %8.1f us\n", tenth, edits - tenth + 1, at(tenth));
    std::printf("undo #%d (1 step on the stack):  %8.1f us\n", edits, at(edits));
    std::printf("undos #1-%d: %8.1f us   undos #%d-%d: %8.1f us\n", window, windowAt(1), edits - window + 1, edits,
                windowAt(edits - window + 1));
    std::printf("ratio #%d/#%d: %.2f   ratio of the windows (last/first): %.2f\n", edits, tenth, at(edits) / at(tenth),
                windowAt(edits - window + 1) / windowAt(1));
    return 0;
}
