/*
 * Base of every chat component: each position setter marks it modified and tells its owning
 * design, if any; moveTo and resizeTo go through those setters, and chatFileText keeps its built
 * text until a change.
 */
#include "component.h"

#include "chatDesign.h"

Component::Component(ComponentKind kind) : ownKind(kind) {}

Component::~Component() = default;

void Component::setX(int v)
{
    x = v;
    changed();
}

void Component::setY(int v)
{
    y = v;
    changed();
}

void Component::moveTo(int newX, int newY)
{
    if (newX == x && newY == y)
        return;
    setX(newX);
    setY(newY);
}

void Component::resizeTo(QRect r)
{
    // Only the place is taken here; the size stays as it was.
    moveTo(r.x(), r.y());
}

bool Component::childElement() const
{
    switch (ownKind) {
    case ComponentKind::InputBox:
    case ComponentKind::ChatBox:
    case ComponentKind::SendButton:
        return false;
    case ComponentKind::Label:
    case ComponentKind::Picture:
    case ComponentKind::EmoticonPalette:
    case ComponentKind::AcronymPalette:
        break;
    }
    return true;
}

QString Component::chatFileText()
{
    // Also built when nothing is kept yet, so the first call builds text even while unmodified.
    if (modified || textKept.isEmpty())
        textKept = buildChatFileText();
    return textKept;
}

void Component::changed()
{
    modified = true;
    // A component with no owner is only marked.
    if (owner)
        owner->componentWasChanged(this);
}
