#pragma once
// The outline controller tests' fixture: the model tests' small database
// (TreesTestSupport.h) shown by a Projects content tree in a real outline in
// a shown window (offscreen), driven by a controller that counts its reloads
// and row updates. Rows read back as indented names, the tree's visible
// nodes the same way, so a test compares what the outline shows with what a
// reload would show.

#include "../../VellocModel/Trees/TreesTestSupport.h"

#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velloc::test {

class CountingOutlineController : public VLIOutlineViewController {
public:
    ~CountingOutlineController() override { invalidate(); }
    unsigned statePushSource() const override { return 0; }
    const VLMTreeSettings* associatedPerspectiveSettings() const override { return nullptr; }
    void outlineViewDidReloadData(VLIOutlineView* outlineView) override
    {
        ++reloads;
        VLIOutlineViewController::outlineViewDidReloadData(outlineView);
    }
    void didPerformCoalescedRowUpdate() override
    {
        ++rowUpdates;
        VLIOutlineViewController::didPerformCoalescedRowUpdate();
    }
    void didPerformBatchUpdates() override { ++batchReloads; }
    QString cellIdentifierFor(BKTreeNode* node) const { return cellIdentifierForItem(node); }

    int reloads = 0;
    int rowUpdates = 0;
    int batchReloads = 0;
};

// A row 20 points tall, and 20 more for each line of its object's note
// after the first (the cell watches only the name: the note's height is the
// controller's business alone).
class LinesTableCellView : public VLIPlainTitleTableCellView {
public:
    double heightOfCellInOutlineView(platform::OutlineView*, platform::KeyValueObservable* object, const VLIOutlineLayoutContext&) override
    {
        const QString note = object ? object->valueForKey(VLMNamedObjectNote).toString() : QString();
        return 20.0 * (note.isEmpty() ? 1 : note.count(QLatin1Char('\n')) + 1);
    }
};

class OutlineControllerTest : public ::testing::Test, public treetest::Database {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 700);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        outline_ = new VLIPlainOutlineView;
        outline_->setRowHeight(20);
        QHash<QString, VLIOutlineViewViewClass> classes;
        for (const QString& identifier : VLIPlainProjectsOutlineViewController::cellIdentifiers())
            classes.insert(identifier, [] { return new LinesTableCellView; });
        classes.insert(platform::TableViewRowViewKey, [] { return new VLIContentTableRowView; });
        outline_->setIdentifierToViewClass(classes);
        layout->addWidget(outline_);
        window_->show();

        tree_ = std::make_unique<VLMProjectsContentTreeController>(&context, nullptr, nullptr);
        tree_->setActionFilter(VLMActionFilterRemaining);
        tree_->setSourceObjects({launch, home});
        controller_ = std::make_unique<CountingOutlineController>();
        controller_->setOutlineView(outline_);
        controller_->setTreeController(tree_.get());
        controller_->reloads = 0;
    }
    void TearDown() override
    {
        controller_.reset();
        tree_.reset();
        window_.reset();
        platform::RunLoop::runFor(0);
    }

    // Runs what waits for the next display, and ends the row animations.
    void display()
    {
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline_->finishAnimations();
    }

    // The outline's rows: two spaces a level, each row's object's name (as
    // standard strings, so a failure prints them).
    std::string rows() const
    {
        QStringList lines;
        for (int row = 0; row < outline_->numberOfRows(); ++row) {
            auto* node = VLIOutlineView::nodeForItem(outline_->itemAtRow(row));
            lines << QString(outline_->levelForRow(row) * 2, QLatin1Char(' ')) + treetest::rowName(node);
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // What a reload shows: the tree's rows as the outline's expansion has them.
    std::string treeRows() const
    {
        QStringList lines;
        for (BKTreeNode* node : tree_->visibleNodes())
            lines << QString(node->level() * 2, QLatin1Char(' ')) + treetest::rowName(node);
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    BKTreeNode* node(TDOObject* object) const { return tree_->nodeForObject(object, BKTreeNodeLookupLoadingPath); }
    int row(TDOObject* object) const { return outline_->rowForItem(node(object)); }
    // The names the cells in view show, in row order.
    std::vector<std::string> cellTitles() const
    {
        std::vector<std::string> titles;
        outline_->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int) {
            if (auto* cell = qobject_cast<VLIPlainTitleTableCellView*>(rowView->cellView()))
                titles.push_back(cell->title().toStdString());
        });
        return titles;
    }
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        outline_->enumerateAvailableRowViews([&](platform::TableRowView*, int row) {
            names.push_back(treetest::rowName(VLIOutlineView::nodeForItem(outline_->itemAtRow(row))).toStdString());
        });
        return names;
    }

    std::unique_ptr<QWidget> window_;
    VLIPlainOutlineView* outline_ = nullptr;
    std::unique_ptr<VLMProjectsContentTreeController> tree_;
    std::unique_ptr<CountingOutlineController> controller_;
};

} // namespace velloc::test
