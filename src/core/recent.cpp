#include "recent.h"

#include <QFileInfo>

namespace {
// Holds the one listener that addRecent forwards entries to; setRecentListener replaces it, and
// entries that arrive while none is set are dropped.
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

QString recentEntryPath(const QString &entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    // Skips the colon and the blank after it: "Chat : /x.chat" gives "/x.chat".
    return entry.mid(colon + 2);
}

void addRecentTo(QStringList &list, const QString &entry)
{
    const qsizetype i = list.indexOf(entry);
    if (i < 0)
        list.prepend(entry);
    else
        list.swapItemsAt(0, i);
}

void pruneRecent(QStringList &list)
{
    // Walks backwards so removeAt never shifts an entry not yet checked.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString path = recentEntryPath(list.at(i));
        if (path.isEmpty() || !QFileInfo(path).isFile())
            list.removeAt(i);
    }
}
