#pragma once

#include <functional>

class QDialog;
class QWidget;

// Every window the program shows modally (start dialog, tips, about box,
// wizards) goes through here. A test installs a driver that is handed each
// such window once it runs its own event loop, clicks through it and closes
// it, so no test ever waits on a window nobody answers.
namespace modal {

using Driver = std::function<void(QDialog *window)>;

// Shows the window modally; returns its result code.
int exec(QDialog *window);
// Installs a driver in place of the user; an empty one restores the user.
void setDriver(Driver driver);
Driver currentDriver();

// Lets a window the program shows without waiting on it (the server manager,
// the upload window) be used while a modal window waits below it, as when a
// wizard hands its files to the upload: the window goes under the modal
// window on top. Call before showing it.
void keepUsable(QWidget *window);

} // namespace modal
