#include "flashComponents.h"

#include "flashDoc.h"
#include "lib.h"
#include "panelHost.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

PanelHost *panelHost = nullptr;
bool panelsUpdating = false;

int displaySize(int fontSize)
{
    switch (fontSize) {
    case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    case 11: return 9;
    case 12: return 11;
    case 13: return 12;
    case 14: return 13;
    case 15: return 14;
    case 16: return 15;
    case 17: return 16;
    case 18: return 17;
    case 24: return 23;
    case 36: return 35;
    default: return fontSize;
    }
}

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

// --------------------------------------------------------------------------
// FflashObjectBaseClass

FflashObjectBaseClass::FflashObjectBaseClass(QWidget *parent) : QWidget(parent)
{
    // The object covers all of its area when it paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void FflashObjectBaseClass::paint(QPainter &painter)
{
    painter.fillRect(rect(), palette().window());
    if (isSelected)
        drawSelectionFrame(painter);
}

QString FflashObjectBaseClass::getXML()
{
    return QString();
}

std::optional<QStringList> FflashObjectBaseClass::getFileList()
{
    return std::nullopt;
}

void FflashObjectBaseClass::setSelected(bool v)
{
    isSelected = v;
    if (v && isVisible() && parentWidget() && currentMovie && panelHost && panelHost->canvasVisible())
        setFocus(Qt::OtherFocusReason);
    update();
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

void FflashObjectBaseClass::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeHandler();
}

void FflashObjectBaseClass::contextMenuEvent(QContextMenuEvent *event)
{
    if (!panelHost || menu == Menu::None)
        return;
    QMenu *m = menu == Menu::Canvas ? panelHost->canvasMenu() : panelHost->componentMenu();
    if (m)
        m->popup(event->globalPos());
}

void FflashObjectBaseClass::markModified()
{
    modified = true;
    if (FflashMovie *movie = parentMovie())
        movie->modified = true;
}

FflashMovie *FflashObjectBaseClass::parentMovie() const
{
    return qobject_cast<FflashMovie *>(parentWidget());
}

// --------------------------------------------------------------------------
// FflashComponentBaseClass

FflashComponentBaseClass::FflashComponentBaseClass(QWidget *parent) : FflashObjectBaseClass(parent) {}

FflashComponentBaseClass::~FflashComponentBaseClass() = default;

void FflashComponentBaseClass::select()
{
    if (currentMovie)
        currentMovie->selectComponent(this, true);
}

QString FflashComponentBaseClass::getXML()
{
    if (modified || xmlCache.isEmpty())
        xmlCache = buildXML();
    return xmlCache;
}

void FflashComponentBaseClass::mousePressEvent(QMouseEvent *event)
{
    FflashObjectBaseClass::mousePressEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        select();
}

// --------------------------------------------------------------------------
// FflashLabelBase

FflashLabelBase::FflashLabelBase(QWidget *parent) : FflashComponentBaseClass(parent)
{
    resizable = false;
    setY(0);
    setX(0);
    setAlpha(100);
    setText(QStringLiteral("Your Text Here"));
    setFontColor(QColor(0, 0, 0));
    setFontWeight(QStringLiteral("normal"));
    setFontStyle(QStringLiteral("normal"));
    setFontName(QStringLiteral("Arial"));
    setFontSize(10);
    modified = false;
}

void FflashLabelBase::setText(const QString &v)
{
    text = v;
    textOrFontChanged();
    markModified();
    update();
}

void FflashLabelBase::setFontColor(const QColor &v)
{
    fontColor = v;
    markModified();
    update();
}

void FflashLabelBase::setFontWeight(const QString &v)
{
    fontWeight = v;
    font.setBold(v == QLatin1String("bold"));
    textOrFontChanged();
    markModified();
    update();
}

void FflashLabelBase::setFontStyle(const QString &v)
{
    fontStyle = v;
    font.setItalic(v == QLatin1String("italic"));
    textOrFontChanged();
    markModified();
    update();
}

void FflashLabelBase::setFontName(const QString &v)
{
    fontName = v;
    font.setFamily(v);
    textOrFontChanged();
    markModified();
    update();
}

void FflashLabelBase::setFontSize(int v)
{
    fontSize = v;
    if (v > 0)
        font.setPointSize(v);
    textOrFontChanged();
    markModified();
    update();
}

void FflashLabelBase::setAlpha(int v)
{
    alpha = v;
    markModified();
    update();
}

void FflashLabelBase::setX(int v)
{
    posX = v;
    if (x() != v)
        move(v, y());
    markModified();
    update();
}

void FflashLabelBase::setY(int v)
{
    posY = v;
    if (y() != v)
        move(x(), v);
    markModified();
    update();
}

void FflashLabelBase::positionChanged()
{
    if (x() != posX || y() != posY) {
        setX(x());
        setY(y());
    }
}

QFont FflashLabelBase::displayFont() const
{
    QFont f = font;
    int size = displaySize(fontSize);
    if (size > 0)
        f.setPointSize(size);
    return f;
}

// --------------------------------------------------------------------------
// FflashLabel

FflashLabel::FflashLabel(QWidget *parent) : FflashLabelBase(parent)
{
    move(8, 12);
    childElement = true;
    deletable = true;
    menu = Menu::Component;
    fitToText();
    positionChanged();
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

void FflashLabel::updateProperties()
{
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillLabelPanel(this);
}

QString FflashLabel::buildXML()
{
    XmlLines x;
    x.line(QStringLiteral("<label "))
        .attr("lblx", posX)
        .attr("lblw", width())
        .attr("lblh", height())
        .attr("lbly", posY)
        .attr("lblalpha", alpha)
        .text("lbltext", text)
        .attr("lblfntsize", fontSize)
        .attr("lblfontcolor", fontColor)
        .text("lblfntweight", fontWeight)
        .text("lblfntstyle", fontStyle)
        .text("lblfntname", fontName)
        .line(QStringLiteral("></label>"))
        .empty();
    return x.result;
}

// --------------------------------------------------------------------------
// FflashTextField

FflashTextField::FflashTextField(QWidget *parent) : FflashLabelBase(parent)
{
    resizable = true;
    setBgColor(Qt::white);
    setW(225);
    setH(20);
    resize(225, 20);
    move(10, 270);
    positionChanged();
    setText(QString());
    modified = false;
}

void FflashTextField::setBgColor(const QColor &v)
{
    bgColor = v;
    markModified();
    update();
}

void FflashTextField::setW(int v)
{
    boxW = v;
    if (width() != v)
        resize(v, height());
    markModified();
    update();
}

void FflashTextField::setH(int v)
{
    boxH = v;
    if (height() != v)
        resize(width(), v);
    markModified();
    update();
}

void FflashTextField::setMaxChars(int v)
{
    maxChars = v;
    markModified();
    update();
}

void FflashTextField::boxResized()
{
    if (width() != boxW || height() != boxH) {
        setW(width());
        setH(height());
    }
    positionChanged();
}

void FflashTextField::paint(QPainter &painter)
{
    paintBoxFrame(painter, bgColor, width(), height(), width());
    if (isSelected)
        drawSelectionFrame(painter);
}

void FflashTextField::updateProperties()
{
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillTextFieldPanel(this);
}

QString FflashTextField::buildXML()
{
    const QString p = prefix();
    auto n = [&](const char *suffix) { return (p + QLatin1String(suffix)).toLatin1(); };
    XmlLines x;
    x.attr(n("x"), posX)
        .attr(n("y"), posY)
        .attr(n("w"), boxW)
        .attr(n("h"), boxH)
        .attr(n("alpha"), alpha)
        .text(n("inittext"), text)
        .attr(n("bkcolor"), bgColor)
        .attr(n("fontcolor"), fontColor)
        .text(n("fntweight"), fontWeight)
        .text(n("fntstyle"), fontStyle)
        .text(n("fntname"), fontName)
        .attr(n("maxchar"), maxChars)
        .empty();
    return x.result;
}

// --------------------------------------------------------------------------
// FflashButton

FflashButton::FflashButton(QWidget *parent) : FflashTextField(parent)
{
    setW(50);
    resize(50, height());
    move(240, 270);
    setImageName(QString());
    setFontSize(12);
    setText(QStringLiteral("Send"));
    positionChanged();
    modified = false;
}

void FflashButton::setImageName(const QString &v)
{
    imageName = v;
    markModified();
    update();
}

void FflashButton::setImageFile(const QString &path)
{
    imagePath = path;
    QString name = fileNamePart(path);
    if (name != imageName)
        imageName = name;
    QImage loaded;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        loaded = reader.read();
    }
    if (!loaded.isNull()) {
        if (!picture)
            picture = std::make_unique<QImage>();
        *picture = loaded;
        resize(loaded.width(), loaded.height());
        resizeHandler();
        resizable = false;
    } else {
        resizable = true;
    }
    markModified();
    update();
}

void FflashButton::setSoundName(const QString &v)
{
    soundName = v;
    soundPath.clear();
    markModified();
}

void FflashButton::setSoundFile(const QString &path)
{
    soundPath = path;
    QString name = fileNamePart(path);
    if (name != soundName)
        soundName = name;
    markModified();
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

void FflashButton::updateProperties()
{
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillButtonPanel(this);
}

QString FflashButton::buildXML()
{
    XmlLines x;
    x.text("sound", soundName)
        .attr("btnx", posX)
        .attr("btny", posY)
        .attr("btnw", boxW)
        .attr("btnh", boxH)
        .text("btnimage", imageName)
        .attr("btnalpha", alpha)
        .text("btninittext", text)
        .attr("btnbkcolor", bgColor)
        .attr("btnfontcolor", fontColor)
        .text("btnfntweight", fontWeight)
        .text("btnfntstyle", fontStyle)
        .attr("btnfntsize", fontSize)
        .text("btnfntname", fontName);
    return x.result;
}

// --------------------------------------------------------------------------
// FflashImage

FflashImage::FflashImage(QWidget *parent) : FflashButton(parent)
{
    resizable = false;
    setBgColor(Qt::white);
    setW(100);
    setH(100);
    resize(100, 100);
    move(0, 0);
    deletable = true;
    childElement = true;
    menu = Menu::Component;
    positionChanged();
    modified = false;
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

QString FflashImage::buildXML()
{
    XmlLines x;
    x.line(QStringLiteral("<image ")).attr("x", posX).attr("y", posY).text("path", imageName);
    x.line(QStringLiteral("></image>")).empty();
    return x.result;
}

// --------------------------------------------------------------------------
// FflashTextField2

FflashTextField2::FflashTextField2(QWidget *parent) : FflashTextField(parent)
{
    resizable = true;
    setBgColor(Qt::white);
    setW(280);
    setH(250);
    resize(280, 250);
    move(10, 10);
    positionChanged();
    setText(QString());
    childElement = false;
    modified = false;
}

void FflashTextField2::updateProperties()
{
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillChatBoxPanel(this);
}

// --------------------------------------------------------------------------
// The two palettes

static void paintPalette(FflashTextField *palette, QPainter &painter)
{
    const int W = palette->width(), H = palette->height();
    paintBoxFrame(painter, palette->bgColor, W - 18, H, W);
    painter.drawImage(W - 18, 0, dropDownArrow());
    if (palette->isSelected)
        palette->drawSelectionFrame(painter);
}

static QString paletteXML(const FflashTextField *palette, const QString &element)
{
    XmlLines x;
    x.line(QLatin1Char('<') + element + QLatin1Char(' '))
        .attr("x", palette->posX)
        .attr("y", palette->posY)
        .attr("w", palette->boxW)
        .attr("h", palette->boxH)
        .line(QStringLiteral("></") + element + QLatin1Char('>'))
        .empty();
    return x.result;
}

Fimodicons::Fimodicons(QWidget *parent) : FflashTextField(parent)
{
    resizable = true;
    setBgColor(Qt::white);
    setW(75);
    setH(20);
    resize(75, 20);
    move(x(), 20);
    deletable = true;
    move(20, y());
    positionChanged();
    menu = Menu::Component;
    setText(QString());
    childElement = true;
    modified = false;
}

void Fimodicons::paint(QPainter &painter)
{
    paintPalette(this, painter);
}

QString Fimodicons::buildXML()
{
    return paletteXML(this, QStringLiteral("imodicons"));
}

Ftexticons::Ftexticons(QWidget *parent) : FflashTextField(parent)
{
    menu = Menu::Component;
    resizable = true;
    deletable = true;
    setBgColor(Qt::white);
    setW(75);
    setH(20);
    resize(75, 20);
    move(10, 10);
    positionChanged();
    setText(QString());
    childElement = true;
    modified = false;
}

void Ftexticons::paint(QPainter &painter)
{
    paintPalette(this, painter);
}

QString Ftexticons::buildXML()
{
    return paletteXML(this, QStringLiteral("texticons"));
}

// --------------------------------------------------------------------------
// XmlLines

XmlLines &XmlLines::line(const QString &text)
{
    result += text;
    result += QLatin1String("\r\n");
    return *this;
}

XmlLines &XmlLines::attr(const char *name, const QString &escapedValue)
{
    result += QLatin1String("  ");
    result += QLatin1String(name);
    result += QLatin1String("=\"");
    result += escapedValue;
    result += QLatin1String("\"\r\n");
    return *this;
}

XmlLines &XmlLines::attr(const char *name, int value)
{
    return attr(name, QString::number(value));
}

XmlLines &XmlLines::attr(const char *name, bool value)
{
    return attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

XmlLines &XmlLines::attr(const char *name, const QColor &value)
{
    return attr(name, colorToHex(value));
}

XmlLines &XmlLines::text(const char *name, const QString &value)
{
    return attr(name, xmlEscape(value));
}

XmlLines &XmlLines::empty()
{
    result += QLatin1String("\r\n");
    return *this;
}
