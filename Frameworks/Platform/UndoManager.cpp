/*
 * Implements nested undo groups as trees of closures. A registration goes into the innermost open
 * group; closing a group moves it into its parent, or onto the undo or redo stack when it was the
 * outermost. An undo or redo pops one step, opens a group of its own, runs the step's closures
 * backwards and closes that group onto the opposite stack, so whatever the closures register
 * becomes the reverse step. Notifications are posted in the middle of these operations and their
 * observers may register, close groups or destroy the manager, so the code checks its state again
 * after a post before going on.
 */
#include "Platform/UndoManager.h"

#include "Platform/NotificationCenter.h"
#include "Platform/Tr.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <exception>
#include <vector>

Q_LOGGING_CATEGORY(lcUndo, "velloc.platform.undo")

namespace platform {

namespace {

// The target is only compared by address and printed, never dereferenced, so it may point to an
// object of any type.
struct Action {
    const void* target = nullptr;
    std::function<void()> run; // empty once removed
};

struct Group;

// One entry of a group: an action, or a nested group that was closed into it.
struct Item {
    // Exactly one of the two pointers is set: registerAction fills the first, end() the second
    // when a nested group closes.
    std::shared_ptr<Action> action;
    std::shared_ptr<Group> group;
};

struct Group {
    // In order of registration; perform() walks them from the back.
    std::vector<Item> items;
    QString name;
};

enum class GroupKind {
    Automatic, // opened by a registration, closed at the end of the turn
    Explicit,  // beginUndoGrouping()
    Undo,      // opened by undo to collect the redo actions
    Redo,      // opened by redo to collect the undo actions
};

// The shared pointer gives the group an identity beyond its place in the nesting: end() compares
// it after running observers, and performLast finds its own group by it.
struct OpenGroup {
    std::shared_ptr<Group> group;
    GroupKind kind;
};

// Looks through nested groups, so a group holding only empty groups or emptied actions counts as
// having none and does not become an undo step.
bool hasActions(const Group& group)
{
    for (const auto& item : group.items) {
        if (item.action && item.action->run)
            return true;
        if (item.group && hasActions(*item.group))
            return true;
    }
    return false;
}

// Drops the target's actions, and nested groups left empty. Returns whether
// anything is left.
bool pruneTarget(Group& group, const void* target)
{
    // Nested groups are pruned before their parent decides about them. For target A, the group
    // [A1, [A2], B1] shrinks to [B1] and returns true; [A1, [A2]] ends up empty and returns false,
    // which tells the caller to drop it too.
    std::erase_if(group.items, [target](Item& item) {
        if (item.action)
            return item.action->target == target || !item.action->run;
        return !item.group || !pruneTarget(*item.group, target);
    });
    return !group.items.empty();
}

// Within a group being undone, entries cannot be erased (the undo walks them);
// the target's actions are emptied instead, so they are skipped.
void disarmTarget(Group& group, const void* target)
{
    for (auto& item : group.items) {
        if (item.action && item.action->target == target)
            item.action->run = nullptr;
        else if (item.group)
            disarmTarget(*item.group, target);
    }
}

// One value for all managers of the process.
unsigned gLoggingOptions = 0;
bool logging() { return gLoggingOptions & 1u; }

// Guards against an observer that reopens a group every time one closes.
constexpr int MaxGroupsEndedAtOnce = 10000;

} // namespace

// Held by shared pointer so that a running call can outlive the manager, and so that the queued
// automatic close can hold a weak reference instead of a bare pointer.
struct UndoManager::Impl : std::enable_shared_from_this<UndoManager::Impl> {
    UndoManager* owner = nullptr;
    bool dead = false; // the manager was destroyed; stop at the next check

    // Outermost group first, innermost last; the size is the grouping level.
    std::vector<OpenGroup> open;
    // On both stacks the last element is the next step to perform and the first is the oldest.
    std::vector<std::shared_ptr<Group>> undoStack;
    std::vector<std::shared_ptr<Group>> redoStack;
    // Groups whose actions an undo or redo is running.
    std::vector<std::shared_ptr<Group>> performing;

    bool groupsByEvent = true;
    int disableCount = 0;
    // 0 means no limit.
    int levels = 0;
    // While one of these flags is set, begin() posts no checkpoint and registrations leave the
    // redo stack alone. The undoing flag also sends the outermost closed group to the redo stack.
    bool undoing = false;
    bool redoing = false;
    // Set only while performLast closes its own group; otherwise end() refuses to close the group
    // of a running undo or redo.
    bool closingInternal = false;
    // Keeps at most one queued close outstanding.
    bool automaticCloseScheduled = false;
    // Set when the queued close found other groups nested in the automatic one; end() then queues
    // a new close once they are gone.
    bool automaticCloseDeferred = false;

    // Weak entries, so being listed here does not keep a manager's state alive.
    static std::vector<std::weak_ptr<Impl>>& registry()
    {
        static std::vector<std::weak_ptr<Impl>> managers;
        return managers;
    }

    // Posts and answers whether the manager is still alive.
    bool post(const QString& name)
    {
        if (dead)
            return false;
        // An observer may destroy the manager during this call, hence the second look at the flag.
        // Callers must hold a reference to this object across the call and stop when the answer is
        // false.
        NotificationCenter::defaultCenter().postNotification(name, owner);
        return !dead;
    }

    int level() const { return static_cast<int>(open.size()); }

    bool topIsInternal() const
    {
        return !open.empty() && (open.back().kind == GroupKind::Undo || open.back().kind == GroupKind::Redo);
    }

    bool anyInternalOpen() const
    {
        return std::any_of(open.begin(), open.end(), [](const OpenGroup& g) {
            return g.kind == GroupKind::Undo || g.kind == GroupKind::Redo;
        });
    }

    void trim(std::vector<std::shared_ptr<Group>>& stack) const
    {
        // Cuts from the old end: with levels 3 and five steps, the first two are erased.
        if (levels > 0 && static_cast<int>(stack.size()) > levels)
            stack.erase(stack.begin(), stack.end() - levels);
    }

    // Returns false only when the manager died. The checkpoint goes out before the new group is
    // pushed, so an action an observer registers in response does not land in the new group.
    bool begin(GroupKind kind, std::shared_ptr<Group>* opened = nullptr)
    {
        // The group an undo or redo opens for itself is not a checkpoint, nor
        // are groups its actions open.
        if (!undoing && !redoing && !post(UndoManagerCheckpointNotification))
            return false;
        open.push_back(OpenGroup{std::make_shared<Group>(), kind});
        if (opened)
            *opened = open.back().group;
        if (logging())
            qCInfo(lcUndo, "%p: open group, level %d", static_cast<void*>(owner), level());
        if (kind == GroupKind::Automatic)
            scheduleAutomaticClose();
        return post(UndoManagerDidOpenUndoGroupNotification);
    }

    // Returns false only when the manager died. True does not mean that a group was closed: a
    // refused or interrupted call also returns true, so a caller that loops needs its own way to
    // stop.
    bool end()
    {
        if (open.empty()) {
            qCWarning(lcUndo, "endUndoGrouping called with no undo group open");
            return !dead;
        }
        if (topIsInternal() && !closingInternal) {
            qCWarning(lcUndo, "endUndoGrouping called for the group of an undo or redo in progress; ignored");
            return !dead;
        }
        // Holding the group also keeps its address from being reused, so the comparison below
        // cannot mistake a new group for this one.
        const std::shared_ptr<Group> target = open.back().group;
        // Observers run in between; they must leave the nesting as they found it.
        auto stillOnTop = [&] {
            if (!open.empty() && open.back().group == target)
                return true;
            qCWarning(lcUndo, "an observer changed the undo group nesting while a group was closing");
            return false;
        };
        if (!post(UndoManagerCheckpointNotification))
            return false;
        if (!stillOnTop())
            return true;
        // Posted while the group is still on top, so observers see its level and can still add
        // actions to it.
        if (!post(UndoManagerWillCloseUndoGroupNotification))
            return false;
        if (!stillOnTop())
            return true;
        OpenGroup closing = std::move(open.back());
        open.pop_back();
        if (logging())
            qCInfo(lcUndo, "%p: close group, level %d", static_cast<void*>(owner), level());
        // A group without actions simply vanishes. A nested one becomes a single item of its
        // parent, keeping its place among the parent's other actions.
        if (hasActions(*closing.group)) {
            if (!open.empty()) {
                open.back().group->items.push_back(Item{nullptr, closing.group});
            } else {
                auto& stack = undoing ? redoStack : undoStack;
                stack.push_back(closing.group);
                trim(stack);
            }
        }
        if (!post(UndoManagerDidCloseUndoGroupNotification))
            return false;
        // The automatic group waited for explicit groups inside it to close.
        if (automaticCloseDeferred && open.size() == 1 && open.front().kind == GroupKind::Automatic) {
            // For example, an automatic group at level 1 holds an explicit one at level 2 when the
            // queued close arrives, which only sets this flag. Ending the explicit group leaves
            // one open group, and the close is queued again.
            automaticCloseDeferred = false;
            scheduleAutomaticClose();
        }
        return true;
    }

    void scheduleAutomaticClose()
    {
        if (automaticCloseScheduled)
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            qCWarning(lcUndo, "no event loop: the automatic undo group stays open until ended");
            return;
        }
        automaticCloseScheduled = true;
        // The manager may be gone by the time the queued call runs; the weak pointer then fails to
        // lock and nothing happens.
        std::weak_ptr<Impl> weak = weak_from_this();
        // A queued call runs after the work of the current event: the end of this turn.
        QMetaObject::invokeMethod(app, [weak] {
            if (auto d = weak.lock())
                d->closeAutomaticGroup();
        }, Qt::QueuedConnection);
    }

    void closeAutomaticGroup()
    {
        automaticCloseScheduled = false;
        // The automatic group may have been closed already, since undoOrRedo ends it before its
        // own work.
        if (dead || open.empty() || open.front().kind != GroupKind::Automatic)
            return;
        if (open.size() > 1) {
            qCWarning(lcUndo, "an undo group opened inside this turn's automatic group is still open; "
                              "the automatic group closes after it");
            automaticCloseDeferred = true;
            return;
        }
        end();
    }

    void registerAction(const void* target, std::function<void()> run)
    {
        if (!run)
            return;
        // Checked before any group is opened or the redo stack cleared, so a dropped registration
        // leaves no trace.
        if (disableCount > 0) {
            if (logging())
                qCInfo(lcUndo, "%p: registration disabled, action dropped", static_cast<void*>(owner));
            return;
        }
        if (open.empty()) {
            if (!groupsByEvent) {
                qCWarning(lcUndo, "registerUndo called with no undo group open and groupsByEvent off; dropped");
                return;
            }
            // Observers told of the new group may have closed it again, so its presence is checked
            // before it is used.
            if (!begin(GroupKind::Automatic) || open.empty())
                return;
        }
        // A new edit makes the old redo steps meaningless. During an undo or redo the
        // registrations are the reverse actions, and the remaining redo steps must survive them.
        if (!undoing && !redoing)
            redoStack.clear();
        if (logging())
            qCInfo(lcUndo, "%p: register action for %p, level %d", static_cast<void*>(owner), target, level());
        open.back().group->items.push_back(Item{std::make_shared<Action>(Action{target, std::move(run)}), nullptr});
    }

    // Runs the group's actions last first. Returns false when the manager died.
    bool perform(const Group& group)
    {
        // Actions registered as A, B, C run as C, B, A, and a nested group runs as a whole at its
        // own place. The iterators stay valid because the running step is on neither stack and
        // removeTarget only empties its actions.
        for (auto it = group.items.rbegin(); it != group.items.rend(); ++it) {
            if (it->group) {
                if (!perform(*it->group))
                    return false;
            } else if (it->action && it->action->run) {
                // The copy keeps the closure and its captures alive while it runs, even if
                // disarmTarget clears the stored one.
                auto run = it->action->run; // the action may remove itself
                run();
                if (dead)
                    return false;
            }
        }
        return true;
    }

    void undoOrRedo(bool isUndo)
    {
        // Only this turn's automatic group may be closed on the user's behalf.
        if (open.size() == 1 && open.front().kind == GroupKind::Automatic && !end())
            return;
        if (!open.empty()) {
            qCWarning(lcUndo, "%s called while an undo group is open; ignored", isUndo ? "undo" : "redo");
            return;
        }
        performLast(isUndo);
    }

    // Shared by undo, redo and undoNestedGroup. The conditions are tested again after each
    // notification, because an observer may open a group or empty the stack in between.
    void performLast(bool isUndo)
    {
        if (!open.empty()) {
            qCWarning(lcUndo, "%s called while an undo group is open; ignored", isUndo ? "undo" : "redo");
            return;
        }
        if (!post(UndoManagerCheckpointNotification))
            return;
        if (!open.empty()) {
            qCWarning(lcUndo, "an undo group was opened at the checkpoint before %s; ignored",
                      isUndo ? "undo" : "redo");
            return;
        }
        auto& from = isUndo ? undoStack : redoStack;
        if (from.empty())
            return;
        if (!post(isUndo ? UndoManagerWillUndoChangeNotification : UndoManagerWillRedoChangeNotification))
            return;
        if (from.empty() || !open.empty())
            return;
        // Taken off the stack before its actions run, so that changes they make to the stacks
        // cannot destroy it.
        std::shared_ptr<Group> step = from.back();
        from.pop_back();
        if (logging())
            qCInfo(lcUndo, "%p: %s \"%s\"", static_cast<void*>(owner), isUndo ? "undo" : "redo", qPrintable(step->name));

        (isUndo ? undoing : redoing) = true;
        // Declared before the reset object and therefore destroyed after it, which keeps the flags
        // valid when the reset writes to them.
        auto self = shared_from_this(); // kept alive for the flag resets below
        // Covers the early returns and the rethrow below as well as the normal end.
        struct Reset {
            Impl& d;
            bool isUndo;
            std::shared_ptr<Group> step;
            ~Reset()
            {
                (isUndo ? d.undoing : d.redoing) = false;
                std::erase(d.performing, step);
            }
        } reset{*this, isUndo, step};

        std::shared_ptr<Group> collecting;
        if (!begin(isUndo ? GroupKind::Undo : GroupKind::Redo, &collecting))
            return;
        // Lets removeTarget reach the actions of this step that have not run yet.
        performing.push_back(step);

        // An exception is held back until the collecting group is closed. Reverse actions
        // registered before the throw are thus kept as a step, and no group stays open; the
        // did-undo or did-redo notification is not posted then.
        std::exception_ptr failure;
        bool alive = true;
        try {
            alive = perform(*step);
        } catch (...) {
            failure = std::current_exception();
            alive = !dead;
        }
        if (alive) {
            // The opposite step carries the name of the step it reverses.
            collecting->name = step->name;
            // Close this undo's own group, and any its actions left open inside it.
            closingInternal = true;
            auto collectingIsOpen = [&] {
                return std::any_of(open.begin(), open.end(), [&](const OpenGroup& g) { return g.group == collecting; });
            };
            while (alive && collectingIsOpen()) {
                if (open.back().group != collecting)
                    qCWarning(lcUndo, "an undo action left an undo group open; closing it");
                // The nesting depth is compared because end() can return true without closing
                // anything, which would make this loop endless.
                const size_t before = open.size();
                alive = end();
                if (open.size() >= before)
                    break; // nothing closed: an observer interfered
            }
            closingInternal = false;
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!alive)
            return;
        (isUndo ? undoing : redoing) = false;
        // The flag is cleared just before, so a registration made by an observer now counts as a
        // new edit: it goes towards the undo stack and clears the redo stack.
        post(isUndo ? UndoManagerDidUndoChangeNotification : UndoManagerDidRedoChangeNotification);
    }

    bool userGroupHasActions() const
    {
        if (anyInternalOpen())
            return false; // what an undo or redo collects is for the other stack
        return std::any_of(open.begin(), open.end(), [](const OpenGroup& g) {
            return (g.kind == GroupKind::Automatic || g.kind == GroupKind::Explicit) && hasActions(*g.group);
        });
    }

    void removeAll()
    {
        undoStack.clear();
        redoStack.clear();
        for (auto& g : open)
            g.group->items.clear();
    }

    // Stacked and open groups can be pruned outright, and steps left empty are dropped. An open
    // group stays open even when emptied; end() discards it later if nothing is added.
    void removeTarget(const void* target)
    {
        auto prune = [target](std::vector<std::shared_ptr<Group>>& stack) {
            std::erase_if(stack, [target](const std::shared_ptr<Group>& g) { return !pruneTarget(*g, target); });
        };
        prune(undoStack);
        prune(redoStack);
        for (auto& g : open)
            pruneTarget(*g.group, target);
        for (auto& g : performing)
            disarmTarget(*g, target);
    }

    void endAllOpen()
    {
        int ended = 0;
        // The group of an undo in progress is the undo's to close.
        while (!dead && !open.empty() && !topIsInternal()) {
            // The first 10000 closings go ahead; the next round gives up.
            if (++ended > MaxGroupsEndedAtOnce) {
                qCCritical(lcUndo, "undo groups keep reopening while all open groups are ended; giving up");
                return;
            }
            if (!end())
                return;
        }
    }
};

// Entries of managers that are gone are swept out here as well as in the destructor.
UndoManager::UndoManager() : impl_(std::make_shared<Impl>())
{
    impl_->owner = this;
    auto& managers = Impl::registry();
    std::erase_if(managers, [](const std::weak_ptr<Impl>& w) { return w.expired(); });
    managers.push_back(impl_);
}

UndoManager::~UndoManager()
{
    // A call still in progress may hold the state beyond this point; the flag makes it stop at its
    // next check, before it would use the cleared owner.
    impl_->dead = true;
    impl_->owner = nullptr;
    std::erase_if(Impl::registry(), [this](const std::weak_ptr<Impl>& w) {
        auto d = w.lock();
        return !d || d == impl_;
    });
}

void UndoManager::endAnyOpenUndoGroups()
{
    // Strong references are collected first, because closing groups runs observers that may create
    // or destroy managers and so change the registry during the loop.
    std::vector<std::shared_ptr<Impl>> managers;
    for (const auto& w : Impl::registry())
        if (auto d = w.lock())
            managers.push_back(std::move(d));
    for (const auto& d : managers)
        d->endAllOpen();
}

unsigned UndoManager::loggingOptions() { return gLoggingOptions; }
void UndoManager::setLoggingOptions(unsigned options) { gLoggingOptions = options; }

// Every entry point holds its own reference to the state: an observer may
// destroy the manager in the middle of a call.

int UndoManager::groupingLevel() const { return impl_->level(); }

void UndoManager::beginUndoGrouping()
{
    auto d = impl_;
    d->begin(GroupKind::Explicit);
}

void UndoManager::endUndoGrouping()
{
    auto d = impl_;
    d->end();
}

bool UndoManager::groupsByEvent() const { return impl_->groupsByEvent; }
void UndoManager::setGroupsByEvent(bool groupsByEvent) { impl_->groupsByEvent = groupsByEvent; }

void UndoManager::registerUndo(const void* target, std::function<void()> action)
{
    auto d = impl_;
    d->registerAction(target, std::move(action));
}

void UndoManager::disableUndoRegistration() { ++impl_->disableCount; }

void UndoManager::enableUndoRegistration()
{
    // The count never drops below zero, so a surplus enable cannot cancel out a later disable.
    if (impl_->disableCount == 0) {
        qCWarning(lcUndo, "enableUndoRegistration called more often than disableUndoRegistration; ignored");
        return;
    }
    --impl_->disableCount;
}

bool UndoManager::isUndoRegistrationEnabled() const { return impl_->disableCount == 0; }

bool UndoManager::canUndo() const
{
    // Actions in a group still open count too, since undo() closes this turn's automatic group
    // before it looks at the stack. Unlike canRedo, this posts nothing.
    return !impl_->undoStack.empty() || impl_->userGroupHasActions();
}

bool UndoManager::canRedo()
{
    auto d = impl_;
    if (!d->post(UndoManagerCheckpointNotification))
        return false;
    return !d->redoStack.empty();
}

void UndoManager::undo()
{
    auto d = impl_;
    d->undoOrRedo(true);
}

void UndoManager::redo()
{
    auto d = impl_;
    d->undoOrRedo(false);
}

void UndoManager::undoNestedGroup()
{
    // Skips the step that closes the automatic group, so even that one being open makes the call a
    // reported no-op.
    auto d = impl_;
    d->performLast(true);
}

bool UndoManager::isUndoing() const { return impl_->undoing; }
bool UndoManager::isRedoing() const { return impl_->redoing; }

int UndoManager::levelsOfUndo() const { return impl_->levels; }

void UndoManager::setLevelsOfUndo(int levels)
{
    // Negative values become 0, meaning no limit. A lower limit takes effect at once on both
    // stacks.
    impl_->levels = qMax(levels, 0);
    impl_->trim(impl_->undoStack);
    impl_->trim(impl_->redoStack);
}

void UndoManager::setActionName(const QString& name)
{
    // The outermost group is the one that becomes the step. During an undo or redo that is the
    // collecting group, whose name performLast later replaces with that of the reversed step.
    if (!impl_->open.empty())
        impl_->open.front().group->name = name;
}

QString UndoManager::undoActionName() const
{
    // The step being built comes first, as it is what undo would reverse next. A true answer from
    // userGroupHasActions implies an open group, so front() is valid.
    const auto& d = *impl_;
    if (d.userGroupHasActions())
        return d.open.front().group->name;
    return d.undoStack.empty() ? QString() : d.undoStack.back()->name;
}

QString UndoManager::redoActionName() const
{
    return impl_->redoStack.empty() ? QString() : impl_->redoStack.back()->name;
}

QString UndoManager::undoMenuItemTitle() const { return undoMenuTitleForUndoActionName(undoActionName()); }
QString UndoManager::redoMenuItemTitle() const { return redoMenuTitleForUndoActionName(redoActionName()); }

QString UndoManager::undoMenuTitleForUndoActionName(const QString& name)
{
    if (name.isEmpty())
        return Tr::tr("Undo");
    // The whole phrase is translated with its placeholder, so a language can put the name
    // elsewhere; "Typing" gives "Undo Typing" when untranslated.
    return Tr::tr("Undo %1").arg(name);
}

QString UndoManager::redoMenuTitleForUndoActionName(const QString& name)
{
    if (name.isEmpty())
        return Tr::tr("Redo");
    return Tr::tr("Redo %1").arg(name);
}

void UndoManager::removeAllActions() { impl_->removeAll(); }
void UndoManager::removeAllActionsWithTarget(const void* target) { impl_->removeTarget(target); }

void UndoManager::checkpoint()
{
    auto d = impl_;
    d->post(UndoManagerCheckpointNotification);
}

// Counts closed steps only; a group still open is not included until it ends.
int UndoManager::undoCount() const { return static_cast<int>(impl_->undoStack.size()); }
int UndoManager::redoCount() const { return static_cast<int>(impl_->redoStack.size()); }

} // namespace platform
