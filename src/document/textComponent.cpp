/*
 * Each setter stores its value and ends in changed(); text and font setters first call
 * textOrFontChanged, so a label can measure again. displayFont turns the stored font words and
 * drawnSize into a QFont.
 */
#include "textComponent.h"

TextComponent::TextComponent(ComponentKind kind) : Component(kind)
{
    alpha = 100;
    text = QStringLiteral("Your Text Here");
    fontColor = QColor(0, 0, 0);
    fontWeight = QStringLiteral("normal");
    fontStyle = QStringLiteral("normal");
    fontName = QStringLiteral("Arial");
    fontSize = 10;
    drawnSize = 10;
}

void TextComponent::setText(const QString &v)
{
    text = v;
    // textOrFontChanged runs first, so a label already has its new size when changed() is called.
    textOrFontChanged();
    changed();
}

void TextComponent::setFontColor(const QColor &v)
{
    fontColor = v;
    changed();
}

void TextComponent::setFontWeight(const QString &v)
{
    fontWeight = v;
    textOrFontChanged();
    changed();
}

void TextComponent::setFontStyle(const QString &v)
{
    fontStyle = v;
    textOrFontChanged();
    changed();
}

void TextComponent::setFontName(const QString &v)
{
    fontName = v;
    textOrFontChanged();
    changed();
}

void TextComponent::setFontSize(int v)
{
    fontSize = v;
    // Sizes are pixels, as in the visitor's browser; a size of none keeps the last one.
    if (v > 0)
        drawnSize = v;
    textOrFontChanged();
    changed();
}

void TextComponent::setAlpha(int v)
{
    alpha = v;
    changed();
}

QFont TextComponent::displayFont() const
{
    QFont font;
    font.setFamily(fontName);
    font.setBold(bold());
    font.setItalic(italic());
    font.setPixelSize(drawnSize);
    return font;
}
