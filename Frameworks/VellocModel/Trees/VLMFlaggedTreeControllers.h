#pragma once
// The Flagged content tree: the flagged remaining actions
// (VLMTaskFlaggedRemainingActionPredicate: an action's own flag or a
// container's, inbox items included, never a project's root action), under
// the content's action filter and search. The top level holds the top of each
// flagged chain (a flagged action whose parent is not one), in outline order
// (VLMSortedByRankPath: the inbox, then the library); each row's children
// follow below it as in the other content trees. Flagging or unflagging an
// action, or a container of it, is a change of the action and of its
// containers, so the top level is arranged and nothing else is read again.
// The top level's candidates are the members of the flagged live fetch, so
// arranging it reads the flagged rows, never every action; a change places
// only the actions it names (the members that came or went, their children,
// the actions that changed), so flagging or unflagging one action costs the
// same however many rows the level holds.
//
// New and moved actions go into the action of a row; the top level holds
// actions of many containers, so it takes none.
//
// It offers the Flagged perspective's collations (none, by project, by tag,
// by due date), the standard completion filters and sorts.
//
// The Flagged tab's sidebar (VLMFlaggedItemsTabTreeController) is a tags
// sidebar: the tags that carry a flagged remaining action (its own tags), with
// the tags above them so the hierarchy reads as in the Tags tab, and the
// no-tags row while a flagged remaining action carries no tag. It offers no
// smart groups and shows no counts. It counts the flagged actions of each tag
// once, when first asked, and then follows the actions each change names, so
// an edit costs a few lookups; a tag is arranged again only when its count
// comes to or leaves zero.

#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <QHash>

class VLMFlaggedItemsContentTreeController : public VLMContentTreeController {
public:
    VLMFlaggedItemsContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                         BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);

    // "Flagged".
    QString exportTitle() const override;

    ~VLMFlaggedItemsContentTreeController() override;

    // The fetch the top level comes from (VLMMakeFlaggedActionsLiveFetch; the
    // store's VLMDataStoreCaches::flaggedActionsFetch with a store).
    const VLMLiveFetch* topLevelFetch() const { return top_->fetch(); }

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    // The top level: its members in outline order.
    bool arrangesChangedChildrenOnly(const BKTreeNode* node) const override;
    bool isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const override;
    bool modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                            const BKTreeNode* node) const override;
    // Heard through the top-level fetch instead (VLMContentTreeTopLevelFetch).
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;

private:
    // Membership of the fetch: the tree hears a change only once the fetch
    // has, so the predicate is not evaluated again here.
    bool isFlagged(const VLMTask* task) const;
    bool isTopOfFlaggedChain(const VLMTask* task) const;

    // The members in outline order (VLMSortedByRankPath's): kept as the
    // fetch's members come and go (each put in its place), and worked out
    // again only after a change of ranks or containers, so arranging the top
    // level sorts nothing. Working it out takes the context's flagged actions'
    // order when it stands for the context (VLMFlaggedActions), else reads
    // each container once, however many members it holds.
    void membersChangedBy(platform::KeyValueChangeKind kind, const std::vector<TDOObject*>& objects);
    // Whether the change moved rows in the outline (ranks, containers): the
    // order is then forgotten.
    bool forgetOrderIfPlacesChanged(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                                    const std::vector<TDOObject*>& deleted);
    const std::vector<VLMTask*>& orderedMembers() const;
    void forgetOrder() const;

    std::unique_ptr<VLMContentTreeTopLevelFetch> top_;
    mutable std::vector<VLMTask*> ordered_;
    mutable bool orderKnown_ = false;
    // The actions whose place at the top level the fetch's changes may have
    // changed since the tree last heard a change (the members that came or
    // went, with their children), or that the members changed wholesale.
    std::vector<platform::KeyValueObservable*> changedMembers_;
    bool membersChangedWholesale_ = false;
};

class VLMFlaggedItemsTabTreeController : public VLMTagsTabTreeController {
public:
    VLMFlaggedItemsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                     BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr,
                                     std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings = nullptr);
    ~VLMFlaggedItemsTabTreeController() override;

    QStringList orderedSmartGroupIdentifiers() const override { return {}; }
    // The flagged remaining actions the tag carries itself (none: those without tags).
    int flaggedActionCountForTag(const VLMContext* tag) const;

protected:
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool updatesCounters() const override { return false; }

private:
    void countIfNeeded() const;
    bool subtreeHasFlaggedActions(const VLMContext* tag) const;
    bool isFlagged(const VLMTask* task) const;

    TDOPredicatePtr flagged_;
    mutable bool counted_ = false;
    mutable QHash<const VLMContext*, int> countByTag_;
    // Each counted action and the tags it was counted under (none: counted as untagged).
    mutable QHash<const VLMTask*, std::vector<VLMContext*>> countedTags_;
    mutable int untagged_ = 0;
    platform::ObservationToken willReset_;
};
