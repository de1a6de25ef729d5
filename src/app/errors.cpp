/*
 * Runs a command and turns anything it throws into a message box, so callers only see true for
 * success or false for failure.
 */
#include "errors.h"

#include "dialogs.h"

bool runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const RivuError &e) {
        dialogs::message(e.text());
    } catch (const std::exception &e) {
        dialogs::message(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs::message(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}
