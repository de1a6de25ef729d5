/*
 * Walks the text one code point at a time. Direction controls are dropped, other control
 * characters become blanks, and at most maxLength are kept. Blanks are then simplified, and the
 * result is HTML-escaped.
 */
#include "alertText.h"

#include <QList>

namespace {
// Marks that change the direction of the text around them.
bool directionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

QString plainAlertText(const QString &text, int maxLength)
{
    QString plain;
    plain.reserve(text.size());
    int kept = 0;
    bool cut = false;
    for (char32_t c : text.toUcs4()) {
        if (directionControl(c))
            continue;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            c = ' ';
        // Checked before appending: with maxLength 3, "abcd" gives "abc…", but "abc" gets no
        // ellipsis.
        if (kept == maxLength) {
            cut = true;
            break;
        }
        plain += QString::fromUcs4(&c, 1);
        ++kept;
    }
    plain = plain.simplified();
    if (cut)
        plain += QChar(0x2026);
    return plain.toHtmlEscaped();
}
