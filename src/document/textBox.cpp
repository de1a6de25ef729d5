/*
 * Sets the boxes' defaults, keeps their sizes between 0 and ChatDesign::largestSide, and writes a
 * box's fields as attributes named after its prefix.
 */
#include "textBox.h"

#include "chatDesign.h"
#include "designFields.h"
#include "xmlLines.h"

#include <algorithm>

TextBox::TextBox(ComponentKind kind) : TextComponent(kind)
{
    resizable = true;
    backgroundColor = Qt::white;
    maxChars = 0;
    width = 225;
    height = 20;
    x = 10;
    y = 270;
    // This clears the text that TextComponent set, so boxes start empty.
    text.clear();
}

void TextBox::setBackgroundColor(const QColor &v)
{
    backgroundColor = v;
    changed();
}

void TextBox::setWidth(int v)
{
    // A negative width becomes 0, and a width above the largest side becomes largestSide.
    width = std::clamp(v, 0, ChatDesign::largestSide);
    changed();
}

void TextBox::setHeight(int v)
{
    height = std::clamp(v, 0, ChatDesign::largestSide);
    changed();
}

void TextBox::setMaxChars(int v)
{
    maxChars = v;
    changed();
}

void TextBox::resizeTo(QRect r)
{
    // A pure move skips the two size setters and their changed() calls.
    if (r.width() != width || r.height() != height) {
        setWidth(r.width());
        setHeight(r.height());
    }
    // Resizing at the left or top edge moves the box too.
    moveTo(r.x(), r.y());
}

QString TextBox::buildChatFileText()
{
    XmlLines x;
    writeFields(x, boxFields, *this, prefix());
    x.empty();
    return x.result;
}

InputBox::InputBox() : TextBox(ComponentKind::InputBox) {}

ChatBox::ChatBox() : TextBox(ComponentKind::ChatBox)
{
    width = 280;
    height = 250;
    x = 10;
    y = 10;
}
