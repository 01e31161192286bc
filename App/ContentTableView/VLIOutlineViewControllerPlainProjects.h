#pragma once
// The database window's outline until the full window arrives: every project
// of the database (the Projects content tree over all folders and projects
// at the top) with its actions below, each row showing its object's name.
// The controller owns its tree and keeps the tree's sources the top-level
// folders and projects as they come and go.

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "BKDataTypes/BKTreeOwner.h"
#include "Platform/ObservationToken.h"

#include <memory>

class QLabel;
class VLMEditingContext;
class VLMProjectsContentTreeController;
class VLMXMLDataStore;

namespace velloc {

// A row that shows its object's name (a project's, an action's, a folder's).
class VLIPlainTitleTableCellView : public TableCellView {
    Q_OBJECT
public:
    explicit VLIPlainTitleTableCellView(QWidget* parent = nullptr);
    QString title() const;
    void updateCellContents() override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The name is shown in a label of its own, not the base's title field.
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;

private:
    QLabel* title_;
};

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

    // Each row keeps room for its disclosure button before the cell, and a
    // child's title starts the theme's indent spacing right of its parent's.
    unsigned outlineViewDelegateOperations() const override;
    double outlineViewTitleOffsetForItem(VLIOutlineView*, BKTreeNode*) override { return DisclosureSpace; }
    QRect outlineViewFrameOfCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    QRect outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    unsigned statePushSource() const override { return 0; }
    const VLMTreeSettings* associatedPerspectiveSettings() const override { return nullptr; }

    // The cell identifiers this outline registers.
    static QStringList cellIdentifiers();

private:
    static constexpr int DisclosureSpace = 24;
    void updateSources();

    VLMEditingContext* context_;
    std::unique_ptr<VLMProjectsContentTreeController> tree_;
    platform::ObservationToken changes_;
};

} // namespace velloc
