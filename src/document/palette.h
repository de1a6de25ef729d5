#pragma once

#include "textBox.h"

// A drop-down palette of the chat window from which the visitor picks
// something to put into the message: emoticons or text acronyms. The design
// keeps at most one of each. Underneath it is a box like the input box; the
// chat file keeps only its place and size.
class Palette : public TextBox
{
public:
    // The name of its element in the chat file.
    virtual QString element() const = 0;

protected:
    explicit Palette(ComponentKind kind);
    QString buildChatFileText() override;
};

// The emoticon palette.
class EmoticonPalette : public Palette
{
public:
    EmoticonPalette();
    QString element() const override { return QStringLiteral("imodicons"); }
};

// The text-acronym palette.
class AcronymPalette : public Palette
{
public:
    AcronymPalette();
    QString element() const override { return QStringLiteral("texticons"); }
};
