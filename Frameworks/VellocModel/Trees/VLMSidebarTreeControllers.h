#pragma once
// The sidebar's trees: the Projects tab (folders and projects in outline
// order, the inbox marker on top when asked) and the Tags tab (the tag
// hierarchy, the no-tags marker on top when asked). Each follows only the
// objects it shows: an edit of an action arranges no sidebar level (a tag's
// own counts, which the available filter reads, come as changes of the tag).
//
// Both are tab trees (VLMTabTreeController): their sidebar filter is picked
// as one of their smart groups. The Projects tab follows the window's focus:
// while it is focused the rows are the focused folders and projects (shown
// whatever the filter, since the person chose them) with what they hold, and
// no inbox. The Tags tab tells its counter updater, once before the next
// display, when tag counts may have changed, and takes actions dropped on its
// rows (a tag row gives its tag, the no-tags row takes every tag off).

#include "VellocModel/TesselDataObjects/TDOPredicate.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

class VLMContext;
class VLMLiveFetch;
class VLMProjectsTabTreeController;
class VLMTagsTabTreeController;

// The Projects tab's filters (the strings a perspective stores; its smart groups).
inline const QString VLMProjectsSidebarFilterActive = QStringLiteral("active-projects");       // active projects and folders
inline const QString VLMProjectsSidebarFilterRemaining = QStringLiteral("remaining-projects"); // also projects on hold
inline const QString VLMProjectsSidebarFilterAll = QStringLiteral("all-projects");             // completed and dropped too

class VLMProjectsTabTreeOwner : public virtual VLMTabTreeOwner {
public:
    // Runs the block with the outline's animations off (rebuilding for a new focus); by default just runs it.
    virtual void projectsTabTreeControllerPerformWithoutAnimation(VLMProjectsTabTreeController* tree,
                                                                  std::function<void()> block);
    // Names the inbox fetch the tree shows for its inbox row, once, when first
    // asked for; by default it keeps the fetch's own name.
    virtual void projectsTabTreeControllerConfigureInboxLiveFetch(VLMProjectsTabTreeController* tree, VLMLiveFetch* fetch);
};

class VLMProjectsTabTreeController : public VLMTabTreeController {
public:
    // The filter and the inbox marker come from the settings when they name them
    // (by default active projects, with the inbox marker).
    VLMProjectsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                 BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr,
                                 std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings = nullptr);
    ~VLMProjectsTabTreeController() override;

    // The sidebar filter (VLMTabTreeController::setSidebarFilter): an unknown one shows everything.
    bool showsInboxMarker() const { return showsInbox_; }
    void setShowsInboxMarker(bool shows);

    // "active-projects", "remaining-projects", "all-projects".
    QStringList orderedSmartGroupIdentifiers() const override;

    // The inbox's actions (the store's cached fetch; a fetch of its own
    // without a store), made and handed to the owner to name on first ask.
    VLMLiveFetch* inboxTasksFetch();

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    // A level places only the folders and projects a change names (a count
    // or name changing below a folder of the top level reads no other
    // section); the top level while focused is arranged whole.
    bool arrangesChangedChildrenOnly(const BKTreeNode* node) const override;
    bool isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const override;
    bool modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                            const BKTreeNode* node) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    // Folders and projects are moved (dragged) and pasted here; nothing else
    // is edited in the sidebar.
    bool supportsEdit(BKTreeEdit edit) const override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    // Folders and projects, in order, into the folder (the top level for the
    // root) before the first section row from the index on that stays.
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                             platform::Error* outError) override;
    std::optional<VLMPasteboardInsertionTarget> pasteboardInsertionTargetForLocation(
        const BKTreeNodeInsertionLocation& location, platform::Error* outError) const override;
    // A project's row here stands for its information.
    platform::KeyValueObservable* representedObjectForPastedObject(TDOObject* object) const override;
    // Actions dropped or pasted on a project's row go into the project (at
    // the end of its actions), on the inbox row into the inbox.
    bool acceptsDropOnRow(const BKTreeNode* node) const override;
    void focusedObjectsDidChange() override;

private:
    bool isFocused(const platform::KeyValueObservable* object) const;

    bool showsInbox_ = true;
    std::unique_ptr<VLMLiveFetch> ownInboxFetch_;
    VLMLiveFetch* inboxFetch_ = nullptr;
};

// Told by the Tags tab when its rows' counts may have changed.
class VLMTagsTabTreeCounterUpdating {
public:
    virtual ~VLMTagsTabTreeCounterUpdating() = default;
    virtual void tagsTabTreeControllerUpdateAllCounters(VLMTagsTabTreeController* tree) = 0;
};

class VLMTagsTabTreeOwner : public virtual VLMTabTreeOwner {
public:
    // Names the untagged actions' fetch (the window calls it "Untagged"), once,
    // when first asked for; by default it keeps the fetch's own name.
    virtual void tagsTabTreeControllerConfigureUntaggedTasksLiveFetch(VLMTagsTabTreeController* tree, VLMLiveFetch* fetch);
    // Whether the rows show counts (a preference); true by default.
    virtual bool tagsTabTreeControllerShouldUpdateCounters(VLMTagsTabTreeController* tree);
    // Whether actions moved onto a tag lose their other tags (a plain move)
    // or keep them (a copy). False by default: nothing is taken away unasked.
    virtual bool tagsTabTreeControllerShouldRemoveOtherTagsAfterMovingNodes(VLMTagsTabTreeController* tree);
};

// Gives the actions `tag` (each at the end of the tag's actions when it did
// not have it). With `removeOtherTags` they keep no other tag. Without a tag
// every tag is taken off them. No undo group of its own.
void VLMRetagTasks(const std::vector<VLMTask*>& tasks, VLMContext* tag, bool removeOtherTags);

class VLMTagsTabTreeController : public VLMTabTreeController {
public:
    // The filter is a tag sidebar filter (VLMPerspectiveFilters.h; by default
    // active tags); the no-tags marker is shown on top by default.
    VLMTagsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                             BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr,
                             std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings = nullptr);
    ~VLMTagsTabTreeController() override;

    bool showsNoTagsMarker() const { return showsNoTags_; }
    void setShowsNoTagsMarker(bool shows);

    // "active-contexts", "available-contexts", "all-contexts".
    QStringList orderedSmartGroupIdentifiers() const override;

    // The untagged actions (VLMMakeUntaggedTasksLiveFetch), made and handed
    // to the owner to name on first ask.
    VLMLiveFetch* untaggedTasksFetch();

    // Who updates the rows' counts (not owned; none: nobody). When a tag's
    // counts or the untagged actions' may have changed, it is told once,
    // before the next display, if the owner lets counters update.
    void setCounterUpdating(VLMTagsTabTreeCounterUpdating* updater);
    VLMTagsTabTreeCounterUpdating* counterUpdating() const { return counterUpdating_; }

    // Set when the content's action predicates follow from a change here
    // (the sidebar filter); whoever brings the content up to date clears it.
    bool needsTaskPredicatesUpdated() const { return needsTaskPredicatesUpdated_; }
    void setNeedsTaskPredicatesUpdated(bool needs) { needsTaskPredicatesUpdated_ = needs; }

    // Actions dropped on a row: a tag row gives them its tag (losing their
    // other tags when the owner says so), the no-tags row takes every tag
    // off. One undo step; false (nothing changed) for no actions or another row.
    bool moveTasksToNode(const std::vector<VLMTask*>& tasks, BKTreeNode* node, platform::Error* outError = nullptr);

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool supportsEdit(BKTreeEdit edit) const override;
    void sidebarFilterDidChange() override;
    // Actions (and projects) dropped on a tag's row get the tag, on the
    // no-tags row lose every tag (moveTasksToNode's rule; a drag whose source
    // allows no move keeps their other tags); text and copies pasted on a
    // tag's row become inbox actions with the tag. Nothing goes between rows.
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    bool acceptsDropOnRow(const BKTreeNode* node) const override;
    BKTreeNodeInsertionLocation insertionLocationForProposedLocation(const BKTreeNodeInsertionLocation& location,
                                                                     const std::vector<BKTreeNode*>& draggingNodes,
                                                                     const BKDraggingInfo* info) override;
    std::optional<VLMPasteboardInsertionTarget> pasteboardInsertionTargetForLocation(
        const BKTreeNodeInsertionLocation& location, platform::Error* outError) const override;
    bool canMoveKindsToTarget(const std::vector<VLMPastedItemKind>& kinds,
                              const VLMPasteboardInsertionTarget& target) const override;
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                             platform::Error* outError) override;
    // Whether the tab's rows show counts at all (the Flagged tab's do not).
    virtual bool updatesCounters() const { return true; }
    // Asks for one counter update before the next display.
    void scheduleCounterUpdate();
    VLMTagsTabTreeOwner* tagsOwner() const;

private:
    TDOPredicatePtr predicate_;
    bool showsNoTags_ = true;
    bool needsTaskPredicatesUpdated_ = false;
    bool counterUpdateQueued_ = false;
    VLMTagsTabTreeCounterUpdating* counterUpdating_ = nullptr;
    std::unique_ptr<VLMLiveFetch> untaggedFetch_;
    std::vector<platform::ObservationToken> markerObservations_;
};
