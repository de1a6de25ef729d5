// Repaint work of moving one component on a full canvas. The same moves are
// timed on a canvas with 50 components (the floor) and with 500, in
// alternating rounds so both see the same machine load; the figures are the
// ratios of the two. Components the move does not touch are not painted again,
// so the number of objects painted per move and the time spent painting must
// not grow; the whole time of a move also holds Qt's own walk over the
// canvas's children, which grows slowly with their number.
#include "../benchQuick.h"
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/designCanvas.h"
#include "dialogs.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Counts the paint events delivered to design objects and times them: the
// painting the program itself does, apart from the window system's bookkeeping.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool counting = false;
    long paints = 0;
    qint64 paintNanos = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!counting || event->type() != QEvent::Paint || !qobject_cast<DesignItemView *>(receiver))
            return QApplication::notify(receiver, event);
        ++paints;
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        paintNanos += clock.nsecsElapsed();
        return done;
    }
};

// A shown canvas of 1000 by 5000 with the given number of labels laid out in a
// grid below the chat box, all in view, and one more label that moves above them.
struct Canvas
{
    // The design outlives the window that shows it.
    ChatDesign design;
    std::unique_ptr<QWidget> window;
    ChatDesign *movie = &design;
    Label *moving = nullptr;
    std::vector<double> micros;
    std::vector<double> paintMicros;
    long paints = 0;

    explicit Canvas(int components)
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 1000);
        new DesignCanvas(design, nullptr, window.get());
        movie->setSize(1000, 5000);
        const int columns = components <= 50 ? 10 : 20;
        const int rowHeight = components <= 500 ? 27 : 700 / (components / columns + 1);
        for (int i = 0; i < components; ++i) {
            Label *label = movie->addLabel();
            label->setText(QStringLiteral("L%1").arg(i));
            label->moveTo(20 + (i % columns) * (960 / columns), 300 + (i / columns) * rowHeight);
        }
        moving = movie->addLabel();
        moving->setText(QStringLiteral("Moving"));
        moving->moveTo(400, 100);
        window->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    void round(int moves, TimingApplication &counter)
    {
        counter.paints = 0;
        counter.paintNanos = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < moves; ++i) {
            // The way a drag ends: the design takes the new place, and the canvas follows.
            moving->moveTo(400 + (i % 100) * 3, 100 + (i % 7) * 5);
            QCoreApplication::processEvents();
        }
        micros.push_back(double(clock.nsecsElapsed()) / 1000.0 / moves);
        paintMicros.push_back(double(counter.paintNanos) / 1000.0 / moves);
        paints = counter.paints;
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    dialogs::Script quiet;
    // Another count may be given to see how the time grows.
    const bool quick = benchQuick();
    const int many = quick ? 60 : argc > 1 ? std::max(51, std::atoi(argv[1])) : 500;
    const int moves = quick ? 20 : 300, rounds = quick ? 1 : 9;
    Canvas floor(50), full(many);
    TimingApplication &counter = app;
    counter.counting = true;
    floor.round(50, counter); // warm-up
    full.round(50, counter);
    floor.micros.clear();
    full.micros.clear();
    floor.paintMicros.clear();
    full.paintMicros.clear();
    for (int r = 0; r < rounds; ++r) {
        floor.round(moves, counter);
        full.round(moves, counter);
    }
    counter.counting = false;
    const double t50 = median(floor.micros), tMany = median(full.micros);
    const double d50 = median(floor.paintMicros), dMany = median(full.paintMicros);
    const double p50 = double(floor.paints) / moves, pMany = double(full.paints) / moves;
    std::printf("moving one component: %d moves per round, median of %d alternating rounds\n", moves, rounds);
    std::printf("%5d components: %8.1f us per move, of it %6.1f us painting, %.2f objects painted per move\n", 50, t50,
                d50, p50);
    std::printf("%5d components: %8.1f us per move, of it %6.1f us painting, %.2f objects painted per move\n", many,
                tMany, dMany, pMany);
    std::printf("ratio %d/50: time %.2f, painting %.2f, painted objects %.2f\n", many, tMany / t50, dMany / d50,
                pMany / p50);
    return 0;
}
