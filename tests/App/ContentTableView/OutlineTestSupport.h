/*
 * Builds a small model of named items, puts a tree over it and shows that tree in an outline whose
 * questions all go to one controller object. That object answers from the tree's nodes and hands
 * the nodes themselves out as the outline's items, while counters and lists note the calls a test
 * wants to check. Answers that tests vary are plain public fields read at each call, so a test
 * sets them before the outline asks. The controller ties itself to the outline when made and
 * unties itself when destroyed, so the outline has to live longer than it does.
 */
#pragma once
// The fixture of the outline view's tests: the trees' small in-memory model
// and tree controller, shown in a VLIOutlineView by a minimal controller
// (data source, delegate, controller and cell delegate at once) with a
// title cell and a row view that draws known disclosure images.

#include "../../BKDataTypes/BKTreeTestSupport.h"

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewDisclosureButton.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Menu.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <map>
#include <memory>

namespace outlinetest {

using namespace velloc;
using bktest::Item;

// Used both to register the cell class and to ask for a cell, so the two sides cannot drift apart.
inline const QString CellIdentifier = QStringLiteral("Cell");
inline const QString NameKey = QStringLiteral("name");

// Fixed metrics let a test state row and drop positions as plain numbers, whatever the font or
// style.
class TestOutlineView : public VLIOutlineView {
    Q_OBJECT
public:
    using VLIOutlineView::VLIOutlineView;
    double defaultRowHeight() const override { return 24; }
    double dropGutterHeight() const override { return 4; }
    bool wantsFakeDisclosureButtons() const override { return wantsFake; }
    // Read at each call; setting it does not by itself tell the outline that the answer changed.
    bool wantsFake = false;
};

// A row view whose disclosure images are plain squares, one colour per state.
class TestRowView : public VLITableRowView {
    Q_OBJECT
public:
    using VLITableRowView::VLITableRowView;
    static QImage square(QColor color)
    {
        // A new QImage has uninitialised pixels, so the fill is what makes all 64 of them known.
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }
    static const QImage& collapsedImage()
    {
        // Built on the first call and shared from then on, so a test can compare drawn pixels with
        // the same image the row view answers.
        static const QImage image = square(Qt::red);
        return image;
    }
    static const QImage& expandedImage()
    {
        static const QImage image = square(Qt::green);
        return image;
    }
    static const QImage& leafImage()
    {
        static const QImage image = square(Qt::blue);
        return image;
    }
    // Collapsibility is tested first, so a leaf is blue in any state: (1, false) gives blue, (1,
    // true) green and (0, true) red.
    QImage disclosureImageForModelObject(platform::KeyValueObservable*, int state, bool collapsible) override
    {
        if (!collapsible)
            return leafImage();
        return state ? expandedImage() : collapsedImage();
    }
};

// A cell showing its object's name in a line edit.
class TitleCell : public TableCellView {
    Q_OBJECT
public:
    explicit TitleCell(QWidget* parent = nullptr) : TableCellView(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        title = new QLineEdit(this);
        layout->addWidget(title);
        setTitleTextField(title);
        // The cell itself takes no focus; its line edit still can, which is what the focus checks
        // of the controller below tell apart.
        setFocusPolicy(Qt::NoFocus);
    }
    void configureDetailFieldKeys() override
    {
        // The base fills its mapping first and the name entry is added to it. The line edit must
        // exist by then, which the constructor sees to.
        TableCellView::configureDetailFieldKeys();
        representedObjectKeyDetailFieldMapping().set(NameKey, title);
    }
    QSet<QString> representedObjectKeyPathsObserved() const override { return {NameKey}; }
    void updateCellContents() override
    {
        // Counts requests, before the base runs, so a refresh that changes nothing on screen is
        // counted too.
        ++updates;
        TableCellView::updateCellContents();
    }
    void updateNote() override
    {
        ++noteUpdates;
        TableCellView::updateNote();
    }

    QLineEdit* title = nullptr;
    int updates = 0;
    int noteUpdates = 0;
};

// The controller of an outline over a bktest::Tree.
class TestController : public platform::OutlineViewDataSource,
                       public VLIOutlineViewDelegate,
                       public VLIOutlineViewControllerInterface,
                       public TableCellViewDelegate {
public:
    TestController(bktest::Tree& tree, TestOutlineView& outline) : tree_(tree), outline_(outline)
    {
        // The data source is set last, so whatever the outline asks once it has rows finds the
        // view classes, the controller and the delegate in place.
        outline_.setIdentifierToViewClass({
            {CellIdentifier, [] { return new TitleCell; }},
            {platform::TableViewRowViewKey, [] { return new TestRowView; }},
        });
        outline_.setController(this);
        outline_.setDelegate(this);
        outline_.setDataSource(this);
    }
    ~TestController() override
    {
        // Undone in the reverse order: the outline loses its source of rows before the objects
        // that answer for those rows.
        outline_.setDataSource(nullptr);
        outline_.setDelegate(nullptr);
        outline_.setController(nullptr);
    }

    // A null item stands for the hidden root, so the data source methods below need no case of
    // their own for the top level.
    BKTreeNode* nodeOf(platform::OutlineItem item) const
    {
        return item ? VLIOutlineView::nodeForItem(item) : tree_.rootNode();
    }

    // ---- data source ----
    int outlineViewNumberOfChildrenOfItem(platform::OutlineView*, platform::OutlineItem item) override
    {
        return int(nodeOf(item)->countOfChildNodes());
    }
    platform::OutlineItem outlineViewChildOfItem(platform::OutlineView*, int index, platform::OutlineItem item) override
    {
        // The item is the node's own pointer, not a wrapper, and nodeForItem() turns it back; it
        // is good only while the tree keeps that node.
        return nodeOf(item)->childNodeAtIndex(index);
    }
    bool outlineViewIsItemExpandable(platform::OutlineView*, platform::OutlineItem item) override
    {
        return nodeOf(item)->hasChildren();
    }

    // ---- delegate ----
    platform::TableCellView* outlineViewViewForItem(platform::OutlineView*, platform::OutlineItem item) override
    {
        auto* cell = qobject_cast<TableCellView*>(outline_.makeViewWithIdentifier(CellIdentifier, nullptr));
        if (!cell)
            return nullptr;
        // A cell may come back from another row, so old contents are cleared before anything is
        // set. The node goes in last, when the delegate and the one-time setup it may rely on are
        // there.
        cell->prepareForReuse();
        cell->setDelegate(this);
        if (!cell->hasBeenConfigured())
            cell->performOneTimeSetupForDisplayInOutlineView(&outline_);
        cell->setNode(VLIOutlineView::nodeForItem(item));
        return cell;
    }
    platform::TableRowView* outlineViewRowViewForItem(platform::OutlineView*, platform::OutlineItem) override
    {
        auto* rowView = qobject_cast<VLITableRowView*>(
            outline_.makeViewWithIdentifier(platform::TableViewRowViewKey, nullptr));
        if (rowView)
            rowView->prepareForReuse();
        return rowView;
    }
    void outlineViewDidRemoveRowView(platform::OutlineView*, platform::TableRowView* rowView, int) override
    {
        // The cast gives null for a missing cell or one of another class, and such a row is passed
        // over.
        if (auto* cell = qobject_cast<TableCellView*>(rowView->cellView()))
            cell->reset();
    }
    unsigned outlineViewDelegateOperations() const override { return operations; }
    QSize outlineViewSizeForOutlineCellAtRow(VLIOutlineView*, int) override { return {12, 12}; }
    double outlineViewTitleOffsetForItem(VLIOutlineView*, BKTreeNode* item) override
    {
        // Looked up by name: with "Item 1" mapped to 15, that row answers 15 and "Item 1.0", not
        // listed, answers 0.
        const auto found = titleOffsets.find(bktest::nameOf(item));
        return found == titleOffsets.end() ? 0 : found->second;
    }

    // ---- controller ----
    double contentLeftIndentSpacing() const override { return indentSpacing; }
    bool canNodeHaveExpansion(BKTreeNode* node, bool expansion) override
    {
        // The root can be expanded but not collapsed, so the answer is the question itself.
        if (!node || node->isRootNode())
            return expansion;
        // The list blocks collapsing only: with "Item 0" in it, a collapse is refused while an
        // expansion still depends on its having children.
        if (!expansion && notCollapsible.contains(bktest::nameOf(node)))
            return false;
        return node->hasChildren();
    }
    void outlineViewWillReloadData(VLIOutlineView*) override { ++willReloads; }
    void outlineViewDidReloadData(VLIOutlineView*) override { ++didReloads; }
    bool validateAction(const QString& action) override
    {
        validatedActions << action;
        return actionsValid;
    }
    bool validateMenuItemForOutlineView(platform::UserInterfaceItem* item) override
    {
        // Goes to the same list as validateAction(), so a test sees both kinds of validation in
        // the order they came.
        validatedActions << item->action();
        return actionsValid;
    }
    bool commitEditing() override
    {
        ++commits;
        // Takes the focus away from a cell's line edit, as a real commit would;
        // outlineViewDuplicate() reads the focus to show whether this happened first.
        outline_.setFocus(Qt::OtherFocusReason);
        return true;
    }
    bool isForQuickEntry() const override { return false; }
    BKTreeController* treeController() const override { return &tree_; }
    void invalidateHeightForRow(int row) override { invalidatedRows.push_back(row); }
    void outlineViewDuplicate(VLIOutlineView*, QObject*) override
    {
        // Anything but the outline counts as the field here, no focused widget included.
        duplicates.push_back(QApplication::focusWidget() == &outline_ ? QStringLiteral("outline focused")
                                                                      : QStringLiteral("field focused"));
    }

    // ---- cells ----
    bool cellViewCancelOperationShouldSaveEdits(TableCellView*) override { return true; }
    bool highlightUsingTextSizeForCellView(TableCellView*, int) override { return false; }
    QStringList currentObserverPathsForTableViewCell(TableCellView*) override { return {}; }
    std::optional<int> tagLimitForCellView(TableCellView*) override { return std::nullopt; }
    bool shouldShowFullProjectPathForCellView(TableCellView*) override { return false; }
    double baseIndentForCellView(TableCellView*) override { return 0; }
    bool shouldFoldText() override { return false; }
    bool supportsAutoExpandingNotesInRows() override { return false; }
    VLIOutlineLayoutContext layoutContextForCellView(TableCellView*) override { return {}; }
    void outlineRowInvalidatingPropertiesChangedInCellView(TableCellView* cell) override
    {
        // Kept as bare pointers for comparison; a cell may since have been reused for another row.
        invalidatingChanges.push_back(cell);
    }

    unsigned operations = VLIOutlineViewDelegateSizeForOutlineCell;
    std::map<QString, double> titleOffsets;
    QSet<QString> notCollapsible;
    double indentSpacing = 20;
    bool actionsValid = true;
    QStringList validatedActions;
    int willReloads = 0;
    int didReloads = 0;
    int commits = 0;
    std::vector<int> invalidatedRows;
    QStringList duplicates;
    std::vector<TableCellView*> invalidatingChanges;

private:
    bktest::Tree& tree_;
    TestOutlineView& outline_;
};

// A model, its tree, and the outline showing it in a window.
struct OutlineFixture {
    // Members are destroyed from the last to the first: the controller, then the window with its
    // outline, then the tree, then the model, so nothing outlives what it refers to.
    bktest::Model model;
    std::unique_ptr<bktest::Tree> tree;
    QMainWindow window;
    TestOutlineView* outline = nullptr;
    std::unique_ptr<TestController> controller;

    // `topLevel` rows, each with `childrenEach` children.
    explicit OutlineFixture(int topLevel = 3, int childrenEach = 2, QSize size = {400, 300})
    {
        // The defaults give "Item 0" to "Item 2", each with children such as "Item 0.0" and "Item
        // 0.1": nine items, all present before the tree is made.
        for (int i = 0; i < topLevel; ++i) {
            Item* item = model.add(model.root, QStringLiteral("Item %1").arg(i));
            for (int j = 0; j < childrenEach; ++j)
                model.add(item, QStringLiteral("Item %1.%2").arg(i).arg(j));
        }
        tree = std::make_unique<bktest::Tree>(model);
        outline = new TestOutlineView;
        // Without animations the rows' places do not depend on how much time has passed.
        outline->setAnimationsEnabled(false);
        // The window takes ownership of the outline here, so the fixture never deletes it.
        window.setCentralWidget(outline);
        window.resize(size);
        controller = std::make_unique<TestController>(*tree, *outline);
    }
    ~OutlineFixture()
    {
        // The controller's destructor still calls the outline, so it has to run while the window
        // is alive.
        controller.reset();
    }

    void show()
    {
        window.show();
        window.activateWindow();
        // Waits for a first row as well as for the window; a fixture with no top-level items uses
        // up the whole limit.
        platform::RunLoop::runUntil([this] { return window.isVisible() && outline->numberOfRows() > 0; }, 2000);
        QCoreApplication::processEvents();
    }
    int rowOf(const QString& path) { return outline->rowForItem(bktest::at(*tree, path)); }
};

} // namespace outlinetest
