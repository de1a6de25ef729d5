// Drawing the canvas and its components, and editing them with the mouse.
#include "flashComponents.h"
#include "designHistory.h"
#include "flashDoc.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include <cstring>

namespace {
// Colours of the box and button frames.
const QColor frameGrey(153, 153, 145);
const QColor lightFrame(221, 221, 213);
const QColor bottomShade(238, 238, 238);
const QColor topShade(204, 204, 196);
const QColor topLine(119, 119, 111);
const QColor buttonFace(248, 248, 248);
const QColor selectionRed(255, 0, 0);

// Width of the resize zones along the edges of an object.
constexpr int edgeZone = 5;
// The smallest size a mouse resize leaves, so the edge zones stay reachable.
constexpr int smallestSide = 2 * edgeZone;

// The dotted pen of the canvas: three pixels on, three off.
QPen dottedPen(const QColor &c)
{
    QPen pen(c, 0);
    pen.setDashPattern({3, 3});
    return pen;
}

// A horizontal or vertical line from a to b, b itself not drawn.
void lineTo(QPainter &p, int x1, int y1, int x2, int y2, const QColor &c)
{
    if (x1 == x2 && y1 == y2)
        return;
    if (y1 == y2) {
        int from = x1 < x2 ? x1 : x2 + 1;
        p.fillRect(from, y1, std::abs(x2 - x1), 1, c);
    } else {
        int from = y1 < y2 ? y1 : y2 + 1;
        p.fillRect(x1, from, 1, std::abs(y2 - y1), c);
    }
}

// The fill and lines of a box; W is where the frame closes on the right,
// fullW the width of the control.
void paintBoxFrame(QPainter &p, const QColor &bg, int W, int H, int fullW)
{
    p.fillRect(0, 0, fullW, H, bg);
    lineTo(p, 0, 0, 0, H, frameGrey);
    lineTo(p, W - 1, 0, W - 1, H, frameGrey);
    lineTo(p, 1, 2, 1, H - 1, lightFrame);
    lineTo(p, W - 2, 1, W - 2, H - 1, lightFrame);
    lineTo(p, 1, H - 1, W - 1, H - 1, lightFrame);
    lineTo(p, 2, H - 2, W - 2, H - 2, bottomShade);
    lineTo(p, 1, 1, W - 2, 1, topShade);
    lineTo(p, 1, 0, W - 1, 0, topLine);
}

// A small picture from rows of letters: G frame grey, L light frame,
// F button face, W white, anything else transparent.
QImage pixelPicture(std::initializer_list<const char *> rows)
{
    const int h = int(rows.size());
    const int w = int(std::strlen(*rows.begin()));
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; x < w && row[x]; ++x) {
            switch (row[x]) {
            case 'G':
                img.setPixelColor(x, y, frameGrey);
                break;
            case 'L':
                img.setPixelColor(x, y, lightFrame);
                break;
            case 'F':
                img.setPixelColor(x, y, buttonFace);
                break;
            case 'W':
                img.setPixelColor(x, y, Qt::white);
                break;
            default:
                break;
            }
        }
        ++y;
    }
    return img;
}

// The four rounded corners of the send button (top left 5 by 5, top right
// 5 by 5, bottom right 4 by 5, bottom left 4 by 4).
const QImage &cornerTopLeft()
{
    static const QImage img = pixelPicture({"...GG", ".GGWW", ".GLLL", "GWLFF", "GWLFF"});
    return img;
}
const QImage &cornerTopRight()
{
    static const QImage img = pixelPicture({"GG...", "WWGG.", "LLLG.", "FFLWG", "FFLWG"});
    return img;
}
const QImage &cornerBottomRight()
{
    static const QImage img = pixelPicture({"FLWG", "LLG.", "WG..", "G...", "...."});
    return img;
}
const QImage &cornerBottomLeft()
{
    static const QImage img = pixelPicture({"GWLF", "GWLL", ".GWW", "..GG"});
    return img;
}

// The palettes' drop-down arrow, 18 by 21.
const QImage &dropDownArrow()
{
    static const QImage img = [] {
        QImage i(18, 21, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 21);
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, QColor(214, 214, 208));
        p.setPen(QPen(frameGrey, 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 17, 19), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(77, 77, 77));
        const QPointF tri[] = {{5, 8}, {13, 8}, {9, 13}};
        p.drawPolygon(tri, 3);
        return i;
    }();
    return img;
}

// Grid snap of one coordinate: down to the tens, up when the rest is 5 or more
// (division truncating toward zero, so -13 gives -10).
int snapValue(int v)
{
    int base = (v / 10) * 10;
    if (v - base >= 5)
        base += 10;
    return base;
}

Qt::CursorShape cursorFor(FflashObjectBaseClass::HitZone zone)
{
    using Z = FflashObjectBaseClass::HitZone;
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

// --------------------------------------------------------------------------
// Drawing

void FflashObjectBaseClass::paint(QPainter &painter)
{
    painter.fillRect(rect(), palette().window());
    if (isSelected)
        drawSelectionFrame(painter);
}

void FflashObjectBaseClass::drawSelectionFrame(QPainter &painter)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0, Qt::SolidLine));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.setPen(dottedPen(selectionRed));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.restore();
}

void FflashObjectBaseClass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter);
}

void FflashLabel::fitToText()
{
    // Looking a font up is the costly part of measuring; labels mostly share
    // a few fonts, so the metrics of the last one are kept.
    static std::optional<QFont> lastFont;
    static std::optional<QFontMetrics> lastMetrics;
    static const bool released = [] {
        // Fonts must not outlive the application object.
        qAddPostRoutine([] {
            lastMetrics.reset();
            lastFont.reset();
        });
        return true;
    }();
    Q_UNUSED(released);
    const QFont f = displayFont();
    if (!lastMetrics || !lastFont || !(f == *lastFont)) {
        lastFont = f;
        lastMetrics.emplace(f);
    }
    const QFontMetrics &fm = *lastMetrics;
    int w = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    int h = fm.height();
    if (w != width() || h != height())
        resize(w, h);
}

void FflashLabel::paint(QPainter &painter)
{
    fitToText();
    // Transparent: whatever lies beneath (the canvas, a box, a picture) shows
    // around the text, as in the visitor's chat.
    const QFont f = displayFont();
    painter.setFont(f);
    painter.setPen(fontColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QPoint(0, QFontMetrics(f).ascent()), text);
    if (isSelected)
        drawSelectionFrame(painter);
}

void FflashTextField::paint(QPainter &painter)
{
    paintBoxFrame(painter, bgColor, width(), height(), width());
    if (isSelected)
        drawSelectionFrame(painter);
}

void FflashButton::paint(QPainter &painter)
{
    const int W = width(), H = height();
    if (!imageName.isEmpty() && picture && !picture->isNull()) {
        painter.drawImage(0, 0, *picture);
        if (isSelected)
            drawSelectionFrame(painter);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    lineTo(painter, 0, 3, 0, H - 3, frameGrey);
    lineTo(painter, W - 1, 3, W - 1, H - 4, frameGrey);
    lineTo(painter, 3, 0, W - 5, 0, frameGrey);
    lineTo(painter, 3, H - 1, W - 4, H - 1, frameGrey);
    // The inner rectangle from 2,2 to W-2,H-2, its right and bottom edges exclusive.
    painter.setPen(QPen(lightFrame, 0));
    painter.setBrush(buttonFace);
    painter.drawRect(2, 2, W - 5, H - 5);
    painter.drawImage(0, 0, cornerTopLeft());
    painter.drawImage(W - 5, 0, cornerTopRight());
    painter.drawImage(W - 4, H - 4, cornerBottomRight());
    painter.drawImage(0, H - 4, cornerBottomLeft());
    painter.setBrush(Qt::NoBrush);
    const QFont f = displayFont();
    painter.setFont(f);
    painter.setPen(fontColor);
    const QFontMetrics fm(f);
    const int tx = (W - fm.horizontalAdvance(text)) / 2 + 1;
    const int ty = (H - fm.height()) / 2 + 1;
    painter.drawText(QPoint(tx, ty + fm.ascent()), text);
    if (isSelected)
        drawSelectionFrame(painter);
}

void FflashImage::paint(QPainter &painter)
{
    // A picture's transparent parts show what lies beneath.
    if (!imageName.isEmpty() && picture && !picture->isNull())
        painter.drawImage(0, 0, *picture);
    if (isSelected)
        drawSelectionFrame(painter);
}

static void paintPalette(FflashTextField *palette, QPainter &painter)
{
    const int W = palette->width(), H = palette->height();
    paintBoxFrame(painter, palette->bgColor, W - 18, H, W);
    painter.drawImage(W - 18, 0, dropDownArrow());
    if (palette->isSelected)
        palette->drawSelectionFrame(painter);
}

void Fimodicons::paint(QPainter &painter)
{
    paintPalette(this, painter);
}

void Ftexticons::paint(QPainter &painter)
{
    paintPalette(this, painter);
}

void FflashMovie::paintBackBuffer()
{
    const int W = width(), H = height();
    // Everything the buffer is drawn from; an unchanged design is not drawn again.
    QByteArray key;
    {
        QDataStream s(&key, QIODevice::WriteOnly);
        s << W << H << doSolid << doGradient << doImage << fillColor.rgb() << gradColor.rgb() << fillAlpha << gradAlpha
          << gradAngle << (doImage && bgPicture ? bgPicture->cacheKey() : qint64(0)) << doBorder << borderSolid
          << borderColor.rgb() << showGrid;
    }
    if (key == backBufferKey && backBuffer.size() == size())
        return;
    backBufferKey = key;

    if (qint64(W) * H > backBufferLimit) {
        backBuffer = QImage();
        return;
    }
    if (backBuffer.size() != size()) {
        // A new buffer is blank; a resized one keeps what it held where it still fits.
        QImage resized(size(), QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (!backBuffer.isNull() && !resized.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(0, 0, backBuffer);
        }
        backBuffer = resized;
    }
    if (backBuffer.isNull())
        return;
    QPainter p(&backBuffer);
    // With no background flag set the buffer keeps what it held.
    paintCanvasArea(p, rect(), false);
}

void FflashMovie::paintCanvasArea(QPainter &p, const QRect &wanted, bool blankFirst) const
{
    const int W = width(), H = height();
    const QRect area = wanted & rect();
    if (area.isEmpty())
        return;
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    // The chat lies on the white of its page; a fill's opacity shows it.
    const auto withAlpha = [](QColor c, int alpha) {
        c.setAlphaF(std::clamp(alpha, 0, 100) / 100.0);
        return c;
    };
    if ((doSolid && !doGradient) || doGradient || blankFirst)
        p.fillRect(area, Qt::white);
    if (doSolid && !doGradient)
        p.fillRect(area, withAlpha(fillColor, fillAlpha));
    if (doGradient) {
        // The chat's gradient box: the two colours across the whole canvas,
        // turned by the angle about its centre (a gradient box of the chat's
        // player maps -819.2..819.2 onto the box's width and height).
        const double r = gradAngle * M_PI / 180.0;
        QLinearGradient g(-819.2, 0, 819.2, 0);
        g.setColorAt(0, withAlpha(fillColor, fillAlpha));
        g.setColorAt(1, withAlpha(gradColor, gradAlpha));
        QBrush brush(g);
        brush.setTransform(QTransform(std::cos(r) * W / 1638.4, std::sin(r) * H / 1638.4, -std::sin(r) * W / 1638.4,
                                      std::cos(r) * H / 1638.4, W / 2.0, H / 2.0));
        p.fillRect(area, brush);
    }
    if (doImage && bgPicture && !bgPicture->isNull())
        p.drawImage(0, 0, *bgPicture);
    if (doBorder) {
        p.setPen(borderSolid ? QPen(borderColor, 0) : dottedPen(borderColor));
        p.setBrush(Qt::NoBrush);
        // 0,H to 0,0 to W-1,0 to W-1,H-1 to 0,H-1; the last point itself is not drawn.
        const QPoint border[] = {{0, H}, {0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}};
        p.drawPolyline(border, 5);
    }
    if (showGrid) {
        // Dots at 9, 19, 29 ... in both directions, only those in the area.
        const auto first = [](int from) { return from <= 9 ? 9 : 9 + ((from - 9 + 9) / 10) * 10; };
        QVector<QPoint> dots;
        for (int y = first(area.top()); y <= area.bottom(); y += 10)
            for (int x = first(area.left()); x <= area.right(); x += 10)
                dots.append(QPoint(x, y));
        p.setPen(QPen(QColor(0, 0, 0), 0));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawPoints(dots.constData(), int(dots.size()));
    }
    p.restore();
}

void FflashMovie::paintEvent(QPaintEvent *event)
{
    exposedArea = event->rect();
    FflashObjectBaseClass::paintEvent(event);
    exposedArea = QRect();
}

void FflashMovie::paint(QPainter &painter)
{
    paintBackBuffer();
    if (!backBuffer.isNull())
        painter.drawImage(0, 0, backBuffer);
    else
        paintCanvasArea(painter, exposedArea.isNull() ? rect() : exposedArea, true);
}

// --------------------------------------------------------------------------
// Editing with the mouse

FflashObjectBaseClass::HitZone FflashObjectBaseClass::hitTest(const QPoint &pos) const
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

void FflashObjectBaseClass::snapToGrid()
{
    move(snapValue(x()), snapValue(y()));
}

void FflashObjectBaseClass::enterEvent(QEnterEvent *event)
{
    // Mouse moves without a button show the resize cursors at the edges.
    setMouseTracking(true);
    QWidget::enterEvent(event);
}

void FflashObjectBaseClass::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressGlobal = event->globalPosition().toPoint();
    startGeometry = geometry();
    const HitZone zone = resizable ? hitTest(event->position().toPoint()) : HitZone::Client;
    if (zone != HitZone::Client) {
        gesture = Gesture::Resizing;
        gestureZone = zone;
        // From the press to the release, a resize is one step the user can undo.
        if (designHistory)
            designHistory->beginGesture(QStringLiteral("Resize"));
    } else {
        gesture = Gesture::Pressed;
    }
    event->accept();
}

void FflashObjectBaseClass::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal;
    if (!(event->buttons() & Qt::LeftButton) || gesture == Gesture::None) {
        const HitZone zone = resizable ? hitTest(event->position().toPoint()) : HitZone::Client;
        if (zone == HitZone::Client)
            unsetCursor();
        else
            setCursor(cursorFor(zone));
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (gesture == Gesture::Pressed && movable) {
        // The drag begins: whether Ctrl is held now decides the grid snap at its end.
        gesture = Gesture::Moving;
        noSnap = event->modifiers() & Qt::ControlModifier;
        if (designHistory)
            designHistory->beginGesture(QStringLiteral("Move"));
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
    }
    event->accept();
}

void FflashObjectBaseClass::mouseReleaseEvent(QMouseEvent *event)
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
        if (toBackAfterDrag)
            lower();
        if (!noSnap)
            snapToGrid();
        positionChanged();
        update();
        select();
        if (designHistory)
            designHistory->endGesture();
        break;
    case Gesture::Resizing:
        // The resize handler sees the final size and position.
        resizeHandler();
        if (designHistory)
            designHistory->endGesture();
        break;
    case Gesture::Pressed:
        // A click: a component selects itself; the canvas does nothing.
        if (rect().contains(event->position().toPoint()))
            select();
        break;
    case Gesture::None:
        break;
    }
}

void FflashObjectBaseClass::keyPressEvent(QKeyEvent *event)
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
