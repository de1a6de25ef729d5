/*
 * Implements the design objects of the chat document and the text writer they use for the chat
 * file. The base control does four jobs: it takes focus when selected, forwards resizes to a
 * per-object handler, shows the panel host's menus and marks itself and its document modified.
 * Label, box, button, image, chat-box and palette setters store a field, bring the widget's
 * geometry in step, call markModified and repaint. getXML rebuilds a component's cached text only
 * after such a change. Most constructors end by clearing modified, so their defaults count as
 * unchanged. XmlLines collects the CR LF lines that each buildXML writes through writeFields.
 */
#include "flashComponents.h"

#include "flashDoc.h"
#include "flashFields.h"
#include "lib.h"
#include "panelHost.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

// The panel host shared by every object; while it is null, menus, panel fills and focus taking are
// all skipped.
PanelHost *panelHost = nullptr;
bool panelsUpdating = false;

// --------------------------------------------------------------------------
// FflashObjectBaseClass

FflashObjectBaseClass::FflashObjectBaseClass(QWidget *parent) : QWidget(parent)
{
    // Components are not marked opaque although they cover their area: Qt
    // would then rebuild the union of every opaque sibling's rectangle at each
    // move, which makes moving one object cost more the fuller the canvas is.
    // Only setSelected gives the keyboard focus, so a click on the canvas or a
    // right-click on an object leaves the caret in a panel's edit box.
    setFocusPolicy(Qt::NoFocus);
    // Every design object offers the component menu; the canvas replaces it by its own.
    menu = Menu::Component;
}

QString FflashObjectBaseClass::getXML()
{
    // The base object writes no chat-file text; components override this.
    return QString();
}

void FflashObjectBaseClass::setSelected(bool v)
{
    isSelected = v;
    // Focus is taken only when selecting, and only for a visible object with a parent while a
    // movie is current and the host's canvas is shown.
    if (v && isVisible() && parentWidget() && currentMovie && panelHost && panelHost->canvasVisible())
        setFocus(Qt::OtherFocusReason);
    // Repaints so the selection frame is drawn or removed.
    update();
}

void FflashObjectBaseClass::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first; the object's handler then records the new size (for a text
    // field, boxW, boxH and the position through boxResized).
    resizeHandler();
}

void FflashObjectBaseClass::contextMenuEvent(QContextMenuEvent *event)
{
    // A missing host or Menu::None shows nothing.
    if (!panelHost || menu == Menu::None)
        return;
    // Menu::Canvas picks the canvas menu; any other value picks the component menu, which may
    // itself be null.
    QMenu *m = menu == Menu::Canvas ? panelHost->canvasMenu() : panelHost->componentMenu();
    if (m)
        m->popup(event->globalPos());
}

void FflashObjectBaseClass::markModified()
{
    modified = true;
    // The document is marked only when the direct parent widget is a FflashMovie.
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
    // Cached text is reused until the object is marked modified, so a change that bypasses
    // markModified is not written. An object whose build yields empty text rebuilds on every call.
    if (modified || xmlCache.isEmpty())
        xmlCache = buildXML();
    return xmlCache;
}

// --------------------------------------------------------------------------
// FflashLabelBase

FflashLabelBase::FflashLabelBase(QWidget *parent) : FflashComponentBaseClass(parent)
{
    // Each setter below marks the object modified; the reset at the end makes these defaults count
    // as unchanged.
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
    // Only the exact word "bold" makes the font bold; any other word, such as "normal", clears it.
    font.setBold(v == QLatin1String("bold"));
    textOrFontChanged();
    markModified();
    update();
}

void FflashLabelBase::setFontStyle(const QString &v)
{
    fontStyle = v;
    // Only the exact word "italic" sets italic; any other word clears it.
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
    // Sizes are pixels, as in the visitor's browser.
    if (v > 0)
        font.setPixelSize(v);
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
    // Moving only on a difference keeps posX and the widget's x in step without a redundant move.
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
    // Copies the widget's actual position into posX and posY after a drag. Example: a label moved
    // to (8, 12) while posX and posY are 0 gets setX(8) and setY(12), each marking it modified; an
    // unmoved object stays unmarked.
    if (x() != posX || y() != posY) {
        setX(x());
        setY(y());
    }
}

QFont FflashLabelBase::displayFont() const
{
    return font;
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
    // Records (8, 12) into posX and posY. No reset follows, so a new label starts out modified.
    positionChanged();
}

void FflashLabel::updateProperties()
{
    // The guard stays in scope for the whole panel fill.
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillLabelPanel(this);
}

QString FflashLabel::buildXML()
{
    XmlLines x;
    x.line(QStringLiteral("<label "));
    writeFields(x, labelFields, *this);
    // The element is closed on its own line, followed by a blank line.
    x.line(QStringLiteral("></label>")).empty();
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
    // Replaces the base class's default text, so a new box starts empty.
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
    // Resizing only on a difference keeps the current height and avoids a redundant resize.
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
    // positionChanged runs even when the size is unchanged, because dragging the left or top edge
    // also moves the control.
    if (width() != boxW || height() != boxH) {
        setW(width());
        setH(height());
    }
    positionChanged();
}

void FflashTextField::updateProperties()
{
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillTextFieldPanel(this);
}

QString FflashTextField::buildXML()
{
    XmlLines x;
    // No start or end tag is written: with childElement false, these lines belong inside the
    // root's start tag, and their names carry the prefix "tf" or, for the chat box, "cf".
    writeFields(x, boxFields, *this, prefix());
    x.empty();
    return x.result;
}

// --------------------------------------------------------------------------
// FflashButton

FflashButton::FflashButton(QWidget *parent) : FflashTextField(parent)
{
    // The inherited 225×20 box is narrowed to 50×20 and captioned "Send" at 12 pixels.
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
    // An empty path, or one that is not a regular file, leaves loaded null.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        // The chat movie shows pictures as stored, whatever orientation a
        // camera noted in them; the canvas does the same.
        reader.setAutoTransform(false);
        loaded = reader.read();
    }
    // A failed load keeps any earlier picture but makes the control resizable again.
    if (!loaded.isNull()) {
        if (!picture)
            picture = std::make_unique<QImage>();
        *picture = loaded;
        // The control takes the picture's pixel size; an 80×24 picture gives an 80×24 control. The
        // handler is called directly so the size is recorded at once. For FflashImage the handler
        // is empty, so boxW and boxH keep their values.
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
    // A name set directly drops the path of any file chosen before.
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

void FflashButton::updateProperties()
{
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillButtonPanel(this);
}

QString FflashButton::buildXML()
{
    XmlLines x;
    writeFields(x, buttonFields, *this);
    return x.result;
}

// --------------------------------------------------------------------------
// FflashImage

FflashImage::FflashImage(QWidget *parent) : FflashButton(parent)
{
    // Starts from the button's defaults, then becomes a 100×100 picture at the origin that the
    // mouse cannot resize.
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

QString FflashImage::buildXML()
{
    XmlLines x;
    x.line(QStringLiteral("<image "));
    writeFields(x, pictureFields, *this);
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
    // With childElement false, the chat box is written inside the root's start tag.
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

static QString paletteXML(FflashTextField *palette, const QString &element)
{
    XmlLines x;
    // The element name serves as the tag; both palettes share paletteFields.
    x.line(QLatin1Char('<') + element + QLatin1Char(' '));
    writeFields(x, paletteFields, *palette);
    x.line(QStringLiteral("></") + element + QLatin1Char('>')).empty();
    return x.result;
}

Fimodicons::Fimodicons(QWidget *parent) : FflashTextField(parent)
{
    resizable = true;
    setBgColor(Qt::white);
    setW(75);
    setH(20);
    resize(75, 20);
    // Together with the move below, the palette ends up at (20, 20).
    move(x(), 20);
    deletable = true;
    move(20, y());
    positionChanged();
    menu = Menu::Component;
    setText(QString());
    childElement = true;
    modified = false;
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

QString Ftexticons::buildXML()
{
    return paletteXML(this, QStringLiteral("texticons"));
}

// --------------------------------------------------------------------------
// XmlLines

XmlLines &XmlLines::line(const QString &text)
{
    result += text;
    // Every line ends in CR LF.
    result += QLatin1String("\r\n");
    return *this;
}

XmlLines &XmlLines::attr(const char *name, const QString &escapedValue)
{
    // attr("x", 8) gives two spaces, x="8" and CR LF.
    result += QLatin1String("  ");
    result += QLatin1String(name);
    result += QLatin1String("=\"");
    // The value is inserted as given, so callers pass it already escaped.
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
    // Booleans are written as the words true and false.
    return attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

XmlLines &XmlLines::attr(const char *name, const QColor &value)
{
    return attr(name, colorToHex(value));
}

XmlLines &XmlLines::text(const char *name, const QString &value)
{
    return attr(name, xmlTypedText(value));
}

XmlLines &XmlLines::plain(const char *name, const QString &value)
{
    return attr(name, xmlPlainText(value));
}

XmlLines &XmlLines::empty()
{
    // Appends only CR LF, which gives a blank separator line.
    result += QLatin1String("\r\n");
    return *this;
}
