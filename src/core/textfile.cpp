/*
 * Writes the text as UTF-8 through QSaveFile, which replaces the target only on commit, and turns
 * each failure into an IoError naming the path.
 */
#include "textfile.h"

#include "errors.h"

#include <QSaveFile>

void writeTextFile(const QString &path, const QString &text)
{
    auto fail = [&](const QString &reason) {
        throw IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    };
    if (path.isEmpty())
        fail(QStringLiteral("The file name is empty."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    const QByteArray bytes = text.toUtf8();
    // A short write fails too, so the file is never committed.
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
}
