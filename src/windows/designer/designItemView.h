#pragma once

#include <QWidget>

class DesignHistory;
class PanelHost;

// What the canvas and each component on it share: editing with the mouse. A
// left-button drag moves a movable item and a drag at an edge resizes a
// resizable one; a click selects it; a right-click offers the host's menu.
//
// During a drag only the widget moves; the place is given to the design when
// the button is released, snapped to the 10-pixel grid unless Ctrl was held
// as the drag began. A resize gives every new size to the design as it goes.
// From the press to the release a drag is one step the user can undo.
class DesignItemView : public QWidget
{
    Q_OBJECT
public:
    DesignItemView(DesignHistory &history, PanelHost *host, QWidget *parent);

    // The edge or corner zone of a point in the item's own coordinates:
    // dragging a zone other than Client resizes a resizable item.
    enum class HitZone { Client, TopLeft, TopRight, BottomRight, BottomLeft, Left, Top, Right, Bottom };
    HitZone hitTest(const QPoint &pos) const;
    // The nearest 10-pixel grid value of a coordinate (halves round up).
    static int snapValue(int v);
    // The red dotted frame of a selected item.
    void drawSelectionFrame(QPainter &painter) const;

protected:
    virtual bool movable() const = 0;
    virtual bool resizable() const = 0;
    // The drag of the item ended at its widget's place, or its edges were
    // dragged to the widget's present geometry.
    virtual void moved() {}
    virtual void resized() {}
    // A click on it, or the end of a drag.
    virtual void clicked() {}
    // Which of the host's menus a right-click shows.
    virtual bool offersCanvasMenu() const { return false; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    // The canvas keys are handled by the main window; the item keeps them
    // from scrolling the canvas area.
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    DesignHistory &history;
    PanelHost *host;

private:
    // The mouse gesture under way on this item.
    enum class Gesture { None, Pressed, Moving, Resizing };
    Gesture gesture = Gesture::None;
    HitZone gestureZone = HitZone::Client;
    QPoint pressGlobal;
    QRect startGeometry;
    bool noSnap = false;
};
