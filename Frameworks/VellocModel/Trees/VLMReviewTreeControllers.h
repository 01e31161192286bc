#pragma once
// The Review perspective's trees: the sidebar's projects due for review and
// the centre's content of the project under review.
//
// VLMReviewTabTreeController, a tab tree (VLMTabTreeController), lists the
// projects whose review has come due (projectNeedsReview: a next review date
// at or before the model's clock) that pass the tab's sidebar filter (one of
// the projects' filters; the tab offers no smart groups), grouped by how long ago the review
// came due ("nextReviewDate", the default), by folder ("folder") or not at
// all ("none"), and sorted by that date (else by name, else in outline
// order). The rows, top to bottom, are the session's order: the previous and
// next commands walk them, and marking the selected project reviewed (one
// undo step) moves the selection on to the next project that still needs
// review. A project reviewed here keeps its row, in its place, until
// performCleanup, so the list does not shift under the person reviewing it.
//
// The tree follows projects, folders and the database settings through the
// context's objects-did-change notification, like the other sidebars. The
// passing of time is its own: the model announces no change when a project's
// review date passes, so the tree keeps a timer at the next moment a row can
// come or a group's day change (nextTimeBoundary) and arranges its top level
// then; any change heard after that moment does the same.
//
// The tab is observable under VLMReviewTabTreeControllerReviewSessionKey:
// announced (without a value) after every change the tree hears and every
// command, whenever the rows, the selection or the review state may differ.
//
// VLMReviewContentTreeController shows the selected project (its row with its
// actions below, as the Projects content does) and answers the review bar's
// state as observable keys. It follows the tab through a content association
// (VLMContentTreeAssociation) that hears the tab's review session: enabled,
// the content shows the selected project; valid, enabled or not, the bar's
// state follows the tab, and empties when the association ends.
//
// Main thread only.

#include "Platform/RunLoop.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QDateTime>
#include <map>
#include <memory>
#include <unordered_map>

class VLMCollationMarker;
class VLMReviewTabTreeController;

// How the tab groups its rows (the perspective's collation identifiers).
inline const QString VLMReviewCollationNextReviewDate = QStringLiteral("nextReviewDate");
inline const QString VLMReviewCollationFolder = QStringLiteral("folder");
inline const QString VLMReviewCollationNone = QStringLiteral("none");
// How it sorts them within a group: by the date the review came due, by
// name, or anything else in outline order (the perspective's sort identifiers).
inline const QString VLMReviewSortNextReviewDate = QStringLiteral("nextReviewDate");
inline const QString VLMReviewSortName = QStringLiteral("name");
// Tree settings the tab reads besides the sidebar filter.
inline const QString VLMReviewTreeSettingCollationKey = QStringLiteral("collation");
inline const QString VLMReviewTreeSettingSortKey = QStringLiteral("sort");

inline const QString VLMReviewTabTreeControllerReviewSessionKey = QStringLiteral("reviewSession");

// The persistent identifiers of the date groups (the rows' "@group:" paths),
// "<collation>:<bucket>" as the content trees' collations name theirs.
inline const QString VLMReviewGroupIdentifierToday = QStringLiteral("nextReviewDate:today");
inline const QString VLMReviewGroupIdentifierYesterday = QStringLiteral("nextReviewDate:yesterday");
inline const QString VLMReviewGroupIdentifierLastWeek = QStringLiteral("nextReviewDate:week");
inline const QString VLMReviewGroupIdentifierLastMonth = QStringLiteral("nextReviewDate:month");
inline const QString VLMReviewGroupIdentifierEarlier = QStringLiteral("nextReviewDate:earlier");

// The content's observable keys (the review bar's state).
inline const QString VLMReviewContentCanViewPreviousProjectKey = QStringLiteral("canViewPreviousProject");
inline const QString VLMReviewContentCanViewNextProjectKey = QStringLiteral("canViewNextProject");
inline const QString VLMReviewContentCanMarkReviewedKey = QStringLiteral("canMarkReviewed");
inline const QString VLMReviewContentSelectedProjectKey = QStringLiteral("selectedProject");
inline const QString VLMReviewContentReviewSessionStatusStringKey = QStringLiteral("reviewSessionStatusString");
inline const QString VLMReviewContentSelectedProjectReviewEveryStringKey = QStringLiteral("selectedProjectReviewEveryString");
inline const QString VLMReviewContentSelectedProjectLastReviewStringKey = QStringLiteral("selectedProjectLastReviewString");

// The owner of the Review sidebar (the window controller): told whenever the
// tree itself selects a project for review, so that it can scroll it into
// view. It answers the tab owner's questions too (each optional).
class VLMReviewTabTreeOwner : public virtual VLMTabTreeOwner {
public:
    virtual void reviewTabTreeControllerDidSelectProjectForReview(VLMReviewTabTreeController* tree) = 0;
};

class VLMReviewTabTreeController : public VLMTabTreeController {
public:
    // The sidebar filter (VLMProjectsSidebarFilter…, by default active
    // projects), the collation and the sort come from the tree settings when
    // they name them, else from the perspective's settings. The owner may be
    // a VLMReviewTabTreeOwner.
    VLMReviewTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                               BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr,
                               std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings = nullptr);
    ~VLMReviewTabTreeController() override;

    // Whether the project's review has come due: it has a next review date at
    // or before its context's clock (whatever its status; the tab's filter
    // decides which statuses are listed). A deleted project needs none.
    static bool projectNeedsReview(const VLMProjectInfo* project);

    // The sidebar filter (VLMTabTreeController::setSidebarFilter): an unknown
    // one lists every status. The Review tab offers no smart groups
    // (orderedSmartGroupIdentifiers is empty): its filter is the perspective's.
    const QString& collation() const { return collation_; }
    // An unknown collation lists the rows without groups.
    void setCollation(const QString& collation);
    const QString& sortIdentifier() const { return sort_; }
    void setSortIdentifier(const QString& sort);

    // The projects of the rows, top to bottom (the session's order).
    std::vector<VLMProjectInfo*> sessionProjects();
    // Of those, how many still need review, and how many were reviewed here
    // and are kept until the cleanup.
    int numberOfProjectsToReview();
    int numberOfReviewedProjects();
    // A session runs while the tree lists any project.
    bool isReviewSessionEnabled();

    // The project of the one selected row (none for a group row, several rows or none).
    VLMProjectInfo* selectedProject() const;

    // Previous: the row above the selected project's. Next: the row below it,
    // or the first row when no project is selected. Each selects and reveals
    // the row and tells the owner; false (nothing changed) at the ends.
    bool canViewPreviousProject();
    bool canViewNextProject();
    bool viewPreviousProject();
    bool viewNextProject();

    // Marks the selected project reviewed (VLMProjectInfo::markReviewed) in
    // one undo step, "Mark Reviewed"; its row stays until the cleanup. The
    // selection then goes to the next row below that still needs review, else
    // the first such row above it (the owner is told); when none is left it
    // stays. False, changing nothing, without a selected project that needs review.
    bool canMarkSelectedProjectReviewed() const;
    bool markSelectedProjectReviewed();

    // The reviewed rows leave. When the selected row was one of them, the
    // selection goes to the next row that stays (else the last one above it)
    // and the owner is told.
    void performCleanup();

    // When the rows next change by the clock alone (invalid: never). The tree's
    // timer calls noteTimeChanged then; so may anyone who knows the clock moved.
    QDateTime nextTimeBoundary() const { return boundary_; }
    void noteTimeChanged();

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    bool sortsChildrenOfNode(const BKTreeNode* node) const override;
    bool childObjectLessThan(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                             const BKTreeNode* parent) const override;
    bool groupsChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<BKTreeChildGroup> groupChildObjects(const BKTreeNode* node,
                                                    const std::vector<platform::KeyValueObservable*>& children) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool supportsEdit(BKTreeEdit edit) const override;
    // Lists the rows again and tells the session.
    void sidebarFilterDidChange() override;

private:
    bool passesFilter(const VLMProjectInfo* project) const;
    bool isMember(const VLMProjectInfo* project) const;
    // The date a row sorts and groups by: for a reviewed row the one its review
    // came due at, so it keeps its place.
    QDateTime dueDate(const VLMProjectInfo* project) const;
    VLMCollationMarker* marker(const QString& identifier, const QString& name, const QString& hierarchicalName,
                               bool byFolder) const;
    bool selectProjectForReview(VLMProjectInfo* project);
    void rearrangeRows();
    void scheduleTimeBoundary();
    void announceSession();

    QString collation_;
    QString sort_;
    std::unordered_map<const VLMProjectInfo*, QDateTime> reviewed_;
    // Group rows keep their objects for the tree's life, so a group's row stays.
    mutable std::map<QString, std::unique_ptr<VLMCollationMarker>> markers_;
    QDateTime boundary_;
    platform::DelayedPerform timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<platform::ObservationToken> selfObservations_;
    platform::ObservationToken reset_;
};

class VLMReviewContentTreeController : public VLMProjectsContentTreeController {
public:
    using VLMProjectsContentTreeController::VLMProjectsContentTreeController;
    ~VLMReviewContentTreeController() override;

    // Follows the tab (enabled, and applied at once) until the association is
    // disabled, invalidated or destroyed, or either tree goes; none without a
    // tab. A new association replaces the content's previous one.
    std::unique_ptr<VLMContentTreeAssociation> makeContentAssociationWithSidebarTreeController(
        VLMReviewTabTreeController* sidebar);

    // The review bar's state, as the tab has it (all off and empty without one).
    bool canViewPreviousProject() const { return state_.canViewPrevious; }
    bool canViewNextProject() const { return state_.canViewNext; }
    bool canMarkReviewed() const { return state_.canMarkReviewed; }
    VLMProjectInfo* selectedProject() const { return state_.project; }
    // "No projects to review", "%n project(s) left to review", "All projects reviewed".
    QString reviewSessionStatusString() const { return state_.status; }
    // The interval the next review will be set by: the project's, else the
    // database's ("Review every week", "Review every %n week(s)", …).
    QString selectedProjectReviewEveryString() const { return state_.reviewEvery; }
    // "Never reviewed", "Last reviewed today", "Last reviewed yesterday",
    // "Last reviewed on <the date in the locale's short form>".
    QString selectedProjectLastReviewString() const { return state_.lastReview; }

    // "Review".
    QString exportTitle() const override;

    QVariant valueForKey(const QString& key) const override;

protected:
    // The tab's review session: it changes with the selection and with every
    // change the tab hears.
    QString sidebarKeyAffectingSources() const override;
    // The tab's selected project (none for a group row, several rows or none).
    void setSourceNodesFromSidebar(VLMTabTreeController* sidebar) override;
    // The bar's state follows the tab (empty without one).
    void sidebarDidChange(VLMTabTreeController* sidebar) override;

private:
    struct State {
        bool canViewPrevious = false;
        bool canViewNext = false;
        bool canMarkReviewed = false;
        VLMProjectInfo* project = nullptr;
        QString status, reviewEvery, lastReview;
    };
    // Reads the state from the tab (none: the empty state) and announces each key that changed.
    void refreshReviewState(VLMReviewTabTreeController* tab);

    State state_;
};
