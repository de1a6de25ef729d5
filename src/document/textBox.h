#pragma once

#include "textComponent.h"

// A box of the chat window with a background: the input box in which the
// visitor types and the chat box in which the conversation scrolls. The send
// button is one too. The chat file keeps each box's fields as attributes of
// its root, every name after the box's prefix.
class TextBox : public TextComponent
{
public:
    QColor backgroundColor;
    // The most characters the visitor may type.
    int maxChars = 0;

    void setBackgroundColor(const QColor &v);
    // A size is between 0 and ChatDesign::largestSide.
    void setWidth(int v);
    void setHeight(int v);
    void setMaxChars(int v);
    void resizeTo(QRect r) override;

    // Attribute name prefix of the box in the chat file.
    virtual QString prefix() const { return QString(); }

protected:
    explicit TextBox(ComponentKind kind);
    QString buildChatFileText() override;
};

// The input box in which the visitor types.
class InputBox : public TextBox
{
public:
    InputBox();
    QString prefix() const override { return QStringLiteral("tf"); }
};

// The chat box in which the conversation scrolls.
class ChatBox : public TextBox
{
public:
    ChatBox();
    QString prefix() const override { return QStringLiteral("cf"); }
};
