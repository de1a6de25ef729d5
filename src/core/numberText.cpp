/*
 * Converts colours and integers to and from their text form. parseInt reads an optional sign, a
 * "$" or "0x" prefix and digits, and reports failure through ok without throwing; hexToColor turns
 * that failure into a ConvertError, and colorToHex writes the "0x" form that hexToColor reads
 * back.
 */
#include "numberText.h"

#include "errors.h"

QString colorToHex(const QColor &c)
{
    // The mask drops alpha; blue 16 alone gives "10", padded to "0x000010".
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
    // Empty text, or a sign or prefix with no digits after it, fails here: "0x" gives 0 with ok
    // false.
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
        // Checked after each digit, so value never passes 32 bits before the next multiplication.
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
        // Decimal keeps the signed range: "4294967295" gets through the digit loop but exceeds
        // INT_MAX and fails.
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
