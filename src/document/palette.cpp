#include "palette.h"

#include "designFields.h"
#include "xmlLines.h"

Palette::Palette(ComponentKind kind) : Component(kind)
{
    resizable = true;
    deletable = true;
    width = 75;
    height = 20;
}

void Palette::setWidth(int v)
{
    width = v;
    changed();
}

void Palette::setHeight(int v)
{
    height = v;
    changed();
}

void Palette::resizeTo(QRect r)
{
    if (r.width() != width || r.height() != height) {
        setWidth(r.width());
        setHeight(r.height());
    }
    moveTo(r.x(), r.y());
}

QString Palette::buildChatFileText()
{
    XmlLines x;
    x.line(QLatin1Char('<') + element() + QLatin1Char(' '));
    writeFields(x, paletteFields, *this);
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
