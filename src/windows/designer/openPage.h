#pragma once

#include <QString>

#include <functional>

// Opens a page of the program folder (the help page) in the desktop's browser.
// When that cannot happen — the page is missing, there is no browser, or the
// one there refuses to run — failed is called, later if need be, with a
// message for the user that names the page's path so they can open it
// themselves.
void openPage(const QString &path, const std::function<void(const QString &message)> &failed);
