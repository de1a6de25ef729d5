#pragma once

#include <QRect>
#include <QString>

class ChatDesign;

// The kinds of component a chat window is made of.
enum class ComponentKind { InputBox, ChatBox, SendButton, Label, Picture, EmoticonPalette, AcronymPalette };

// One component of the chat window being designed: where it lies on the
// chat, what the user may do with it on the canvas, and whether it changed
// since the last save. Its kind adds the fields the chat file holds of it.
//
// A component belongs to the design that made it, which frees it. A change
// made through a setter marks the component and its design modified and
// tells the design's views (ChatDesign::componentChanged); undo sets the
// fields directly and tells the views once at the end.
class Component
{
public:
    virtual ~Component();
    Component(const Component &) = delete;
    Component &operator=(const Component &) = delete;

    ComponentKind kind() const { return ownKind; }
    // Names the component within its design for as long as the design lives,
    // also across its deletion and re-creation by undo.
    quint64 id() const { return ownId; }
    ChatDesign *design() const { return owner; }

    // Place and size on the chat, in pixels from its top left.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QRect geometry() const { return QRect(x, y, width, height); }

    // What the user may do with it on the canvas: drag it, drag its edges, delete it.
    bool movable = true;
    bool resizable = true;
    bool deletable = false;
    // Part of the selection: the canvas frames it.
    bool selected = false;
    // Changed since the last save.
    bool modified = false;

    void setX(int v);
    void setY(int v);
    // Takes the place a drag on the canvas left it at; nothing changes when it
    // is the same.
    void moveTo(int newX, int newY);
    // Takes the place and size a drag of its edges left it with. Only the
    // kinds whose size the user sets (the boxes, the send button without a
    // picture, the palettes) take it; the others keep their size.
    virtual void resizeTo(QRect r);

    // Written as a child element of the chat file's root (labels, pictures,
    // palettes) or as attributes of the root (the two boxes and the send button).
    bool childElement() const;
    // The component's text in the chat file, built anew after a change.
    QString chatFileText();

protected:
    explicit Component(ComponentKind kind);
    virtual QString buildChatFileText() = 0;
    // Marks the component and its design modified and tells the design's views.
    void changed();

private:
    friend class ChatDesign;
    ComponentKind ownKind;
    quint64 ownId = 0;
    ChatDesign *owner = nullptr;
    QString textKept;
};
