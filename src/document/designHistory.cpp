// Undo and redo of the user's design steps: each step keeps the fields of the
// design it changed, before and after, and puts back exactly those.
#include "designHistory.h"

#include "flashDoc.h"
#include "flashFields.h"
#include "panelHost.h"

#include <QSet>
#include <QUndoStack>

#include <algorithm>

#include <optional>

DesignHistory *designHistory = nullptr;

namespace {

// What of a component a step can change: the control's place and size, its
// picture, and the fields its kind's table lists (flashFields.cpp).
struct ComponentState
{
    quint64 id = 0;
    const QMetaObject *kind = nullptr;
    QRect geometry;
    FieldValues fields;
    bool hasPicture = false;
    QImage picture;
};

// What of the document a step can change: the canvas's size, the background
// picture and the fields of the document's table. The chat's place in the
// canvas area, its file name and folder and the grid are not design steps.
struct MovieState
{
    QSize size;
    FieldValues fields;
    bool hasPicture = false;
    QImage bgPicture;
};

// Pictures are the same when they are the same loaded picture; comparing
// their pixels would cost a step as much as the picture is large.
bool samePicture(bool hasA, const QImage &a, bool hasB, const QImage &b)
{
    return hasA == hasB && (!hasA || a.cacheKey() == b.cacheKey());
}

bool operator==(const MovieState &a, const MovieState &b)
{
    return a.size == b.size && a.fields == b.fields &&
           samePicture(a.hasPicture, a.bgPicture, b.hasPicture, b.bgPicture);
}

// Whether a component is still as its state says.
bool isStateOf(const ComponentState &s, const FflashComponentBaseClass *c)
{
    const bool samePicture =
        s.hasPicture == bool(c->picture) && (!s.hasPicture || s.picture.cacheKey() == c->picture->cacheKey());
    return s.kind == c->metaObject() && s.geometry == c->geometry() && samePicture && sameFields(s.fields, *c);
}

ComponentState stateOf(FflashComponentBaseClass *c, quint64 id)
{
    ComponentState s;
    s.id = id;
    s.kind = c->metaObject();
    s.geometry = c->geometry();
    s.fields = keptFields(*c);
    s.hasPicture = bool(c->picture);
    if (c->picture)
        s.picture = *c->picture;
    return s;
}

MovieState stateOf(FflashMovie *o)
{
    MovieState s;
    s.size = o->size();
    s.fields = keptFields(*o);
    s.hasPicture = bool(o->bgPicture);
    if (o->bgPicture)
        s.bgPicture = *o->bgPicture;
    return s;
}

// Puts the fields that differ between from and to back to their values in to;
// with no from, every field.
void apply(FflashComponentBaseClass *c, const ComponentState *from, const ComponentState &to)
{
    if (!from || from->geometry != to.geometry)
        c->setGeometry(to.geometry);
    restoreFields(*c, from ? &from->fields : nullptr, to.fields);
    if (!from || !samePicture(from->hasPicture, from->picture, to.hasPicture, to.picture)) {
        if (to.hasPicture)
            c->picture = std::make_unique<QImage>(to.picture);
        else
            c->picture.reset();
    }
    // The component's chat-file text is built anew from the restored fields.
    c->modified = true;
    c->update();
}

void apply(FflashMovie *o, const MovieState &from, const MovieState &to)
{
    // The known size first: the resize handler then finds the size it expects.
    restoreFields(*o, &from.fields, to.fields);
    if (from.size != to.size)
        o->resize(to.size);
    if (!samePicture(from.hasPicture, from.bgPicture, to.hasPicture, to.bgPicture)) {
        if (to.hasPicture)
            o->bgPicture = std::make_unique<QImage>(to.bgPicture);
        else
            o->bgPicture.reset();
    }
    o->update();
}

// A new, empty component of the kind a state was taken from.
FflashComponentBaseClass *createKind(const QMetaObject *kind)
{
    if (kind == &FflashLabel::staticMetaObject)
        return new FflashLabel;
    if (kind == &FflashImage::staticMetaObject)
        return new FflashImage;
    if (kind == &Fimodicons::staticMetaObject)
        return new Fimodicons;
    if (kind == &Ftexticons::staticMetaObject)
        return new Ftexticons;
    if (kind == &FflashButton::staticMetaObject)
        return new FflashButton;
    if (kind == &FflashTextField2::staticMetaObject)
        return new FflashTextField2;
    return new FflashTextField;
}

} // namespace

// The whole design at one moment, in the form a step compares.
struct DesignStep::Snapshot
{
    MovieState movie;
    // Components in list order.
    QList<ComponentState> components;
    // Components from back to front.
    QList<quint64> stacking;

    QList<quint64> order() const
    {
        QList<quint64> ids;
        ids.reserve(components.size());
        for (const ComponentState &c : components)
            ids.append(c.id);
        return ids;
    }
};


// One step on the stack: the document's fields and the components a step
// changed, added or removed, before and after, and the list and stacking
// order when they changed.
class DesignCommand : public QUndoCommand
{
public:
    struct Change
    {
        quint64 id = 0;
        std::optional<ComponentState> before, after;
    };
    std::optional<MovieState> movieBefore, movieAfter;
    QList<Change> changes;
    std::optional<QList<quint64>> orderBefore, orderAfter, stackBefore, stackAfter;
    QString runKey;
    bool done = true;

    DesignCommand(DesignHistory *history, const QString &text) : QUndoCommand(text), history(history) {}

    int id() const override { return runKey.isEmpty() ? -1 : 1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        auto *next = static_cast<const DesignCommand *>(other);
        if (next->runKey != runKey || history->openRun != runKey)
            return false;
        // The earlier step keeps its "before", the later one gives its "after".
        if (next->movieAfter) {
            if (!movieBefore)
                movieBefore = next->movieBefore;
            movieAfter = next->movieAfter;
        }
        for (const Change &n : next->changes) {
            auto mine = std::find_if(changes.begin(), changes.end(), [&](const Change &c) { return c.id == n.id; });
            if (mine == changes.end())
                changes.append(n);
            else
                mine->after = n.after;
        }
        if (next->orderAfter) {
            if (!orderBefore)
                orderBefore = next->orderBefore;
            orderAfter = next->orderAfter;
        }
        if (next->stackAfter) {
            if (!stackBefore)
                stackBefore = next->stackBefore;
            stackAfter = next->stackAfter;
        }
        return true;
    }

    void undo() override { restore(false); }

    void redo() override
    {
        // Pushed after the edit has happened: the first redo has nothing to do.
        if (done) {
            done = false;
            return;
        }
        restore(true);
    }

private:
    DesignHistory *history;

    void restore(bool forward)
    {
        FflashMovie *movie = currentMovie;
        if (!movie)
            return;
        history->noteOutsideChanges();
        history->restoringNow = true;
        PanelsUpdatingGuard quiet;
        const auto &movieFrom = forward ? movieBefore : movieAfter;
        const auto &movieTo = forward ? movieAfter : movieBefore;
        bool recreated = false;
        for (const Change &c : changes) {
            const auto &from = forward ? c.before : c.after;
            const auto &to = forward ? c.after : c.before;
            FflashComponentBaseClass *target = history->componentOf(c.id);
            if (to && (!from || !target)) {
                // Back on the canvas, with the identity the other steps know it by.
                target = createKind(to->kind);
                history->remember(target, c.id);
                target->setParent(movie);
                apply(target, nullptr, *to);
                target->show();
                movie->components.append(target);
                recreated = true;
            } else if (!to && target) {
                movie->components.removeOne(target);
                if (movie->selectedComponent == target)
                    movie->selectedComponent = nullptr;
                delete target;
            } else if (to && from && target) {
                apply(target, &*from, *to);
            }
        }
        if (movieFrom && movieTo)
            apply(movie, *movieFrom, *movieTo);
        if (const auto &order = forward ? orderAfter : orderBefore) {
            QList<FflashComponentBaseClass *> list;
            list.reserve(order->size());
            for (quint64 id : *order)
                if (FflashComponentBaseClass *c = history->componentOf(id))
                    list.append(c);
            movie->components = list;
        }
        const auto &stacking = forward ? stackAfter : stackBefore;
        if (stacking || recreated) {
            // Restack only when the order on the canvas differs from the one to reach.
            QList<quint64> now;
            for (QObject *child : movie->children())
                if (auto *c = qobject_cast<FflashComponentBaseClass *>(child))
                    now.append(history->idOf(c));
            const QList<quint64> &want = stacking ? *stacking : now;
            if (now != want)
                for (quint64 id : want)
                    if (FflashComponentBaseClass *c = history->componentOf(id))
                        c->raise();
        }
        history->restoringNow = false;
        history->openRun.clear();
        // The stack's index moves after this returns: the clean point is
        // reached when the index it moves to is the clean one.
        const int reached = history->undoStack->index() + (forward ? 1 : -1);
        movie->modified = reached != history->undoStack->cleanIndex();
        history->afterRestore(movie);
    }
};


// --------------------------------------------------------------------------
// DesignHistory

DesignHistory::DesignHistory(QObject *parent) : QObject(parent), undoStack(new QUndoStack(this)) {}

DesignHistory::~DesignHistory()
{
    delete gesture;
    gesture = nullptr;
    if (designHistory == this)
        designHistory = nullptr;
}

void DesignHistory::clear()
{
    delete gesture;
    gesture = nullptr;
    undoStack->clear();
    openRun.clear();
}

void DesignHistory::markSaved()
{
    openRun.clear();
    undoStack->setClean();
}

void DesignHistory::undo()
{
    endGesture();
    undoStack->undo();
}

void DesignHistory::redo()
{
    endGesture();
    undoStack->redo();
}

void DesignHistory::beginGesture(const QString &text)
{
    endGesture();
    gesture = new DesignStep(text);
}

void DesignHistory::endGesture()
{
    DesignStep *open = gesture;
    gesture = nullptr;
    delete open;
}

void DesignHistory::closeRun()
{
    openRun.clear();
}

void DesignHistory::noteOutsideChanges()
{
    if (currentMovie && currentMovie->modified && undoStack->isClean())
        undoStack->resetClean();
}

quint64 DesignHistory::idOf(FflashComponentBaseClass *c)
{
    auto known = ids.constFind(c);
    if (known != ids.constEnd())
        return *known;
    return remember(c, nextId++);
}

quint64 DesignHistory::remember(FflashComponentBaseClass *c, quint64 id)
{
    ids.insert(c, id);
    byId.insert(id, c);
    // A component freed by any path is forgotten, so a new one later built at
    // the same address is not taken for it.
    connect(c, &QObject::destroyed, this, [this, c, id] {
        ids.remove(c);
        if (byId.value(id).isNull())
            byId.remove(id);
    });
    return id;
}

FflashComponentBaseClass *DesignHistory::componentOf(quint64 id) const
{
    return byId.value(id).data();
}

void DesignHistory::afterRestore(FflashMovie *movie)
{
    movie->updateProperties();
    // The panel shows the selected component as it now is; with the component
    // gone, no component panel stays open to take typing that changes nothing.
    if (movie->selectedComponent)
        movie->showComponentPanel();
    else if (panelHost)
        panelHost->showPanel(ComponentPanel::None);
}

// --------------------------------------------------------------------------
// DesignStep

DesignStep::DesignStep(const QString &text, const QString &runKey) : text(text), runKey(runKey)
{
    DesignHistory *h = designHistory;
    if (!h)
        return;
    // A gesture the mouse never finished ends before anything else begins.
    if (h->gesture && h->depth == 1)
        h->endGesture();
    ++h->depth;
    if (h->depth > 1 || h->restoringNow || !currentMovie)
        return;
    h->noteOutsideChanges();
    movie = currentMovie;
    recording = true;
    before.reset(new Snapshot);
    before->movie = stateOf(currentMovie);
    before->components.reserve(currentMovie->components.size());
    for (FflashComponentBaseClass *c : std::as_const(currentMovie->components))
        before->components.append(stateOf(c, h->idOf(c)));
    for (QObject *child : currentMovie->children())
        if (auto *c = qobject_cast<FflashComponentBaseClass *>(child))
            before->stacking.append(h->idOf(c));
}

DesignStep::~DesignStep()
{
    DesignHistory *h = designHistory;
    if (!h)
        return;
    --h->depth;
    if (recording)
        finish();
}

void DesignStep::finish()
{
    DesignHistory *h = designHistory;
    if (!movie || movie != currentMovie)
        return;
    const MovieState movieAfter = stateOf(movie);
    const QList<FflashComponentBaseClass *> &now = movie->components;
    QList<quint64> orderAfter;
    orderAfter.reserve(now.size());
    for (FflashComponentBaseClass *c : now)
        orderAfter.append(h->idOf(c));
    QList<quint64> stackAfter;
    for (QObject *child : movie->children())
        if (auto *c = qobject_cast<FflashComponentBaseClass *>(child))
            stackAfter.append(h->idOf(c));

    auto *cmd = new DesignCommand(h, text);
    cmd->runKey = runKey;
    if (!(before->movie == movieAfter)) {
        cmd->movieBefore = before->movie;
        cmd->movieAfter = movieAfter;
    }
    // Components are matched by identity; most steps keep the list as it was,
    // so the same position is tried first. Each is compared with its state
    // before the step as it is now: a state after the step is taken only of
    // those that changed.
    QHash<quint64, qsizetype> afterAt;
    const QList<quint64> orderBefore = before->order();
    const bool sameOrder = orderBefore == orderAfter;
    if (!sameOrder)
        for (qsizetype i = 0; i < orderAfter.size(); ++i)
            afterAt.insert(orderAfter.at(i), i);
    for (qsizetype i = 0; i < before->components.size(); ++i) {
        const ComponentState &b = before->components.at(i);
        FflashComponentBaseClass *a = nullptr;
        if (sameOrder)
            a = now.at(i);
        else if (auto at = afterAt.constFind(b.id); at != afterAt.constEnd())
            a = now.at(*at);
        if (!a)
            cmd->changes.append({b.id, b, std::nullopt});
        else if (!isStateOf(b, a))
            cmd->changes.append({b.id, b, stateOf(a, b.id)});
    }
    if (!sameOrder) {
        QSet<quint64> had;
        for (const ComponentState &b : std::as_const(before->components))
            had.insert(b.id);
        for (qsizetype i = 0; i < now.size(); ++i)
            if (!had.contains(orderAfter.at(i)))
                cmd->changes.append({orderAfter.at(i), std::nullopt, stateOf(now.at(i), orderAfter.at(i))});
        cmd->orderBefore = orderBefore;
        cmd->orderAfter = orderAfter;
    }
    if (before->stacking != stackAfter) {
        cmd->stackBefore = before->stacking;
        cmd->stackAfter = stackAfter;
    }
    if (!cmd->movieBefore && cmd->changes.isEmpty() && !cmd->orderBefore && !cmd->stackBefore) {
        delete cmd;
        return;
    }
    h->undoStack->push(cmd);
    h->openRun = runKey;
}
