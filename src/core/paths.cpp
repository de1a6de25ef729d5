/*
 * Splits paths into folder, name and base name, and strips the characters that user-typed names
 * cannot hold. Slash and backslash both count as separators on every platform, so a path written
 * on either system splits the same way.
 */
#include "paths.h"

#include <QDir>

#include <algorithm>

static bool endsWithSlash(const QString &s)
{
    return s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
}

QString withFolderSeparator(const QString &s)
{
    if (s.isEmpty() || endsWithSlash(s))
        return s;
    return s + QDir::separator();
}

QString withWebSlash(const QString &s)
{
    if (s.isEmpty() || endsWithSlash(s))
        return s;
    return s + QLatin1Char('/');
}

QString fileNamePart(const QString &path)
{
    // With no separator, cut is -1 and the whole path is the name; "a/b\c.txt" cuts at 3, giving
    // "c.txt".
    qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString folderPart(const QString &path)
{
    qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

bool isPlainFileName(const QString &name)
{
    // The ".." test is a substring test, so "a..b" is refused too.
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) && !name.contains(QLatin1String(".."));
}

QString fileBaseName(const QString &path)
{
    QString name = fileNamePart(path);
    qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

static QString removeAndTrim(QString s, QLatin1String chars)
{
    // Characters are removed before trimming, so " a*" ends as "a"; every code unit up to 32
    // counts as blank.
    s.removeIf([&](QChar c) { return QLatin1String(chars).contains(c); });
    qsizetype start = 0, end = s.size();
    while (start < end && s.at(start).unicode() <= 32)
        ++start;
    while (end > start && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(start, end - start);
}

QString cleanFileName(const QString &s)
{
    return removeAndTrim(s, QLatin1String("*/:<>?\\|"));
}

QString cleanFolderPath(const QString &s)
{
    return removeAndTrim(s, QLatin1String("*<>?|"));
}
