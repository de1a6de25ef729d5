/*
 * Gives both palettes a resizable, deletable 75 by 20 box, and writes each as the element that
 * element() names, with the palette fields as its attributes.
 */
#include "palette.h"

#include "designFields.h"
#include "xmlLines.h"

Palette::Palette(ComponentKind kind) : TextBox(kind)
{
    resizable = true;
    deletable = true;
    width = 75;
    height = 20;
}

QString Palette::buildChatFileText()
{
    XmlLines x;
    x.line(QLatin1Char('<') + element() + QLatin1Char(' '));
    writeFields(x, paletteFields, *this);
    // The closing tag is followed by one blank line.
    x.line(QStringLiteral("></") + element() + QLatin1Char('>')).empty();
    return x.result;
}

EmoticonPalette::EmoticonPalette() : Palette(ComponentKind::EmoticonPalette)
{
    x = 20;
    y = 20;
}

AcronymPalette::AcronymPalette() : Palette(ComponentKind::AcronymPalette)
{
    x = 10;
    y = 10;
}
