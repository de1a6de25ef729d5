// Drawing the canvas and its components, and editing them with the mouse.
#include "flashComponents.h"
#include "flashDoc.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Colours of the box and button frames.
const QColor frameGrey(153, 153, 145);
const QColor lightFrame(221, 221, 213);
const QColor bottomShade(238, 238, 238);
const QColor topShade(204, 204, 196);
const QColor topLine(119, 119, 111);
const QColor buttonFace(248, 248, 248);

// A horizontal or vertical line from a to b, b itself not drawn.
void lineTo(QPainter &p, int x1, int y1, int x2, int y2, const QColor &c)
{
    if (x1 == x2 && y1 == y2)
        return;
    int ex = x2 - (x2 > x1) + (x2 < x1);
    int ey = y2 - (y2 > y1) + (y2 < y1);
    p.setPen(QPen(c, 0));
    p.drawLine(x1, y1, ex, ey);
}

// The fill and lines of a box; width is where the frame closes on the right.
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

// The small pictures of the canvas: the palettes' drop-down arrow and the
// four rounded corners of the send button.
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

// Corner pieces: a quarter circle in the frame grey, transparent outside.
QImage makeCorner(int w, int h, int corner)
{
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    // Centre of the arc, at the inner side of the corner.
    QPointF c((corner == 1 || corner == 2) ? -0.5 : w - 0.5, (corner >= 2) ? -0.5 : h - 0.5);
    if (corner == 0)
        c = QPointF(w, h);
    else if (corner == 1)
        c = QPointF(0, h);
    else if (corner == 2)
        c = QPointF(0, 0);
    else
        c = QPointF(w, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(buttonFace);
    p.drawEllipse(c, w - 0.5, h - 0.5);
    p.setPen(QPen(frameGrey, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, w - 0.5, h - 0.5);
    return i;
}
} // namespace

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
    painter.setPen(QPen(QColor(255, 0, 0), 0, Qt::DotLine));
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
    QFontMetrics fm(displayFont());
    int w = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    int h = fm.height();
    if (w != width() || h != height())
        resize(w, h);
}

void FflashLabel::paint(QPainter &painter)
{
    fitToText();
    if (FflashMovie *movie = parentMovie()) {
        if (!movie->backBuffer.isNull())
            painter.drawImage(QPoint(0, 0), movie->backBuffer, geometry());
    } else {
        painter.fillRect(rect(), Qt::white);
    }
    painter.setFont(displayFont());
    painter.setPen(fontColor);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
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
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, *picture);
        if (isSelected)
            drawSelectionFrame(painter);
        return;
    }
    static const QImage topLeft = makeCorner(5, 5, 0);
    static const QImage topRight = makeCorner(5, 5, 1);
    static const QImage bottomRight = makeCorner(4, 5, 2);
    static const QImage bottomLeft = makeCorner(4, 4, 3);
    painter.fillRect(rect(), Qt::white);
    lineTo(painter, 0, 3, 0, H - 3, frameGrey);
    lineTo(painter, W - 1, 3, W - 1, H - 4, frameGrey);
    lineTo(painter, 3, 0, W - 5, 0, frameGrey);
    lineTo(painter, 3, H - 1, W - 4, H - 1, frameGrey);
    painter.setPen(QPen(lightFrame, 0));
    painter.setBrush(buttonFace);
    painter.drawRect(2, 2, W - 5, H - 5);
    painter.drawImage(0, 0, topLeft);
    painter.drawImage(W - 5, 0, topRight);
    painter.drawImage(W - 4, H - 4, bottomRight);
    painter.drawImage(0, H - 4, bottomLeft);
    painter.setBrush(Qt::NoBrush);
    QFont f = displayFont();
    painter.setFont(f);
    painter.setPen(fontColor);
    QFontMetrics fm(f);
    int tx = (W - fm.horizontalAdvance(text)) / 2 + 1;
    int ty = (H - fm.height()) / 2 + 1;
    painter.drawText(QRect(tx, ty, fm.horizontalAdvance(text) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
    if (isSelected)
        drawSelectionFrame(painter);
}

void FflashImage::paint(QPainter &painter)
{
    if (FflashMovie *movie = parentMovie(); movie && !movie->backBuffer.isNull())
        painter.drawImage(QPoint(0, 0), movie->backBuffer, geometry());
    else
        painter.fillRect(rect(), Qt::white);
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

// --------------------------------------------------------------------------
// Drawing

void FflashMovie::paintBackBuffer()
{
    const int W = width(), H = height();
    if (backBuffer.size() != size()) {
        QImage resized(size(), QImage::Format_RGB32);
        resized.fill(Qt::white);
        backBuffer = resized;
    }
    QPainter p(&backBuffer);
    if (doSolid && !doGradient)
        p.fillRect(0, 0, W, H, fillColor);
    if (doGradient) {
        QLinearGradient g(0, 0, W, H);
        g.setColorAt(0, fillColor);
        g.setColorAt(1, gradColor);
        p.fillRect(0, 0, W, H, g);
    }
    if (doImage && bgPicture && !bgPicture->isNull())
        p.drawImage(0, 0, *bgPicture);
    if (doBorder) {
        p.setPen(QPen(borderColor, 0, borderSolid ? Qt::SolidLine : Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        const QPoint border[] = {{0, H}, {0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}};
        p.drawPolyline(border, 5);
    }
    if (showGrid) {
        p.setPen(QPen(Qt::black, 0));
        for (int y = 9; y < H; y += 10)
            for (int x = 9; x < W; x += 10)
                p.drawPoint(x, y);
    }
}

void FflashMovie::paint(QPainter &painter)
{
    paintBackBuffer();
    painter.drawImage(0, 0, backBuffer);
}
