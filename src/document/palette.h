#pragma once

#include "component.h"

// A drop-down palette of the chat window from which the visitor picks
// something to put into the message: emoticons or text acronyms. The design
// keeps at most one of each.
class Palette : public Component
{
public:
    void setWidth(int v);
    void setHeight(int v);
    void resizeTo(QRect r) override;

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
