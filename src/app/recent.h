#pragma once

#include <QString>

#include <functional>

// The start dialog's list of recent chats. Each entry reads
// "name : full path of the chat file". The list itself lives in the start
// dialog; until it exists, entries go to the listener set here (if any).
void addRecent(const QString &entry);
void setRecentListener(std::function<void(const QString &)> listener);
