/*
 * Keeps the action handlers of each responder and finds which responder answers an action. Two
 * registries shared by the process support this: the set of living responders, and the responders
 * attached to each widget. Constructors and destructors maintain the first, so a stored raw
 * pointer can be tested with isAlive() before it is followed. Actions are looked up either along
 * the links set by setNextResponder() or over a chain list the caller supplies.
 */
#include "PlatformUI/Responder.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Toolbar.h"

#include <QObject>
#include <QSet>
#include <QWidget>

namespace platform {

namespace {

// A function-local static is built on first use, so responders created during static
// initialization find it ready.
QSet<const Responder*>& live()
{
    static QSet<const Responder*> set;
    return set;
}

QHash<const QWidget*, QList<Responder*>>& attached()
{
    static QHash<const QWidget*, QList<Responder*>> map;
    return map;
}

} // namespace

Responder::Responder() { live().insert(this); }

Responder::~Responder()
{
    live().remove(this);
    // The widget pointer serves only as a hash key here and is not followed. An emptied list is
    // erased, so an entry in the map means at least one responder.
    if (attachedWidget_) {
        auto it = attached().find(attachedWidget_);
        if (it != attached().end()) {
            it->removeAll(this);
            if (it->isEmpty())
                attached().erase(it);
        }
    }
}

// Looks up the address without reading through it, so it may be given a pointer to a destroyed
// responder.
bool Responder::isAlive(const Responder* responder) { return responder && live().contains(responder); }

Responder* Responder::nextResponder() const { return isAlive(next_) ? next_ : nullptr; }

// Refuses a link to itself; longer loops are possible and are handled in tryToPerform().
void Responder::setNextResponder(Responder* next) { next_ = next == this ? nullptr : next; }

bool Responder::respondsToAction(const QString& action) const { return actions_.contains(action); }

bool Responder::performAction(const QString& action, QObject* sender)
{
    auto it = actions_.constFind(action);
    if (it == actions_.constEnd())
        return false;
    // A copy: the handler may remove itself.
    const ActionHandler handler = *it;
    handler(sender);
    return true;
}

bool Responder::tryToPerform(const QString& action, QObject* sender)
{
    // Stops loops: with A linked to B and B back to A, the walk asks A, then B, and ends. The
    // first responder that answers decides the result, and later ones are not tried.
    QSet<const Responder*> seen;
    for (Responder* r = this; r && !seen.contains(r); r = r->nextResponder()) {
        seen.insert(r);
        if (r->respondsToAction(action))
            return r->performAction(action, sender);
    }
    return false;
}

// Tries this responder's own links first, then the application's routing, and beeps only if both
// fail.
void Responder::doCommandBySelector(const QString& action)
{
    if (tryToPerform(action, nullptr))
        return;
    if (Application::shared()->sendAction(action, nullptr, nullptr))
        return;
    Application::beep();
}

Responder* Responder::supplementalTargetForAction(const QString&, QObject*) { return nullptr; }

bool Responder::validateMenuItem(MenuItem* item) { return validateUserInterfaceItem(item); }

bool Responder::validateToolbarItem(ToolbarItem* item) { return validateUserInterfaceItem(item); }

bool Responder::validateUserInterfaceItem(UserInterfaceItem*) { return true; }

bool Responder::performKeyEquivalent(const Event&) { return false; }

QString Responder::responderName() const { return QStringLiteral("Responder"); }

void Responder::attachToWidget(QWidget* widget)
{
    if (attachedWidget_ == widget)
        return;
    if (attachedWidget_) {
        auto it = attached().find(attachedWidget_);
        if (it != attached().end()) {
            it->removeAll(this);
            if (it->isEmpty())
                attached().erase(it);
        }
    }
    attachedWidget_ = widget;
    if (!widget)
        return;
    // Must be read before the append, since operator[] creates the entry. It limits the destroyed
    // connection to one per entry. If a list empties and is filled again, a second connection is
    // made, but its take() then finds nothing left to do.
    const bool first = !attached().contains(widget);
    attached()[widget].append(this);
    if (first) {
        // The registry forgets a widget when it goes; its responders keep a
        // stale pointer only for comparison in their own destructor.
        QObject::connect(widget, &QObject::destroyed, [widget] {
            // Taking the list out first removes the entry before any responder is touched. The
            // comparison skips responders that have moved to another widget.
            const QList<Responder*> responders = attached().take(widget);
            for (Responder* r : responders)
                if (Responder::isAlive(r) && r->attachedWidget_ == widget)
                    r->attachedWidget_ = nullptr;
        });
    }
}

QList<Responder*> Responder::respondersAttachedToWidget(const QWidget* widget)
{
    return attached().value(widget);
}

// Registering a name again replaces its earlier handler.
void Responder::addActionHandler(const QString& action, ActionHandler handler) { actions_.insert(action, std::move(handler)); }

void Responder::removeActionHandler(const QString& action) { actions_.remove(action); }

Responder* targetInChain(const QList<Responder*>& chain, const QString& action, QObject* sender)
{
    for (Responder* r : chain) {
        if (!Responder::isAlive(r))
            continue;
        if (r->respondsToAction(action))
            return r;
        // A supplemental target ranks with the responder that names it, so it wins over later
        // members of the chain that answer the action themselves. It must be alive and answer the
        // action, or the walk goes on.
        if (Responder* supplemental = r->supplementalTargetForAction(action, sender))
            if (Responder::isAlive(supplemental) && supplemental->respondsToAction(action))
                return supplemental;
    }
    return nullptr;
}

} // namespace platform
