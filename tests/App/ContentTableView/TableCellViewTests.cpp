// The cell base: binding to a node, coalesced refreshes before the next
// display, row state, and the field formatters.

#include "OutlineTestSupport.h"

#include "App/ContentTableView/VLIFieldFormatters.h"
#include "MessageCapture.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QDate>
#include <gtest/gtest.h>
#include <functional>

using namespace outlinetest;

namespace {

// A tree whose top-level rows are the given objects (model objects too).
class ObjectListTree : public BKTreeController {
public:
    // The tree keeps plain pointers and never deletes them, so the objects must outlive every use
    // made of them through its nodes.
    explicit ObjectListTree(std::vector<platform::KeyValueObservable*> objects)
        : BKTreeController(&content_), objects_(std::move(objects))
    {
    }

protected:
    // The rows come from the list for the root and from nowhere else, so the tree is one level
    // deep: two objects give two top-level nodes, each without children.
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override
    {
        return node->isRootNode() ? objects_ : std::vector<platform::KeyValueObservable*>();
    }
    // The empty token means no observation is set up on the children. The list is fixed at
    // construction, so there is nothing to follow.
    platform::ObservationToken newChildrenBindingForNode(BKTreeNode*, const QString&) override { return {}; }
    // This has to agree with modelChildrenOfNode(): both answer by isRootNode(), so a node that
    // may have children is the same one that is given some.
    bool canNodeHaveChildren(const BKTreeNode* node) const override { return node->isRootNode(); }

private:
    // The base constructor is handed an object for the content, and this empty one fills that
    // place. The rows do not come from it but from objects_.
    struct Content : platform::KeyValueObservable {
    } content_;
    std::vector<platform::KeyValueObservable*> objects_;
};

// A cell that counts the hooks the base calls and can do more inside them.
class CountingCell : public TitleCell {
    Q_OBJECT
public:
    using TitleCell::TitleCell;
    // "rank" is in this set and in the row-shaping one below on purpose, so a test can check that
    // the overlap still gives one notification per change. The name is here alone, so a rename
    // must not reach the delegate.
    QSet<QString> representedObjectKeyPathsObserved() const override { return {NameKey, QStringLiteral("rank")}; }
    QSet<QString> representedObjectOutlineRowInvalidatingKeyPaths() const override { return {QStringLiteral("rank")}; }
    // The base runs first, so duringUpdate acts after the title has been filled but while the
    // update is still in progress. The updates and noteUpdates counters the tests read are
    // inherited, not kept here.
    void updateCellContents() override
    {
        TitleCell::updateCellContents();
        if (duringUpdate)
            duringUpdate();
    }
    // Counts the call and then still does the real reset, so tests can check both the number of
    // resets and the state left behind.
    void reset() override
    {
        ++resets;
        TitleCell::reset();
    }
    // Counts without calling the base, so the tests see that a push was asked for and none of its
    // effects.
    void pushReactiveUpdatesNow() override { ++reactivePushes; }
    // The key path is noted before the base handles it, and the base call has to stay: the tests
    // also check what a change does to the cell's marks.
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override
    {
        changedKeyPaths << keyPath;
        TitleCell::representedObjectChangedValueForKeyPath(keyPath);
    }

    // Empty unless a test sets it. updateCellContents() tests it before the call because calling
    // an empty std::function throws.
    std::function<void()> duringUpdate;
    int resets = 0;
    int reactivePushes = 0;
    QStringList changedKeyPaths;
};

// Cells bound to the nodes of a small tree, without an outline.
class TableCellViewTest : public ::testing::Test {
protected:
    // Each test starts with two bare cells whose fields are mapped to keys but which have no node.
    // Display blocks are shared by the whole process, so the queue is run empty last; otherwise
    // leftovers could run inside a test's first display().
    void SetUp() override
    {
        a = model.add(model.root, QStringLiteral("A"));
        b = model.add(model.root, QStringLiteral("B"));
        tree = std::make_unique<bktest::Tree>(model);
        for (auto& cell : cells) {
            cell = std::make_unique<CountingCell>();
            cell->configureDetailFieldKeys();
        }
        // Earlier tests' passes are done.
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    BKTreeNode* nodeA() { return bktest::at(*tree, QStringLiteral("A")); }
    BKTreeNode* nodeB() { return bktest::at(*tree, QStringLiteral("B")); }
    // Runs the queued display blocks at once. No window is shown and nothing is painted, which
    // lets the tests tell a pass apart from a draw.
    static void display() { platform::RunLoop::performDisplayIfNeededBlocks(); }

    // The order of these members matters at teardown. They are destroyed from the last to the
    // first: the cells go while their nodes still exist, then the tree, then the model whose items
    // a and b point to.
    bktest::Model model;
    Item* a = nullptr;
    Item* b = nullptr;
    std::unique_ptr<bktest::Tree> tree;
    std::unique_ptr<CountingCell> cells[2];
};

TEST_F(TableCellViewTest, ContentsUpdatesAreCoalescedIntoOneBeforeTheNextDisplay)
{
    CountingCell& cell = *cells[0];
    cell.setNode(nodeA());
    display();
    EXPECT_EQ(cell.title->text(), QStringLiteral("A"));
    // Binding causes an update of its own, so the count is taken after the first display and later
    // checks are relative to it. Three marks and one display must give before + 1, not before + 3.
    const int before = cell.updates;

    cell.setNeedsUpdateCellContents(true);
    cell.setNeedsUpdateCellContents(true);
    cell.setNeedsUpdateCellContents(true);
    EXPECT_TRUE(TableCellView::isContentsUpdateScheduledForTableCellView(&cell));
    EXPECT_EQ(cell.updates, before) << "nothing runs before the display";
    display();
    EXPECT_EQ(cell.updates, before + 1);
    EXPECT_FALSE(cell.needsUpdateCellContents());
    EXPECT_TRUE(cell.isInitialUpdateCellContentsComplete()->value());

    // Unmarked before the display: not updated.
    cell.setNeedsUpdateCellContents(true);
    // Taking the mark back also takes the cell off the schedule, so the display that follows has
    // nothing to do for it.
    cell.setNeedsUpdateCellContents(false);
    EXPECT_FALSE(TableCellView::isContentsUpdateScheduledForTableCellView(&cell));
    display();
    EXPECT_EQ(cell.updates, before + 1);
}

// The pass has to pick up cells that are marked while it runs. Here first's update marks second,
// which was not waiting when the pass began, and second must still be updated before display()
// returns.
TEST_F(TableCellViewTest, ACellMarkedDuringAPassIsUpdatedInTheSamePassAndACellMarkingItselfOnlyOnce)
{
    CountingCell& first = *cells[0];
    CountingCell& second = *cells[1];
    first.setNode(nodeA());
    second.setNode(nodeB());
    display();
    const int firstBefore = first.updates;
    const int secondBefore = second.updates;

    first.duringUpdate = [&] {
        second.setNeedsUpdateCellContents(true);
        first.setNeedsUpdateCellContents(true); // its mark is still set: no second update
    };
    first.setNeedsUpdateCellContents(true);
    display();
    EXPECT_EQ(first.updates, firstBefore + 1);
    EXPECT_EQ(second.updates, secondBefore + 1) << "handled in the same pass";
    // The mark is cleared after the update, not before it. That is why first marking itself from
    // inside the hook changes nothing, and why the pass cannot go round for ever.
    EXPECT_FALSE(first.needsUpdateCellContents());
    // Marks made during the pass must not leave another display block queued behind it.
    EXPECT_FALSE(platform::RunLoop::hasPendingDisplayBlocks());
}

// The two kinds of update have different conditions. With no node set, the note update runs and
// its mark goes, while the contents update is passed over and stays marked for when there is
// something to show.
TEST_F(TableCellViewTest, NotesUpdateWithoutAnObjectContentsDoNot)
{
    CountingCell& cell = *cells[0];
    cell.setNeedsUpdateCellContents(true);
    cell.setNeedsUpdateNote(true);
    EXPECT_TRUE(TableCellView::isNoteUpdateScheduledForTableCellView(&cell));
    display();
    EXPECT_EQ(cell.noteUpdates, 1);
    EXPECT_EQ(cell.updates, 0) << "no represented object";
    EXPECT_TRUE(cell.needsUpdateCellContents()) << "a skipped cell keeps its mark";
    EXPECT_FALSE(cell.needsUpdateNote());
}

TEST_F(TableCellViewTest, DeletedObjectsAreSkippedByThePassButUpdateWhenTheCellDraws)
{
    VLMEditingContext context;
    auto* tag = static_cast<VLMContext*>(context.insertNewObjectForEntityForName(VLMContextEntityName));
    tag->setName(QStringLiteral("Errands"));
    // A model object is used here instead of a bktest item because the test needs one that an
    // editing context can delete.
    ObjectListTree objects({tag});
    BKTreeNode* node = objects.rootNode()->childNodeAtIndex(0);
    ASSERT_NE(node, nullptr);

    CountingCell& cell = *cells[0];
    cell.setNode(node);
    display();
    EXPECT_EQ(cell.title->text(), QStringLiteral("Errands"));
    const int before = cell.updates;

    ASSERT_TRUE(context.deleteObject(tag));
    // Guards the rest of the test: the cell must still be bound to the deleted object, or the
    // skipped update below would prove nothing about deletion.
    ASSERT_TRUE(cell.representsDeletedObject());
    cell.setNeedsUpdateCellContents(true);
    display();
    EXPECT_EQ(cell.updates, before) << "the pass skips a deleted object";
    EXPECT_TRUE(cell.needsUpdateCellContents());

    cell.resize(200, 24);
    // grab() renders the widget straight away without a shown window, so the update now comes from
    // the paint path and not from the display pass that skipped the cell.
    cell.grab(); // a paint
    EXPECT_EQ(cell.updates, before + 1) << "drawing updates whatever the object";
    EXPECT_FALSE(cell.needsUpdateCellContents());
}

// The flag for a reactive push is raised when a cell goes from no node to a node, and the next
// paint answers it with one push and lowers it. A second paint pushes nothing, and moving from A
// to B does not raise it again.
TEST_F(TableCellViewTest, SetNodeBindsOnceAndTheFirstNodeAsksForAReactivePush)
{
    CountingCell& cell = *cells[0];
    EXPECT_FALSE(cell.needsReactiveUpdateAfterSetNode());
    cell.setNode(nodeA());
    EXPECT_TRUE(cell.needsReactiveUpdateAfterSetNode());
    EXPECT_EQ(cell.representedObject(), a);
    // Binding may itself report key paths, so the list is saved after the first setNode(). Setting
    // the same node again must leave it exactly as it was.
    const QStringList seen = cell.changedKeyPaths;
    cell.setNode(nodeA());
    EXPECT_EQ(cell.changedKeyPaths, seen) << "the same node again does nothing";

    cell.resize(200, 24);
    cell.grab();
    EXPECT_EQ(cell.reactivePushes, 1);
    EXPECT_FALSE(cell.needsReactiveUpdateAfterSetNode());
    cell.grab();
    EXPECT_EQ(cell.reactivePushes, 1);

    // Going to another node is not a first node.
    cell.setNode(nodeB());
    EXPECT_FALSE(cell.needsReactiveUpdateAfterSetNode());
    EXPECT_EQ(cell.representedObject(), b);
}

TEST_F(TableCellViewTest, ObservedChangesMarkTheTitleAndTellTheDelegateOfRowShapingOnes)
{
    OutlineFixture fixture; // a controller to be the delegate
    CountingCell& cell = *cells[0];
    // The delegate is set before the node, so it also hears the notification sent by binding. Both
    // records are emptied below to leave just the changes the test makes.
    cell.setDelegate(fixture.controller.get());
    cell.setNode(nodeA());
    display();
    cell.changedKeyPaths.clear();
    fixture.controller->invalidatingChanges.clear(); // binding tells it once too

    // rank and name are plain members, and writing to them tells nobody. The will/did pair around
    // the write is what sends the notification, so both calls are needed.
    a->willChangeValueForKey(QStringLiteral("rank"));
    a->rank = 3;
    a->didChangeValueForKey(QStringLiteral("rank"));
    EXPECT_EQ(cell.changedKeyPaths, QStringList{QStringLiteral("rank")})
        << "a key path both observed and row-shaping is observed once";
    EXPECT_EQ(fixture.controller->invalidatingChanges, std::vector<TableCellView*>{&cell});
    EXPECT_FALSE(cell.needsUpdateCellContents()) << "rank is not the title";

    a->willChangeValueForKey(NameKey);
    a->name = QStringLiteral("A2");
    a->didChangeValueForKey(NameKey);
    EXPECT_TRUE(cell.needsUpdateCellContents());
    // Still 1, from the rank change: the name is observed but not row-shaping, so the delegate is
    // not told of it.
    EXPECT_EQ(fixture.controller->invalidatingChanges.size(), 1u);
    display();
    EXPECT_EQ(cell.title->text(), QStringLiteral("A2"));

    // Unbound: changes no longer reach it.
    cell.setNode(nullptr);
    cell.changedKeyPaths.clear();
    // No value is written this time. The pair alone would notify an observer, which is enough to
    // show that the cell has stopped observing.
    a->willChangeValueForKey(NameKey);
    a->didChangeValueForKey(NameKey);
    EXPECT_TRUE(cell.changedKeyPaths.isEmpty());
}

// An unbound cell returns without a reset. For a bound one, the row's own state and the pending
// note update must go, or the next row would start out selected, hovered or scheduled. The window
// flag is not about the row and is kept.
TEST_F(TableCellViewTest, PrepareForReuseResetsOnlyABoundCellAndClearsTheRowState)
{
    CountingCell& cell = *cells[0];
    cell.prepareForReuse();
    EXPECT_EQ(cell.resets, 0) << "nothing bound, nothing to reset";

    cell.setNode(nodeA());
    cell.isRowSelected()->set();
    cell.isRowSinglySelected()->set();
    cell.isMouseOverRow()->set();
    cell.isWindowKey()->set();
    cell.setNeedsUpdateNote(true);
    cell.prepareForReuse();
    EXPECT_EQ(cell.resets, 1);
    EXPECT_EQ(cell.node(), nullptr);
    EXPECT_FALSE(cell.isRowSelected()->value());
    EXPECT_FALSE(cell.isRowSinglySelected()->value());
    EXPECT_FALSE(cell.isMouseOverRow()->value());
    EXPECT_TRUE(cell.isWindowKey()->value()) << "the window's state stays";
    EXPECT_FALSE(cell.needsUpdateNote());
    EXPECT_FALSE(TableCellView::isNoteUpdateScheduledForTableCellView(&cell));
}

// A cell on its way to the reuse pool keeps its filled look (its next row is
// filled before it paints); a cell bound to nothing, or whose object goes,
// shows nothing of an earlier row until it is filled again.
TEST_F(TableCellViewTest, OnlyACellGoingToTheReusePoolKeepsItsFilledLook)
{
    CountingCell& cell = *cells[0];
    cell.setNode(nodeA());
    display();
    ASSERT_TRUE(cell.isInitialUpdateCellContentsComplete()->value());
    struct Case {
        const char* name;
        std::function<void()> letGo;
        bool keepsFilledLook;
    };
    // Each entry is one way for a cell to lose its node, with whether the "initial update
    // complete" flag survives it. The lambdas refer to the one cell shared by all cases.
    const Case cases[] = {
        {"reset for reuse", [&] { cell.reset(); }, true},
        {"prepared for reuse", [&] { cell.prepareForReuse(); }, true},
        {"bound to nothing", [&] { cell.setNode(nullptr); }, false},
        {"its object deleted", [&] { cell.representedObjectWillBeDeleted(); }, false},
    };
    for (const Case& c : cases) {
        // Binding and displaying again puts the cell back into the filled state, so a case does
        // not depend on how the one before it let go.
        cell.setNode(nodeA());
        display();
        ASSERT_TRUE(cell.isInitialUpdateCellContentsComplete()->value()) << c.name;
        c.letGo();
        EXPECT_EQ(cell.node(), nullptr) << c.name;
        EXPECT_EQ(cell.isInitialUpdateCellContentsComplete()->value(), c.keepsFilledLook) << c.name;
        // Whatever happened to the flag, the next binding must replace the text: B is shown here,
        // never the A left from before.
        cell.setNode(nodeB());
        display();
        EXPECT_EQ(cell.title->text(), QStringLiteral("B")) << c.name;
        EXPECT_TRUE(cell.isInitialUpdateCellContentsComplete()->value()) << c.name;
    }
}

TEST(TableCellViewInOutline, RowStateFollowsTheRowAndExpansionRemeasuresTheRow)
{
    OutlineFixture fixture;
    fixture.show();
    const int row = fixture.rowOf(QStringLiteral("Item 1"));
    fixture.outline->selectRowIndexes({row}, false);
    auto* cell = fixture.outline->tableCellViewAtRow(row, false);
    ASSERT_NE(cell, nullptr);
    // The second argument tells whether several rows are selected: false makes this row the single
    // selection, while true leaves it selected but no longer singly.
    cell->noteSelectionStatusChangedForRow(row, false);
    EXPECT_TRUE(cell->isRowSelected()->value());
    EXPECT_TRUE(cell->isRowSinglySelected()->value());
    cell->noteSelectionStatusChangedForRow(row, true);
    EXPECT_FALSE(cell->isRowSinglySelected()->value());

    // The mark is cleared first so that finding it set afterwards can be put down to
    // expansionChanged(). The controller must also be asked to remeasure exactly this row.
    cell->setNeedsUpdateCellContents(false);
    cell->expansionChanged();
    EXPECT_TRUE(cell->needsUpdateCellContents()) << "the contents follow the expansion";
    EXPECT_EQ(fixture.controller->invalidatedRows, std::vector<int>{row});

    // Editing: the focus in the row's field.
    auto* title = static_cast<TitleCell*>(cell)->title;
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    // Focus may arrive some time after the click, so the test waits for it, with a limit.
    // updateEditingStatus() judges by where the focus is and would miss the edit if called too
    // early.
    ASSERT_TRUE(platform::RunLoop::runUntil([title] { return title->hasFocus(); }, 1000));
    cell->updateEditingStatus();
    EXPECT_TRUE(cell->isRowEditing()->value());
    EXPECT_TRUE(cell->isEditingInCell());
    fixture.outline->setFocus();
    cell->updateEditingStatus();
    EXPECT_FALSE(cell->isEditingInCell());
}

TEST(TableCellViewInOutline, ExpandedRowsShowTheirContentsOnTheFirstDisplay)
{
    OutlineFixture fixture(2, 2);
    // Expanding before the first show means the child rows are there from the start. The repaint
    // and the pass that follow must be enough to fill them, without any later refresh.
    fixture.outline->expandItem(nullptr, true);
    fixture.show();
    fixture.window.repaint();
    platform::RunLoop::performDisplayIfNeededBlocks();
    for (const QString& path :
        {QStringLiteral("Item 0"), QStringLiteral("Item 0/Item 0.1"), QStringLiteral("Item 1")}) {
        auto* cell = qobject_cast<TitleCell*>(fixture.outline->tableCellViewAtRow(fixture.rowOf(path), false));
        ASSERT_NE(cell, nullptr) << path.toStdString();
        // The last part of the path is the expected title: "Item 0/Item 0.1" gives "Item 0.1", and
        // "Item 1", which has no slash, gives itself.
        EXPECT_EQ(cell->title->text(), path.section(u'/', -1));
        EXPECT_TRUE(cell->isInitialUpdateCellContentsComplete()->value());
    }
}

// ---- field formatters ----

// Whole numbers shown with a "#", parsed back from digits.
class NumberFormatter : public VLIFieldFormatter {
public:
    // An invalid value gives a null string rather than an empty one, and the conversion test
    // checks for that difference.
    QString stringForObjectValue(const QVariant& value) const override
    {
        return value.isValid() ? QStringLiteral("#%1").arg(value.toInt()) : QString();
    }
    // The editing text leaves out the "#" because getObjectValue() could not read it back: "42"
    // parses to 42, but "#42" is rejected.
    QString editingStringForObjectValue(const QVariant& value) const override
    {
        return value.isValid() ? QString::number(value.toInt()) : QString();
    }
    // On failure outValue is left as it was and a message is written if the caller passed a place
    // for one. On success outValue must not be null, since it is written without a check.
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outError) const override
    {
        bool ok = false;
        const int number = string.toInt(&ok);
        if (!ok) {
            if (outError)
                *outError = QStringLiteral("not a number");
            return false;
        }
        *outValue = number;
        return true;
    }
};

// value leads to shown and editing, while typed leads to accepted and parsed. The two halves are
// independent: one case displays 42 as "#42" and parses "17" to 17.
struct FormatterCase {
    const char* name;
    bool withFormatter;
    QVariant value;
    QString shown;
    QString editing;
    QString typed;
    bool accepted;
    QVariant parsed;
};

TEST(FieldFormatters, ConvertValuesToTextAndBack)
{
    const FormatterCase cases[] = {
        {"no formatter, number", false, 42, QStringLiteral("42"), QStringLiteral("42"), QStringLiteral("abc"), true,
         QStringLiteral("abc")},
        {"no formatter, nil", false, QVariant(), QString(), QString(), QString(), true, QString()},
        {"no formatter, date", false, QDate(2026, 6, 15), QStringLiteral("2026-06-15"), QStringLiteral("2026-06-15"),
         QStringLiteral("tomorrow"), true, QStringLiteral("tomorrow")},
        {"formatter, number", true, 42, QStringLiteral("#42"), QStringLiteral("42"), QStringLiteral("17"), true, 17},
        {"formatter, rejected", true, 7, QStringLiteral("#7"), QStringLiteral("7"), QStringLiteral("seven"), false,
         QVariant()},
    };
    TitleCell cell;
    cell.configureDetailFieldKeys();
    for (const FormatterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One cell serves all cases, so every round sets or removes the formatter; otherwise one
        // registered earlier would still be in force.
        if (c.withFormatter)
            cell.registerFormatter(std::make_shared<NumberFormatter>(), cell.title);
        else
            cell.unregisterFormatterForField(cell.title);
        EXPECT_EQ(cell.displayStringForObject(c.value, cell.title), c.shown);
        // QString's == treats null and empty as equal, so the line above cannot tell them apart
        // and nullness is compared separately.
        EXPECT_EQ(cell.displayStringForObject(c.value, cell.title).isNull(), c.shown.isNull());
        EXPECT_EQ(cell.editingStringForObject(c.value, cell.title), c.editing);
        EXPECT_EQ(cell.validateStringInField(c.typed, cell.title), c.accepted);
        QVariant parsed = QStringLiteral("untouched");
        EXPECT_EQ(cell.getObjectValueFromString(&parsed, c.typed, cell.title), c.accepted);
        // A rejected text has no result to compare, so parsed counts for accepted cases alone.
        // Without a formatter any text is accepted and comes back unchanged, as "tomorrow" does
        // even in the date case.
        if (c.accepted) {
            EXPECT_EQ(parsed, c.parsed);
        }
    }
}

TEST(FieldFormatters, AreKeptByTheFieldsKeyAndReplaced)
{
    TitleCell cell;
    cell.configureDetailFieldKeys();
    // Declared after its parent cell on the stack, so it is destroyed first and detaches itself.
    // In the opposite order the cell would try to delete a stack object.
    QLineEdit unmapped(&cell);
    cell.registerFormatter(std::make_shared<NumberFormatter>(), &unmapped);
    EXPECT_EQ(cell.formatterForField(&unmapped), nullptr) << "a field outside the mapping gets none";

    auto first = std::make_shared<NumberFormatter>();
    auto second = std::make_shared<NumberFormatter>();
    cell.registerFormatter(first, cell.title);
    cell.registerFormatter(second, cell.title);
    EXPECT_EQ(cell.formatterForField(cell.title), second);

    // The same key on another field finds the same formatter.
    QLineEdit replacement(&cell);
    // Formatters are stored under the key, not the widget. Pointing NameKey at another field
    // therefore carries second over to it, and the old title field, now without a key, finds none.
    cell.representedObjectKeyDetailFieldMapping().set(NameKey, &replacement);
    EXPECT_EQ(cell.formatterForField(&replacement), second);
    EXPECT_EQ(cell.formatterForField(cell.title), nullptr) << "the old field has no key any more";
    cell.unregisterFormatterForField(&replacement);
    EXPECT_EQ(cell.formatterForField(&replacement), nullptr);
}

TEST(FieldFormatters, TheNameFormatterShowsNamedObjectsAndCannotParse)
{
    VLMEditingContext context;
    auto* tag = static_cast<VLMContext*>(context.insertNewObjectForEntityForName(VLMContextEntityName));
    tag->setName(QStringLiteral("Errands"));
    auto* folder = static_cast<VLMFolder*>(context.insertNewObjectForEntityForName(VLMFolderEntityName));
    folder->setName(QStringLiteral("Work"));
    const auto formatter = VLINamedObjectNameFormatter::formatter();
    EXPECT_EQ(formatter, VLINamedObjectNameFormatter::formatter()) << "one shared instance";

    EXPECT_EQ(formatter->stringForObjectValue(platform::keyValueObjectVariant(tag)), QStringLiteral("Errands"));
    EXPECT_EQ(formatter->stringForObjectValue(platform::keyValueObjectVariant(folder)), QStringLiteral("Work"));
    EXPECT_EQ(formatter->editingStringForObjectValue(platform::keyValueObjectVariant(folder)), QStringLiteral("Work"));
    // Values that are not named objects, such as plain text or a date, give a null string, even
    // when the text equals an existing tag's name.
    EXPECT_TRUE(formatter->stringForObjectValue(QStringLiteral("Errands")).isNull());
    EXPECT_TRUE(formatter->stringForObjectValue(QDate(2026, 1, 1)).isNull());

    QVariant value = QStringLiteral("untouched");
    QString description;
    // The capture has to exist before the call, as it collects what is logged while it is alive.
    velloc::test::MessageCapture capture(QtDebugMsg);
    EXPECT_FALSE(formatter->getObjectValue(&value, QStringLiteral("Errands"), &description));
    EXPECT_TRUE(capture.contains(QStringLiteral("NOTREACHED")));
    // The refused conversion clears the caller's value, so the earlier "untouched" must be gone.
    // NumberFormatter above behaves differently and leaves it alone.
    EXPECT_FALSE(value.isValid());
    EXPECT_EQ(description, QStringLiteral("VLINamedObjectNameFormatter does not support converted from string value "
                                          "back to object value."));
}

} // namespace

#include "TableCellViewTests.moc"
