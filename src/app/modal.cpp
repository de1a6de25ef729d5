#include "modal.h"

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

} // namespace modal
