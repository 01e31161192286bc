#pragma once
// The counts a database window shows, kept up to date incrementally: how many
// actions are available, remaining, flagged, due soon and overdue, how many
// items the inbox holds, and per project its available and remaining actions;
// with the due-soon and overdue actions as sets (the badge and the forecast
// read them).
//
// Built by one pass over the actions when made, then kept up from the editing
// context's objects-did-change notification, which carries the derived
// values' changes (availability, due soon, overdue, the inbox state), also
// those of time passing (VLMDerivedValues' time boundaries and timer): only
// the actions it names are looked at again, and everything below an action
// that moved or became or stopped being a project. Reading a count is a field
// read; an edit costs a hash lookup per action it touches. Counts are as of
// the last processed change (processPendingChanges), like the derived values.
//
// What each count holds agrees exactly with the model's predicates over
// every action (Task), projects' root actions left out where it says so:
//
// | count | actions (Task) counted |
// |---|---|
// | available | effectiveAvailableTaskFilterPredicate, not a project's root action |
// | remaining | effectiveRemainingTaskFilterPredicate, not a project's root action |
// | flagged | VLMTaskFlaggedRemainingActionPredicate (the Flagged perspective's) |
// | due soon | VLMTaskDueSoonActionPredicate: remaining, due soon, not a root action |
// | overdue | VLMTaskOverdueActionPredicate: remaining, overdue, not a root action |
// | inbox items | VLMTaskInInboxPredicate (completed and dropped ones too) |
// | inbox: available, remaining | the inbox items among available, remaining |
// | project: available, remaining | among available, remaining: the actions at any depth below the project's root action, not in the inbox (an inbox item assigned to the project is still the inbox's), as VLMPerspectiveTaskInProjectsPredicate holds them |
//
// Action groups count like any action (a project's own counts,
// VLMProjectInfo::numberOfAvailableTasks, leave out groups with remaining
// actions: another count). Per tag the counts are the tag's own
// (VLMContext::availableTaskCount, remainingTaskCount: every action carrying
// the tag itself, a project by its root action), kept by the derived values.
// The flagged actions as a set are VLMDataStoreCaches::flaggedActionsFetch().
//
// Observers hear each database-wide count change under its key (will/did,
// once per processed change) and the sets as set mutations (Minus, then
// Union). A change of some projects' counts posts
// VLMDatabaseCountsProjectCountsDidChangeNotification naming them. A reset
// of the context empties everything (announced) and counts again. Changes a
// context applies while loading are not announced (every load uses a fresh
// context); counts made afterwards are right from the start. GUI thread
// only, like the context. VLMDataStoreCaches owns one per open database
// (databaseCounts()); one can also be made over a context directly.

#include "Platform/KeyValueObserving.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

#include <QHash>
#include <optional>

class VLMContext;
class VLMEditingContext;
class VLMProjectInfo;
class VLMTask;

inline const QString VLMDatabaseCountsAvailableActionCountKey = QStringLiteral("availableActionCount");
inline const QString VLMDatabaseCountsRemainingActionCountKey = QStringLiteral("remainingActionCount");
inline const QString VLMDatabaseCountsFlaggedActionCountKey = QStringLiteral("flaggedActionCount");
inline const QString VLMDatabaseCountsDueSoonActionCountKey = QStringLiteral("dueSoonActionCount");
inline const QString VLMDatabaseCountsOverdueActionCountKey = QStringLiteral("overdueActionCount");
inline const QString VLMDatabaseCountsInboxItemCountKey = QStringLiteral("inboxItemCount");
inline const QString VLMDatabaseCountsAvailableInboxItemCountKey = QStringLiteral("availableInboxItemCount");
inline const QString VLMDatabaseCountsRemainingInboxItemCountKey = QStringLiteral("remainingInboxItemCount");
// The sets (valueForKey answers a VLMLiveFetchObjectsValue, as the live fetches do).
inline const QString VLMDatabaseCountsDueSoonActionsKey = QStringLiteral("dueSoonActions");
inline const QString VLMDatabaseCountsOverdueActionsKey = QStringLiteral("overdueActions");

// Posted (object: the counts) after a processed change altered the counts of
// some projects; VLMDatabaseCountsProjectsKey holds them (a TDOObjectSet of
// VLMProjectInfo, deleted ones included).
inline const QString VLMDatabaseCountsProjectCountsDidChangeNotification =
    QStringLiteral("VLMDatabaseCountsProjectCountsDidChangeNotification");
inline const QString VLMDatabaseCountsProjectsKey = QStringLiteral("projects");

// Remaining actions (not projects' root actions) that are due soon, and those
// that are overdue: what the forecast's due-soon and overdue sets hold.
TDOPredicatePtr VLMTaskDueSoonActionPredicate();
TDOPredicatePtr VLMTaskOverdueActionPredicate();

class VLMDatabaseCounts : public platform::KeyValueObservable {
public:
    // Counts every action of the context once and starts following it.
    explicit VLMDatabaseCounts(VLMEditingContext* editingContext);
    ~VLMDatabaseCounts() override;
    VLMDatabaseCounts(const VLMDatabaseCounts&) = delete;
    VLMDatabaseCounts& operator=(const VLMDatabaseCounts&) = delete;

    VLMEditingContext* editingContext() const { return context_; }

    // ---- the database ----
    int availableActionCount() const { return totals_.available; }
    int remainingActionCount() const { return totals_.remaining; }
    int flaggedActionCount() const { return totals_.flagged; }
    int dueSoonActionCount() const { return int(dueSoon_.size()); }
    int overdueActionCount() const { return int(overdue_.size()); }
    int inboxItemCount() const { return totals_.inbox; }
    int availableInboxItemCount() const { return totals_.inboxAvailable; }
    int remainingInboxItemCount() const { return totals_.inboxRemaining; }
    const TDOObjectSet& dueSoonActions() const { return dueSoon_; }
    const TDOObjectSet& overdueActions() const { return overdue_; }

    // ---- one project (its information or its root action; 0 for anything else) ----
    int availableActionCountInProject(const TDOObject* project) const;
    int remainingActionCountInProject(const TDOObject* project) const;

    // ---- one tag: the tag's own counts (0 for none or a deleted tag) ----
    static int availableActionCountOfTag(const VLMContext* tag);
    static int remainingActionCountOfTag(const VLMContext* tag);

    // How many projects have a count above 0 (for tests: nothing is kept for the others).
    qsizetype projectsWithCountsCount() const { return projects_.size(); }

    QVariant valueForKey(const QString& key) const override;

private:
    // What one action adds to the counts (none: nothing, and it is not kept).
    enum Bit : quint8 {
        Available = 1 << 0,
        Remaining = 1 << 1,
        Flagged = 1 << 2,
        DueSoon = 1 << 3,
        Overdue = 1 << 4,
        Inbox = 1 << 5,
    };
    struct Contribution {
        VLMProjectInfo* project = nullptr; // for a remaining action of a project, outside the inbox
        quint8 bits = 0;
        bool operator==(const Contribution&) const = default;
    };
    struct Totals {
        int available = 0, remaining = 0, flagged = 0, inbox = 0, inboxAvailable = 0, inboxRemaining = 0;
        bool operator==(const Totals&) const = default;
    };
    struct ProjectCounts {
        int available = 0, remaining = 0;
    };
    // The sets' changes of one round, announced after the counts.
    struct SetChanges {
        std::vector<TDOObject*> dueSoonLeft, dueSoonEntered, overdueLeft, overdueEntered;
    };

    // `containing`: the action's containingProjectInfo(), when the caller knows it.
    Contribution contributionOf(const VLMTask* task, std::optional<VLMProjectInfo*> containing) const;
    // Adds the projects whose counts it changed to `changedProjects` (none: not kept).
    void apply(VLMTask* task, SetChanges& sets, TDOObjectSet* changedProjects,
               std::optional<VLMProjectInfo*> containing = std::nullopt);
    static void add(Totals& totals, quint8 bits, int sign);
    void countEverything(bool announcingProjects);
    void objectsDidChange(const platform::Notification& notification);
    void contextWillReset();
    // Announces and applies the new totals and the sets' changes, then the projects'.
    void publish(const Totals& before, SetChanges& sets, const TDOObjectSet& changedProjects);
    void changeSet(TDOObjectSet& set, const QString& key, platform::KeyValueSetMutationKind kind, const std::vector<TDOObject*>& objects);

    VLMEditingContext* context_;
    Totals totals_;
    TDOObjectSet dueSoon_;
    TDOObjectSet overdue_;
    QHash<const VLMTask*, Contribution> counted_;     // the actions that add something
    QHash<const VLMProjectInfo*, ProjectCounts> projects_; // the projects with a count above 0
    platform::ObservationToken changes_;
    platform::ObservationToken willReset_;
    platform::ObservationToken didReset_;
};
