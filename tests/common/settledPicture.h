#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <functional>

// A window's picture once it stops changing: picture() is taken every 100 ms
// until two in a row are the same, for at most timeoutMs. Gives the last one;
// settled tells whether two were the same in time.
inline QImage settledPicture(const std::function<QImage()> &picture, bool *settled = nullptr, int timeoutMs = 5000)
{
    QImage shot = picture();
    QElapsedTimer since;
    since.start();
    const bool same = QTest::qWaitFor(
        [&] {
            if (since.elapsed() < 100)
                return false;
            since.restart();
            const QImage next = picture();
            const bool unchanged = next == shot;
            shot = next;
            return unchanged;
        },
        timeoutMs);
    if (settled)
        *settled = same;
    return shot;
}
