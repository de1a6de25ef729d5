#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace modal {

namespace {
Driver driver;
}

int exec(QDialog *window)
{
    if (driver) {
        // Runs inside the window's own loop, once the window is up.
        QPointer<QDialog> shown(window);
        Driver d = driver;
        QTimer::singleShot(0, window, [shown, d] {
            if (shown && shown->isVisible())
                d(shown);
        });
    }
    return window->exec();
}

void setDriver(Driver d)
{
    driver = std::move(d);
}

Driver currentDriver()
{
    return driver;
}

void keepUsable(QWidget *window)
{
    QWidget *top = QApplication::activeModalWidget();
    if (!top || top == window || top->isAncestorOf(window))
        return;
    const bool shown = window->isVisible();
    // A window on screen or placed by the program keeps its place; one never
    // placed is centred on its new owner when it shows.
    const bool placed = shown || window->testAttribute(Qt::WA_Moved);
    const QPoint at = window->pos();
    window->setParent(top, window->windowFlags());
    if (placed)
        window->move(at);
    if (shown)
        window->show();
}

} // namespace modal
