#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class FflashMovie;
class QPainter;

// Every object of a design — the chat document itself and each of its
// components — is a control on the canvas that draws its own preview, knows
// its own text in the chat file and fills its own property panel.
class FflashObjectBaseClass : public QWidget
{
    Q_OBJECT
public:
    explicit FflashObjectBaseClass(QWidget *parent = nullptr);

    // A left-button drag moves the object.
    bool movable = true;
    // Part of the current selection: the selection frame is drawn.
    bool isSelected = false;
    // Changed since the last save.
    bool modified = false;
    // The edges resize the object with the mouse.
    bool resizable = true;
    // After a drag the object goes behind its siblings. Off for every object:
    // the canvas stacks components in list order, as the visitor's chat does,
    // so a dragged component stays where it was in that order (and reachable).
    bool toBackAfterDrag = false;
    // The user may delete it.
    bool deletable = false;
    // Written as a child element of the chat file's root (true) or as
    // attributes inside the root's start tag (false).
    bool childElement = false;

    virtual void paint(QPainter &painter);
    virtual QString getXML();
    virtual void positionChanged() {}
    virtual void updateProperties() {}
    virtual void select() {}

    // Selects or deselects; a newly selected object on a visible canvas takes
    // the keyboard focus so the canvas keys reach it.
    void setSelected(bool v);

    // Called after the control's size changed (by code or by the mouse); the
    // resize handler of the object records the new size.
    virtual void resizeHandler() {}

    // The red dotted frame of a selected object.
    void drawSelectionFrame(QPainter &painter);

    // The edge or corner zone of a point in the object's own coordinates:
    // dragging a zone other than Client resizes a resizable object.
    enum class HitZone { Client, TopLeft, TopRight, BottomRight, BottomLeft, Left, Top, Right, Bottom };
    HitZone hitTest(const QPoint &pos) const;
    // Moves the object to the nearest 10-pixel grid point (halves round up).
    void snapToGrid();

protected:
    // Mouse editing on the canvas: a left-button drag moves a movable object,
    // a drag at an edge zone resizes a resizable one, a click selects.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    // The canvas keys are handled by the main window; the object keeps them
    // from scrolling the canvas area.
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Marks this object and, when its parent is the document, the document too.
    void markModified();
    // The document this object lies on, or none.
    FflashMovie *parentMovie() const;
    // Which of the panel host's menus this object shows.
    enum class Menu { None, Canvas, Component };
    Menu menu = Menu::Component;

private:
    // The mouse gesture under way on this object.
    enum class Gesture { None, Pressed, Moving, Resizing };
    Gesture gesture = Gesture::None;
    HitZone gestureZone = HitZone::Client;
    QPoint pressGlobal;
    QRect startGeometry;
    bool noSnap = false;
};

// A component on the canvas: a click selects it.
class FflashComponentBaseClass : public FflashObjectBaseClass
{
    Q_OBJECT
public:
    explicit FflashComponentBaseClass(QWidget *parent = nullptr);
    ~FflashComponentBaseClass() override;

    // The component's chat-file text as last built.
    QString xmlCache;
    // The picture of a send button or image, created with the first picture loaded.
    std::unique_ptr<QImage> picture;

    void select() override;
    QString getXML() override;

protected:
    // Builds the component's chat-file text from its fields.
    virtual QString buildXML() { return QString(); }
};

// Text, position, transparency and font shared by labels, boxes and buttons.
class FflashLabelBase : public FflashComponentBaseClass
{
    Q_OBJECT
public:
    explicit FflashLabelBase(QWidget *parent = nullptr);

    int alpha = 0;
    int posY = 0;
    int posX = 0;
    QString fontWeight;
    QString text;
    QString fontStyle;
    QString fontName;
    QColor fontColor;
    // Font size in pixels (the visitor's browser draws it that many pixels high).
    int fontSize = 0;
    // Face, size and bold/italic style built from the fields above.
    QFont font;

    void setText(const QString &v);
    void setFontColor(const QColor &v);
    void setFontWeight(const QString &v);
    void setFontStyle(const QString &v);
    void setFontName(const QString &v);
    void setFontSize(int v);
    void setAlpha(int v);
    void setX(int v);
    void setY(int v);

    void positionChanged() override;

    // The font the canvas draws the text with: the design's face, style and
    // pixel size.
    QFont displayFont() const;

protected:
    // Called after the text or the font changed.
    virtual void textOrFontChanged() {}
};

// A free text label; it always takes the size of its text.
class FflashLabel : public FflashLabelBase
{
    Q_OBJECT
public:
    explicit FflashLabel(QWidget *parent = nullptr);
    void paint(QPainter &painter) override;
    void updateProperties() override;
    // Gives the control the measured size of its text.
    void fitToText();
    // While set, text and font changes do not measure the text; whoever sets
    // it calls fitToText once at the end (the reader does, for speed).
    bool holdFit = false;

protected:
    QString buildXML() override;
    void textOrFontChanged() override
    {
        if (!holdFit)
            fitToText();
    }
};

// The input box in which the visitor types.
class FflashTextField : public FflashLabelBase
{
    Q_OBJECT
public:
    explicit FflashTextField(QWidget *parent = nullptr);

    QColor bgColor;
    int boxH = 0;
    int boxW = 0;
    int maxChars = 0;

    void setBgColor(const QColor &v);
    void setW(int v);
    void setH(int v);
    void setMaxChars(int v);

    // Records a new control size as the stored size (and the position, since
    // resizing at the left or top edge moves the control too).
    void boxResized();
    void resizeHandler() override { boxResized(); }

    void paint(QPainter &painter) override;
    void updateProperties() override;

protected:
    QString buildXML() override;
    // Attribute name prefix of the box in the chat file.
    virtual QString prefix() const { return QStringLiteral("tf"); }
};

// The send button: a caption or a picture, optionally with a sound.
class FflashButton : public FflashTextField
{
    Q_OBJECT
public:
    explicit FflashButton(QWidget *parent = nullptr);

    QString imageName;
    QString imagePath;
    QString soundPath;
    QString soundName;

    void setImageName(const QString &v);
    // Loads the picture; the control takes its size and cannot be resized by
    // the mouse any more. A missing file keeps any picture loaded before.
    void setImageFile(const QString &path);
    void setSoundName(const QString &v);
    void setSoundFile(const QString &path);

    void paint(QPainter &painter) override;
    void updateProperties() override;

protected:
    QString buildXML() override;
};

// A picture placed on the canvas.
class FflashImage : public FflashButton
{
    Q_OBJECT
public:
    explicit FflashImage(QWidget *parent = nullptr);
    // A picture keeps its stored size: it has no resize handler.
    void resizeHandler() override {}
    void paint(QPainter &painter) override;
    void updateProperties() override {}

protected:
    QString buildXML() override;
};

// The chat box in which the conversation scrolls.
class FflashTextField2 : public FflashTextField
{
    Q_OBJECT
public:
    explicit FflashTextField2(QWidget *parent = nullptr);
    void updateProperties() override;

protected:
    QString prefix() const override { return QStringLiteral("cf"); }
};

// The emoticon palette.
class Fimodicons : public FflashTextField
{
    Q_OBJECT
public:
    explicit Fimodicons(QWidget *parent = nullptr);
    void paint(QPainter &painter) override;

protected:
    QString buildXML() override;
};

// The text-acronym palette.
class Ftexticons : public FflashTextField
{
    Q_OBJECT
public:
    explicit Ftexticons(QWidget *parent = nullptr);
    void paint(QPainter &painter) override;

protected:
    QString buildXML() override;
};

// Builds attribute lines of the chat file: two spaces, name="value", CR LF.
class XmlLines
{
public:
    XmlLines &line(const QString &text);
    XmlLines &attr(const char *name, const QString &escapedValue);
    XmlLines &attr(const char *name, int value);
    XmlLines &attr(const char *name, bool value);
    XmlLines &attr(const char *name, const QColor &value);
    // A text the reader passes through xmlUnescape after the parser (captions,
    // messages, font words, web paths): written so that it reads back exactly.
    XmlLines &text(const char *name, const QString &value);
    // A text the reader takes as the parser delivers it (file names, the site address).
    XmlLines &plain(const char *name, const QString &value);
    XmlLines &empty();
    QString result;
};
