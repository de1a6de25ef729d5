#pragma once

#include "designItemView.h"

class Component;
class ChatDesign;

// One component of the design on the canvas: it draws the component as the
// visitor's chat shows it (boxes with their frames, the send button's caption
// or picture, a label's text, a picture, a palette with its drop-down arrow),
// frames it while it is selected and lets the user drag it and its edges.
// It follows the component: syncFromDesign puts it where the design says.
class ComponentView : public DesignItemView
{
    Q_OBJECT
public:
    ComponentView(Component &component, PanelHost *host, QWidget *canvas);

    Component &component() const { return shown; }
    // Takes the component's place and size and draws it anew.
    void syncFromDesign();

protected:
    bool movable() const override;
    bool resizable() const override;
    void moved() override;
    void resized() override;
    void clicked() override;
    void paintEvent(QPaintEvent *event) override;

private:
    Component &shown;
};
