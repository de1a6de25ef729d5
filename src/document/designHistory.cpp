// Undo and redo of the user's design steps: each step keeps the fields of the
// design it changed, before and after, and puts back exactly those.
#include "designHistory.h"

#include "chatDesign.h"
#include "designFields.h"
#include "picture.h"
#include "sendButton.h"

#include <QHash>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <optional>

namespace {

// The picture a component shows, for the kinds that have one.
QImage *pictureOf(Component *c)
{
    if (auto *b = dynamic_cast<SendButton *>(c))
        return &b->picture;
    if (auto *p = dynamic_cast<Picture *>(c))
        return &p->picture;
    return nullptr;
}

// Pictures are the same when they are the same loaded picture; comparing
// their pixels would cost a step as much as the picture is large.
bool samePicture(const QImage &a, const QImage &b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a.cacheKey() == b.cacheKey());
}

// What of a component a step can change: the fields its kind's table lists
// (designFields.cpp), its place and size among them, and its picture.
struct ComponentState
{
    quint64 id = 0;
    ComponentKind kind = ComponentKind::Label;
    FieldValues fields;
    QImage picture;
};

// What of the design a step can change: the fields of the design's table,
// the chat's size among them, and the background picture. The file name and
// folder are not design steps.
struct DesignState
{
    FieldValues fields;
    QImage backgroundPicture;
};

bool operator==(const DesignState &a, const DesignState &b)
{
    return a.fields == b.fields && samePicture(a.backgroundPicture, b.backgroundPicture);
}

// Whether a component is still as its state says.
bool isStateOf(const ComponentState &s, Component *c)
{
    const QImage *picture = pictureOf(c);
    return s.kind == c->kind() && samePicture(s.picture, picture ? *picture : QImage()) && sameFields(s.fields, *c);
}

ComponentState stateOf(Component *c)
{
    ComponentState s;
    s.id = c->id();
    s.kind = c->kind();
    s.fields = keptFields(*c);
    if (const QImage *picture = pictureOf(c))
        s.picture = *picture;
    return s;
}

DesignState stateOf(const ChatDesign &d)
{
    return DesignState{keptFields(d), d.backgroundPicture};
}

// Puts the fields that differ between from and to back to their values in to;
// with no from, every field.
void apply(Component *c, const ComponentState *from, const ComponentState &to)
{
    restoreFields(*c, from ? &from->fields : nullptr, to.fields);
    if (QImage *picture = pictureOf(c); picture && (!from || !samePicture(from->picture, to.picture)))
        *picture = to.picture;
    // The component's chat-file text is built anew from the restored fields.
    c->modified = true;
}

void apply(ChatDesign &d, const DesignState &from, const DesignState &to)
{
    restoreFields(d, &from.fields, to.fields);
    if (!samePicture(from.backgroundPicture, to.backgroundPicture))
        d.backgroundPicture = to.backgroundPicture;
}

} // namespace

// The whole design at one moment, in the form a step compares.
struct DesignStep::Snapshot
{
    DesignState design;
    // Components in list order.
    QList<ComponentState> components;

    QList<quint64> order() const
    {
        QList<quint64> ids;
        ids.reserve(components.size());
        for (const ComponentState &c : components)
            ids.append(c.id);
        return ids;
    }
};

// One step on the stack: the design's fields and the components a step
// changed, added or removed, before and after, and the list order when it
// changed.
class DesignCommand : public QUndoCommand
{
public:
    struct Change
    {
        quint64 id = 0;
        std::optional<ComponentState> before, after;
    };
    std::optional<DesignState> designBefore, designAfter;
    QList<Change> changes;
    std::optional<QList<quint64>> orderBefore, orderAfter;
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
        if (next->designAfter) {
            if (!designBefore)
                designBefore = next->designBefore;
            designAfter = next->designAfter;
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
        ChatDesign &design = history->design;
        history->noteOutsideChanges();
        history->restoringNow = true;
        const auto &designFrom = forward ? designBefore : designAfter;
        const auto &designTo = forward ? designAfter : designBefore;
        for (const Change &c : changes) {
            const auto &from = forward ? c.before : c.after;
            const auto &to = forward ? c.after : c.before;
            Component *target = design.componentById(c.id);
            if (to && (!from || !target)) {
                // Back in the design, with the identity the other steps know it by.
                std::unique_ptr<Component> made = ChatDesign::makeComponent(to->kind);
                apply(made.get(), nullptr, *to);
                design.insertComponent(std::move(made), c.id);
            } else if (!to && target) {
                design.removeComponent(target);
            } else if (to && from && target) {
                apply(target, &*from, *to);
            }
        }
        if (designFrom && designTo)
            apply(design, *designFrom, *designTo);
        if (const auto &order = forward ? orderAfter : orderBefore) {
            QList<Component *> list;
            list.reserve(order->size());
            for (quint64 id : *order)
                if (Component *c = design.componentById(id))
                    list.append(c);
            design.components = list;
        }
        history->restoringNow = false;
        history->openRun.clear();
        // The stack's index moves after this returns: the clean point is
        // reached when the index it moves to is the clean one.
        const int reached = history->undoStack->index() + (forward ? 1 : -1);
        design.modified = reached != history->undoStack->cleanIndex();
        emit design.restored();
    }
};

// --------------------------------------------------------------------------
// DesignHistory

DesignHistory::DesignHistory(ChatDesign &design) : design(design), undoStack(new QUndoStack(this)) {}

DesignHistory::~DesignHistory()
{
    delete gesture;
    gesture = nullptr;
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
    gesture = new DesignStep(design, text);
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
    if (design.modified && undoStack->isClean())
        undoStack->resetClean();
}

// --------------------------------------------------------------------------
// DesignStep

DesignStep::DesignStep(ChatDesign &design, const QString &text, const QString &runKey)
    : history(design.history()), text(text), runKey(runKey)
{
    DesignHistory &h = history;
    // A gesture the mouse never finished ends before anything else begins.
    if (h.gesture && h.depth == 1)
        h.endGesture();
    ++h.depth;
    if (h.depth > 1 || h.restoringNow)
        return;
    h.noteOutsideChanges();
    recording = true;
    before.reset(new Snapshot);
    before->design = stateOf(design);
    before->components.reserve(design.components.size());
    for (Component *c : std::as_const(design.components))
        before->components.append(stateOf(c));
}

DesignStep::~DesignStep()
{
    --history.depth;
    if (recording)
        finish();
}

void DesignStep::finish()
{
    DesignHistory &h = history;
    ChatDesign &design = h.design;
    const DesignState designAfter = stateOf(design);
    const QList<Component *> &now = design.components;
    QList<quint64> orderAfter;
    orderAfter.reserve(now.size());
    for (Component *c : now)
        orderAfter.append(c->id());

    auto *cmd = new DesignCommand(&h, text);
    cmd->runKey = runKey;
    if (!(before->design == designAfter)) {
        cmd->designBefore = before->design;
        cmd->designAfter = designAfter;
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
        Component *a = nullptr;
        if (sameOrder)
            a = now.at(i);
        else if (auto at = afterAt.constFind(b.id); at != afterAt.constEnd())
            a = now.at(*at);
        if (!a)
            cmd->changes.append({b.id, b, std::nullopt});
        else if (!isStateOf(b, a))
            cmd->changes.append({b.id, b, stateOf(a)});
    }
    if (!sameOrder) {
        QSet<quint64> had;
        for (const ComponentState &b : std::as_const(before->components))
            had.insert(b.id);
        for (qsizetype i = 0; i < now.size(); ++i)
            if (!had.contains(orderAfter.at(i)))
                cmd->changes.append({orderAfter.at(i), std::nullopt, stateOf(now.at(i))});
        cmd->orderBefore = orderBefore;
        cmd->orderAfter = orderAfter;
    }
    if (!cmd->designBefore && cmd->changes.isEmpty() && !cmd->orderBefore) {
        delete cmd;
        return;
    }
    h.undoStack->push(cmd);
    h.openRun = runKey;
}
