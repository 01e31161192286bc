#pragma once
// The content trees: the actions a perspective shows under its action filters
// (completion, duration, flag) and search string. A row is shown when it
// passes all of them, or when a row below it does (a group stays to hold its
// shown actions). A row being edited stays shown until editing ends
// (BKTreeController::objectDidBeginEditing).
//
// The view options are objects (VLMTreeDescription: "identifier" and a
// translated "title"): the sort descriptions (the order of every level), the
// collation descriptions (how the top level is grouped under group rows, see
// VLMCollation.h) and the three filters. Each tree offers its own; the
// settings name the ones selected when it is made, and later changes come
// through the setters, each observable under its binding key (the value is
// the description object) and arranging the tree at once, with the minimal
// changes the child-nodes observer hears.
//
// - VLMInboxContentTreeController: the inbox's actions (assigned ones too),
//   their groups' children under them; new actions go into the inbox.
// - VLMProjectsContentTreeController: the projects of its sources (the
//   sidebar's selected projects, and every project inside a selected folder,
//   in outline order), each a row with its actions and groups below.
//   makeContentAssociationWithSidebarTreeController makes the sidebar's
//   selection the sources.
//
// A content tree follows a sidebar tab through one VLMContentTreeAssociation
// (below): the tab's selection, or what the content names instead
// (sidebarKeyAffectingSources), decides the content's sources. Each content
// says how it reads them (setSourceNodesFromSidebar) and may follow the tab
// further (sidebarDidChange: the Review content's bar).
//
// The export hooks answer what an export of the tree writes beside the rows:
// its title and, per action row, the project and tags lines.

#include "VellocModel/TesselDataObjects/TDOPredicate.h"
#include "VellocModel/Trees/VLMCollation.h"
#include "VellocModel/Trees/VLMSortingOptions.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <QDate>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class VLMContentTreeAssociation;
class VLMDataStoreCaches;
class VLMLiveFetch;
class VLMProjectInfo;
class VLMProjectsTabTreeController;
class VLMTabTreeController;

// The content's action completion filters (the strings a perspective stores).
inline const QString VLMActionFilterNext = QStringLiteral("next");
inline const QString VLMActionFilterAvailable = QStringLiteral("available");
inline const QString VLMActionFilterRemaining = QStringLiteral("incomplete"); // "remaining" reads the same
inline const QString VLMActionFilterAll = QStringLiteral("all");
inline const QString VLMActionFilterCompleted = QStringLiteral("completed"); // effectively completed
inline const QString VLMActionFilterDropped = QStringLiteral("dropped");     // effectively dropped
inline const QString VLMPerspectiveAllActionCompletionFilter = VLMActionFilterAll;
inline const QString VLMPerspectiveRemainingActionCompletionFilter = VLMActionFilterRemaining;

// The duration filters: by the action's own estimate.
inline const QString VLMActionDurationFilterAny = QStringLiteral("any");
inline const QString VLMActionDurationFilter5Minutes = QStringLiteral("5m");   // at most 5 minutes
inline const QString VLMActionDurationFilter15Minutes = QStringLiteral("15m");
inline const QString VLMActionDurationFilter30Minutes = QStringLiteral("30m");
inline const QString VLMActionDurationFilter1Hour = QStringLiteral("1h");
inline const QString VLMActionDurationFilterLong = QStringLiteral("long");      // more than an hour
inline const QString VLMActionDurationFilterUnestimated = QStringLiteral("unestimated");

// The flag filters: by the action's flag or a container's.
inline const QString VLMActionFlaggedFilterAny = QStringLiteral("any");
inline const QString VLMActionFlaggedFilterFlagged = QStringLiteral("flagged");
inline const QString VLMActionFlaggedFilterUnflagged = QStringLiteral("unflagged");

// What the content trees read from their settings (VLMTreeSettings), beside
// VLMTreeSettingActionFilterKey: identifiers (texts) of the selected view
// options, and the perspective's offer of collations (a text list; the tree
// offers those of its own that are in it).
inline const QString VLMTreeSettingCollationKey = QStringLiteral("collationIdentifier");
inline const QString VLMTreeSettingSortKey = QStringLiteral("sortIdentifier");
inline const QString VLMTreeSettingActionDurationFilterKey = QStringLiteral("durationFilter");
inline const QString VLMTreeSettingActionFlaggedFilterKey = QStringLiteral("flaggedFilter");
inline const QString VLMTreeSettingAvailableCollationsKey = QStringLiteral("availableCollations");

// Observable keys of the content trees.
inline const QString VLMContentTreeControllerSearchStringKeyPath = QStringLiteral("searchString");
inline const QString VLMContentTreeControllerSelectedSortDescriptionBinding = QStringLiteral("selectedSortDescription");
inline const QString VLMContentTreeControllerSelectedCollationDescriptionBinding = QStringLiteral("selectedCollationDescription");
inline const QString VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding =
    QStringLiteral("selectedActionCompletionFilterDescription");
inline const QString VLMContentTreeControllerSelectedActionDurationFilterDescriptionBinding =
    QStringLiteral("selectedActionDurationFilterDescription");
inline const QString VLMContentTreeControllerSelectedActionFlaggedFilterDescriptionBinding =
    QStringLiteral("selectedActionFlaggedFilterDescription");

// The view options a kind of content tree offers, in the order it lists them
// (identifiers this version does not know are left out).
struct VLMContentTreeOffer {
    QStringList completionFilters;
    QStringList collations;
    QStringList sorts;
    // Every completion filter, collation by action, and sort but the review's.
    static VLMContentTreeOffer standard();
    // The standard filters and sorts with the collations the built-in
    // perspective of the tab identifier offers, in its order (the standard
    // ones for an identifier that is not a tab).
    static VLMContentTreeOffer forBuiltinPerspective(const QString& tabIdentifier);
};

class VLMContentTreeController : public VLMTreeController {
public:
    // The filter comes from the settings when they name one (else remaining),
    // and so do the collation, the sort and the other filters (else none,
    // the outline's order, any).
    VLMContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                             BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr,
                             const VLMContentTreeOffer& offer = VLMContentTreeOffer::standard());
    ~VLMContentTreeController() override;

    // The completion filter's identifier ("remaining" reads as "incomplete").
    const QString& actionFilter() const { return filter_; }
    // An unknown filter shows every action (and selects no completion filter description).
    void setActionFilter(const QString& filter);
    const QString& searchString() const { return search_; }
    // Terms as VLMSearchPredicate reads them; empty shows everything the filter does.
    // Observable under VLMContentTreeControllerSearchStringKeyPath.
    void setSearchString(const QString& searchString);

    // ---- view options ----
    // Each setter takes one of the available descriptions, or none (the
    // outline's order, no groups, no filter); false, with nothing changed,
    // for any other description.
    std::vector<const VLMSortingOption*> availableSortDescriptions() const;
    const VLMSortingOption* selectedSortDescription() const { return sort_; }
    bool setSelectedSortDescription(const VLMSortingOption* description);
    std::vector<const VLMTreeDescription*> availableCollationDescriptions() const;
    const VLMTreeDescription* selectedCollationDescription() const { return collation_; }
    bool setSelectedCollationDescription(const VLMTreeDescription* description);
    std::vector<const VLMTreeDescription*> availableActionCompletionFilterDescriptions() const;
    const VLMTreeDescription* selectedActionCompletionFilterDescription() const { return completion_; }
    bool setSelectedActionCompletionFilterDescription(const VLMTreeDescription* description);
    std::vector<const VLMTreeDescription*> availableActionDurationFilterDescriptions() const;
    const VLMTreeDescription* selectedActionDurationFilterDescription() const { return duration_; }
    bool setSelectedActionDurationFilterDescription(const VLMTreeDescription* description);
    std::vector<const VLMTreeDescription*> availableActionFlaggedFilterDescriptions() const;
    const VLMTreeDescription* selectedActionFlaggedFilterDescription() const { return flagged_; }
    bool setSelectedActionFlaggedFilterDescription(const VLMTreeDescription* description);
    // The setter of one of the five binding keys; false for another key.
    bool setSelectedDescriptionForBinding(const QString& binding, const VLMTreeDescription* description);

    // The collator of the selected collation; none while ungrouped.
    const VLMCollator* collator() const { return collator_; }
    bool isCollatedByFolder() const { return collator_ && collator_->isCollatedByFolder(); }
    // Whether every action row sits below a row naming its project (the
    // project's own row, or a project's group row), so the rows need not
    // name their project again.
    virtual bool showsProjectHierarchy() const;
    // Arranges the groups again when the day changed since they were made
    // (date collations count days). Called at each local midnight while a
    // date collation is selected, and on every change the tree hears.
    void noteTimeChanged();

    // The binding keys answer the selected description (an object value),
    // VLMContentTreeControllerSearchStringKeyPath the search string.
    QVariant valueForKey(const QString& key) const override;

    // ---- export ----
    // The title an export or a print of the tree carries (translated); none by default.
    virtual QString exportTitle() const;
    // Whether a project's row is written as an action (no project heading); false by default.
    virtual bool exporterShowProjectAsAction() const;
    // The project line of an action's row: the name of the project holding
    // the action (an inbox item's assigned project). None for a project's own
    // row, for an action in no project, and when a row above `node` stands
    // for the project (its row, or its group row).
    virtual QString exportContainingProjectTitleForTask(const VLMTask* task, const BKTreeNode* node) const;
    // The tags line: the action's tags by name, comma-separated, in its
    // order. None without tags, and when its one tag's row (or group row)
    // is above `node`.
    virtual QString exportContainingTagNamesForTask(const VLMTask* task, const BKTreeNode* node) const;

    // ---- following a sidebar ----
    // The association the content follows its sidebar through; none when it follows none.
    VLMContentTreeAssociation* contentAssociation() const { return association_; }

protected:
    // The sidebar's key whose changes may change what the content shows: its selection by default.
    virtual QString sidebarKeyAffectingSources() const;
    // Takes the sources from the sidebar (the association is enabled); nothing by default.
    virtual void setSourceNodesFromSidebar(VLMTabTreeController* sidebar);
    // After the association began (the sidebar), after each change of that
    // key, enabled or not, and when it ended while the content lives (none).
    // Nothing by default.
    virtual void sidebarDidChange(VLMTabTreeController* sidebar);
    // A new association with the sidebar, enabled (the sources taken at
    // once); none without a sidebar.
    std::unique_ptr<VLMContentTreeAssociation> makeEnabledContentAssociation(VLMTabTreeController* sidebar);

    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    bool sortsChildrenOfNode(const BKTreeNode* node) const override;
    bool childObjectLessThan(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                             const BKTreeNode* parent) const override;
    bool groupsChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<BKTreeChildGroup> groupChildObjects(const BKTreeNode* node,
                                                    const std::vector<platform::KeyValueObservable*>& children) const override;
    // Moving a row up or down means nothing while the rows are sorted.
    bool supportsEdit(BKTreeEdit edit) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    // Whether an action passes the filters and the search by itself.
    bool taskMatches(const VLMTask* task) const;
    // Whether it or an action below it does.
    bool taskIsShown(const VLMTask* task) const;

private:
    friend class VLMContentTreeAssociation;
    using Descriptions = std::vector<std::unique_ptr<VLMTreeDescription>>;
    static std::vector<const VLMTreeDescription*> listOf(const Descriptions& descriptions);
    static const VLMTreeDescription* find(const Descriptions& descriptions, const QString& identifier);
    bool isOneOf(const Descriptions& descriptions, const VLMTreeDescription* description) const;
    // Announces the change of the binding around `apply` and the arranging that follows it.
    void changeSelection(const QString& binding, const std::function<void()>& apply);
    void applyCompletionFilter(const QString& identifier);
    void applyCollation(const VLMTreeDescription* description);
    void scheduleDayBoundary();
    bool dayChangedSinceGrouping() const;

    QString filter_;
    QString search_;
    TDOPredicatePtr filterPredicate_;
    TDOPredicatePtr searchPredicate_;
    TDOPredicatePtr durationPredicate_;
    TDOPredicatePtr flaggedPredicate_;

    Descriptions sorts_, collations_, completions_, durations_, flags_;
    const VLMSortingOption* sort_ = nullptr;
    const VLMTreeDescription* collation_ = nullptr;
    const VLMTreeDescription* completion_ = nullptr;
    const VLMTreeDescription* duration_ = nullptr;
    const VLMTreeDescription* flagged_ = nullptr;

    // One collator per collation used, so its group rows outlive a change back and forth.
    std::map<QString, std::unique_ptr<VLMCollator>> collators_;
    VLMCollator* collator_ = nullptr;
    mutable QDate groupedDay_; // the local day the groups were last made on
    platform::DelayedPerform dayTimer_;
    VLMContentTreeAssociation* association_ = nullptr;
};

// The standing live fetch a content tree takes its top level from: the
// store's shared one when the tree has a store, else one of its own (made
// after the tree, so it hears the context after the tree would). Both the
// tree and the fetch follow the context's objects-did-change notification,
// in whichever order they registered; the tree must not depend on it. So the
// tree hears its changes from here, once the fetch has heard them too: an
// observer registered after the fetch hands each change on, with whether the
// fetch's members changed in it, and the tree arranges once, with the fetch
// caught up, reporting the same changes in either order. The members
// changing outside a change (the context's reset, announced on its will- and
// did-reset notifications) are handed on after the fetch announced them.
// When the store closes (its caches go), the tree makes a fetch of its own.
class VLMContentTreeTopLevelFetch {
public:
    struct Hooks {
        // The store's shared fetch (none without caches).
        std::function<VLMLiveFetch*(VLMDataStoreCaches*)> shared;
        std::function<std::unique_ptr<VLMLiveFetch>(VLMEditingContext*)> make;
        // One objects-did-change notification's objects, and whether the members changed in it.
        std::function<void(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                           const std::vector<TDOObject*>& deleted, bool membersChanged)>
            objectsDidChange;
        // The members changed outside an objects-did-change notification.
        std::function<void()> membersDidChange;
        // Optional: each announced change of the members as the fetch makes
        // it (Insertion: the objects entered; Removal: they left; any other
        // kind: the members changed wholesale).
        std::function<void(platform::KeyValueChangeKind kind, const std::vector<TDOObject*>& objects)> membersChangedBy;
    };
    VLMContentTreeTopLevelFetch(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, Hooks hooks);
    ~VLMContentTreeTopLevelFetch();
    VLMContentTreeTopLevelFetch(const VLMContentTreeTopLevelFetch&) = delete;
    VLMContentTreeTopLevelFetch& operator=(const VLMContentTreeTopLevelFetch&) = delete;

    const VLMLiveFetch* fetch() const { return fetch_; }
    bool contains(const TDOObject* object) const;
    // The updated objects whose change may arrange a level of the tree: all
    // but the actions that changed only in their text (name, note) and
    // modification date, while the tree neither searches, sorts nor groups
    // (nothing it arranges by then reads them), so a rename in a long list
    // arranges nothing.
    static std::vector<TDOObject*> updatesThatMayArrange(const VLMContentTreeController& tree,
                                                         const std::vector<TDOObject*>& updated);
    // The members (none once the fetch is invalidated).
    const TDOObjectSet& members() const;

private:
    void follow();
    void contextDidPost(const platform::Notification& notification);

    VLMEditingContext* context_;
    Hooks hooks_;
    std::unique_ptr<VLMLiveFetch> own_;
    VLMLiveFetch* fetch_ = nullptr;
    bool membersChanged_ = false;
    platform::ObservationToken members_;
    platform::ObservationToken notifications_;
    platform::ObservationToken storeWillClose_;
};

// Offers the completion filters but "next" (every available inbox item is
// next), and the collations by date added and changed. The top level comes
// from the inbox live fetch (VLMDataStoreCaches::inboxTasksFetch with a
// store): the top of each inbox chain among its members, by rank.
class VLMInboxContentTreeController : public VLMContentTreeController {
public:
    VLMInboxContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                  BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);
    ~VLMInboxContentTreeController() override;

    // "Inbox".
    QString exportTitle() const override;
    // The fetch the top level comes from.
    const VLMLiveFetch* topLevelFetch() const { return top_->fetch(); }

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    std::optional<Container> containerForNode(const BKTreeNode* node) const override;
    // Heard through the top-level fetch instead (VLMContentTreeTopLevelFetch).
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;

private:
    std::unique_ptr<VLMContentTreeTopLevelFetch> top_;
};

// Offers the collations of the Projects perspective (none, by folder: the
// project rows under their folders' rows).
class VLMProjectsContentTreeController : public VLMContentTreeController {
public:
    VLMProjectsContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                     BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);
    ~VLMProjectsContentTreeController() override;

    // The actions sit below their projects' rows.
    bool showsProjectHierarchy() const override { return true; }

    // Projects (by either object) and folders; anything else is left out.
    void setSourceObjects(const std::vector<TDOObject*>& sources);
    const std::vector<TDOObject*>& sourceObjects() const { return sources_; }
    // With nothing chosen in the sidebar the content shows every project (the
    // database's top-level folders and projects, as they come and go).
    bool showsAllProjects() const { return showsAllProjects_; }

    // Follows the sidebar's selection (enabled, and applied at once) until
    // the association is disabled, invalidated or destroyed; none without a sidebar.
    std::unique_ptr<VLMContentTreeAssociation> makeContentAssociationWithSidebarTreeController(
        VLMProjectsTabTreeController* sidebar);

    // "Projects".
    QString exportTitle() const override;

protected:
    // The projects and folders of the selected rows, in the sidebar's order.
    void setSourceNodesFromSidebar(VLMTabTreeController* sidebar) override;
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    std::optional<Container> containerForNode(const BKTreeNode* node) const override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    // The top level (thousands of projects with nothing chosen) places only
    // the projects a change names: an edit inside one project costs that
    // project, not every folder's. A folder that came, went or moved
    // rearranges it whole.
    bool arrangesChangedChildrenOnly(const BKTreeNode* node) const override;
    bool isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const override;
    bool modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                            const BKTreeNode* node) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;

private:
    // The index of the first live source holding the project (itself or a
    // folder above it); none when no source holds it.
    std::optional<size_t> sourceIndexOf(const VLMProjectInfo* project) const;

    std::vector<TDOObject*> sources_;
    std::unordered_map<const TDOObject*, size_t> sourceIndexes_; // each source's first index in sources_
    bool showsAllProjects_ = false;
};

// A sidebar tab's selection deciding what a content tree shows: the one tie
// between a content and its sidebar, whatever their kinds.
//
// Made with both trees it is valid, and the content's association (replacing,
// and invalidating, the one it had); made without either it is invalid from
// the start. While valid it follows the tab's key the content names; each
// change reaches the content inside the owner's batch of the tab's selection
// change (VLMTabTreeController::performSelectedNodesDidChange). Enabled, the
// content takes its sources from the tab at each change (and at once when
// enabled); disabled, it keeps what it shows. Either tree may go first: the
// association then stops, invalid, and forgets both.
class VLMContentTreeAssociation {
public:
    VLMContentTreeAssociation(VLMTabTreeController* sidebar, VLMContentTreeController* content);
    ~VLMContentTreeAssociation();
    VLMContentTreeAssociation(const VLMContentTreeAssociation&) = delete;
    VLMContentTreeAssociation& operator=(const VLMContentTreeAssociation&) = delete;

    VLMTabTreeController* sidebarTreeController() const { return sidebar_; }
    VLMContentTreeController* contentTreeController() const { return content_; }

    bool isEnabled() const { return enabled_; }
    // Follows the selection again, taking it over at once.
    void enable();
    // Stops following; the content keeps what it shows.
    void disable();
    // Stops for good and forgets both trees (either may go away afterwards).
    void invalidate();
    bool isValid() const { return sidebar_ != nullptr; }

private:
    friend class VLMContentTreeController;
    friend class VLMTabTreeController;
    void sidebarKeyDidChange();
    // Forgets both trees; `tellContent`: the content hears that the association ended.
    void detach(bool tellContent);

    VLMTabTreeController* sidebar_;
    VLMContentTreeController* content_;
    platform::ObservationToken observation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool enabled_ = false;
};
