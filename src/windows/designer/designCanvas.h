#pragma once

#include "designItemView.h"

#include <QHash>
#include <QImage>

class ChatDesign;
class Component;
class ComponentView;

// The canvas on which a design is edited: the chat at its size with its
// background and border, the 10-pixel dot grid, and a ComponentView for each
// component, stacked in the design's order (the last on top). It follows the
// design through the design's signals, and its edges resize the chat.
//
// The background, border and grid are drawn into a back buffer, drawn again
// only when what they are drawn from changes; a chat larger than
// backBufferLimit pixels gets no buffer and is drawn area by area.
class DesignCanvas : public DesignItemView
{
    Q_OBJECT
public:
    DesignCanvas(ChatDesign &design, PanelHost *host, QWidget *parent = nullptr);
    ~DesignCanvas() override;

    ChatDesign &design() const { return shown; }
    // The view of a component, or none.
    ComponentView *viewOf(const Component *component) const;

    // The dot grid is the canvas's, not the design's: the chat file does not keep it.
    bool showGrid() const { return grid; }
    void setShowGrid(bool v);

    // Draws background, border and grid of one area of the chat, in chat
    // coordinates; blankFirst starts from white where no background is drawn.
    void paintCanvasArea(QPainter &p, const QRect &area, bool blankFirst) const;
    static constexpr qint64 backBufferLimit = qint64(16) * 1024 * 1024;
    // Whether the background is drawn from the back buffer (false for a chat
    // larger than backBufferLimit pixels, until it is first painted).
    bool drawsFromBuffer() const { return !backBuffer.isNull(); }

protected:
    bool movable() const override { return false; }
    bool resizable() const override { return true; }
    void resized() override;
    bool offersCanvasMenu() const override { return true; }
    void paintEvent(QPaintEvent *event) override;

private:
    ChatDesign &shown;
    bool grid = true;
    QHash<const Component *, ComponentView *> views;
    // Off-screen image of background, border and grid, and what it was last drawn from.
    QImage backBuffer;
    QByteArray backBufferKey;

    void addView(Component *component);
    void removeView(Component *component);
    // Every view where the design says, stacked in the design's order.
    void syncAll();
    void showSelection();
    void paintBackBuffer();
};
