/*
 * Turns a server's folder listing into entries, and builds absolute and address-ready remote
 * paths, from text alone. parseListing tries each line as Unix style, then as MS-DOS style, and
 * otherwise takes the whole line as the name. resolvePath and encodePath share no state and need
 * no call order.
 */
#include "ftpListing.h"

#include <QStringList>
#include <QUrl>

QList<FtpItem> parseListing(const QByteArray &data)
{
    QList<FtpItem> items;
    for (const QByteArray &raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("total ")))
            continue;
        FtpItem item;
        item.line = line;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Unix style needs at least nine fields and a known type letter first.
        if (f.size() >= 9 && QStringLiteral("-dlcbps").contains(line.at(0))) {
            item.isFolder = line.at(0) == QLatin1Char('d');
            item.size = f[4].toLongLong();
            // The name is everything after the eighth field, blanks included.
            int pos = 0;
            for (int i = 0; i < 8; ++i) {
                // Each field is searched from where the last one ended, which skips runs of
                // blanks. For "drwxr-xr-x 2 u g 4096 Dec 11 15:23 my file", pos ends after
                // "15:23", so the name is "my file".
                pos = line.indexOf(f[i], pos) + f[i].size();
            }
            item.name = line.mid(pos).trimmed();
            if (line.at(0) == QLatin1Char('l') && item.name.contains(QLatin1String(" -> ")))
                item.name = item.name.section(QLatin1String(" -> "), 0, 0);
        } else if (f.size() >= 4 && f[0].size() >= 8 && f[0].at(2) == QLatin1Char('-')) {
            // MS-DOS style: the first field looks like a date such as "12-11-26", and the third is
            // <DIR> or a size.
            item.isFolder = f[2] == QLatin1String("<DIR>");
            item.size = item.isFolder ? 0 : f[2].toLongLong();
            // The search starts no earlier than the date and time lengths, so a third field that
            // also appears inside them is not matched there.
            item.name = line.mid(line.indexOf(f[2], f[0].size() + f[1].size()) + f[2].size()).trimmed();
        } else {
            item.name = line.trimmed();
        }
        if (item.name == QLatin1String(".") || item.name == QLatin1String(".."))
            continue;
        items.append(item);
    }
    return items;
}

QString resolvePath(const QString &current, const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.startsWith(QLatin1Char('/')))
        p = current + QLatin1Char('/') + p;
    QStringList out;
    for (const QString &part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // ".." at the root is dropped, so "/../a" gives "/a"; an empty result gives "/".
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(part);
    }
    return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

QString encodePath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    // Splitting first keeps the separators unencoded, so "/a b" becomes "/a%20b".
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}
