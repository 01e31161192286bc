#pragma once
// An action. A project is an action with project information; its children
// are the project's actions. Derived (effective) values are computed by the
// editing context and read here; they are observable like stored keys.

#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMRepetitionRule.h"

#include <QSet>
#include <QStringList>
#include <optional>

class VLMProjectInfo;
class VLMContext;
class VLMTaskToTag;
class VLMFolder;
class VLMAlarm;
class VLMAttachment;
class VLMSettingWrapper;
class TDOEditingContext;

class VLMTask : public VLMNamedObject {
public:
    enum : int {
        DateHiddenIndex = 5, ParentIndex, InInboxIndex, FlaggedIndex, DateToStartIndex, DatePlannedIndex,
        DateDueIndex, DateCompletedIndex, EstimatedMinutesIndex, SequentialIndex, CompletedByChildrenIndex,
        RepetitionRuleIndex, RepetitionScheduleTypeIndex, RepetitionAnchorDateKeyIndex, CatchUpAutomaticallyIndex,
        RepetitionMethodIndex, ShouldUseFloatingTimeZoneIndex, DueDateAlarmPolicyIndex, DeferDateAlarmPolicyIndex,
        PlannedDateAlarmPolicyIndex, LatestTimeToStartAlarmPolicyIndex, AttributeCount
    };

    explicit VLMTask(const TDOEntity* entity) : VLMNamedObject(entity) {}

    // ---- creation ----
    static VLMTask* createInboxInEditingContext(VLMEditingContext* context, bool movingToEndOfInbox);
    // A new action at the end of `parent`'s children (a project's root task or an action group).
    static VLMTask* createActionInParent(VLMTask* parent, VLMEditingContext* context);

    // ---- structure ----
    VLMTask* parent() const { return hot_.parent; }
    void setParent(VLMTask* parent);
    std::vector<VLMTask*> children() const; // rank order
    size_t childrenCount() const;
    VLMProjectInfo* projectInfo() const;  // set when this is a project's root task
    bool isProjectRoot() const { return projectInfo() != nullptr; }
    VLMProjectInfo* containingProjectInfo() const;
    VLMTask* containingProject() const;   // the project's root task
    // As containingProject, but none for an action in the inbox (assigned to a project or not).
    VLMTask* containingProjectRespectingInbox(bool respectingInbox) const;
    VLMTask* rootTask() const;
    // Makes this action a project's root action (none: it stops being one). The
    // information given leaves any action it had; the one this action had
    // keeps no action and is the caller's to delete or reuse.
    void setProjectInfo(VLMProjectInfo* info);
    // The project field (VLMTaskAssignedProjectTask): the containing project's
    // root action. Setting it (a project's root action or none) assigns an
    // inbox item, which stays in the inbox, or moves any other action to the
    // end of that project. Refused (false, nothing changed) for a project's
    // root action, for a value that is not a project, and for none outside the inbox.
    VLMTask* assignedProjectTask() const { return containingProject(); }
    bool setAssignedProjectTask(VLMTask* projectTask);
    bool containingProjectContainsSingletons() const;

    // ---- stored values ----
    bool isInInbox() const { return boolValue(InInboxIndex); }
    void setInInbox(bool v) { setStoredValue(InInboxIndex, v); }
    bool isFlagged() const { return boolValue(FlaggedIndex); }
    void setFlagged(bool v) { setStoredValue(FlaggedIndex, v); }
    QDateTime dateToStart() const { return dateValue(DateToStartIndex); }
    void setDateToStart(const QDateTime& d) { setStoredValue(DateToStartIndex, d.isValid() ? QVariant(d) : QVariant()); }
    QDateTime datePlanned() const { return dateValue(DatePlannedIndex); }
    void setDatePlanned(const QDateTime& d) { setStoredValue(DatePlannedIndex, d.isValid() ? QVariant(d) : QVariant()); }
    QDateTime dateDue() const { return dateValue(DateDueIndex); }
    void setDateDue(const QDateTime& d) { setStoredValue(DateDueIndex, d.isValid() ? QVariant(d) : QVariant()); }
    QDateTime dateCompleted() const { return dateValue(DateCompletedIndex); }
    void setDateCompleted(const QDateTime& d);
    QDateTime dateHidden() const { return dateValue(DateHiddenIndex); }
    void setDateHidden(const QDateTime& d);
    std::optional<qint64> estimatedMinutes() const;
    void setEstimatedMinutes(std::optional<qint64> minutes);
    bool isSequential() const { return boolValue(SequentialIndex); }
    void setSequential(bool v) { setStoredValue(SequentialIndex, v); }
    bool completeWhenChildrenComplete() const { return boolValue(CompletedByChildrenIndex); }
    void setCompleteWhenChildrenComplete(bool v) { setStoredValue(CompletedByChildrenIndex, v); }
    bool shouldUseFloatingTimeZone() const { return boolValue(ShouldUseFloatingTimeZoneIndex); }
    void setShouldUseFloatingTimeZone(bool v) { setStoredValue(ShouldUseFloatingTimeZoneIndex, v); }
    QString repetitionRule() const { return stringValue(RepetitionRuleIndex); }

    // ---- repetition (docs/repetition-rules.md) ----
    // Repeats while a rule is set. Yes gives an action that does not repeat
    // the default rule (weekly, regularly, on the due date); no ends the
    // repetition (rule, schedule, anchor and catching up). One undo step.
    bool repeats() const { return !repetitionRule().isEmpty(); }
    void setRepeats(bool repeats);
    QString repetitionRuleString() const { return repetitionRule(); }
    // Sets the rule after checking it with the action's schedule, anchor and
    // catching up against what the database supports; stored as
    // VLMRepetitionRule::ruleString gives it. Empty ends the repetition.
    // Refused (false, nothing changed) with the rule's error.
    bool setRepetitionRuleString(const QString& ruleString, platform::Error* outError = nullptr);
    // The stored schedule type, else the one of the stored method, else the
    // default while the action repeats (none when it does not).
    int repetitionScheduleType() const;
    // The stored anchor date key, else the method's, else the due date key.
    QString lossyRepetitionAnchorDateKey() const;
    // The stored method, else the one closest to the schedule type and anchor.
    int legacyRepetitionMethod() const;
    bool catchUpAutomatically() const { return boolValue(CatchUpAutomaticallyIndex); }
    void setCatchUpAutomatically(bool catchUp) { setStoredValue(CatchUpAutomaticallyIndex, catchUp ? QVariant(true) : QVariant()); }
    // Stores the schedule type (none clears it), the anchor date key (empty
    // clears it) and the method they come closest to. One undo step.
    void setRepetitionScheduleType(int scheduleType, const QString& anchorDateKey);
    // The action's rule, ready to expand; none (and the rule's error) when it
    // does not repeat or its stored rule cannot be used.
    std::optional<VLMRepetitionRule> repetitionRuleObject(platform::Error* outError = nullptr) const;
    // The dates the next occurrence would have if the action were completed
    // now; invalid when it does not repeat, lacks that date, or this is the
    // last occurrence.
    QDateTime nextStartDate() const;
    QDateTime nextPlannedDate() const;
    QDateTime nextDueDate() const;
    // "Repeats every 2 weeks on Monday and Thursday"; empty when it does not repeat.
    QString repeatSummaryText() const;

    // Completes now (or at `date`); answers the completed action. Completing
    // or dropping posts VLMTaskWillResolveTaskNotification before the change
    // and VLMTaskDidResolveTaskNotification after it (not when nothing changes).
    // A repeating action keeps a completed copy (placed just before it, the
    // answer) and moves to its next occurrence, posting
    // VLMTaskClonedForRepetitionNotification, in one undo step; at its last
    // occurrence it is completed itself.
    VLMTask* complete() { return completeWithDateCompleted(QDateTime()); }
    VLMTask* completeWithDateCompleted(const QDateTime& date);
    // Drops now (or at `date`); answers the dropped action. Dropping one
    // already dropped keeps its date. With `allowRepeat` a repeating action
    // that is not completed drops only this occurrence: a dropped copy is
    // kept (the answer) and the action moves on, as completing does.
    // Without it the action and its repetition are dropped.
    VLMTask* dropWithDateDropped(const QDateTime& date, bool allowRepeat);
    void drop() { dropWithDateDropped(QDateTime(), true); }
    // VLMActiveObjectActive as a setter: active clears the drop, inactive drops now.
    void setActive(bool active);
    // The database records dropped actions (no store: yes).
    bool supportsDroppedStatus() const;

    // ---- capabilities of the database (an editing context without a store supports everything) ----
    bool supportsPlannedDates() const { return supportsPlannedDatesInContext(editingContext()); }
    bool supportsFloatingTimeZones() const { return supportsFloatingTimeZonesInContext(editingContext()); }
    bool supportsAnchorDateRepetitions() const { return supportsAnchorDateRepetitionsInContext(editingContext()); }
    // The time zone of a completed or dropped action's dates is settled.
    bool canEditTimeZone() const;
    static bool supportsPlannedDatesInContext(const TDOEditingContext* context);
    static bool supportsFloatingTimeZonesInContext(const TDOEditingContext* context);
    static bool supportsAnchorDateRepetitionsInContext(const TDOEditingContext* context);
    static bool supportsDroppedStatusInContext(const TDOEditingContext* context);
    static QString localizedCannotEditPlannedDateHint();
    static QString localizedCannotEditTimeZoneHint();
    static QString localizedFloatingTimeZonesMigrateHint();

    // No user content would be lost by deleting it: no name, note, dates,
    // flag, estimate, repetition, tags, children, alarms or attachments, and not a project.
    bool isSafeToDelete() const;
    // Whether the project field applies to this object (an action that is not a project's root).
    static bool shouldShowProjectOutlineMetadataItem(const TDOObject* object);

    // The estimate as a time span in seconds (none without an estimate).
    std::optional<double> estimatedTimeSpan() const;
    std::vector<VLMAlarm*> alarms() const;           // fire-date order
    // The alarms in words for the row's notifications field: the first one's
    // text (VLMAlarm::summaryText), with how many more; empty without alarms.
    QString alarmsSummaryText() const;
    std::vector<VLMAttachment*> attachments() const; // identifier order
    // Every attachment counts: this database has no generated-emoji attachments.
    bool hasNonGenmojiAttachment() const { return !attachments().empty(); }

    // Sets the chosen dates (VLMTaskReassignDateOption bits) of the actions
    // among `objects` (a project gives its root action) in one undo step. A
    // planned date the database cannot hold sets the due date instead. False
    // when there is no action or no date chosen.
    static bool reassignDates(unsigned options, const std::vector<TDOObject*>& objects, const QDateTime& dueDate,
                              const QDateTime& plannedDate, const QDateTime& deferDate, VLMSettingWrapper* settingWrapper);

    // Makes this action a project in `folder` (none: the top level) before the
    // `index`-th of `sections` (the folder's folders and projects in order; empty:
    // as they are now). Its children become the project's actions. One undo
    // step, "Convert to Project". Answers the project, or none when this is
    // already a project or deleted.
    VLMProjectInfo* becomeProjectInFolder(VLMFolder* folder, size_t index, const std::vector<TDOObject*>& sections);

    // ---- tags ----
    std::vector<VLMContext*> orderedTags() const;
    std::vector<VLMTaskToTag*> tagLinks() const; // rank-in-task order
    void setOrderedTags(const std::vector<VLMContext*>& tags);
    void addTags(const std::vector<VLMContext*>& tags);    // appended in order; existing ones stay
    void removeTags(const std::vector<VLMContext*>& tags);
    bool isTagged() const;
    QSet<VLMContext*> tags() const;
    std::vector<VLMContext*> orderedUniqueTags() const { return orderedTags(); }
    QString commaSeparatedTagNames() const; // in the action's order
    // The first tag; setting it replaces the first tag (none removes it) and leaves the others.
    VLMContext* contextLegacyCompatibility() const;
    void setContextLegacyCompatibility(VLMContext* tag);
    // Of several actions (deleted ones skipped): every tag once, in the order of
    // the actions and their tags; and the tags all of them carry, in the first one's order.
    static std::vector<VLMContext*> orderedUniqueTags(const std::vector<VLMTask*>& tasks);
    static std::vector<VLMContext*> commonTags(const std::vector<VLMTask*>& tasks);

    // ---- derived values ----
    struct Summary {
        VLMTime effectiveDateToStart = VLMNoTime;
        VLMTime effectiveDateDue = VLMNoTime;
        VLMTime effectiveDatePlanned = VLMNoTime;
        VLMTime effectiveDateCompleted = VLMNoTime;
        VLMTime effectiveDateHidden = VLMNoTime;
        VLMHierarchicalName hierarchicalName; // projects only: the folder path and the name
        int childrenCount = 0;
        int childrenCountAvailable = 0;
        int childrenCountCompleted = 0;
        uint8_t effectiveStatus = 0; // VLMTask::Status
        uint8_t flaggedState = 0;    // 0 unflagged, 1 own flag, 2 inherited
        bool effectiveInInbox = false;
        bool blocked = false;
        bool blockedByFutureStartDate = false;
        bool dueSoon = false;
        bool overdue = false;
        bool nextTaskOfProjectInfo = false;
        bool operator==(const Summary&) const = default;
    };
    enum Status : uint8_t { StatusActive = 0, StatusOnHold = 1, StatusDone = 2, StatusDropped = 3 };

    const Summary& summary() const { return summary_; }
    QDateTime effectiveDateToStart() const { return VLMDateFromTime(summary_.effectiveDateToStart); }
    QDateTime effectiveDateDue() const { return VLMDateFromTime(summary_.effectiveDateDue); }
    QDateTime effectiveDatePlanned() const { return VLMDateFromTime(summary_.effectiveDatePlanned); }
    QDateTime effectiveDateCompleted() const { return VLMDateFromTime(summary_.effectiveDateCompleted); }
    QDateTime effectiveDateHidden() const { return VLMDateFromTime(summary_.effectiveDateHidden); }
    bool isCompleted() const { return dateCompleted().isValid(); }
    bool isDropped() const { return dateHidden().isValid(); }
    bool isEffectiveCompleted() const { return summary_.effectiveDateCompleted != VLMNoTime; }
    bool isEffectiveDropped() const { return summary_.effectiveDateHidden != VLMNoTime; }
    bool isRemaining() const { return !isEffectiveCompleted() && !isEffectiveDropped(); }
    bool isBlocked() const { return summary_.blocked; }
    bool isBlockedByFutureStartDate() const { return summary_.blockedByFutureStartDate; }
    bool isAvailable() const { return isRemaining() && !summary_.blocked; }
    bool isDueSoon() const { return summary_.dueSoon; }
    bool isOverdue() const { return summary_.overdue; }
    bool isEffectiveFlagged() const { return summary_.flaggedState != 0; }
    bool isEffectiveInInbox() const { return summary_.effectiveInInbox; }
    bool isNextTaskOfProjectInfo() const { return summary_.nextTaskOfProjectInfo; }
    Status effectiveStatus() const { return static_cast<Status>(summary_.effectiveStatus); }
    bool isEffectiveActive() const { return effectiveStatus() == StatusActive; }
    QString hierarchicalName() const override;

    // ---- display ----
    static QString displayStringForEmptyName();      // an action's, as a class
    static QString displayStringForEmptyInboxItem();
    static QString displayStringForEmptyAction();
    // A project's root action answers the project's text, an inbox item the inbox's.
    QString displayStringForEmptyNameOfObject() const override;

    // Splits a selection: actions go to `tasks`, projects (root action or
    // information) give their root action, in order and each once; the rest
    // goes to `otherObjects`. Either list may be left out.
    static void partitionObjects(const std::vector<TDOObject*>& objects, std::vector<VLMTask*>* tasks,
                                 std::vector<TDOObject*>* otherObjects);

    // ---- moves ----
    // An action goes into an action (none = the inbox); a project's root
    // action into a folder (none = the top level), through its project.
    bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const override;
    void moveToContainer(TDOObject* container, const QString& containerEntityName) override;

    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

protected:
    void wasInserted(VLMObjectChanges& changes) override;
    void willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue) override;
    void didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue) override;
    void willBeRemoved(VLMObjectChanges& changes) override;
    void wasRemoved(VLMObjectChanges& changes) override;
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    void storedValueDidChange(int index, const QVariant& value) override;

private:
    friend class VLMEditingContext;
    friend class VLMDerivedValues;
    friend class VLMProjectInfo;
    void postResolution(const QString& notification, const QString& resolution);
    // The copy kept and the move to the next occurrence (VLMTaskRepetition.cpp);
    // none when the action does not go on (it is then resolved itself).
    VLMTask* resolveOccurrence(const QString& resolution, const QDateTime& when);
    VLMTask* copyForRepetition(VLMEditingContext* context, VLMTask* copyParent);
    void moveDescendantsToNextOccurrence(const VLMRepetitionRule::Step& step);
    void applyOrderedTags(const std::vector<VLMContext*>& tags);
    friend struct VLMSnapshotSummaries;
    QDateTime nowForEdit() const;
    // Typed copies of the stored values the derived-value computation reads.
    struct Hot {
        VLMTask* parent = nullptr;
        VLMTime dateToStart = VLMNoTime;
        VLMTime datePlanned = VLMNoTime;
        VLMTime dateDue = VLMNoTime;
        VLMTime dateCompleted = VLMNoTime;
        VLMTime dateHidden = VLMNoTime;
        bool flagged = false;
        bool inInbox = false;
        bool sequential = false;
    } hot_;
    Summary summary_;
    VLMTime timeBoundary_ = VLMNoTime; // next moment a derived value changes by itself
};

// Class membership tests.
bool isTask(const TDOObject* object);
bool isAction(const TDOObject* object);   // an action that is not a project's root task
bool isProject(const TDOObject* object);  // a project's root task or its project information
bool isActionGroup(const TDOObject* object);
bool isFolder(const TDOObject* object);
bool isContext(const TDOObject* object);
bool inInbox(const TDOObject* object);
bool isProjectInfoTask(const TDOObject* object); // the root action of a project

// For counting: VLMTaskStatusUnavailable (0) for an action that is not available
// (completed, dropped, blocked, deferred; none or deleted), else available, due soon or overdue.
int VLMComputeTaskStatus(const VLMTask* task);
// The re-dating option of the date the database's setting for adding from the
// forecast names (the due date without a setting wrapper).
unsigned VLMTaskReassignDateOptionDefaultForForecastAdd(VLMSettingWrapper* settingWrapper);
