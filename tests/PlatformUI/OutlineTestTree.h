/*
 * Tree owns the items and gives the outline raw Item pointers as its OutlineItems, with null
 * standing for the unnamed root. The outline calls back into Tree for children, cells, heights and
 * permissions; each test reads the counters and logs this leaves, or sets a hook to change an
 * answer. The pointers that come back from the outline are cast straight to Item, so an item has
 * to stay alive for as long as the outline may still name it. The free functions work from the
 * outline's side: they compare its rows with its widgets and send clicks to them. Row rectangles
 * are in content coordinates there, so the top of the visible part is subtracted to get a place in
 * the viewport.
 */
#pragma once
// A small tree for the outline's tests: items written as text
// ("A(a1 a2) B"), a data source and delegate that count what they are asked,
// cells that show their item's name, and helpers that read the outline's rows
// as text and check that its widgets show exactly those rows.

#include "Printers.h"
#include "PlatformUI/OutlineView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace outlinetest {

using namespace platform;

// Children are held by pointer, so an item keeps its address when siblings are inserted or
// removed. The outline knows items by that address. parent is null for the root.
struct Item {
    QString name;
    Item* parent = nullptr;
    std::vector<std::unique_ptr<Item>> children;
    int height = 0; // 0: the outline's row height
    bool expandable = false;

    // expandable lets an item without children still show a disclosure button.
    bool canExpand() const { return expandable || !children.empty(); }
    // Needs a parent, so it must not be called on the root. Gives -1 when the parent no longer
    // holds the item, as after take(), which leaves the parent pointer as it was.
    int indexInParent() const
    {
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this)
                return int(i);
        return -1;
    }
};

class NameCell : public TableCellView {
public:
    // The base class keeps the item, which expectViewsMatchRows reads back. The accessible name
    // doubles as the text to draw, and as setting it does not repaint, a reused cell needs the
    // update() to stop showing its former name.
    void setObjectValue(OutlineItem item) override
    {
        TableCellView::setObjectValue(item);
        setAccessibleName(item ? static_cast<Item*>(item)->name : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(isBackgroundEmphasized() ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect(), Qt::AlignVCenter, accessibleName());
    }
};

class Tree : public OutlineViewDataSource, public OutlineViewDelegate {
public:
    explicit Tree(const QString& text = {}) : root(std::make_unique<Item>()) { parseInto(root.get(), text); }

    std::unique_ptr<Item> root;

    // Counters and records of what the outline asked and told.
    int cellsMade = 0;
    // Counts every request, while cellsMade counts only new cells; the difference is the number of
    // cells reused.
    int viewRequests = 0;
    // Counted by name, so items of the same name would share one count.
    std::map<QString, int> heightRequests;
    // The items whose row had its view when the outline asked for its height.
    std::set<QString> measuredWithView;
    int rowViewsAdded = 0;
    int rowViewsRemoved = 0;
    int selectionDidChange = 0;
    int selectionIsChanging = 0;
    std::vector<int> doubleClicks;
    // Starts at -2, which is no row's index, so a test can tell that no double click has come.
    int clickedRowAtDoubleClick = -2;
    QStringList expansionLog;

    // Hooks.
    std::function<bool(Item*)> shouldSelect;
    // An unset hook means the plain answer: the proposal is taken as it is, and every item may be
    // selected or expanded.
    std::function<IndexSet(const IndexSet&)> proposed;
    bool selectionShouldChange = true;
    std::function<bool(Item*)> shouldExpand;

    // -- building ---------------------------------------------------------

    Item* find(const QString& name) const { return find(root.get(), name); }
    // Looks through a child's whole subtree before its next sibling, so the first match from the
    // top wins. The starting item itself is not considered; null means no match.
    static Item* find(Item* from, const QString& name)
    {
        for (auto& child : from->children) {
            if (child->name == name)
                return child.get();
            if (Item* found = find(child.get(), name))
                return found;
        }
        return nullptr;
    }
    // Takes one item in the tree notation: for "a(b c)" the bracket is at 1, so the name is "a"
    // and mid(2, 3) gives "b c" for the children. The closing bracket must be the last character.
    // Only the tree changes; the test has to tell the outline itself.
    Item* add(Item* parent, int index, const QString& text)
    {
        auto item = std::make_unique<Item>();
        // Taken before the move into the vector, which leaves item empty.
        Item* raw = item.get();
        const int open = int(text.indexOf(QLatin1Char('(')));
        raw->name = open < 0 ? text : text.left(open);
        if (open >= 0)
            parseInto(raw, text.mid(open + 1, text.size() - open - 2));
        raw->parent = parent;
        parent->children.insert(parent->children.begin() + index, std::move(item));
        return raw;
    }
    // Hands the item to the caller with its subtree. Keep the result while the outline may still
    // refer to the item; dropping it deletes the item at once.
    std::unique_ptr<Item> take(Item* parent, int index)
    {
        auto item = std::move(parent->children[size_t(index)]);
        parent->children.erase(parent->children.begin() + index);
        return item;
    }
    // The opposite of node(): the root becomes null, the outline's name for its top level.
    static OutlineItem itemOf(Item* item) { return item && item->parent ? item : nullptr; }

    // -- data source ------------------------------------------------------

    int outlineViewNumberOfChildrenOfItem(OutlineView*, OutlineItem item) override
    {
        return int(node(item)->children.size());
    }
    OutlineItem outlineViewChildOfItem(OutlineView*, int index, OutlineItem item) override
    {
        return node(item)->children[size_t(index)].get();
    }
    bool outlineViewIsItemExpandable(OutlineView*, OutlineItem item) override { return node(item)->canExpand(); }

    // -- delegate ---------------------------------------------------------

    TableCellView* outlineViewViewForItem(OutlineView* view, OutlineItem) override
    {
        ++viewRequests;
        // Null when there is no cell to reuse. The cast holds because only NameCells are given
        // this identifier here. The cell is returned without a value, and expectViewsMatchRows
        // checks that the outline has set the right one.
        auto* cell = static_cast<NameCell*>(view->makeViewWithIdentifier(QStringLiteral("Name"), nullptr));
        if (cell) {
            cell->prepareForReuse();
        } else {
            cell = new NameCell;
            cell->setIdentifier(QStringLiteral("Name"));
            ++cellsMade;
        }
        return cell;
    }
    double outlineViewHeightOfRowByItem(OutlineView* view, OutlineItem item) override
    {
        Item* i = node(item);
        ++heightRequests[i->name];
        // Asked at the moment of measuring, because the row may gain or lose its view later.
        if (view->rowViewForItem(item))
            measuredWithView.insert(i->name);
        return i->height > 0 ? i->height : view->rowHeight();
    }
    void outlineViewDidAddRowView(OutlineView*, TableRowView*, int) override { ++rowViewsAdded; }
    void outlineViewDidRemoveRowView(OutlineView*, TableRowView*, int) override { ++rowViewsRemoved; }
    bool outlineViewSelectionShouldChange(OutlineView*) override { return selectionShouldChange; }
    IndexSet outlineViewSelectionIndexesForProposedSelection(OutlineView*, const IndexSet& p) override
    {
        return proposed ? proposed(p) : p;
    }
    bool outlineViewShouldSelectItem(OutlineView*, OutlineItem item) override
    {
        return !shouldSelect || shouldSelect(node(item));
    }
    void outlineViewSelectionIsChanging(OutlineView*) override { ++selectionIsChanging; }
    void outlineViewSelectionDidChange(OutlineView*) override { ++selectionDidChange; }
    bool outlineViewShouldExpandItem(OutlineView*, OutlineItem item) override
    {
        return !shouldExpand || shouldExpand(node(item));
    }
    void outlineViewItemWillExpand(OutlineView*, OutlineItem item) override
    {
        // Written in the order of the calls, so a test can check that "will" comes before "did"
        // and how nested items follow each other.
        expansionLog << QStringLiteral("will expand ") + node(item)->name;
    }
    void outlineViewItemDidExpand(OutlineView*, OutlineItem item) override
    {
        expansionLog << QStringLiteral("did expand ") + node(item)->name;
    }
    void outlineViewItemWillCollapse(OutlineView*, OutlineItem item) override
    {
        expansionLog << QStringLiteral("will collapse ") + node(item)->name;
    }
    void outlineViewItemDidCollapse(OutlineView*, OutlineItem item) override
    {
        expansionLog << QStringLiteral("did collapse ") + node(item)->name;
    }
    void outlineViewDoubleClickedRow(OutlineView* view, int row) override
    {
        doubleClicks.push_back(row);
        // Read during the callback, to compare with the row that was passed in.
        clickedRowAtDoubleClick = view->clickedRow();
    }

    Item* node(OutlineItem item) const { return item ? static_cast<Item*>(item) : root.get(); }

private:
    // "A(a1 a2(x)) B": names separated by blanks, children in parentheses.
    static void parseInto(Item* parent, const QString& text)
    {
        int pos = 0;
        parseList(parent, text, pos);
    }
    // pos is shared by all levels. In "A(a1 a2) B" the call for A's children starts after the
    // bracket, adds a1 and a2, steps over the closing bracket and returns; the outer call then
    // goes on with B.
    static void parseList(Item* parent, const QString& text, int& pos)
    {
        while (pos < text.size()) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char(' ')) {
                ++pos;
                continue;
            }
            // Consumed here by the inner call, or the outer one would meet it and end its own list
            // too early.
            if (c == QLatin1Char(')')) {
                ++pos;
                return;
            }
            QString name;
            while (pos < text.size() && !QStringLiteral(" ()").contains(text.at(pos)))
                name += text.at(pos++);
            auto item = std::make_unique<Item>();
            item->name = name;
            item->parent = parent;
            Item* raw = item.get();
            parent->children.push_back(std::move(item));
            // The bracket must follow the name directly; after a blank it would no longer belong
            // to this item.
            if (pos < text.size() && text.at(pos) == QLatin1Char('(')) {
                ++pos;
                parseList(raw, text, pos);
            }
        }
    }
};

// The outline's rows as text: one dot per level, then the name.
inline QString rowsText(const OutlineView& outline)
{
    // For "A(a1) B" with A expanded this gives "A .a1 B", and with A collapsed "A B", as only rows
    // the outline has now are listed.
    QStringList rows;
    for (int r = 0; r < outline.numberOfRows(); ++r)
        rows << QString(outline.levelForRow(r), QLatin1Char('.')) + static_cast<Item*>(outline.itemAtRow(r))->name;
    return rows.join(QLatin1Char(' '));
}

// Every row in view has a view, and every view shows its row's item in the
// place the row's geometry gives it, with the disclosure and selection state
// of its row.
inline void expectViewsMatchRows(OutlineView& outline)
{
    const QRect visible = outline.visibleRect();
    const auto [first, count] = outline.rowsInRect(visible);
    for (int row = first; row < first + count; ++row)
        EXPECT_NE(outline.rowViewAtRow(row, false), nullptr) << "row " << row << " in view has no view";
    int views = 0;
    outline.enumerateAvailableRowViews([&](TableRowView* rowView, int row) {
        ++views;
        SCOPED_TRACE(::testing::Message() << "row " << row);
        // A row at 400 in the content stands at 100 in the viewport when the visible part begins
        // at 300.
        EXPECT_EQ(rowView->geometry(), outline.rectOfRow(row).translated(0, -visible.top()));
        EXPECT_TRUE(rowView->isVisible());
        // A failed ASSERT leaves only this lambda call, so the remaining rows are still checked.
        ASSERT_NE(rowView->cellView(), nullptr);
        EXPECT_EQ(rowView->cellView()->objectValue(), outline.itemAtRow(row));
        EXPECT_EQ(rowView->cellView()->geometry(), outline.frameOfCellAtRow(row));
        EXPECT_EQ(rowView->isSelected(), outline.isRowSelected(row));
        EXPECT_EQ(rowView->graphicsEffect(), nullptr);
        // A row whose item cannot expand may still have a button, as long as it is hidden.
        QAbstractButton* button = rowView->disclosureButton();
        if (outline.isExpandable(outline.itemAtRow(row))) {
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->geometry(), outline.frameOfOutlineCellAtRow(row));
            EXPECT_EQ(button->isChecked(), outline.isItemExpanded(outline.itemAtRow(row)));
        } else if (button) {
            EXPECT_FALSE(button->isVisible());
        }
    });
    // There may be more views than rows in sight, but not fewer.
    EXPECT_GE(views, count);
}

inline int countRowViews(const OutlineView& outline)
{
    int n = 0;
    outline.enumerateAvailableRowViews([&](TableRowView*, int) { ++n; });
    return n;
}

// The deepest widget at a row's centre (left part, where a cell shows its
// text), so a click travels up from there as a person's would.
inline std::pair<QWidget*, QPoint> targetForRow(OutlineView& outline, int row, int x = -1)
{
    // The row must be scrolled into view first, as nothing here scrolls to it.
    const QRect rect = outline.rectOfRow(row).translated(0, -outline.visibleRect().top());
    // A given x counts from the viewport's left edge; otherwise the point lies 10 pixels inside
    // the cell.
    const QPoint inViewport(x >= 0 ? x : outline.frameOfCellAtRow(row).x() + 10, rect.center().y());
    QWidget* target = outline.viewport()->childAt(inViewport);
    if (!target)
        target = outline.viewport();
    // The position is turned into the target's own coordinates, which QTest::mouseClick expects.
    return {target, target->mapFrom(outline.viewport(), inViewport)};
}

inline void clickRow(OutlineView& outline, int row, Qt::KeyboardModifiers modifiers = {})
{
    auto [target, pos] = targetForRow(outline, row);
    QTest::mouseClick(target, Qt::LeftButton, modifiers, pos);
}

// Names come in the order the index set is walked, not in the order the rows were selected.
inline QString names(const OutlineView& outline, const IndexSet& rows)
{
    QStringList list;
    for (int r : rows)
        list << static_cast<Item*>(outline.itemAtRow(r))->name;
    return list.join(QLatin1Char(' '));
}

inline QString selectedNames(const OutlineView& outline) { return names(outline, outline.selectedRowIndexes()); }

} // namespace outlinetest
