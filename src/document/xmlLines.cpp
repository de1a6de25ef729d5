/*
 * Appends to result in the chat file's layout: each call adds text ending in CR LF, and each typed
 * attr overload turns its value into text before the string overload writes it.
 */
#include "xmlLines.h"

#include "numberText.h"
#include "xmlText.h"

XmlLines &XmlLines::line(const QString &text)
{
    result += text;
    result += QLatin1String("\r\n");
    return *this;
}

XmlLines &XmlLines::attr(const char *name, const QString &escapedValue)
{
    result += QLatin1String("  ");
    result += QLatin1String(name);
    result += QLatin1String("=\"");
    // The value goes in as given, so callers pass it already escaped; text and plain do the
    // escaping for them.
    result += escapedValue;
    result += QLatin1String("\"\r\n");
    return *this;
}

XmlLines &XmlLines::attr(const char *name, int value)
{
    return attr(name, QString::number(value));
}

XmlLines &XmlLines::attr(const char *name, bool value)
{
    return attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

XmlLines &XmlLines::attr(const char *name, const QColor &value)
{
    return attr(name, colorToHex(value));
}

XmlLines &XmlLines::text(const char *name, const QString &value)
{
    return attr(name, xmlTypedText(value));
}

XmlLines &XmlLines::plain(const char *name, const QString &value)
{
    return attr(name, xmlPlainText(value));
}

XmlLines &XmlLines::empty()
{
    result += QLatin1String("\r\n");
    return *this;
}
