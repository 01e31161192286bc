#pragma once
// The Tags tab (tags, with the untagged row on top) and the Flagged tab (the
// tags that hold flagged actions; its rows show no counters). Every row uses
// the tag cell; the add-item button sends "addTag:".

#include "App/Tabs/Tree/TreeSidebarTabViewController.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

namespace velloc {

class TagsTreeSidebarTabViewController : public OutlineTreeSidebarTabViewController,
                                         public VLMTagsTabTreeCounterUpdating {
public:
    using OutlineTreeSidebarTabViewController::OutlineTreeSidebarTabViewController;
    ~TagsTreeSidebarTabViewController() override;

    QString identifier() const override;
    VLMAppAreaIdentifier appAreaIdentifier() const override;
    QString addItemButtonAction() const override { return QStringLiteral("addTag:"); }
    // Always "VLMContext".
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;
    void prepareContentViewController(ContentViewController* content) override;

    // The tree asks every made row's cell for its counters.
    void tagsTabTreeControllerUpdateAllCounters(VLMTagsTabTreeController* tree) override;

protected:
    std::unique_ptr<VLMTabTreeController> newTreeController() override;
    void outlineDidLoad() override;
};

class FlaggedItemsSidebarViewController : public TagsTreeSidebarTabViewController {
public:
    using TagsTreeSidebarTabViewController::TagsTreeSidebarTabViewController;
    ~FlaggedItemsSidebarViewController() override;

    QString identifier() const override;
    VLMAppAreaIdentifier appAreaIdentifier() const override;

protected:
    std::unique_ptr<VLMTabTreeController> newTreeController() override;
};

} // namespace velloc
