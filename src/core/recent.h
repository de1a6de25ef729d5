#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The start dialog's list of recent chats. Each entry reads
// "name : full path of the chat file"; every save hands its entry to
// addRecent. The list itself lives in the start dialog; until it exists,
// entries go to the listener set here (if any).
void addRecent(const QString &entry);
void setRecentListener(std::function<void(const QString &)> listener);

// The chat file of an entry: everything after its first colon and the blank
// that follows it (chat names never hold a colon).
QString recentEntryPath(const QString &entry);
// Puts an entry at the top of the list: a new entry is inserted first; an
// entry already listed changes places with the first one, the others keep
// theirs (A, B, C and C again give C, B, A).
void addRecentTo(QStringList &list, const QString &entry);
// Drops the entries whose chat file is gone.
void pruneRecent(QStringList &list);
