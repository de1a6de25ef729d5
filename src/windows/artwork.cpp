/*
 * Draws the program's pictures with QPainter at run time instead of loading image files. Each
 * toolbar picture is painted by draw onto a new transparent 48 by 48 pixmap: it switches on the
 * Drawing value, and each case builds its picture from the shared helpers (bubble, person, page),
 * plain shapes and the fixed colours below. toolbarIcon wraps that pixmap in an icon. trayIcon
 * paints a 32 by 32 bubble with three dots the same way. The helpers set the painter's pen and
 * brush, and these stay in force for whatever is drawn after them.
 */
#include "artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace artwork {

namespace {
// The shared colours. ink outlines every shape and draws the lines and the text.
const QColor ink(52, 64, 84);
const QColor blue(58, 120, 200);
const QColor paleBlue(200, 224, 250);
const QColor green(70, 160, 90);
const QColor yellow(250, 204, 60);
const QColor paper(252, 252, 248);

// A speech bubble, the program's mark.
void bubble(QPainter &p, const QRectF &r, const QColor &fill)
{
    QPainterPath path;
    // The corner radius is a quarter of the height: the tray's bubble, 19 high, gets corners of
    // 4.75.
    path.addRoundedRect(r, r.height() / 4, r.height() / 4);
    QPainterPath tail;
    // The tail's top edge lies 1 pixel above the bubble's bottom so the two shapes overlap. Its
    // tip falls 35% of the height below. For the Operators bubble (22, 3, 23, 15) the tip lands at
    // about (25.45, 23.25).
    tail.moveTo(r.left() + r.width() * 0.25, r.bottom() - 1);
    tail.lineTo(r.left() + r.width() * 0.15, r.bottom() + r.height() * 0.35);
    tail.lineTo(r.left() + r.width() * 0.45, r.bottom() - 1);
    tail.closeSubpath();
    p.setBrush(fill);
    p.setPen(QPen(ink, 1.5));
    // The union gives one outline, so no line is drawn where the tail meets the bubble.
    p.drawPath(path.united(tail));
}

// A head-and-shoulders figure around at. The head has radius 6 times scale and is centred 9 times
// scale above. The shoulders are one cubic curve from 11 times scale left to 11 times scale right,
// closed along the bottom, 12 times scale below at. At scale 0.9 the head's radius is 5.4.
void person(QPainter &p, QPointF at, qreal scale, const QColor &c)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(c);
    p.drawEllipse(at + QPointF(0, -9 * scale), 6 * scale, 6 * scale);
    QPainterPath body;
    body.moveTo(at + QPointF(-11 * scale, 12 * scale));
    body.cubicTo(at + QPointF(-11 * scale, -2 * scale), at + QPointF(11 * scale, -2 * scale),
                 at + QPointF(11 * scale, 12 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

// A sheet with its top right corner cut 10 by 10. The two extra lines at the end draw the fold's
// edges.
void page(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 10, r.top());
    path.lineTo(r.right(), r.top() + 10);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 10, r.top()), QPointF(r.right() - 10, r.top() + 10));
    p.drawLine(QPointF(r.right() - 10, r.top() + 10), QPointF(r.right(), r.top() + 10));
}

QPixmap draw(Drawing picture)
{
    // A new pixmap's contents are undefined, so it is filled transparent before anything is
    // painted on it.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Drawing::Operators:
        bubble(p, QRectF(22, 3, 23, 15), paleBlue);
        person(p, QPointF(14, 30), 1.0, blue);
        person(p, QPointF(32, 34), 0.9, green);
        break;
    case Drawing::EditChat: {
        bubble(p, QRectF(3, 6, 34, 24), paleBlue);
        p.setPen(QPen(ink, 1.5));
        p.setBrush(yellow);
        QPolygonF pencil({{26, 40}, {42, 18}, {46, 21}, {30, 43}, {25, 45}});
        p.drawPolygon(pencil);
        break;
    }
    case Drawing::NewChat:
        page(p, QRectF(10, 4, 28, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(yellow);
        // A yellow circle of radius 8 at (34, 36) carries a plus sign with arms 5 long,
        // overlapping the page's lower right corner.
        p.drawEllipse(QPointF(34, 36), 8, 8);
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(34, 31), QPointF(34, 41));
        p.drawLine(QPointF(29, 36), QPointF(39, 36));
        break;
    case Drawing::OpenChat: {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(230, 180, 80));
        p.drawRoundedRect(QRectF(4, 12, 38, 28), 2, 2);
        p.setBrush(yellow);
        // The folder's front is a slanted four-sided shape drawn over the back, which shows only
        // above y 20.
        QPolygonF front({{8, 20}, {46, 20}, {40, 40}, {4, 40}});
        p.drawPolygon(front);
        break;
    }
    case Drawing::SaveChat:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(6, 6, 36, 36), 3, 3);
        p.setBrush(paper);
        p.drawRect(QRectF(12, 6, 24, 14));
        p.setBrush(QColor(90, 90, 100));
        p.drawRect(QRectF(14, 28, 20, 14));
        break;
    case Drawing::AddText: {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(38);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        // The T is centred in the left 40 pixels so the blue plus, centred at x 40, overlaps its
        // lower right.
        p.drawText(QRectF(0, 0, 40, 46), Qt::AlignCenter, QStringLiteral("T"));
        p.setPen(QPen(blue, 3));
        p.drawLine(QPointF(40, 30), QPointF(40, 44));
        p.drawLine(QPointF(33, 37), QPointF(47, 37));
        break;
    }
    case Drawing::AddImage:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(paleBlue);
        p.drawRect(QRectF(4, 8, 40, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(yellow);
        p.drawEllipse(QPointF(34, 17), 4, 4);
        p.setBrush(green);
        p.drawPolygon(QPolygonF({{5, 39}, {18, 20}, {28, 32}, {33, 27}, {43, 39}}));
        break;
    case Drawing::Emoticons:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(yellow);
        p.drawEllipse(QPointF(24, 24), 19, 19);
        p.setBrush(ink);
        p.drawEllipse(QPointF(17, 19), 2.5, 3.5);
        p.drawEllipse(QPointF(31, 19), 2.5, 3.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2.5));
        // Angles are in sixteenths of a degree: the arc runs from 200° for 140°, along the lower
        // part of the rectangle, as a smile.
        p.drawArc(QRectF(13, 16, 22, 18), 200 * 16, 140 * 16);
        break;
    case Drawing::Preview: {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(paper);
        QPainterPath eye;
        // Two quadratic curves, one bowing up and one down, between (3, 24) and (45, 24) make the
        // eye's outline.
        eye.moveTo(3, 24);
        eye.quadTo(24, 2, 45, 24);
        eye.quadTo(24, 46, 3, 24);
        p.drawPath(eye);
        p.setBrush(blue);
        p.drawEllipse(QPointF(24, 24), 8, 8);
        p.setBrush(ink);
        p.drawEllipse(QPointF(24, 24), 3.5, 3.5);
        break;
    }
    }
    return pm;
}
} // namespace

QIcon toolbarIcon(Drawing picture)
{
    // A new pixmap is painted on every call.
    return QIcon(draw(picture));
}

QIcon trayIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    bubble(p, QRectF(2, 3, 28, 19), paleBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(10 + i * 6, 12.5), 2, 2);
    return QIcon(pm);
}

} // namespace artwork
