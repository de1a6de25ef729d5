#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// What a remote folder looks like to us: the entries of its listing, and the
// paths we name files and folders on the server by. Plain functions of text,
// with no connection behind them: remote paths are absolute, separated by '/',
// and never end with one (apart from the root itself).

// One entry of a remote folder listing.
struct FtpItem
{
    QString name;
    qint64 size = 0;
    bool isFolder = false;
    QString line; // the listing line as the server sent it
};

// The entries of a listing as the server sent it: Unix-style lines
// ("drwxr-xr-x 2 user group 4096 Dec 11 15:23 name") and the MS-DOS style some
// Windows servers send ("12-11-26 03:24PM <DIR> name"); a line in neither style
// is taken whole as a name. "." and ".." and the "total" line are left out.
QList<FtpItem> parseListing(const QByteArray &data);

// An absolute remote path from the current folder and a relative or absolute
// one; backslashes count as separators, "." and ".." are resolved, and ".."
// never climbs above the root.
QString resolvePath(const QString &current, const QString &path);

// A remote path as it goes into an address: each part percent-encoded, the
// separators kept.
QString encodePath(const QString &path);

Q_DECLARE_METATYPE(FtpItem)
