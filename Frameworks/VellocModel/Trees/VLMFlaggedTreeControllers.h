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

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;

private:
    bool isFlagged(const VLMTask* task) const;
    bool isTopOfFlaggedChain(const VLMTask* task) const;

    TDOPredicatePtr flagged_;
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
