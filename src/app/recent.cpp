/*
 * Passes each recent entry to the listener set last; with no listener set, the entry is dropped.
 */
#include "recent.h"

namespace {
std::function<void(const QString &)> listener;
}

void addRecent(const QString &entry)
{
    if (listener)
        listener(entry);
}

void setRecentListener(std::function<void(const QString &)> l)
{
    listener = std::move(l);
}
