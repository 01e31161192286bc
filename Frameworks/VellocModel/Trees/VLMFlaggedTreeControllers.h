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

#include "VellocModel/Trees/VLMContentTreeControllers.h"

class VLMFlaggedItemsContentTreeController : public VLMContentTreeController {
public:
    VLMFlaggedItemsContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                         BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;

private:
    bool isFlagged(const VLMTask* task) const;
    bool isTopOfFlaggedChain(const VLMTask* task) const;

    TDOPredicatePtr flagged_;
};
