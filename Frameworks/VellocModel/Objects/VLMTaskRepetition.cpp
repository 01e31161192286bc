// Repeating actions: their repetition values, the next occurrence's dates,
// and what completing or dropping one occurrence does: a copy keeps the
// occurrence done, the action itself (its identity, links, alarms and files)
// moves on to the next one.
#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMRepetitionRule.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>

#include "VellocModel/Objects/VLMTaskSupport.h"

using vlm_task_detail::UndoStep;

// ---- the repetition's values ----

int VLMTask::repetitionScheduleType() const
{
    // The stored number counts only if it is one of the two known schedules. Anything else falls
    // through to the method string, and then to a default.
    const qint64 stored = integerValue(RepetitionScheduleTypeIndex);
    if (stored == VLMRepetitionScheduleTypeRegularly || stored == VLMRepetitionScheduleTypeFromCompletion)
        return int(stored);
    if (const int fromMethod = VLMRepetitionScheduleTypeFromRepetitionMethod(
            VLMRepetitionMethodFromString(stringValue(RepetitionMethodIndex))))
        return fromMethod;
    // A repeating action with neither value readable still reports the default schedule, which
    // repetitionRuleObject then passes on with the rule. None is left for an action that does not
    // repeat.
    return repeats() ? VLMRepetitionDefaultScheduleType : VLMRepetitionScheduleTypeNone;
}

// Only the three known keys are accepted as stored. An unknown or missing one is derived from the
// method string, and without that the due date is the anchor.
QString VLMTask::lossyRepetitionAnchorDateKey() const
{
    const QString stored = stringValue(RepetitionAnchorDateKeyIndex);
    if (stored == VLMTaskDateDue || stored == VLMTaskDateToStart || stored == VLMTaskDatePlanned)
        return stored;
    if (const int method = VLMRepetitionMethodFromString(stringValue(RepetitionMethodIndex)))
        return VLMRepetitionAnchorDateKeyFromRepetitionMethod(method);
    return VLMTaskDateDue;
}

// Reads in the opposite direction to the two getters above: here the method string wins, and
// schedule and anchor are consulted only when it gives no method.
int VLMTask::legacyRepetitionMethod() const
{
    if (const int stored = VLMRepetitionMethodFromString(stringValue(RepetitionMethodIndex)))
        return stored;
    return VLMRepetitionRule::lossyRepetitionMethodFromScheduleType(repetitionScheduleType(), lossyRepetitionAnchorDateKey());
}

// Writes schedule, anchor and method string in one undo step. An unknown schedule type or an empty
// anchor clears its own value rather than storing something the getters would have to reject.
void VLMTask::setRepetitionScheduleType(int scheduleType, const QString& anchorDateKey)
{
    if (hasBeenDeletedOrInvalidated())
        return;
    UndoStep step(editingContext(), QString());
    const bool known = scheduleType == VLMRepetitionScheduleTypeRegularly || scheduleType == VLMRepetitionScheduleTypeFromCompletion;
    setStoredValue(RepetitionScheduleTypeIndex, known ? QVariant::fromValue<qint64>(scheduleType) : QVariant());
    setStoredValue(RepetitionAnchorDateKeyIndex, anchorDateKey.isEmpty() ? QVariant() : QVariant(anchorDateKey));
    const QString method = VLMRepetitionMethodToString(
        VLMRepetitionRule::lossyRepetitionMethodFromScheduleType(scheduleType, anchorDateKey.isEmpty() ? VLMTaskDateDue : anchorDateKey));
    // The string has to be rewritten along with the other two: legacyRepetitionMethod reads it
    // first, and both getters fall back to it, so an old one left here would bring back the
    // previous schedule.
    setStoredValue(RepetitionMethodIndex, method.isEmpty() ? QVariant() : QVariant(method));
}

// Asking for the state the action is already in changes nothing, so passing true to a repeating
// action keeps its present rule instead of resetting it to the default.
void VLMTask::setRepeats(bool shouldRepeat)
{
    if (hasBeenDeletedOrInvalidated() || shouldRepeat == repeats())
        return;
    UndoStep step(editingContext(), QString());
    if (shouldRepeat) {
        setRepetitionScheduleType(VLMRepetitionDefaultScheduleType, VLMTaskDateDue);
        setStoredValue(RepetitionRuleIndex, VLMRepetitionRuleDefaultRuleString);
        return;
    }
    // These are the same five values that isRepetitionIndex names. A repetition value added to one
    // list belongs in the other too, or it would outlive the repetition or leak into copies.
    for (int index : {int(RepetitionRuleIndex), int(RepetitionScheduleTypeIndex), int(RepetitionAnchorDateKeyIndex),
                      int(CatchUpAutomaticallyIndex), int(RepetitionMethodIndex)})
        setStoredValue(index, QVariant());
}

// Parses before it writes: a rule that cannot be read returns false with the action untouched and
// the parser's error in outError.
bool VLMTask::setRepetitionRuleString(const QString& ruleString, platform::Error* outError)
{
    if (hasBeenDeletedOrInvalidated())
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorInvalidRepetitionRule,
                                                                  VLMTr::tr("%1 was deleted and cannot be changed.").arg(shortDescription())));
    // A blank rule is a request to stop repeating, not an error, and it succeeds even when the
    // action did not repeat.
    if (ruleString.trimmed().isEmpty()) {
        setRepeats(false);
        return true;
    }
    // The schedule set before the rule (scripts set it first), else the default.
    int scheduleType = repetitionScheduleType();
    if (scheduleType == VLMRepetitionScheduleTypeNone)
        scheduleType = VLMRepetitionDefaultScheduleType;
    // A new rule is held to what supportsAnchorDateRepetitions allows, whereas
    // repetitionRuleObject passes true for a rule already stored.
    const std::optional<VLMRepetitionRule> rule = VLMRepetitionRule::initWithRepetitionRuleString(
        ruleString, scheduleType, lossyRepetitionAnchorDateKey(), QDateTime(), catchUpAutomatically(),
        supportsAnchorDateRepetitions(), outError);
    if (!rule)
        return false;
    UndoStep step(editingContext(), QString());
    // The schedule is stored with the rule, so the three always agree.
    if (!hasStoredValue(RepetitionScheduleTypeIndex))
        setRepetitionScheduleType(rule->scheduleType(), rule->anchorDateKey());
    // The text stored comes from the parsed rule, not from the caller's string.
    setStoredValue(RepetitionRuleIndex, rule->ruleString());
    return true;
}

// Builds the rule anew from the stored values at each call. An empty result means either no
// repetition or an unreadable rule; callers that care tell them apart with repeats(), as
// repeatSummaryText does.
std::optional<VLMRepetitionRule> VLMTask::repetitionRuleObject(platform::Error* outError) const
{
    if (!repeats()) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorInvalidRepetitionRule,
                                                           VLMTr::tr("The action does not repeat.")));
        return std::nullopt;
    }
    // What the database holds is used as it is: a rule another device wrote
    // for a database with anchor dates still expands here.
    return VLMRepetitionRule::initWithRepetitionRuleString(repetitionRule(), repetitionScheduleType(),
                                                           lossyRepetitionAnchorDateKey(), QDateTime(),
                                                           catchUpAutomatically(), true, outError);
}

namespace {

// A preview that changes nothing: it gives the step the rule would take if the occurrence were
// resolved now. Nothing is cached, so each of the three getters below parses the rule and reads
// the clock again.
std::optional<VLMRepetitionRule::Step> nextStep(const VLMTask* task)
{
    const std::optional<VLMRepetitionRule> rule = task->repetitionRuleObject();
    if (!rule)
        return std::nullopt;
    // The context's clock comes first, so previews follow the same time as the rest of the
    // context; the system clock serves an action without one.
    const QDateTime now = task->editingContext() ? task->editingContext()->now() : QDateTime::currentDateTimeUtc();
    // The dates go in by position: start, planned, due. resolveOccurrence must pass them in the
    // same order for the preview to match the real move.
    VLMRepetitionRule::Step step = rule->nextOccurrence({task->dateToStart(), task->datePlanned(), task->dateDue()}, now);
    if (step.exhausted)
        return std::nullopt;
    return step;
}

} // namespace

// An invalid date can mean no repetition, an unreadable rule, a rule with no occurrences left, or
// simply a next occurrence without this date. The next two getters behave alike.
QDateTime VLMTask::nextStartDate() const
{
    const auto step = nextStep(this);
    return step ? step->dates.defer : QDateTime();
}

QDateTime VLMTask::nextPlannedDate() const
{
    const auto step = nextStep(this);
    return step ? step->dates.planned : QDateTime();
}

QDateTime VLMTask::nextDueDate() const
{
    const auto step = nextStep(this);
    return step ? step->dates.due : QDateTime();
}

QString VLMTask::repeatSummaryText() const
{
    if (!repeats())
        return {};
    if (const std::optional<VLMRepetitionRule> rule = repetitionRuleObject())
        return rule->summaryText();
    return VLMTr::tr("Repeats by a rule Velloc cannot read");
}

// ---- completing or dropping one occurrence ----

namespace {

qint64 rankOf(const TDOObject* o) { return o->integerValueForSortKey(VLMNamedObjectRank); }

// Equal ranks are settled by identifier. Without that, std::sort could order them differently from
// one call to the next, and the copy's place would vary.
bool precedes(const TDOObject* a, const TDOObject* b)
{
    const qint64 ra = rankOf(a), rb = rankOf(b);
    return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
}

// Puts `copy` just before `original` among `siblings`: in a gap of ranks
// when there is one, so nothing else changes, else by renumbering them.
void placeBefore(TDOObject* copy, TDOObject* original, std::vector<TDOObject*> siblings)
{
    // The copy may already be among the siblings, since its parent is set first. Left in, it could
    // be taken for the neighbour before the original and would throw off the index used below.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), copy), siblings.end());
    std::sort(siblings.begin(), siblings.end(), precedes);
    const auto at = std::find(siblings.begin(), siblings.end(), original);
    if (at == siblings.end())
        return;
    const qint64 rank = rankOf(original);
    if (at == siblings.begin()) {
        // Nothing stands before the original, so any lower rank will do: an original at 300 puts
        // the copy at 200.
        copy->setIntegerValueForSortKey(rank - 100, VLMNamedObjectRank);
        return;
    }
    const qint64 before = rankOf(*(at - 1));
    // A whole number must fit strictly between the two. With 100 and 200 the copy gets 150, with
    // 100 and 102 it gets 101; 100 and 101, or equal ranks, leave no room and go to renumbering.
    if (rank - before >= 2) {
        copy->setIntegerValueForSortKey(before + (rank - before) / 2, VLMNamedObjectRank);
        return;
    }
    TDOObject::moveObjects({copy}, size_t(at - siblings.begin()), siblings, VLMNamedObjectRank);
}

bool isRepetitionIndex(int index)
{
    return index == VLMTask::RepetitionRuleIndex || index == VLMTask::RepetitionScheduleTypeIndex
        || index == VLMTask::RepetitionAnchorDateKeyIndex || index == VLMTask::CatchUpAutomaticallyIndex
        || index == VLMTask::RepetitionMethodIndex;
}

} // namespace

// Copies the action and, by recursion, everything inside it. A null copyParent marks the top
// action, which is placed beside the original; descendants go under their parent's copy. It reads
// the current values, so it must run before the dates are moved on.
VLMTask* VLMTask::copyForRepetition(VLMEditingContext* context, VLMTask* copyParent)
{
    const bool top = copyParent == nullptr;
    VLMTask* copy = nullptr;
    VLMProjectInfo* info = top ? projectInfo() : nullptr;
    if (info) {
        // For a project the copy's action comes with the new project information, so none is
        // inserted separately.
        VLMProjectInfo* copyInfo = VLMProjectInfo::addProjectAtEndOfFolder(info->folder(), context);
        copyInfo->setProjectType(info->projectType());
        copy = copyInfo->task();
    } else {
        copy = static_cast<VLMTask*>(context->insertNewObjectForEntityForName(VLMTaskEntityName));
    }
    // Everything the action holds, but not its repetition: the copy is a
    // record of the occurrence done, and undoing its completion must not
    // start a second series. Its dates and rank are added and placed anew.
    for (const TDOAttribute& attribute : entity()->attributes()) {
        const int index = attribute.index;
        if (index == DateAddedIndex || index == DateModifiedIndex || index == ParentIndex || index == RankIndex
            || isRepetitionIndex(index) || !hasStoredValue(index))
            continue;
        // The top copy starts unresolved because resolveOccurrence sets whichever of the two dates
        // applies. Descendants keep theirs, as the record of what was done inside.
        if (top && (index == DateCompletedIndex || index == DateHiddenIndex))
            continue;
        copy->setStoredValue(index, storedValue(index));
    }
    if (top) {
        if (!info) {
            copy->setParent(parent());
            std::vector<TDOObject*> siblings;
            if (VLMTask* p = parent())
                for (VLMTask* c : p->children())
                    siblings.push_back(c);
            else
                for (VLMTask* t : context->inboxTasks())
                    siblings.push_back(t);
            placeBefore(copy, this, siblings);
        } else {
            // Folders and projects are ordered together by rank, so both kinds go into the list;
            // with projects alone, the copy could land on the wrong side of a folder.
            VLMFolder* folder = info->folder();
            std::vector<TDOObject*> sections;
            for (VLMFolder* f : folder ? folder->childFolders() : context->topLevelFolders())
                sections.push_back(f);
            for (VLMProjectInfo* p : folder ? folder->childProjects() : context->topLevelProjects())
                sections.push_back(p);
            placeBefore(copy->projectInfo(), info, sections);
        }
    } else {
        // All the children are copied, so keeping their ranks keeps their order, and no placing is
        // needed.
        copy->setRank(rank());
        copy->setParent(copyParent);
    }
    if (isTagged())
        copy->setOrderedTags(orderedTags());
    // The new children are attached to the copy, so the list being walked here does not grow.
    for (VLMTask* child : children())
        child->copyForRepetition(context, copy);
    return copy;
}

// Every level is shifted by the top action's step, not by a rule of its own, so the dates inside
// move along with the action's.
void VLMTask::moveDescendantsToNextOccurrence(const VLMRepetitionRule::Step& step)
{
    // The actions inside start over: what was done is done in the copy.
    for (VLMTask* child : children()) {
        if (child->isCompleted())
            child->setDateCompleted(QDateTime());
        child->setDateToStart(VLMRepetitionRule::shifted(child->dateToStart(), step));
        child->setDatePlanned(VLMRepetitionRule::shifted(child->datePlanned(), step));
        child->setDateDue(VLMRepetitionRule::shifted(child->dateDue(), step));
        child->moveDescendantsToNextOccurrence(step);
    }
}

// Returns the copy that records the occurrence, or null when there is no context, no readable rule
// or no further occurrence. Null comes before any change or notification, so the caller can still
// resolve the action itself.
VLMTask* VLMTask::resolveOccurrence(const QString& resolution, const QDateTime& when)
{
    VLMEditingContext* context = vlmEditingContext();
    // A rule that cannot be read leaves the action to be resolved as it is:
    // nothing is lost, and the rule stays for a later version to read.
    const std::optional<VLMRepetitionRule> rule = repetitionRuleObject();
    if (!context || !rule)
        return nullptr;
    // Worked out from the dates before they move, and from the moment of resolution the caller
    // gives rather than the clock.
    const VLMRepetitionRule::Step step = rule->nextOccurrence({dateToStart(), datePlanned(), dateDue()}, when);
    if (step.exhausted)
        return nullptr;

    // Posted only once nothing can turn back any more, so it is followed by its counterpart below.
    postResolution(VLMTaskWillResolveTaskNotification, resolution);
    VLMTask* copy = nullptr;
    {
        // The inner block ends the undo group before the later notifications go out, so changes
        // observers make in response are not part of this step.
        UndoStep undoStep(context, QString());
        // The copy must come first: after the lines below, the action holds the next occurrence's
        // dates and its children are reset.
        copy = copyForRepetition(context, nullptr);
        if (resolution == VLMTaskResolutionComplete)
            copy->setDateCompleted(when);
        else
            copy->setDateHidden(when);
        setDateToStart(step.dates.defer);
        setDatePlanned(step.dates.planned);
        setDateDue(step.dates.due);
        // A step can bring a changed rule text; it is written only when it differs, so an
        // unchanged rule records no edit.
        if (step.ruleString != repetitionRule())
            setStoredValue(RepetitionRuleIndex, step.ruleString);
        moveDescendantsToNextOccurrence(step);
    }
    postResolution(VLMTaskDidResolveTaskNotification, resolution);
    platform::NotificationCenter::defaultCenter().postNotification(
        VLMTaskClonedForRepetitionNotification, context,
        {{VLMTaskClonedForRepetitionIsUsingStableRepeatsKey, true},
         {VLMTaskClonedForRepetitionCompletedTaskKey, referenceVariant(copy)},
         {VLMTaskClonedForRepetitionNextOccurrenceTaskKey, referenceVariant(this)}});
    return copy;
}
