#pragma once

#include <QColor>
#include <QString>

// Numbers and colours as the chat file and the settings write them.

// "0x" and six upper-case hex digits, red, green, blue.
QString colorToHex(const QColor &c);
// Reads decimal, "0x..." or "$..." as 0xRRGGBB. Throws ConvertError when the
// text is not a number.
QColor hexToColor(const QString &s);
// Integer in the program's number syntax: leading blanks, optional sign,
// decimal or hexadecimal with "0x"/"$". Sets ok to false when it is not one.
int parseInt(const QString &s, bool *ok);
