// Drawing the components of a design on the canvas.
#include "componentView.h"

#include "chatDesign.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstring>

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
    if (y1 == y2) {
        int from = x1 < x2 ? x1 : x2 + 1;
        p.fillRect(from, y1, std::abs(x2 - x1), 1, c);
    } else {
        int from = y1 < y2 ? y1 : y2 + 1;
        p.fillRect(x1, from, 1, std::abs(y2 - y1), c);
    }
}

// The fill and lines of a box; W is where the frame closes on the right,
// fullW the width of the item.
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

void paintLabel(QPainter &painter, const Label &label)
{
    // Transparent: whatever lies beneath (the canvas, a box, a picture) shows
    // around the text, as in the visitor's chat.
    const QFont f = label.displayFont();
    painter.setFont(f);
    painter.setPen(label.fontColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QPoint(0, QFontMetrics(f).ascent()), label.text);
}

void paintButton(QPainter &painter, const SendButton &button, const QRect &rect)
{
    const int W = rect.width(), H = rect.height();
    if (button.showsPicture()) {
        painter.drawImage(0, 0, button.picture);
        return;
    }
    painter.fillRect(rect, Qt::white);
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
    const QFont f = button.displayFont();
    painter.setFont(f);
    painter.setPen(button.fontColor);
    const QFontMetrics fm(f);
    const int tx = (W - fm.horizontalAdvance(button.text)) / 2 + 1;
    const int ty = (H - fm.height()) / 2 + 1;
    painter.drawText(QPoint(tx, ty + fm.ascent()), button.text);
}

// A palette: a box with the drop-down arrow at its right.
void paintPalette(QPainter &painter, const Palette &palette, const QRect &rect)
{
    const int W = rect.width(), H = rect.height();
    paintBoxFrame(painter, palette.backgroundColor, W - 18, H, W);
    painter.drawImage(W - 18, 0, dropDownArrow());
}
} // namespace

ComponentView::ComponentView(Component &component, PanelHost *host, QWidget *canvas)
    : DesignItemView(component.design()->history(), host, canvas), shown(component)
{
    setGeometry(component.geometry());
}

void ComponentView::syncFromDesign()
{
    if (geometry() != shown.geometry())
        setGeometry(shown.geometry());
    update();
}

bool ComponentView::movable() const
{
    return shown.movable;
}

bool ComponentView::resizable() const
{
    return shown.resizable;
}

void ComponentView::moved()
{
    shown.moveTo(x(), y());
}

void ComponentView::resized()
{
    shown.resizeTo(geometry());
    // A kind that keeps its size (a label, a picture) keeps its view's too.
    if (geometry() != shown.geometry())
        setGeometry(shown.geometry());
}

void ComponentView::clicked()
{
    const bool keepOthers = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    shown.design()->selectComponent(&shown, true, keepOthers);
}

void ComponentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    switch (shown.kind()) {
    case ComponentKind::Label:
        paintLabel(painter, static_cast<const Label &>(shown));
        break;
    case ComponentKind::InputBox:
    case ComponentKind::ChatBox:
        paintBoxFrame(painter, static_cast<const TextBox &>(shown).backgroundColor, width(), height(), width());
        break;
    case ComponentKind::SendButton:
        paintButton(painter, static_cast<const SendButton &>(shown), rect());
        break;
    case ComponentKind::Picture:
        // A picture's transparent parts show what lies beneath.
        if (const auto &picture = static_cast<const Picture &>(shown); picture.showsPicture())
            painter.drawImage(0, 0, picture.picture);
        break;
    case ComponentKind::EmoticonPalette:
    case ComponentKind::AcronymPalette:
        paintPalette(painter, static_cast<const Palette &>(shown), rect());
        break;
    }
    if (shown.selected)
        drawSelectionFrame(painter);
}
