#pragma once

#include "textComponent.h"

// A free text label. It always takes the size of its text, as measured with
// the design's font: in a program with Qt's GUI whenever the text or the font
// changes; without it (the command-line tools) the size stays the one the
// chat file gave it.
class Label : public TextComponent
{
public:
    Label();

    // Gives the label the measured size of its text.
    void fitToText();
    // While set, text and font changes do not measure the text; whoever sets
    // it calls fitToText once at the end (the reader does, for speed).
    bool holdFit = false;

    // Whether texts can be measured here: Qt's GUI is running.
    static bool canMeasure();

protected:
    QString buildChatFileText() override;
    void textOrFontChanged() override
    {
        if (!holdFit)
            fitToText();
    }
};
