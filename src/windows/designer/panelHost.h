#pragma once

class ChatDesign;
class Label;
class TextBox;
class ChatBox;
class SendButton;
class QMenu;

// Which component panel the property pages show under the chat's panel.
enum class ComponentPanel { None, Label, InputBox, ChatBox, SendButton };

// The window that shows the property panels and owns the two context menus:
// the canvas fills its panels and offers its menus through it.
class PanelHost
{
public:
    virtual ~PanelHost() = default;
    virtual void fillDesignPanel(ChatDesign *design) = 0;
    virtual void fillLabelPanel(Label *label) = 0;
    // The input box panel; the two palettes fill it too (hidden).
    virtual void fillInputBoxPanel(TextBox *box) = 0;
    virtual void fillChatBoxPanel(ChatBox *box) = 0;
    virtual void fillSendButtonPanel(SendButton *button) = 0;
    // Shows exactly the given component panel (None hides all four).
    virtual void showPanel(ComponentPanel panel) = 0;
    // The property pages turn to their first page ("Settings").
    virtual void showFirstPage() = 0;
    // The canvas menu (one item "Show Grid") and the component menu.
    virtual QMenu *canvasMenu() = 0;
    virtual QMenu *componentMenu() = 0;
    // Whether the canvas is on screen, so a newly selected component may take the keyboard focus.
    virtual bool canvasVisible() = 0;
};

// Set while the program itself fills panels: every panel change handler then
// does nothing.
extern bool panelsUpdating;

// Sets panelsUpdating for its lifetime and restores the previous value,
// however the scope is left.
class PanelsUpdatingGuard
{
public:
    PanelsUpdatingGuard() : previous(panelsUpdating) { panelsUpdating = true; }
    ~PanelsUpdatingGuard() { panelsUpdating = previous; }
    PanelsUpdatingGuard(const PanelsUpdatingGuard &) = delete;
    PanelsUpdatingGuard &operator=(const PanelsUpdatingGuard &) = delete;

private:
    bool previous;
};
