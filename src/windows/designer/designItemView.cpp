// Editing the canvas and its components with the mouse.
#include "designItemView.h"

#include "designHistory.h"
#include "panelHost.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Width of the resize zones along the edges of an item.
constexpr int edgeZone = 5;
// The smallest size a mouse resize leaves, so the edge zones stay reachable.
constexpr int smallestSide = 2 * edgeZone;

Qt::CursorShape cursorFor(DesignItemView::HitZone zone)
{
    using Z = DesignItemView::HitZone;
    switch (zone) {
    case Z::TopLeft:
    case Z::BottomRight:
        return Qt::SizeFDiagCursor;
    case Z::TopRight:
    case Z::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Z::Left:
    case Z::Right:
        return Qt::SizeHorCursor;
    case Z::Top:
    case Z::Bottom:
        return Qt::SizeVerCursor;
    case Z::Client:
        break;
    }
    return Qt::ArrowCursor;
}
} // namespace

DesignItemView::DesignItemView(DesignHistory &history, PanelHost *host, QWidget *parent)
    : QWidget(parent), history(history), host(host)
{
    // Items are not marked opaque although they cover their area: Qt would
    // then rebuild the union of every opaque sibling's rectangle at each
    // move, which makes moving one item cost more the fuller the canvas is.
    // Only a selection gives the keyboard focus, so a click on the canvas or a
    // right-click on an item leaves the caret in a panel's edit box.
    setFocusPolicy(Qt::NoFocus);
}

int DesignItemView::snapValue(int v)
{
    // Down to the tens, up when the rest is 5 or more (division truncating
    // toward zero, so -13 gives -10).
    int base = (v / 10) * 10;
    if (v - base >= 5)
        base += 10;
    return base;
}

void DesignItemView::drawSelectionFrame(QPainter &painter) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0, Qt::SolidLine));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    QPen dotted(QColor(255, 0, 0), 0);
    dotted.setDashPattern({3, 3});
    painter.setPen(dotted);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.restore();
}

DesignItemView::HitZone DesignItemView::hitTest(const QPoint &pos) const
{
    const int x = pos.x(), y = pos.y(), W = width(), H = height();
    if (x < edgeZone && y < edgeZone)
        return HitZone::TopLeft;
    if (x > W - edgeZone && y < edgeZone)
        return HitZone::TopRight;
    if (x > W - edgeZone && y > H - edgeZone)
        return HitZone::BottomRight;
    if (x < edgeZone && y > H - edgeZone)
        return HitZone::BottomLeft;
    if (x < edgeZone)
        return HitZone::Left;
    if (y < edgeZone)
        return HitZone::Top;
    if (x > W - edgeZone)
        return HitZone::Right;
    if (y > H - edgeZone)
        return HitZone::Bottom;
    return HitZone::Client;
}

void DesignItemView::enterEvent(QEnterEvent *event)
{
    // Mouse moves without a button show the resize cursors at the edges.
    setMouseTracking(true);
    QWidget::enterEvent(event);
}

void DesignItemView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressGlobal = event->globalPosition().toPoint();
    startGeometry = geometry();
    const HitZone zone = resizable() ? hitTest(event->position().toPoint()) : HitZone::Client;
    if (zone != HitZone::Client) {
        gesture = Gesture::Resizing;
        gestureZone = zone;
        history.beginGesture(QStringLiteral("Resize"));
    } else {
        gesture = Gesture::Pressed;
    }
    event->accept();
}

void DesignItemView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal;
    if (!(event->buttons() & Qt::LeftButton) || gesture == Gesture::None) {
        const HitZone zone = resizable() ? hitTest(event->position().toPoint()) : HitZone::Client;
        if (zone == HitZone::Client)
            unsetCursor();
        else
            setCursor(cursorFor(zone));
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (gesture == Gesture::Pressed && movable()) {
        // The drag begins: whether Ctrl is held now decides the grid snap at its end.
        gesture = Gesture::Moving;
        noSnap = event->modifiers() & Qt::ControlModifier;
        history.beginGesture(QStringLiteral("Move"));
    }
    if (gesture == Gesture::Moving) {
        move(startGeometry.topLeft() + delta);
    } else if (gesture == Gesture::Resizing) {
        QRect r = startGeometry;
        switch (gestureZone) {
        case HitZone::TopLeft:
        case HitZone::Left:
        case HitZone::BottomLeft:
            r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - smallestSide));
            break;
        case HitZone::TopRight:
        case HitZone::Right:
        case HitZone::BottomRight:
            r.setWidth(std::max(r.width() + delta.x(), smallestSide));
            break;
        default:
            break;
        }
        switch (gestureZone) {
        case HitZone::TopLeft:
        case HitZone::Top:
        case HitZone::TopRight:
            r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - smallestSide));
            break;
        case HitZone::BottomLeft:
        case HitZone::Bottom:
        case HitZone::BottomRight:
            r.setHeight(std::max(r.height() + delta.y(), smallestSide));
            break;
        default:
            break;
        }
        setGeometry(r);
        resized();
    }
    event->accept();
}

void DesignItemView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || gesture == Gesture::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Gesture ended = gesture;
    gesture = Gesture::None;
    event->accept();
    switch (ended) {
    case Gesture::Moving:
        if (!noSnap)
            move(snapValue(x()), snapValue(y()));
        moved();
        update();
        clicked();
        history.endGesture();
        break;
    case Gesture::Resizing:
        // The design takes the final size and place.
        resized();
        history.endGesture();
        break;
    case Gesture::Pressed:
        // A click: a component selects itself; the canvas does nothing.
        if (rect().contains(event->position().toPoint()))
            clicked();
        break;
    case Gesture::None:
        break;
    }
}

void DesignItemView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        event->accept();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DesignItemView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!host)
        return;
    QMenu *m = offersCanvasMenu() ? host->canvasMenu() : host->componentMenu();
    if (m)
        m->popup(event->globalPos());
}
