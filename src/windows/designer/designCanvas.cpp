// The canvas: the chat's background, border and grid, and its components' views.
#include "designCanvas.h"

#include "chatDesign.h"
#include "componentView.h"
#include "panelHost.h"

#include <QDataStream>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

DesignCanvas::DesignCanvas(ChatDesign &design, PanelHost *host, QWidget *parent)
    : DesignItemView(design.history(), host, parent), shown(design)
{
    // The canvas covers all of its area when it paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("designCanvas"));
    resize(design.size());
    for (Component *c : std::as_const(design.components))
        addView(c);
    connect(&design, &ChatDesign::changed, this, qOverload<>(&QWidget::update));
    connect(&design, &ChatDesign::resized, this, [this] {
        if (size() != shown.size())
            resize(shown.size());
        update();
    });
    connect(&design, &ChatDesign::componentChanged, this, [this](Component *c) {
        if (ComponentView *v = viewOf(c))
            v->syncFromDesign();
    });
    connect(&design, &ChatDesign::componentAdded, this, [this](Component *c) { addView(c); });
    connect(&design, &ChatDesign::componentRemoved, this, [this](Component *c) { removeView(c); });
    connect(&design, &ChatDesign::selectionChanged, this, &DesignCanvas::showSelection);
    connect(&design, &ChatDesign::restored, this, &DesignCanvas::syncAll);
}

DesignCanvas::~DesignCanvas() = default;

ComponentView *DesignCanvas::viewOf(const Component *component) const
{
    return views.value(component);
}

void DesignCanvas::addView(Component *component)
{
    auto *view = new ComponentView(*component, host, this);
    views.insert(component, view);
    view->show();
}

void DesignCanvas::removeView(Component *component)
{
    delete views.take(component);
}

void DesignCanvas::syncAll()
{
    if (size() != shown.size())
        resize(shown.size());
    // Restack only when the order on the canvas differs from the design's.
    QList<ComponentView *> stacked;
    for (QObject *child : children())
        if (auto *v = qobject_cast<ComponentView *>(child))
            stacked.append(v);
    QList<ComponentView *> wanted;
    for (Component *c : std::as_const(shown.components))
        if (ComponentView *v = viewOf(c))
            wanted.append(v);
    if (stacked != wanted)
        for (ComponentView *v : std::as_const(wanted))
            v->raise();
    for (ComponentView *v : std::as_const(wanted))
        v->syncFromDesign();
    update();
}

void DesignCanvas::showSelection()
{
    for (ComponentView *v : std::as_const(views))
        v->update();
    // A newly selected component on a visible canvas takes the keyboard
    // focus, so the canvas keys reach it.
    if (ComponentView *v = viewOf(shown.selectedComponent); v && v->isVisible() && host && host->canvasVisible())
        v->setFocus(Qt::OtherFocusReason);
}

void DesignCanvas::setShowGrid(bool v)
{
    grid = v;
    update();
}

void DesignCanvas::resized()
{
    shown.setSize(width(), height());
}

void DesignCanvas::paintBackBuffer()
{
    const int W = width(), H = height();
    // Everything the buffer is drawn from; an unchanged design is not drawn again.
    const ChatDesign &d = shown;
    QByteArray key;
    {
        QDataStream s(&key, QIODevice::WriteOnly);
        s << W << H << d.solidBackground << d.gradientBackground << d.imageBackground << d.fillColor.rgb()
          << d.gradientColor.rgb() << d.fillAlpha << d.gradientAlpha << d.gradientAngle
          << (d.imageBackground ? d.backgroundPicture.cacheKey() : qint64(0)) << d.borderVisible << d.borderSolid
          << d.borderColor.rgb() << grid;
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

void DesignCanvas::paintCanvasArea(QPainter &p, const QRect &wanted, bool blankFirst) const
{
    const ChatDesign &d = shown;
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
    if ((d.solidBackground && !d.gradientBackground) || d.gradientBackground || blankFirst)
        p.fillRect(area, Qt::white);
    if (d.solidBackground && !d.gradientBackground)
        p.fillRect(area, withAlpha(d.fillColor, d.fillAlpha));
    if (d.gradientBackground) {
        // The chat's gradient box: the two colours across the whole chat,
        // turned by the angle about its centre (a gradient box of the chat's
        // player maps -819.2..819.2 onto the box's width and height).
        const double r = d.gradientAngle * M_PI / 180.0;
        QLinearGradient g(-819.2, 0, 819.2, 0);
        g.setColorAt(0, withAlpha(d.fillColor, d.fillAlpha));
        g.setColorAt(1, withAlpha(d.gradientColor, d.gradientAlpha));
        QBrush brush(g);
        brush.setTransform(QTransform(std::cos(r) * W / 1638.4, std::sin(r) * H / 1638.4, -std::sin(r) * W / 1638.4,
                                      std::cos(r) * H / 1638.4, W / 2.0, H / 2.0));
        p.fillRect(area, brush);
    }
    if (d.imageBackground && !d.backgroundPicture.isNull())
        p.drawImage(0, 0, d.backgroundPicture);
    if (d.borderVisible) {
        QPen pen(d.borderColor, 0);
        if (!d.borderSolid)
            pen.setDashPattern({3, 3});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // 0,H to 0,0 to W-1,0 to W-1,H-1 to 0,H-1; the last point itself is not drawn.
        const QPoint border[] = {{0, H}, {0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}};
        p.drawPolyline(border, 5);
    }
    if (grid) {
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

void DesignCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintBackBuffer();
    if (!backBuffer.isNull())
        painter.drawImage(0, 0, backBuffer);
    else
        paintCanvasArea(painter, event->rect(), true);
    // The canvas is never selected; it has no frame.
}
