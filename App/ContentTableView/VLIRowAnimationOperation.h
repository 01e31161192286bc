#pragma once
// The steps of one coalesced row update: the outline controller compares,
// parent by parent, the children each visible parent showed before (from the
// row data snapshot) with the children it has now, and turns each difference
// into at most one removal, one insertion and the reloads of rows whose item
// changed, run in order between the outline's beginUpdates and endUpdates. A
// moved row is removed and inserted again.
//
// Items are compared by identity; the identity of a row is its model object
// (what `modelObjectOfItem` answers). One pass over each list with hash maps:
// a wide level (a large inbox) costs its width, not its width squared.

#include "PlatformUI/OutlineView.h"

#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velloc {

class VLIOutlineViewController;

// The table-view animation of insertions and removals (0 none, 1 fade); the
// third field is unused and stays 0.
struct VLIOutlineViewAnimationOptions {
    quint64 insertionAnimation = 0;
    quint64 removalAnimation = 0;
    quint64 reserved = 0;
    friend bool operator==(const VLIOutlineViewAnimationOptions&, const VLIOutlineViewAnimationOptions&) = default;
};

// Links the per-parent runs of one row update: the items already planned for
// removal (whose subtrees need no diff of their own) and which current item
// stands for a previous one.
class VLIOutlineViewAnimationOperationContext {
public:
    // None without an outline view.
    static std::unique_ptr<VLIOutlineViewAnimationOperationContext> contextWithOutlineView(platform::OutlineView* outlineView);

    platform::OutlineView* outlineView() const { return outlineView_; }
    void addRemovedItems(const std::vector<platform::OutlineItem>& items);
    // The item or one of its ancestors (as the outline has them) is planned for removal.
    bool animationOperationWillRemoveItem(platform::OutlineItem item) const;
    void setCurrentItemForPreviousItem(platform::OutlineItem current, platform::OutlineItem previous);
    // The recorded replacement, else the previous item itself.
    platform::OutlineItem currentItemForPreviousItem(platform::OutlineItem previous) const;

private:
    explicit VLIOutlineViewAnimationOperationContext(platform::OutlineView* outlineView) : outlineView_(outlineView) {}

    platform::OutlineView* outlineView_;
    std::unordered_set<platform::OutlineItem> removedItems_;
    std::unordered_map<platform::OutlineItem, platform::OutlineItem> currentItemsByPreviousItem_;
};

class VLIOutlineViewAnimationOperation {
public:
    enum class Kind { Insert, Remove, Reload };
    using ModelObjectOfItem = std::function<const void*(platform::OutlineItem)>;
    using OperationList = std::vector<std::unique_ptr<VLIOutlineViewAnimationOperation>>;

    virtual ~VLIOutlineViewAnimationOperation() = default;
    virtual Kind kind() const = 0;
    virtual void runOperationInOutlineView(platform::OutlineView* outlineView) const = 0;
    virtual QString description() const = 0;

    // Insertion and removal fade.
    static VLIOutlineViewAnimationOptions standardAnimationOptions();
    // The standard options, or none while the controller may not animate.
    static VLIOutlineViewAnimationOptions animationOptionsForOutlineViewController(const VLIOutlineViewController& controller);

    // The operations that turn `previous` (the children that had rows under
    // `parent`, nullptr for the top level) into `current`: at most one
    // removal (indexes among the previous children), at most one insertion
    // (indexes among the current ones), then one reload per row whose model
    // object stays but whose item object changed, or that is among
    // `reloadingItems`. A previous row survives only when its model object is
    // still there and stands before the survivors after it; the others are
    // removed (and, when still there, inserted again: that is how a move is
    // shown). A row without a model object is always removed or inserted.
    static OperationList animationOperationsForParentItem(platform::OutlineItem parent,
                                                          const std::vector<platform::OutlineItem>& previousChildren,
                                                          const std::vector<platform::OutlineItem>& currentChildren,
                                                          const ModelObjectOfItem& modelObjectOfItem,
                                                          const std::unordered_set<platform::OutlineItem>& reloadingItems,
                                                          const VLIOutlineViewAnimationOptions& options,
                                                          VLIOutlineViewAnimationOperationContext& context);

    // "<ROOT_NODE>" for none, else "<class:address>".
    static QString describeItem(platform::OutlineItem item);
};

class VLIOutlineViewInsertAnimationOperation final : public VLIOutlineViewAnimationOperation {
public:
    VLIOutlineViewInsertAnimationOperation(platform::IndexSet indexes, platform::OutlineItem parent, quint64 options)
        : indexes_(std::move(indexes)), parent_(parent), options_(options)
    {
    }
    Kind kind() const override { return Kind::Insert; }
    void runOperationInOutlineView(platform::OutlineView* outlineView) const override;
    QString description() const override;
    const platform::IndexSet& itemIndexes() const { return indexes_; }
    platform::OutlineItem parentItem() const { return parent_; }
    quint64 animationOptions() const { return options_; }

private:
    platform::IndexSet indexes_;
    platform::OutlineItem parent_;
    quint64 options_;
};

class VLIOutlineViewRemoveAnimationOperation final : public VLIOutlineViewAnimationOperation {
public:
    VLIOutlineViewRemoveAnimationOperation(platform::IndexSet indexes, platform::OutlineItem parent, quint64 options)
        : indexes_(std::move(indexes)), parent_(parent), options_(options)
    {
    }
    Kind kind() const override { return Kind::Remove; }
    void runOperationInOutlineView(platform::OutlineView* outlineView) const override;
    QString description() const override;
    const platform::IndexSet& itemIndexes() const { return indexes_; }
    platform::OutlineItem parentItem() const { return parent_; }
    quint64 animationOptions() const { return options_; }

private:
    platform::IndexSet indexes_;
    platform::OutlineItem parent_;
    quint64 options_;
};

// The same item: reloaded in place. Another item for the same model object:
// the row at the current index is removed and a row inserted there, faded
// when the row also changed its index.
class VLIOutlineViewReloadAnimationOperation final : public VLIOutlineViewAnimationOperation {
public:
    VLIOutlineViewReloadAnimationOperation(platform::OutlineItem previousItem, qint64 previousIndex,
                                           platform::OutlineItem currentItem, qint64 currentIndex,
                                           platform::OutlineItem parent)
        : previousItem_(previousItem), previousIndex_(previousIndex), currentItem_(currentItem),
          currentIndex_(currentIndex), parent_(parent)
    {
    }
    Kind kind() const override { return Kind::Reload; }
    void runOperationInOutlineView(platform::OutlineView* outlineView) const override;
    QString description() const override;
    platform::OutlineItem previousItem() const { return previousItem_; }
    qint64 previousItemIndex() const { return previousIndex_; }
    platform::OutlineItem currentItem() const { return currentItem_; }
    qint64 currentItemIndex() const { return currentIndex_; }
    platform::OutlineItem parentItem() const { return parent_; }

private:
    platform::OutlineItem previousItem_;
    qint64 previousIndex_;
    platform::OutlineItem currentItem_;
    qint64 currentIndex_;
    platform::OutlineItem parent_;
};

} // namespace velloc
