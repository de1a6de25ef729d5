/*
 * The chat window being designed, which is also the canvas it is edited on. The constructor sets a
 * default background and login and creates three fixed components that cannot be deleted. Setters
 * store a value, mark the document modified and repaint when the value is drawn. Components live
 * in one list in creation order. The selection is kept both in selectedComponent and in each
 * component's isSelected flag, and showComponentPanel and updateProperties refill the property
 * panels from it.
 */
#include "flashDoc.h"

#include "lib.h"
#include "panelHost.h"

#include <QApplication>

#include <functional>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPainter>

// Cleared by the destructor and by closeDocument, but only when it points at the movie being
// ended.
FflashMovie *currentMovie = nullptr;

FflashMovie::FflashMovie(QWidget *parent) : FflashObjectBaseClass(parent)
{
    // Held for the whole constructor, as loadFromFile holds one while reading.
    PanelsUpdatingGuard building;
    // The canvas covers all of its area when it paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setShowGrid(true);
    // Set to the size applied below, so sizeChanged finds 300 by 300 already known and has nothing
    // to record.
    knownWidth = 300;
    knownHeight = 300;
    resize(300, 300);
    movable = false;
    setGradColor(QColor(128, 128, 128));
    setGradAlpha(100);
    setFillColor(QColor(255, 255, 255));
    setFillAlpha(100);
    setGradAngle(70);
    // Also clears the gradient and image flags, so the new canvas starts with a solid background
    // only.
    setSolidBackground(true);
    setBorderVisible(true);
    setBorderColor(QColor(0, 0, 0));
    setBorderSolid(true);
    // False when no script file exists at the path; a script that exists but cannot be opened
    // throws IoError out of the constructor.
    templateRead = readAdminLogin(phpDir + QStringLiteral("chat.php"));
    // Runs after the script is read, so any login taken from it is replaced by Administrator and a
    // fresh random password.
    setDefaultLogin();
    setWelcomeMsg(QStringLiteral("Welcome to RivuVivo!"));
    setUnavailableMsg(QStringLiteral("RivuVivo Unavailable."));
    menu = Menu::Canvas;
    updateProperties();

    // The three fixed components come first in the list and are not deletable, so deleteComponent
    // and deleteSelected always skip them.
    inputBox = new FflashTextField;
    inputBox->setParent(this);
    inputBox->deletable = false;
    components.append(inputBox);
    chatBox = new FflashTextField2;
    chatBox->setParent(this);
    chatBox->deletable = false;
    components.append(chatBox);
    sendButton = new FflashButton;
    sendButton->setParent(this);
    sendButton->deletable = false;
    components.append(sendButton);

    // Unless Ctrl is held, this first deselects everything; the send button's panel is then the
    // one shown.
    selectComponent(sendButton, true);
    showComponentPanel();
    // Every setter above marked the document modified, so a new document would otherwise start out
    // as changed.
    modified = false;
    if (panelHost)
        panelHost->showFirstPage();
}

FflashMovie::~FflashMovie()
{
    if (currentMovie == this)
        currentMovie = nullptr;
    // Children are freed by QWidget; the list must not point at them meanwhile.
    components.clear();
    selectedComponent = nullptr;
}

void FflashMovie::closeDocument()
{
    // The movie deletes itself here, so no caller may touch the pointer after this call returns.
    backBuffer = QImage();
    if (currentMovie == this)
        currentMovie = nullptr;
    delete this;
}

// Setters of the background flags: setting one clears the other two.
void FflashMovie::setSolidBackground(bool v)
{
    doSolid = v;
    if (v)
        doGradient = doImage = false;
    modified = true;
    update();
}

void FflashMovie::setGradientBackground(bool v)
{
    doGradient = v;
    if (v)
        doSolid = doImage = false;
    modified = true;
    update();
}

void FflashMovie::setImageBackground(bool v)
{
    doImage = v;
    if (v)
        doSolid = doGradient = false;
    modified = true;
    update();
}

// Passing false for repaint is used for values the canvas never draws: the site URL, paths and
// messages.
#define MARKING_SETTER(name, type, field, repaint)                                                                     \
    void FflashMovie::name(type v)                                                                                     \
    {                                                                                                                  \
        field = v;                                                                                                     \
        modified = true;                                                                                               \
        if (repaint)                                                                                                   \
            update();                                                                                                  \
    }

MARKING_SETTER(setFillColor, const QColor &, fillColor, true)
MARKING_SETTER(setGradColor, const QColor &, gradColor, true)
MARKING_SETTER(setFillAlpha, int, fillAlpha, true)
MARKING_SETTER(setGradAlpha, int, gradAlpha, true)
MARKING_SETTER(setGradAngle, int, gradAngle, true)
MARKING_SETTER(setSiteUrl, const QString &, siteUrl, false)
MARKING_SETTER(setBorderVisible, bool, doBorder, true)
MARKING_SETTER(setBorderSolid, bool, borderSolid, true)
MARKING_SETTER(setBorderColor, const QColor &, borderColor, true)
MARKING_SETTER(setPhpPath, const QString &, phpPath, false)
MARKING_SETTER(setChatPath, const QString &, chatPath, false)
MARKING_SETTER(setWelcomeMsg, const QString &, welcomeMsg, false)
MARKING_SETTER(setUnavailableMsg, const QString &, unavailableMsg, false)
#undef MARKING_SETTER

void FflashMovie::setBgImageName(const QString &v)
{
    // Unlike the other setters, this neither marks the document modified nor repaints.
    bgImageName = v;
}

void FflashMovie::setShowGrid(bool v)
{
    // The grid is not saved, so toggling it leaves the modified mark alone.
    showGrid = v;
    update();
}

void FflashMovie::setBgImageFile(const QString &path)
{
    bgImagePath = path;
    QString name = fileNamePart(path);
    if (name != bgImageName)
        setBgImageName(name);
    // A missing file, or one that cannot be decoded, keeps the previous picture, while the path
    // and name still change.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        // The chat movie shows pictures as stored, whatever orientation a
        // camera noted in them; the canvas does the same.
        reader.setAutoTransform(false);
        QImage loaded = reader.read();
        if (!loaded.isNull()) {
            // The picture is allocated on the first successful load only.
            if (!bgPicture)
                bgPicture = std::make_unique<QImage>();
            *bgPicture = loaded;
        }
    }
    modified = true;
    update();
}

void FflashMovie::setBaseName(const QString &fileName)
{
    baseName = fileBaseName(cleanFileName(fileName));
}

void FflashMovie::setFolder(const QString &path)
{
    QString cleaned = addBackslash(cleanFolderPath(path));
    // A folder path of maxPathLength characters or more is ignored, and the previous folder stays.
    if (cleaned.size() < maxPathLength)
        folder = cleaned;
}

void FflashMovie::setMovieSize(int w, int h)
{
    resize(w, h);
    sizeChanged();
}

void FflashMovie::sizeChanged()
{
    // A resize to the size already known, for example 300 by 300 to 300 by 300, changes nothing
    // and does not mark the document modified.
    if (width() == knownWidth && height() == knownHeight)
        return;
    knownWidth = width();
    knownHeight = height();
    updateProperties();
    modified = true;
}

// --------------------------------------------------------------------------
// Components

FflashLabel *FflashMovie::addLabel()
{
    auto *label = new FflashLabel;
    label->setParent(this);
    label->show();
    components.append(label);
    modified = true;
    return label;
}

FflashImage *FflashMovie::addImage(const QString &path)
{
    auto *image = new FflashImage;
    image->setParent(this);
    image->setImageFile(path);
    image->show();
    components.append(image);
    modified = true;
    return image;
}

// At most one palette of each type: when one is already present it is returned as it is, and the
// document is still marked modified.
template<class T> T *FflashMovie::addPalette()
{
    for (FflashComponentBaseClass *c : std::as_const(components))
        if (T *found = qobject_cast<T *>(c)) {
            modified = true;
            return found;
        }
    auto *palette = new T;
    palette->setParent(this);
    palette->show();
    components.append(palette);
    modified = true;
    return palette;
}

Fimodicons *FflashMovie::addEmoticons()
{
    return addPalette<Fimodicons>();
}

Ftexticons *FflashMovie::addAcronyms()
{
    return addPalette<Ftexticons>();
}

// --------------------------------------------------------------------------
// Selection and editing

void FflashMovie::selectComponent(FflashComponentBaseClass *component, bool flag)
{
    // With Ctrl held, the earlier selection stays and this component is added to it.
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        deselectAll();
    if (component) {
        // With flag false, the component is deselected and no component is left as the one whose
        // panel is shown.
        selectedComponent = flag ? component : nullptr;
        component->setSelected(flag);
    } else {
        if (selectedComponent)
            selectedComponent->setSelected(false);
        selectedComponent = nullptr;
    }
    showComponentPanel();
}

void FflashMovie::deselectAll()
{
    // Walks the list from the end; only the components currently selected are touched.
    for (qsizetype i = components.size() - 1; i >= 0; --i)
        if (components.at(i)->isSelected)
            components.at(i)->setSelected(false);
    selectedComponent = nullptr;
}

void FflashMovie::deleteComponent(FflashComponentBaseClass *component)
{
    if (!component || !component->deletable)
        return;
    // Clears selectedComponent before the deletion, so the panel never refers to the component
    // being freed.
    selectComponent(nullptr, false);
    components.removeOne(component);
    if (selectedComponent == component)
        selectedComponent = nullptr;
    // It is removed from the list first, so the list never holds a freed pointer.
    delete component;
    modified = true;
}

void FflashMovie::deleteSelected()
{
    // Nothing is deleted unless a component is marked as the one whose panel is shown, even when
    // others carry the selected flag.
    if (!selectedComponent)
        return;
    // Going backwards keeps removeAt from shifting the entries not yet visited.
    for (qsizetype i = components.size() - 1; i >= 0; --i) {
        FflashComponentBaseClass *c = components.at(i);
        if (c->isSelected && c->deletable) {
            components.removeAt(i);
            if (c == selectedComponent)
                selectedComponent = nullptr;
            delete c;
            modified = true;
        }
    }
}

namespace {
// Aligns the selected components on one edge: the value is the extreme of
// edge() over the selection (the smaller one when smallest is set), then each
// component is moved so that its edge lies on it and takes its new position.
void alignSelection(FflashMovie *m, bool smallest, const std::function<int(QWidget *)> &edge,
                    const std::function<void(QWidget *, int)> &moveTo)
{
    if (!m->selectedComponent)
        return;
    QList<FflashComponentBaseClass *> sel;
    for (FflashComponentBaseClass *c : std::as_const(m->components))
        if (c->isSelected)
            sel.append(c);
    // Starting values that any real edge replaces. For example, left edges 40, 12 and 75 give 12,
    // and all three components move to x = 12.
    int v = smallest ? 1000000 : -1000000;
    for (auto *c : sel)
        v = smallest ? std::min(v, edge(c)) : std::max(v, edge(c));
    for (auto *c : sel)
        moveTo(c, v);
    // Each positionChanged call comes after all the moves, so every component reports its final
    // place.
    for (auto *c : sel)
        c->positionChanged();
}
} // namespace

void FflashMovie::alignLeft()
{
    alignSelection(this, true, [](QWidget *c) { return c->x(); }, [](QWidget *c, int v) { c->move(v, c->y()); });
}

void FflashMovie::alignRight()
{
    // Right edges are x plus width. For x=10, w=50 the edge is 60 and for x=30, w=20 it is 50, so
    // v = 60 and the second component moves to x = 40.
    alignSelection(
        this, false, [](QWidget *c) { return c->x() + c->width(); },
        [](QWidget *c, int v) { c->move(v - c->width(), c->y()); });
}

void FflashMovie::alignTop()
{
    alignSelection(this, true, [](QWidget *c) { return c->y(); }, [](QWidget *c, int v) { c->move(c->x(), v); });
}

void FflashMovie::alignBottom()
{
    alignSelection(
        this, false, [](QWidget *c) { return c->y() + c->height(); },
        [](QWidget *c, int v) { c->move(c->x(), v - c->height()); });
}

void FflashMovie::showComponentPanel()
{
    FflashComponentBaseClass *c = selectedComponent;
    if (!c)
        return;
    ComponentPanel panel;
    // Order matters: the palettes convert to FflashTextField, since readComponents casts them to
    // it, so they must be tested before it. Anything unmatched, such as labels and images, gets
    // the label panel.
    if (qobject_cast<Fimodicons *>(c) || qobject_cast<Ftexticons *>(c))
        panel = ComponentPanel::None;
    else if (qobject_cast<FflashButton *>(c))
        panel = ComponentPanel::Button;
    else if (qobject_cast<FflashTextField2 *>(c))
        panel = ComponentPanel::ChatBox;
    else if (qobject_cast<FflashTextField *>(c))
        panel = ComponentPanel::TextField;
    else
        panel = ComponentPanel::Label;
    if (panelHost)
        panelHost->showPanel(panel);
    // The panel is chosen first, then filled by the component.
    c->updateProperties();
}

void FflashMovie::updateProperties()
{
    // Held while the movie panel is refilled.
    PanelsUpdatingGuard guard;
    if (panelHost)
        panelHost->fillMoviePanel(this);
}

void FflashMovie::clearModifiedMarks()
{
    modified = false;
    // Components added later are included, as is each of the three fixed ones.
    for (FflashComponentBaseClass *c : std::as_const(components))
        c->modified = false;
}
