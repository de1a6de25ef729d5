#include "lib.h"

#include "errors.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

QString appDir;
QString tempDir;
QString swfDir;
QString phpDir;
QString buttonsDir;
QString backgroundsDir;
QString soundsDir;
QString imagesDir;

QString productTitle()
{
    return QStringLiteral("Marrowind Rivu Vivo 4.0");
}

QString getAppDir()
{
    return addBackslash(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString ensureFolder(const QString &path, bool emptyIt)
{
    QFileInfo info(path);
    if (!info.isDir()) {
        // QFileInfo of "a/b/" names "a/b" itself; its parent is "a".
        QString name = path;
        while (name.size() > 1 && (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))))
            name.chop(1);
        QFileInfo folderInfo(name);
        if (!QDir().mkdir(name)) {
            QString reason = folderInfo.absoluteDir().exists() ? QStringLiteral("File access denied.")
                                                               : QStringLiteral("Invalid filename.");
            throw IoError(QStringLiteral("Cannot create folder \"%1\". %2").arg(path, reason));
        }
    }
    if (emptyIt)
        deleteFiles(path, QStringLiteral("*.*"));
    return path;
}

void deleteFiles(const QString &folder, const QString &mask)
{
    // "*.*" is the everything-mask; as a Qt name filter it would skip names without a dot.
    QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    QDir dir(folder);
    const QStringList names =
        dir.entryList({filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
}

QString getMyDocumentsDir()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file dialog told to start in a folder that does not exist starts in
    // the last folder any dialog showed (often a picture folder inside the
    // program folder): the documents folder is made when missing, and the
    // home folder stands in when it cannot be.
    if (!docs.isEmpty() && !QDir().mkpath(docs))
        docs = QDir::homePath();
    if (docs.isEmpty())
        return QString();
    return addBackslash(QDir::toNativeSeparators(docs));
}

static bool endsWithSlash(const QString &s)
{
    return s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
}

QString addBackslash(const QString &s)
{
    if (s.isEmpty() || endsWithSlash(s))
        return s;
    return s + QDir::separator();
}

QString addSlash(const QString &s)
{
    if (s.isEmpty() || endsWithSlash(s))
        return s;
    return s + QLatin1Char('/');
}

void shellOpen(const QString &target)
{
    QUrl url;
    if (QFileInfo::exists(target))
        url = QUrl::fromLocalFile(target);
    else
        url = QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}

QString fileNamePart(const QString &path)
{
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

QString colorToHex(const QColor &c)
{
    QRgb v = c.rgb() & 0xFFFFFF;
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

int parseInt(const QString &text, bool *ok)
{
    *ok = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return 0;
    quint64 value = 0;
    for (; i < n; ++i) {
        int digit = -1;
        QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        if (digit < 0)
            return 0;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    qint64 result;
    if (base == 16) {
        // Hexadecimal covers the full 32 bits, as a colour or a flag word would.
        result = static_cast<qint32>(static_cast<quint32>(value));
        if (negative)
            result = -result;
    } else {
        result = negative ? -static_cast<qint64>(value) : static_cast<qint64>(value);
        if (result > INT_MAX || result < INT_MIN)
            return 0;
    }
    *ok = true;
    return static_cast<int>(result);
}

QColor hexToColor(const QString &s)
{
    bool ok;
    int v = parseInt(s, &ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

namespace {
struct Entity
{
    QLatin1String ch;
    QLatin1String entity;
};
// The ampersand goes first when escaping and last when unescaping, so that no
// entity is produced or consumed twice.
const Entity escapeOrder[] = {
    {QLatin1String("&"), QLatin1String("&amp;")},   {QLatin1String("<"), QLatin1String("&lt;")},
    {QLatin1String(">"), QLatin1String("&gt;")},    {QLatin1String("'"), QLatin1String("&apos;")},
    {QLatin1String("\""), QLatin1String("&quot;")},
};
const Entity unescapeOrder[] = {
    {QLatin1String("<"), QLatin1String("&lt;")},    {QLatin1String(">"), QLatin1String("&gt;")},
    {QLatin1String("'"), QLatin1String("&apos;")},  {QLatin1String("\""), QLatin1String("&quot;")},
    {QLatin1String("&"), QLatin1String("&amp;")},
};
} // namespace

QString xmlEscape(const QString &s)
{
    QString r = s;
    for (const Entity &e : escapeOrder)
        r.replace(e.ch, e.entity);
    return r;
}

QString xmlUnescape(const QString &s)
{
    QString r = s;
    for (const Entity &e : unescapeOrder)
        r.replace(e.entity, e.ch);
    return r;
}

namespace {
// Characters XML 1.0 can carry at all: tab, line feed, carriage return, and
// everything from U+0020 on except U+FFFE, U+FFFF and unpaired surrogates.
bool xmlCarries(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}
} // namespace

QString xmlCarried(const QString &s)
{
    bool clean = true;
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE) {
            clean = false;
            break;
        }
    if (clean)
        return s;
    QString r;
    r.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            r += c;
            r += s.at(++i);
        } else if (xmlCarries(c.unicode())) {
            r += c;
        }
    }
    return r;
}

namespace {
// Tab, line feed and carriage return as character references, so that the
// parser's attribute normalisation does not turn them into blanks.
QString withCharacterReferences(const QString &escaped)
{
    if (!escaped.contains(QLatin1Char('\t')) && !escaped.contains(QLatin1Char('\n')) &&
        !escaped.contains(QLatin1Char('\r')))
        return escaped;
    QString r;
    r.reserve(escaped.size() + 16);
    for (QChar c : escaped) {
        if (c == QLatin1Char('\t'))
            r += QLatin1String("&#9;");
        else if (c == QLatin1Char('\n'))
            r += QLatin1String("&#10;");
        else if (c == QLatin1Char('\r'))
            r += QLatin1String("&#13;");
        else
            r += c;
    }
    return r;
}
} // namespace

QString xmlPlainText(const QString &s)
{
    return withCharacterReferences(xmlEscape(xmlCarried(s)));
}

QString xmlTypedText(const QString &s)
{
    // The reader unescapes these texts once more after the parser. A text that
    // holds an entity itself ("&lt;" typed as four characters) is escaped once
    // more, so that unescape gives it back; any other text keeps its one
    // escape, so files of texts without entities stay as they always were.
    const QString text = xmlCarried(s);
    QString escaped = xmlEscape(text);
    if (xmlUnescape(text) != text)
        escaped = xmlEscape(escaped);
    return withCharacterReferences(escaped);
}

QString getAttrText(const QDomElement &e, const QString &name)
{
    if (e.isNull() || !e.hasAttribute(name))
        return QString();
    return e.attribute(name);
}

int getAttrInt(const QDomElement &e, const QString &name, int def)
{
    QString text = getAttrText(e, name);
    if (text.isEmpty())
        return def;
    bool ok;
    int v = parseInt(text, &ok);
    return ok ? v : def;
}
