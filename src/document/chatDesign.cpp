/*
 * Implements the design's changes: most setters store a field, mark the design modified and emit
 * changed, while size, components and selection have signals of their own. Components live as raw
 * pointers in components, owned by the design from insertComponent until removeComponent or the
 * destructor frees them, each with an id drawn from nextId. Selection is kept twice, in each
 * component's selected flag and in selectedComponent, and alignment and deleteSelected act only
 * when selectedComponent is set.
 */
#include "chatDesign.h"

#include "designHistory.h"
#include "label.h"
#include "palette.h"
#include "paths.h"
#include "picture.h"
#include "programFolder.h"
#include "sendButton.h"

#include <algorithm>
#include <functional>

ChatDesign::ChatDesign(QObject *parent) : QObject(parent), undoHistory(new DesignHistory(*this))
{
    gradientColor = QColor(128, 128, 128);
    gradientAlpha = 100;
    fillColor = QColor(255, 255, 255);
    fillAlpha = 100;
    gradientAngle = 70;
    solidBackground = true;
    borderVisible = true;
    borderColor = QColor(0, 0, 0);
    borderSolid = true;
    // phpDir is set by resolveProgramFolders, which must have run before a design is made; a
    // script that cannot be read leaves serverScriptRead false.
    serverScriptRead = readOperatorLogin(phpDir + QStringLiteral("chat.php"));
    setDefaultLogin();
    welcomeMessage = QStringLiteral("Welcome to RivuVivo!");
    unavailableMessage = QStringLiteral("RivuVivo Unavailable.");

    // With nextId starting at 1, the fixed components get ids 1, 2 and 3 in this order and stand
    // first in the stacking order.
    inputBox = static_cast<InputBox *>(insertComponent(std::make_unique<InputBox>()));
    chatBox = static_cast<ChatBox *>(insertComponent(std::make_unique<ChatBox>()));
    sendButton = static_cast<SendButton *>(insertComponent(std::make_unique<SendButton>()));
    selectComponent(sendButton, true);
    // Clears whatever construction marked, so a new design counts as unchanged until the user
    // edits it.
    clearModifiedMarks();
}

ChatDesign::~ChatDesign()
{
    // Components are freed directly, without componentRemoved signals, and before the undo
    // history.
    selectedComponent = nullptr;
    qDeleteAll(components);
    components.clear();
    delete undoHistory;
}

void ChatDesign::markChanged()
{
    modified = true;
    emit changed();
}

// Emits componentChanged only, not changed.
void ChatDesign::componentWasChanged(Component *component)
{
    modified = true;
    emit componentChanged(component);
}

// Setters of the background flags: setting one clears the other two.
void ChatDesign::setSolidBackground(bool v)
{
    // Passing false clears only this flag, so all three background flags can end up false.
    solidBackground = v;
    if (v)
        gradientBackground = imageBackground = false;
    markChanged();
}

void ChatDesign::setGradientBackground(bool v)
{
    gradientBackground = v;
    if (v)
        solidBackground = imageBackground = false;
    markChanged();
}

void ChatDesign::setImageBackground(bool v)
{
    imageBackground = v;
    if (v)
        solidBackground = gradientBackground = false;
    markChanged();
}

// Each generated setter stores the value unchecked and marks the design changed even when the
// value is the same as before.
#define MARKING_SETTER(name, type, field)                                                                              \
    void ChatDesign::name(type v)                                                                                      \
    {                                                                                                                  \
        field = v;                                                                                                     \
        markChanged();                                                                                                 \
    }

MARKING_SETTER(setFillColor, const QColor &, fillColor)
MARKING_SETTER(setGradientColor, const QColor &, gradientColor)
MARKING_SETTER(setFillAlpha, int, fillAlpha)
MARKING_SETTER(setGradientAlpha, int, gradientAlpha)
MARKING_SETTER(setGradientAngle, int, gradientAngle)
MARKING_SETTER(setSiteUrl, const QString &, siteUrl)
MARKING_SETTER(setBorderVisible, bool, borderVisible)
MARKING_SETTER(setBorderSolid, bool, borderSolid)
MARKING_SETTER(setBorderColor, const QColor &, borderColor)
MARKING_SETTER(setScriptUrl, const QString &, scriptUrl)
MARKING_SETTER(setChatPageUrl, const QString &, chatPageUrl)
MARKING_SETTER(setWelcomeMessage, const QString &, welcomeMessage)
MARKING_SETTER(setUnavailableMessage, const QString &, unavailableMessage)
#undef MARKING_SETTER

void ChatDesign::setBackgroundImageName(const QString &v)
{
    // Unlike the other setters, this one neither marks the design modified nor emits changed.
    backgroundImageName = v;
}

void ChatDesign::setBackgroundImageFile(const QString &path)
{
    backgroundImagePath = path;
    backgroundImageName = fileNamePart(path);
    // Path and name change and the design is marked changed even when the picture fails to load;
    // only backgroundPicture keeps its old image.
    if (const QImage loaded = loadDesignPicture(path); !loaded.isNull())
        backgroundPicture = loaded;
    markChanged();
}

void ChatDesign::setBaseName(const QString &fileName)
{
    baseName = fileBaseName(cleanFileName(fileName));
}

void ChatDesign::setFolder(const QString &path)
{
    QString cleaned = withFolderSeparator(cleanFolderPath(path));
    // A cleaned path of maxPathLength characters or more is dropped, keeping the old folder.
    if (cleaned.size() < maxPathLength)
        folder = cleaned;
}

void ChatDesign::setSize(int w, int h)
{
    // For example setSize(-5, 400) gives 0 by 400; an unchanged size returns before any mark or
    // signal.
    w = std::clamp(w, 0, largestSide);
    h = std::clamp(h, 0, largestSide);
    if (w == chatWidth && h == chatHeight)
        return;
    chatWidth = w;
    chatHeight = h;
    // Emits resized, not changed.
    modified = true;
    emit resized();
}

// --------------------------------------------------------------------------
// Components

std::unique_ptr<Component> ChatDesign::makeComponent(ComponentKind kind)
{
    switch (kind) {
    case ComponentKind::InputBox:
        return std::make_unique<InputBox>();
    case ComponentKind::ChatBox:
        return std::make_unique<ChatBox>();
    case ComponentKind::SendButton:
        return std::make_unique<SendButton>();
    case ComponentKind::Label:
        return std::make_unique<Label>();
    case ComponentKind::Picture:
        return std::make_unique<Picture>();
    case ComponentKind::EmoticonPalette:
        return std::make_unique<EmoticonPalette>();
    case ComponentKind::AcronymPalette:
        return std::make_unique<AcronymPalette>();
    }
    // Reached only for a value outside the listed kinds; the caller gets a null pointer.
    return nullptr;
}

Component *ChatDesign::insertComponent(std::unique_ptr<Component> component, quint64 id)
{
    // Ownership passes here from the unique_ptr to the components list.
    Component *c = component.release();
    c->owner = this;
    // Id 0 takes nextId and advances it; a given id is kept and moves nextId past it, so
    // re-inserting id 7 while nextId is 4 makes nextId 8.
    c->ownId = id ? id : nextId++;
    if (id >= nextId)
        nextId = id + 1;
    components.append(c);
    // Inserting marks nothing modified; the add functions set modified themselves.
    emit componentAdded(c);
    return c;
}

void ChatDesign::removeComponent(Component *component)
{
    // A component not in the list is neither signalled nor freed.
    if (!components.removeOne(component))
        return;
    if (selectedComponent == component)
        selectedComponent = nullptr;
    // The signal comes before the delete, so its receivers can still read the component.
    emit componentRemoved(component);
    delete component;
}

Component *ChatDesign::componentById(quint64 id) const
{
    for (Component *c : components)
        if (c->id() == id)
            return c;
    return nullptr;
}

Label *ChatDesign::addLabel()
{
    auto *label = static_cast<Label *>(insertComponent(std::make_unique<Label>()));
    modified = true;
    return label;
}

Picture *ChatDesign::addPicture(const QString &path)
{
    auto picture = std::make_unique<Picture>();
    // The image file is set before insertion, so componentAdded receivers see the picture after
    // setImageFile ran.
    picture->setImageFile(path);
    auto *added = static_cast<Picture *>(insertComponent(std::move(picture)));
    modified = true;
    return added;
}

template<class T> T *ChatDesign::addPalette()
{
    // The first component of type T is returned, and the design is marked modified even then, so
    // these calls make at most one palette of each kind.
    for (Component *c : std::as_const(components))
        if (T *found = dynamic_cast<T *>(c)) {
            modified = true;
            return found;
        }
    auto *palette = static_cast<T *>(insertComponent(std::make_unique<T>()));
    modified = true;
    return palette;
}

EmoticonPalette *ChatDesign::addEmoticonPalette()
{
    return addPalette<EmoticonPalette>();
}

AcronymPalette *ChatDesign::addAcronymPalette()
{
    return addPalette<AcronymPalette>();
}

// --------------------------------------------------------------------------
// Selection and editing

void ChatDesign::selectComponent(Component *component, bool flag, bool keepOthers)
{
    // Without keepOthers every flag is cleared first; with it, other selected components stay
    // selected and selectedComponent becomes the new one.
    if (!keepOthers)
        for (Component *c : std::as_const(components))
            c->selected = false;
    if (component) {
        // Deselecting a component clears selectedComponent even if it held another one:
        // selectComponent(b, false, true) while a is selectedComponent leaves a flagged but
        // selectedComponent null.
        selectedComponent = flag ? component : nullptr;
        component->selected = flag;
    } else {
        if (selectedComponent)
            selectedComponent->selected = false;
        selectedComponent = nullptr;
    }
    emit selectionChanged();
}

void ChatDesign::deselectAll()
{
    for (Component *c : std::as_const(components))
        c->selected = false;
    selectedComponent = nullptr;
    emit selectionChanged();
}

void ChatDesign::deleteComponent(Component *component)
{
    // Fixed components, which are not deletable, and components outside the design are ignored;
    // the selection is cleared before removal.
    if (!component || !component->deletable || !components.contains(component))
        return;
    selectComponent(nullptr, false);
    removeComponent(component);
    modified = true;
}

void ChatDesign::deleteSelected()
{
    // Without selectedComponent nothing is deleted, even when components still carry selected
    // flags, as after the call above.
    if (!selectedComponent)
        return;
    // Walking from the end keeps removals from shifting entries not yet visited.
    for (qsizetype i = components.size() - 1; i >= 0; --i) {
        Component *c = components.at(i);
        if (c->selected && c->deletable) {
            removeComponent(c);
            modified = true;
        }
    }
    // Selected components that are not deletable stay in place and stay selected.
    emit selectionChanged();
}

namespace {
// Aligns the selected components on one edge: the value is the extreme of
// edge() over the selection (the smaller one when smallest is set), then each
// component is moved so that its edge lies on it.
void alignSelection(ChatDesign *d, bool smallest, const std::function<int(const Component *)> &edge,
                    const std::function<QPoint(const Component *, int)> &placeAt)
{
    if (!d->selectedComponent)
        return;
    QList<Component *> sel;
    for (Component *c : std::as_const(d->components))
        if (c->selected)
            sel.append(c);
    // Left alignment of components at x 40 and 10 gives v 10 and moves both to x 10; right
    // alignment of x 10 width 50 and x 40 width 30 gives v 70 and moves the first to x 20.
    int v = smallest ? 1000000 : -1000000;
    for (const Component *c : sel)
        v = smallest ? std::min(v, edge(c)) : std::max(v, edge(c));
    for (Component *c : sel) {
        const QPoint p = placeAt(c, v);
        c->moveTo(p.x(), p.y());
    }
}
} // namespace

void ChatDesign::alignLeft()
{
    alignSelection(
        this, true, [](const Component *c) { return c->x; }, [](const Component *c, int v) { return QPoint(v, c->y); });
}

void ChatDesign::alignRight()
{
    alignSelection(
        this, false, [](const Component *c) { return c->x + c->width; },
        [](const Component *c, int v) { return QPoint(v - c->width, c->y); });
}

void ChatDesign::alignTop()
{
    alignSelection(
        this, true, [](const Component *c) { return c->y; }, [](const Component *c, int v) { return QPoint(c->x, v); });
}

void ChatDesign::alignBottom()
{
    alignSelection(
        this, false, [](const Component *c) { return c->y + c->height; },
        [](const Component *c, int v) { return QPoint(c->x, v - c->height); });
}

void ChatDesign::moveSelected(int dx, int dy)
{
    // Unlike alignment, this needs no selectedComponent: every flagged component moves.
    for (Component *c : std::as_const(components))
        if (c->selected)
            c->moveTo(c->x + dx, c->y + dy);
}

void ChatDesign::clearModifiedMarks()
{
    // Only the marks are cleared; no signal tells the views.
    modified = false;
    for (Component *c : std::as_const(components))
        c->modified = false;
}
