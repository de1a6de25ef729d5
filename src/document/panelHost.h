#pragma once

class FflashMovie;
class FflashLabel;
class FflashTextField;
class FflashTextField2;
class FflashButton;
class QMenu;
class QWidget;

// Which component panel the property pages show under the document's panel.
enum class ComponentPanel { None, Label, TextField, ChatBox, Button };

// The window that shows the property panels and owns the two context menus.
// The design objects fill their panels through it; without one (tests of the
// document alone, the command-line tools) they simply fill nothing.
class PanelHost
{
public:
    virtual ~PanelHost() = default;
    virtual void fillMoviePanel(FflashMovie *movie) = 0;
    virtual void fillLabelPanel(FflashLabel *label) = 0;
    // The input box panel; the two palettes fill it too.
    virtual void fillTextFieldPanel(FflashTextField *field) = 0;
    virtual void fillChatBoxPanel(FflashTextField2 *box) = 0;
    virtual void fillButtonPanel(FflashButton *button) = 0;
    // Shows exactly the given component panel (None hides all four).
    virtual void showPanel(ComponentPanel panel) = 0;
    // The property pages turn to their first page ("Settings").
    virtual void showFirstPage() = 0;
    // The canvas menu (one item "Show Grid") and the component menu.
    virtual QMenu *canvasMenu() = 0;
    virtual QMenu *componentMenu() = 0;
    // Whether the canvas is on screen, so a newly selected object may take the keyboard focus.
    virtual bool canvasVisible() = 0;
};

// The window that hosts the panels, or none.
extern PanelHost *panelHost;
// Set while the program itself fills panels, builds a document or reads a
// chat file: every panel change handler then does nothing.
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
