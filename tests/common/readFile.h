#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a file, read whole. A file that cannot be read gives a text
// naming it instead: a comparison with it fails and says which file it was,
// and two missing files never compare equal.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + '>';
    return f.readAll();
}
