#pragma once
// The database window's outline until the full window arrives: every project
// of the database (the Projects content tree over all folders and projects
// at the top) with its actions below. Action and project rows show their
// status circle, title and metadata items (the Projects perspective's
// built-in choice of items), folder rows their folder's name.
// The controller owns its tree and keeps the tree's sources the top-level
// folders and projects as they come and go.

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/ContentTableView/VLITextField.h"
#include "BKDataTypes/BKTreeOwner.h"
#include "Platform/ObservationToken.h"

#include <memory>

class VLMEditingContext;
class VLMProjectsContentTreeController;
class VLMXMLDataStore;

namespace velloc {

// The plain title row of the content cells: shows its object's name (a
// project's, an action's, a folder's) in a title field that edits it in place.
using VLIPlainTitleTableCellView = VLIContentTableCellView;

// An outline whose rows are one line of the content font.
class VLIPlainOutlineView : public VLIOutlineView {
    Q_OBJECT
public:
    explicit VLIPlainOutlineView(QWidget* parent = nullptr);
    double defaultRowHeight() const override;
    double dropGutterHeight() const override { return 0; }
};

class VLIPlainProjectsOutlineViewController final : public VLIOutlineViewController, public BKTreeOwner {
public:
    // The store may be none (a context of its own).
    VLIPlainProjectsOutlineViewController(VLMEditingContext* editingContext, VLMXMLDataStore* store);
    ~VLIPlainProjectsOutlineViewController() override;

    // Makes the outline this controller drives (the caller's layout takes it).
    VLIOutlineView* makeOutlineView(QWidget* parent = nullptr);
    VLMProjectsContentTreeController* projectsTreeController() const { return tree_.get(); }
    VLIMetadataItemsLayoutManager* metadataItemsLayoutManager() const { return layoutManager_.get(); }

    // Each row keeps room for its disclosure button before the cell, and a
    // child's title starts the theme's indent spacing right of its parent's.
    unsigned outlineViewDelegateOperations() const override;
    double outlineViewTitleOffsetForItem(VLIOutlineView*, BKTreeNode*) override { return DisclosureSpace; }
    QRect outlineViewFrameOfCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    QRect outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    unsigned statePushSource() const override { return 0; }
    // Escape keeps or drops the edit as the preference says.
    bool cellViewCancelOperationShouldSaveEdits(TableCellView* cell) override;
    const VLMTreeSettings* associatedPerspectiveSettings() const override { return nullptr; }
    // Its fluid rows show as many tags as its layout manager allows.
    std::optional<int> tagLimitForCellView(TableCellView* cell) override;

    // The cell identifiers this outline registers.
    static QStringList cellIdentifiers();

private:
    static constexpr int DisclosureSpace = 24;
    void updateSources();

    VLMEditingContext* context_;
    std::unique_ptr<VLMProjectsContentTreeController> tree_;
    std::unique_ptr<VLIMetadataItemsLayoutManager> layoutManager_;
    platform::ObservationToken changes_;
};

} // namespace velloc
