#pragma once
// An action. A project is an action with project information; its children
// are the project's actions. Derived (effective) values are computed by the
// editing context and read here; they are observable like stored keys.

#include "VellocModel/VLMObject.h"

#include <QStringList>
#include <optional>

class VLMProjectInfo;
class VLMContext;
class VLMTaskToTag;
class VLMFolder;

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
    VLMTask* rootTask() const;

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

    // Completes now (or at `date`); answers the completed action.
    VLMTask* complete() { return completeWithDateCompleted(QDateTime()); }
    VLMTask* completeWithDateCompleted(const QDateTime& date);
    void drop() { setDateHidden(nowForEdit()); }

    // ---- tags ----
    std::vector<VLMContext*> orderedTags() const;
    std::vector<VLMTaskToTag*> tagLinks() const; // rank-in-task order
    void setOrderedTags(const std::vector<VLMContext*>& tags);
    void addTags(const std::vector<VLMContext*>& tags);    // appended in order; existing ones stay
    void removeTags(const std::vector<VLMContext*>& tags);
    bool isTagged() const;

    // ---- derived values ----
    struct Summary {
        VLMTime effectiveDateToStart = VLMNoTime;
        VLMTime effectiveDateDue = VLMNoTime;
        VLMTime effectiveDatePlanned = VLMNoTime;
        VLMTime effectiveDateCompleted = VLMNoTime;
        VLMTime effectiveDateHidden = VLMNoTime;
        QString hierarchicalName; // projects only: the folder path and the name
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

protected:
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    void storedValueDidChange(int index, const QVariant& value) override;

private:
    friend class VLMEditingContext;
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
