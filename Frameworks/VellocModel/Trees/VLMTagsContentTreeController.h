#pragma once
// The Tags content tree: its sources (the Tags tab's selected rows) as rows,
// each with the actions it holds below it, under the content's action filter
// and search.
//
// - A tag row holds the actions carrying the tag (in the tag's own order),
//   then its child tags' rows; a child tag's row is shown while a row below
//   it is. A tag below another source is shown inside that source only.
// - The no-tags row (VLMNoTagsMarker) holds the untagged actions
//   (VLMTaskUntaggedActionPredicate): the top of each untagged chain, in
//   outline order.
// - An action row holds the action's children, as in the other content
//   trees; a tagged project is a row of its own with nothing below it.
//
// Moving actions onto a tag row gives them the tag (at that place in the
// tag's order); rows moved from another place lose their other tags when the
// owner says so (a plain move rather than a copy). Onto the no-tags row every
// tag goes. Moving within one tag row reorders the tag's actions. A new action
// added in a tag row goes into the inbox with the tag. Each edit is one undo
// step. Rows directly in a tag or no-tags row belong to many containers: they
// are not indented, outdented, grouped or ungrouped there.

#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QSet>
#include <memory>

class VLMContext;
class VLMTagsContentTreeController;
class VLMTagsTabTreeController;

class VLMTagsContentTreeOwner : public virtual BKTreeOwner {
public:
    // The Tags tab whose selection the content shows; none by default.
    virtual VLMTagsTabTreeController* tagsContentTreeControllerTagsTabTreeController(VLMTagsContentTreeController* tree);
    // Whether rows moved onto another tag row lose their other tags (a plain
    // move) or keep them (a copy). False by default: nothing is taken away unasked.
    virtual bool tagsContentTreeControllerShouldRemoveOtherTagsAfterMovingNodes(VLMTagsContentTreeController* tree);
};

class VLMTagsContentTreeController : public VLMContentTreeController {
public:
    VLMTagsContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                 BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);
    ~VLMTagsContentTreeController() override;

    // Tags and the no-tags marker, each once; anything else is left out.
    void setSourceObjects(const std::vector<platform::KeyValueObservable*>& sources);
    const std::vector<platform::KeyValueObservable*>& sourceObjects() const { return sources_; }

    // The Tags tab the owner names (none without such an owner).
    VLMTagsTabTreeController* tagsTabTreeController() const;
    // Follows the sidebar's selection (enabled, and applied at once) until the
    // association is disabled, invalidated or destroyed. Without a sidebar,
    // the owner's Tags tab; none when there is none either.
    std::unique_ptr<VLMContentTreeAssociation> makeContentAssociationWithSidebarTreeController(
        VLMTagsTabTreeController* sidebar);

    // "Tags".
    QString exportTitle() const override;
    // A tagged project is one of the tag's rows: written as an action.
    bool exporterShowProjectAsAction() const override { return true; }

protected:
    // The selected rows' tags and no-tags marker, in the sidebar's order.
    void setSourceNodesFromSidebar(VLMTabTreeController* sidebar) override;
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    // A tag row places only the actions and child tags a change names: a
    // tag of thousands of actions costs an edit of one of them no more than
    // a small one.
    bool arrangesChangedChildrenOnly(const BKTreeNode* node) const override;
    bool isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const override;
    bool modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                            const BKTreeNode* node) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    platform::KeyValueObservable* insertNewObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                            BKTreeEditor* editor, platform::Error* outError) override;
    platform::KeyValueObservable* insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                 platform::Error* outError) override;
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                             platform::Error* outError) override;
    // Into a tag row: the tag's target (pasted actions go to the inbox with
    // the tag); into the no-tags row: the inbox; never at the top level (the
    // rows there are the sidebar's choice).
    std::optional<VLMPasteboardInsertionTarget> pasteboardInsertionTargetForLocation(
        const BKTreeNodeInsertionLocation& location, platform::Error* outError) const override;

private:
    bool isSource(const platform::KeyValueObservable* object) const;
    bool isShownTag(const VLMContext* tag) const;
    bool hasShownRows(const VLMContext* tag) const;
    bool actionRowIsShown(const VLMTask* task) const;
    bool isUntaggedMember(const VLMTask* task) const;
    void buildUntaggedIfNeeded() const;
    bool updateUntagged(VLMTask* task);
    VLMTask* newTaskInTagRow(const BKTreeNodeInsertionLocation& location, platform::Error* outError);

    std::vector<platform::KeyValueObservable*> sources_;
    TDOPredicatePtr untaggedPredicate_;
    mutable bool untaggedBuilt_ = false;
    mutable QSet<VLMTask*> untagged_;
    platform::ObservationToken willReset_;
};
