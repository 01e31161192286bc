// Resolution questions and their performing.
#include "VellocModel/RowSupport/VLMResolution.h"

#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMTr.h"

#include <QSet>

namespace {

QString quoted(const QString& name) { return QStringLiteral("“%1”").arg(name); }

// Accepts null, so callers can test a pointer and its state in one step before casting or reading
// it.
bool live(const TDOObject* o) { return o && !o->hasBeenDeletedOrInvalidated(); }

// The action a row stands for: an action itself, a project as its root action.
VLMTask* actionOf(TDOObject* o)
{
    if (!live(o))
        return nullptr;
    if (isTask(o))
        return static_cast<VLMTask*>(o);
    if (o->entityName() == VLMProjectInfoEntityName)
        return static_cast<VLMProjectInfo*>(o)->task();
    return nullptr;
}

// Keeps the order of first appearance and drops repeats. A project and its root action selected
// together become one action. Objects that stand for no action, such as folders and tags, are left
// out.
std::vector<VLMTask*> actionsOf(const std::vector<TDOObject*>& objects)
{
    std::vector<VLMTask*> out;
    QSet<VLMTask*> seen;
    for (TDOObject* o : objects)
        if (VLMTask* t = actionOf(o); t && !seen.contains(t)) {
            seen.insert(t);
            out.push_back(t);
        }
    return out;
}

// Doesn't count the task itself. It descends even through children it doesn't count, so a
// completed group with two remaining actions adds 2 when only remaining ones are wanted, and 3
// otherwise.
int descendantActions(const VLMTask* task, bool remainingOnly)
{
    int n = 0;
    for (const VLMTask* c : task->children()) {
        if (!remainingOnly || c->isRemaining())
            ++n;
        n += descendantActions(c, remainingOnly);
    }
    return n;
}

// Each subfolder and project counts as one plus its contents, completed actions included. A folder
// with one subfolder holding one project of three actions gives 1 + (1 + 3) = 5. The project's
// root action is not counted apart from the project.
int folderContents(const VLMFolder* folder)
{
    int n = 0;
    for (const VLMFolder* f : folder->childFolders())
        n += 1 + folderContents(f);
    for (const VLMProjectInfo* p : folder->childProjects())
        n += 1 + (p->task() ? descendantActions(p->task(), false) : 0);
    return n;
}

// Counts nested tags only; the actions that carry the tags are not part of the number.
int tagContents(const VLMContext* tag)
{
    int n = 0;
    for (const VLMContext* c : tag->childTags())
        n += 1 + tagContents(c);
    return n;
}

// What else the operation takes along with the object.
int takenAlong(TDOObject* o, VLMTreeObjectResolutionOperation operation)
{
    if (!live(o))
        return 0;
    // Tried first so that a project is handled as its root action.
    if (VLMTask* t = actionOf(o)) {
        if (operation == VLMTreeObjectResolutionOperation::Delete)
            return descendantActions(t, false);
        // Completing or dropping affects only remaining descendants. A target that is itself no
        // longer remaining gives 0, so toggling it back raises no confirmation.
        return t->isRemaining() ? descendantActions(t, true) : 0;
    }
    if (isFolder(o)) {
        const auto* f = static_cast<VLMFolder*>(o);
        // performResolutionAction either reactivates an inactive folder or skips it, so nothing is
        // taken along.
        if (operation == VLMTreeObjectResolutionOperation::Drop && !f->isActive())
            return 0;
        // Completing works on actions only and passes over folders, hence 0 here.
        return operation == VLMTreeObjectResolutionOperation::Complete ? 0 : folderContents(f);
    }
    // Dropping a tag changes only that tag's own status, so its nested tags matter only for
    // deletion.
    if (isContext(o) && operation == VLMTreeObjectResolutionOperation::Delete)
        return tagContents(static_cast<VLMContext*>(o));
    return 0;
}

// Expects a non-null object. Anything that is neither a named object nor a project falls back to
// its short description.
QString objectName(const TDOObject* o)
{
    if (const auto* named = dynamic_cast<const VLMNamedObject*>(o))
        return named->displayName();
    if (o->entityName() == VLMProjectInfoEntityName)
        return static_cast<const VLMProjectInfo*>(o)->displayName();
    return o->shortDescription();
}

// Holds an empty function until setSheetPresenter is called; beginSheetModalFor tests for that
// before using it.
VLMTreeObject::SheetPresenter& presenter()
{
    static VLMTreeObject::SheetPresenter p;
    return p;
}

} // namespace

bool VLMTaskHasRepetition(const VLMTask* task)
{
    return task && !task->repetitionRule().isEmpty();
}

// ---- the drop question ----

std::optional<VLMDropRepeatingTaskAlertInfo> VLMDropRepeatingTaskAlertInfo::initWithTasks(const std::vector<VLMTask*>& tasks)
{
    VLMDropRepeatingTaskAlertInfo info;
    // Only live, remaining, repeating actions raise the question, each listed once so the count in
    // the title is right.
    for (VLMTask* t : tasks)
        if (live(t) && t->isRemaining() && VLMTaskHasRepetition(t)
            && std::find(info.repeating_.begin(), info.repeating_.end(), t) == info.repeating_.end())
            info.repeating_.push_back(t);
    // An info object therefore holds at least one action, which localizedTitle relies on when it
    // takes the front one.
    if (info.repeating_.empty())
        return std::nullopt;
    return info;
}

QString VLMDropRepeatingTaskAlertInfo::localizedTitle() const
{
    if (repeating_.size() == 1)
        return VLMTr::tr("%1 repeats. Drop only this occurrence?").arg(quoted(repeating_.front()->displayName()));
    return VLMTr::tr("%n item(s) repeat. Drop only this occurrence of each?", nullptr, int(repeating_.size()));
}

QString VLMDropRepeatingTaskAlertInfo::localizedInformativeText() const
{
    return repeating_.size() == 1
        ? VLMTr::tr("Dropping this occurrence keeps the next one coming. Dropping it completely ends the repetition.")
        : VLMTr::tr("Dropping this occurrence keeps the next ones coming. Dropping them completely ends their repetition.");
}

// ---- the confirmation ----

std::optional<VLMResolveTreeObjectAlertInfo> VLMResolveTreeObjectAlertInfo::make(const Target& target,
                                                                               VLMTreeObjectResolutionOperation operation)
{
    std::vector<TDOObject*> targets;
    for (TDOObject* o : target.targetObjects)
        if (live(o))
            targets.push_back(o);
    int along = 0;
    // Deletion counts completed descendants too, so the wording about remaining actions would be
    // wrong for it from the start.
    bool onlyActions = operation != VLMTreeObjectResolutionOperation::Delete;
    for (TDOObject* o : targets) {
        const int n = takenAlong(o, operation);
        along += n;
        if (n && !actionOf(o))
            onlyActions = false; // a folder's contents are projects and folders too
    }
    // A target that takes nothing else along, such as a single action without children, needs no
    // confirmation.
    if (targets.empty() || along == 0)
        return std::nullopt;

    VLMResolveTreeObjectAlertInfo info;
    info.operation_ = operation;
    info.targets_ = targets;
    // Whole sentences per operation, so that a translation never has to build
    // one from a verb and a participle. Indexed by the operation; the holdings
    // by one target or many, then by remaining actions or items.
    static const struct {
        const char* titleOne;
        const char* titleMany;
        const char* holdings[2][2];
    } texts[] = {
        {QT_TRANSLATE_NOOP("VellocModel", "Complete %1?"), QT_TRANSLATE_N_NOOP("VellocModel", "Complete %n item(s)?"),
         {{QT_TRANSLATE_N_NOOP("VellocModel", "It holds %n remaining action(s), which will be completed too."),
           QT_TRANSLATE_N_NOOP("VellocModel", "It holds %n item(s), which will be completed too.")},
          {QT_TRANSLATE_N_NOOP("VellocModel", "They hold %n remaining action(s), which will be completed too."),
           QT_TRANSLATE_N_NOOP("VellocModel", "They hold %n item(s), which will be completed too.")}}},
        {QT_TRANSLATE_NOOP("VellocModel", "Drop %1?"), QT_TRANSLATE_N_NOOP("VellocModel", "Drop %n item(s)?"),
         {{QT_TRANSLATE_N_NOOP("VellocModel", "It holds %n remaining action(s), which will be dropped too."),
           QT_TRANSLATE_N_NOOP("VellocModel", "It holds %n item(s), which will be dropped too.")},
          {QT_TRANSLATE_N_NOOP("VellocModel", "They hold %n remaining action(s), which will be dropped too."),
           QT_TRANSLATE_N_NOOP("VellocModel", "They hold %n item(s), which will be dropped too.")}}},
        {QT_TRANSLATE_NOOP("VellocModel", "Delete %1?"), QT_TRANSLATE_N_NOOP("VellocModel", "Delete %n item(s)?"),
         {{QT_TRANSLATE_N_NOOP("VellocModel", "It holds %n remaining action(s), which will be deleted too."),
           QT_TRANSLATE_N_NOOP("VellocModel", "It holds %n item(s), which will be deleted too.")},
          {QT_TRANSLATE_N_NOOP("VellocModel", "They hold %n remaining action(s), which will be deleted too."),
           QT_TRANSLATE_N_NOOP("VellocModel", "They hold %n item(s), which will be deleted too.")}}},
    };
    // The rows of the table are complete, drop and delete, and the operation's value is used
    // directly as the index. Reordering the enum means reordering the rows.
    static_assert(int(VLMTreeObjectResolutionOperation::Delete) == 2, "texts follow the operations");
    const auto& text = texts[int(operation)];
    const bool one = targets.size() == 1;
    info.title_ = one ? VLMTr::tr(text.titleOne).arg(quoted(objectName(targets.front())))
                      : VLMTr::tr(text.titleMany, nullptr, int(targets.size()));
    // The number shown is what is taken along, not the number of targets. Dropping one group with
    // three remaining actions picks holdings[0][0] with 3; dropping one folder with five things in
    // it picks holdings[0][1] with 5.
    info.informative_ = VLMTr::tr(text.holdings[one ? 0 : 1][onlyActions ? 0 : 1], nullptr, along);
    // Looks at the targets' own actions, a project through its root action, and not at repeating
    // actions further down.
    if (operation == VLMTreeObjectResolutionOperation::Drop)
        info.continuation_ = VLMDropRepeatingTaskAlertInfo::initWithTasks(actionsOf(targets));
    return info;
}

QString VLMResolveTreeObjectAlertInfo::localizedPerformButtonTitle() const
{
    switch (operation_) {
    case VLMTreeObjectResolutionOperation::Complete: return VLMTr::tr("Complete");
    case VLMTreeObjectResolutionOperation::Drop: return VLMTr::tr("Drop");
    case VLMTreeObjectResolutionOperation::Delete: return VLMTr::tr("Delete");
    }
    return {};
}

// ---- resolving ----

void VLMTreeObject::setSheetPresenter(SheetPresenter p)
{
    presenter() = std::move(p);
}

// Decides whether the user must be asked. With nothing to ask, the operation runs at once;
// otherwise the request goes to the presenter with both callbacks. The flag given to performUpdate
// says whether a dropped repeating action may go on repeating.
void VLMTreeObject::beginSheetModalFor(void* window, VLMTreeObjectResolutionOperation operation,
                                       const std::vector<TDOObject*>& objects, const QDateTime& date, bool allowToggle,
                                       bool allowPromptForDroppingRepeatingTask, std::function<void()> cancellation,
                                       std::function<void(bool)> performUpdate)
{
    // Everything is captured by value because the presenter may call this after the function has
    // returned.
    if (!performUpdate)
        performUpdate = [operation, objects, date, allowToggle](bool allowRepeat) {
            performResolutionAction(operation, objects, date, allowRepeat, allowToggle);
        };
    SheetRequest request;
    request.window = window;
    request.operation = operation;
    request.objects = objects;
    request.alert = VLMResolveTreeObjectAlertInfo::make({objects}, operation);
    if (request.alert) {
        if (allowPromptForDroppingRepeatingTask)
            request.dropQuestion = request.alert->performResolutionContinuation();
    } else if (operation == VLMTreeObjectResolutionOperation::Drop) {
        // Asked even when the caller did not allow the continuation: a plain
        // drop of a repeating action still needs to know which drop is meant.
        request.dropQuestion = VLMDropRepeatingTaskAlertInfo::initWithTasks(actionsOf(objects));
        // Any behavior but Ask settles the question without a sheet; only DropThisOccurrence lets
        // the repetition continue.
        if (request.dropQuestion && request.dropQuestion->automaticBehavior() != VLMDropRepeatingTaskAlertInfo::Ask) {
            performUpdate(request.dropQuestion->automaticBehavior() == VLMDropRepeatingTaskAlertInfo::DropThisOccurrence);
            return;
        }
    }
    // The default update reads the flag only for a drop, and here no remaining target repeats, so
    // passing true ends no repetition.
    if (!request.alert && !request.dropQuestion) {
        performUpdate(true);
        return;
    }
    // With no presenter there is no one to confirm, so the request counts as cancelled and nothing
    // is changed.
    if (!presenter()) {
        if (cancellation)
            cancellation();
        return;
    }
    // Moved only now, because the earlier exits still call these functions.
    request.performUpdate = std::move(performUpdate);
    request.cancellation = std::move(cancellation);
    presenter()(std::move(request));
}

// Applies the operation without asking and returns whether anything changed. Targets already in
// the wanted state are skipped unless toggling is allowed.
bool VLMTreeObject::performResolutionAction(VLMTreeObjectResolutionOperation operation, const std::vector<TDOObject*>& objects,
                                            const QDateTime& date, bool allowRepeatForDrop, bool allowToggle)
{
    // Repeats are removed because, with toggling allowed, an object listed twice would be
    // completed and then reopened in the same call.
    std::vector<TDOObject*> targets;
    for (TDOObject* o : objects)
        if (live(o) && std::find(targets.begin(), targets.end(), o) == targets.end())
            targets.push_back(o);
    if (targets.empty())
        return false;
    // The first target's context supplies the undo manager, the clock and the deletion for all of
    // them, so the targets are expected to share one context.
    TDOEditingContext* context = targets.front()->editingContext();
    platform::UndoManager* undo = context ? context->undoManager() : nullptr;
    // Groups all changes into a single undo step. The group is closed after the switch, so no path
    // in between may return early.
    if (undo)
        undo->beginUndoGrouping();
    // Taken once so that all targets get the same date. A missing date falls back to the context's
    // clock, then to the system time in UTC.
    const QDateTime when = date.isValid() ? date : (context ? context->now() : QDateTime::currentDateTimeUtc());
    bool changed = false;
    switch (operation) {
    case VLMTreeObjectResolutionOperation::Complete:
        for (VLMTask* t : actionsOf(targets)) {
            // Decided per action: with toggling allowed, a selection of one completed and one open
            // action reopens the first and completes the second.
            if (allowToggle && t->isCompleted())
                t->setDateCompleted(QDateTime());
            else if (!t->isCompleted())
                t->completeWithDateCompleted(when);
            else
                continue;
            changed = true;
        }
        break;
    case VLMTreeObjectResolutionOperation::Drop:
        for (TDOObject* o : targets) {
            if (VLMTask* t = actionOf(o)) {
                // Clearing the hidden date brings the action back; only the actual drop needs to
                // know whether the repetition goes on.
                if (allowToggle && t->isDropped())
                    t->setDateHidden(QDateTime());
                else if (!t->isDropped())
                    t->dropWithDateDropped(when, allowRepeatForDrop);
                else
                    continue;
            } else if (isFolder(o)) {
                auto* f = static_cast<VLMFolder*>(o);
                if (allowToggle && !f->isActive())
                    f->setDateHidden(QDateTime());
                else if (f->isActive())
                    f->setDateHidden(when);
                else
                    continue;
            } else if (isContext(o)) {
                // A tag records a status and no date, so the chosen time is not used. Toggling a
                // dropped tag back makes it active, whatever status it had before.
                auto* tag = static_cast<VLMContext*>(o);
                const bool dropped = tag->status() == VLMStatusDropped;
                if (allowToggle && dropped)
                    tag->setStatus(VLMStatusActive);
                else if (!dropped)
                    tag->setStatus(VLMStatusDropped);
                else
                    continue;
            } else {
                continue;
            }
            changed = true;
        }
        break;
    case VLMTreeObjectResolutionOperation::Delete:
        // Without a context nothing is deleted and the result stays false.
        if (context)
            changed = context->deleteObjects(targets);
        break;
    }
    if (undo) {
        // The step is named only when something changed, but the group is ended either way to
        // balance the begin above.
        if (changed)
            undo->setActionName(operation == VLMTreeObjectResolutionOperation::Complete ? VLMTr::tr("Complete")
                                : operation == VLMTreeObjectResolutionOperation::Drop   ? VLMTr::tr("Drop")
                                                                                        : VLMTr::tr("Delete"));
        undo->endUndoGrouping();
    }
    return changed;
}
