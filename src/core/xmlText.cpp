#include "xmlText.h"

#include "numberText.h"

#include <QDomElement>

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
    {QLatin1String("<"), QLatin1String("&lt;")},   {QLatin1String(">"), QLatin1String("&gt;")},
    {QLatin1String("'"), QLatin1String("&apos;")}, {QLatin1String("\""), QLatin1String("&quot;")},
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

QString attributeText(const QDomElement &e, const QString &name)
{
    if (e.isNull() || !e.hasAttribute(name))
        return QString();
    return e.attribute(name);
}

int attributeNumber(const QDomElement &e, const QString &name, int def)
{
    QString text = attributeText(e, name);
    if (text.isEmpty())
        return def;
    bool ok;
    int v = parseInt(text, &ok);
    return ok ? v : def;
}
