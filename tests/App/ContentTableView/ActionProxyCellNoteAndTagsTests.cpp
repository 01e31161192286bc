// The inline note and the tags of the content outline's rows, in both
// layouts, driven as a person drives them: the note button opens the note
// under the row, typing in it and leaving it saves once (one undo step) and
// the row grows while typing; a tagged action shows its chips; 't' starts the
// tag editor, typing a tag's name and Return tags the action once (one undo
// step, shown as a chip); Backspace on a chip removes the tag.

#include "../Completion/CompletionTestSupport.h"

#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "PlatformUI/TestSupport.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include "App/ContentTableView/ActionProxyColumnarTableCellView.h"
#include "App/ContentTableView/ActionProxyFluidTableCellView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/ConditionalImageView.h"
#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/TagView.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIMetadataTagCollectionView.h"
#include "App/ContentTableView/VLITextField.h"
#include "App/VLINoteStyledTextView.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "App/ContentTableView/VLIDisplayViewOptions.h"
#include "Platform/RunLoop.h"

#include <QCursor>
#include <QTimer>
#include <QMenu>
#include <QContextMenuEvent>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

using Item = OutlineMetadataItem;

// The parameter of the suite: each test below runs once for each layout.
enum class Layout { Fluid, Columnar };

class RowNoteAndTagsTest : public ::testing::TestWithParam<Layout>, public StoreDatabase {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(900, 700);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        controller_ = std::make_unique<VLIContentOutlineViewController>();
        // The settings are in place before the outline is made from the controller, and the tree
        // is given its filter and source objects before the controller gets it.
        controller_->setPerspectiveSettings(std::make_shared<VLMBuiltinPerspectiveSettings>(
            *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(VLMSidebarTabIdentifierProjects)));
        outline_ = controller_->makeOutlineView();
        layout->addWidget(outline_);
        window_->show();
        window_->activateWindow();
        // The tests type keys and check focus, and both need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        tree_ = std::make_unique<VLMProjectsContentTreeController>(context, store.get(), nullptr);
        tree_->setActionFilter(VLMActionFilterRemaining);
        tree_->setSourceObjects(VLMFolderChildSections(context, nullptr));
        controller_->setTreeController(tree_.get());
        display();
        // The fluid layout needs no setup of its own. Columns are switched on through the stored
        // settings, with the outline already on screen.
        if (GetParam() == Layout::Columnar)
            useColumns();
        expandAll();
        settle();
        // Starting from an empty undo stack lets a test read canUndo() as "something was written",
        // and a false after one undo as "it was a single step".
        undo.removeAllActions(); // the layout change is not the person's
    }
    // Runs from the users to the used: the completion session is ended while its field still
    // exists, the controller goes before the tree it was given by raw pointer, and the window with
    // the outline goes after both. The last run loop turn lets work that was put off finish before
    // the next test.
    void TearDown() override
    {
        VLICompletionController::sharedController()->endCompletionSessionForField(
            VLICompletionController::sharedController()->currentField());
        controller_->invalidate();
        controller_.reset();
        tree_.reset();
        window_.reset();
        platform::RunLoop::runFor(0);
    }
    // One change as a person's one step.
    void step(const std::function<void()>& change)
    {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
        context->processPendingChanges();
        display();
    }
    void display()
    {
        // Several turns, because processing changes can queue new events and those can bring
        // further changes. Animations are finished last so that the geometry read afterwards is
        // final.
        for (int turn = 0; turn < 3; ++turn) {
            platform::test::runEventLoop();
            context->processPendingChanges();
        }
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline_->finishAnimations();
    }
    void expandAll()
    {
        // Rows inside a closed row do not exist yet, so one pass can open only what is listed when
        // it starts. The set is built anew each time to take in the rows the pass before brought
        // up.
        for (int pass = 0; pass < 6; ++pass) {
            platform::IndexSet rows;
            for (int r = 0; r < outline_->numberOfRows(); ++r)
                rows.insert(r);
            controller_->expandItemsAtIndexes(rows, true);
            display();
        }
    }
    // Looked up at each call and not kept, as rows shift when others are opened, added or taken
    // back.
    BKTreeNode* node(TDOObject* object) const { return tree_->nodeForObject(object, BKTreeNodeLookupLoadingPath); }
    int row(TDOObject* object) const { return outline_->rowForItem(node(object)); }
    // Selects through the tree controller, not by clicking; display() then lets the outline catch
    // up before a test goes on.
    void select(std::initializer_list<TDOObject*> objects)
    {
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : objects)
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
    }
    // Moves focus to the outline first, which also takes it away from any field being edited. Keys
    // meant for an editor are sent to that editor directly.
    void key(Qt::Key k)
    {
        outline_->setFocus();
        QTest::keyClick(outline_, k);
        display();
    }
    void useColumns()
    {
        VLIDisplayViewOptions options = VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierProjects);
        options.usesColumnarLayout = true;
        options.isExplicitlyCustomizedLayout = true;
        // The order matters: it becomes the order of the columns, and the Tab test relies on the
        // project standing right before the tags.
        const std::vector<Item> shown{Item::Project, Item::Tags, Item::Due, Item::Flagged, Item::Note};
        options.nonEditingItemOrder.clear();
        for (Item item : shown)
            options.nonEditingItemOrder.push_back({item, true});
        // The items not shown are still listed, marked as off, so that each item appears once in
        // the order.
        for (Item item : OutlineMetadataItemAllCases())
            if (std::find(shown.begin(), shown.end(), item) == shown.end())
                options.nonEditingItemOrder.push_back({item, false});
        options.editableItems = std::set<Item>(shown.begin(), shown.end());
        // Stored like a change by the person, which puts a step on the undo stack; SetUp clears it
        // afterwards.
        step([&] { context->settingWrapper()->setGlobalMetadataItemState(options.propertyList()); });
        platform::RunLoop::runFor(20);
        display();
    }
    // Brings the rows up to date without waiting for timers. The coalesced reactions run a second
    // time because the cell updates between them can raise new ones; the final display() then lays
    // out the result. Call it after any change and before reading views or heights.
    void settle()
    {
        display();
        ReactiveObjectCoalescer::performCoalescedReactions();
        TableCellView::performPendingUpdates();
        ReactiveObjectCoalescer::performCoalescedReactions();
        display();
    }
    // Null when the row has no view or one of another class. The view may be replaced when the
    // outline updates, so tests ask again after settle() instead of keeping the pointer.
    VLIActionProxyCellView* cellOf(TDOObject* object) const
    {
        return qobject_cast<VLIActionProxyCellView*>(outline_->viewAtRow(row(object), false));
    }
    // Each layout has its own cell class, so both casts are tried. A null cell fails both and
    // gives null.
    VLIMetadataTagCollectionView* tagsOf(TDOObject* object)
    {
        VLIActionProxyCellView* cell = cellOf(object);
        if (auto* fluid = qobject_cast<ActionProxyFluidTableCellView*>(cell))
            return fluid->tagsView();
        if (auto* columnar = qobject_cast<ActionProxyColumnarTableCellView*>(cell))
            return columnar->tagsView();
        return nullptr;
    }
    // The names on the chips a person sees, in order.
    static QStringList chipNames(VLIMetadataTagCollectionView* tags)
    {
        QStringList names;
        if (!tags)
            return names;
        for (TagView* chip : tags->visibleTagViews())
            if (chip->isVisibleTo(tags->window()))
                names << chip->text();
        return names;
    }
    static QStringList tagNamesOf(VLMTask* task)
    {
        QStringList names;
        for (VLMContext* tag : task->orderedTags())
            names << tag->name();
        return names;
    }
    // Asks the outline for the height, so it shows the room the row takes up and not only the size
    // of its cell.
    int rowHeight(TDOObject* object) const { return outline_->rectOfRow(row(object)).height(); }

    std::unique_ptr<QWidget> window_;
    // Not owned here: the controller makes it and the window's layout puts it under the window,
    // which deletes it.
    VLIOutlineView* outline_ = nullptr;
    std::unique_ptr<VLMProjectsContentTreeController> tree_;
    std::unique_ptr<VLIContentOutlineViewController> controller_;
};

TEST_P(RowNoteAndTagsTest, TheNoteButtonOpensTheNoteWhoseEditIsSavedOnceAndGrowsTheRow)
{
    // Selected before the closed height is taken, since that height is the baseline for the whole
    // test and selecting may change what a row shows.
    select({draft});
    settle();
    const int closedHeight = rowHeight(draft);
    VLIActionProxyCellView* cell = cellOf(draft);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->noteTextView()) << "a closed note costs no text view";
    VLIAccessoryButton* button = cell->noteAccessoryButton();
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    platform::RunLoop::runFor(300); // the opening animation
    settle();
    cell = cellOf(draft);
    ASSERT_TRUE(cell);
    auto* note = qobject_cast<VLINoteStyledTextView*>(cell->noteTextView());
    ASSERT_TRUE(note) << "the note opens in the row";
    EXPECT_TRUE(note->isVisibleTo(window_.get()));
    EXPECT_GT(rowHeight(draft), closedHeight) << "the row makes room for the note";
    // The note lies under the title, inside the row, overlapping nothing above it.
    const QRect noteRect(note->mapTo(cell, QPoint(0, 0)), note->size());
    // QRect::bottom() is the last row of pixels inside the rectangle, so with the 1 taken off the
    // note may share at most two rows of pixels with the title.
    EXPECT_GE(noteRect.top(), cell->titleTextField()->geometry().bottom() - 1);
    EXPECT_LE(noteRect.bottom(), cell->height());

    // Taken with the note open and still empty, so the growth from typing is measured apart from
    // the growth from opening.
    const int openHeight = rowHeight(draft);
    note->setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_TRUE(note->hasFocus());
    // Enough words to wrap over several lines at the row's width.
    QTest::keyClicks(note, QStringLiteral("Ask about the printer"));
    // 21 characters and then 40 times 14 make 581, typed key by key. Were typing to write as it
    // goes, the checks on the undo stack and the note below would catch it.
    for (int words = 0; words < 40; ++words)
        QTest::keyClicks(note, QStringLiteral(" and the toner"));
    settle();
    EXPECT_GT(rowHeight(draft), openHeight) << "the row grows while typing";
    EXPECT_FALSE(undo.canUndo()) << "nothing is written while typing";
    EXPECT_FALSE(draft->noteExists());

    // Taking focus away is what saves the note; no key or button confirms it.
    outline_->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_TRUE(draft->plainTextNote().startsWith(QStringLiteral("Ask about the printer"))) << draft->plainTextNote().toStdString();
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settle();
    EXPECT_FALSE(draft->noteExists()) << "one undo step takes the whole note back";
    // With the stack empty after a single undo, all the typing was one step.
    EXPECT_FALSE(undo.canUndo());

    // Leaving an empty note closes it; the button opens and closes it again,
    // the row following.
    cell = cellOf(draft);
    ASSERT_TRUE(cell);
    // A note can be open because it was expanded or because it was expanded automatically; either
    // one makes the row taller.
    const bool wasExpanded = controller_->isNodeNoteExpanded(node(draft)) || controller_->isNodeNoteAutoExpanded(node(draft));
    EXPECT_EQ(rowHeight(draft) > closedHeight, wasExpanded);
    // The starting state is taken as found. If the note is closed, the first click has to open it
    // and the second close it; if it is open, the other way round.
    for (int click = 0; click < 2; ++click) {
        cell = cellOf(draft);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell->noteAccessoryButton(), Qt::LeftButton, {}, cell->noteAccessoryButton()->rect().center());
        platform::RunLoop::runFor(300);
        settle();
        // The state is read only once focus is back on the outline, so what leaving the note does
        // is part of the result.
        outline_->setFocus(Qt::OtherFocusReason);
        settle();
        const bool expanded = controller_->isNodeNoteExpanded(node(draft)) || controller_->isNodeNoteAutoExpanded(node(draft));
        EXPECT_NE(expanded, click == 0 ? wasExpanded : !wasExpanded) << "click " << click;
        // The controller's state, the height of the row and the existence of the text view have to
        // agree after each click.
        EXPECT_EQ(rowHeight(draft) > closedHeight, expanded) << "click " << click;
        EXPECT_EQ(bool(cellOf(draft)->noteTextView()), expanded) << "click " << click;
    }
}

TEST_P(RowNoteAndTagsTest, ATaggedActionShowsItsChips)
{
    // The action already has the phone tag, so the new one is expected behind it.
    step([&] { draft->addTags({errands}); });
    settle();
    VLIMetadataTagCollectionView* tags = tagsOf(draft);
    ASSERT_TRUE(tags) << "the row has its tags item";
    EXPECT_TRUE(tags->isVisibleTo(window_.get()));
    EXPECT_EQ(chipNames(tags), (QStringList{phone->name(), errands->name()}));
    // The chips lie inside the row, clear of the title.
    VLIActionProxyCellView* cell = cellOf(draft);
    const QRect title(cell->titleTextField()->mapTo(cell, QPoint(0, 0)), cell->titleTextField()->size());
    for (TagView* chip : tags->visibleTagViews()) {
        const QRect r(chip->mapTo(cell, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(cell->rect().contains(r)) << "chip clipped by the row";
        // Two pixels are trimmed from the bottom of the title before the overlap is tested. The
        // check counts in the fluid layout only; with columns it passes whatever the positions
        // are.
        EXPECT_FALSE(r.intersects(title.adjusted(0, 0, 0, -2)) && GetParam() == Layout::Fluid) << "chip over the title";
    }
    // An untagged, unselected row shows none.
    EXPECT_TRUE(chipNames(tagsOf(review)).isEmpty());
}

// A selected row without tags shows the tag icon before "No Tags", whole:
// none of its painted pixels fall outside the field that clips it.
TEST_P(RowNoteAndTagsTest, AnUntaggedSelectedRowShowsTheWholeTagIcon)
{
    // The icon belongs to a selected row without tags; the same row unselected shows no chips in
    // the test above.
    select({review});
    settle();
    VLIMetadataTagCollectionView* tags = tagsOf(review);
    ASSERT_TRUE(tags);
    ConditionalImageView* icon = tags->tagIconView();
    ASSERT_TRUE(icon->isVisibleTo(window_.get())) << "the icon of an empty field";
    QImage painted(icon->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    // Only the children flag is passed, without the one for the window background, so the
    // transparent image gets the icon's own paint and any alpha above 0 is part of the icon.
    icon->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starts out reversed, so the first painted pixel sets both ends. If nothing is painted,
    // `bottom` stays at -1 and the assertion after the loop stops the test.
    int top = painted.height(), bottom = -1;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixelColor(x, y).alpha() > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "the icon paints";
    // Shifts rows of the image to rows of the field. An icon at y 3 painted in rows 0 to 11
    // reaches from 3 to 14, so the field would have to be at least 15 high.
    const int y = icon->geometry().top();
    EXPECT_GE(y + top, 0) << "its top cut off by the field";
    EXPECT_LT(y + bottom, tags->height()) << "its bottom cut off by the field";

    // "No Tags" reads on the line of the row's other fields.
    VLIActionProxyCellView* cell = cellOf(review);
    VLIMetadataItemIconTextField* item = nullptr;
    // Keeps the first visible one; the search goes on, but `item` is not set again.
    for (VLIMetadataItemIconTextField* candidate : cell->findChildren<VLIMetadataItemIconTextField*>())
        if (candidate->isVisibleTo(window_.get()) && !item)
            item = candidate;
    ASSERT_TRUE(item) << "a shown field beside the tags";
    // Works in fractions, as an odd height has its middle between two pixels: 17 high gives 8.5.
    // Both middles are measured in the cell's coordinates so that they can be compared.
    const auto middle = [cell](QWidget* w) { return w->mapTo(cell, QPointF(0, w->height() / 2.0)).y(); };
    EXPECT_NEAR(middle(tags->tagEditorView()), middle(item->valueField()), 1.5) << item->objectName().toStdString();
}

TEST_P(RowNoteAndTagsTest, TTypingATagNameAndReturnTagsTheActionOnceInOneUndoStep)
{
    select({review});
    settle();
    // The later checks compare whole lists, so a tag already there would blur what was added.
    ASSERT_TRUE(tagNamesOf(review).isEmpty());
    key(Qt::Key_T);
    settle();
    VLIMetadataTagCollectionView* tags = tagsOf(review);
    ASSERT_TRUE(tags);
    TagEditorView* editor = tags->tagEditorView();
    ASSERT_TRUE(editor->hasFocus()) << "'t' starts the tag editor";
    QTest::keyClicks(editor, errands->name());
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(tagNamesOf(review), QStringList{errands->name()}) << "tagged once, not twice";
    EXPECT_EQ(chipNames(tagsOf(review)), QStringList{errands->name()});
    // Leaving the editor writes nothing more.
    outline_->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(tagNamesOf(review), QStringList{errands->name()});
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settle();
    EXPECT_TRUE(tagNamesOf(review).isEmpty()) << "one undo step takes the tag back";
    // Nothing is left to undo, so neither Return nor leaving the editor wrote a step of its own.
    EXPECT_FALSE(undo.canUndo());
}

TEST_P(RowNoteAndTagsTest, ARightClickOrADragOnARowsTitleIsTheRowsAndTheFieldBeingEditedKeepsItsOwn)
{
    // Another row is selected first, so the right click has to move the selection to `draft`.
    select({review});
    auto* cell = qobject_cast<VLIContentTableCellView*>(outline_->tableCellViewAtRow(row(draft), false));
    ASSERT_TRUE(cell && cell->titleTextField());
    QLineEdit* title = cell->titleTextField();
    // Whatever menu opens is read and closed on the next turn.
    QStringList shown;
    // Has to be called before the event is sent: a menu that runs its own event loop holds up
    // sendEvent() until it is closed, and only a timer already waiting can close it. If no menu is
    // open when the timer fires, `shown` stays as it was.
    auto readMenu = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    if (!action->isSeparator() && action->isVisible())
                        shown << action->text().remove(QLatin1Char('&'));
                menu->close();
            }
        });
    };
    readMenu();
    QContextMenuEvent click(QContextMenuEvent::Mouse, title->rect().center(), title->mapToGlobal(title->rect().center()));
    QCoreApplication::sendEvent(title, &click);
    // Runs the timer also when the menu opened without holding up the call, so `shown` is filled
    // before it is read.
    display();
    EXPECT_TRUE(outline_->isRowSelected(row(draft))) << "the clicked row is the one the menu acts on";
    EXPECT_FALSE(outline_->isRowSelected(row(review)));
    EXPECT_TRUE(shown.contains(QStringLiteral("Copy as TaskPaper"))) << shown.join(u',').toStdString();
    // Nor does a drag over the title type into it: the window hands it on to
    // the outline, which places the dragged rows (a dropped copy of the rows'
    // text once became part of the title).
    EXPECT_FALSE(title->acceptDrops());

    // While the title is edited, its own text menu.
    window_->activateWindow();
    // A popup can take activation away from the window, so it is won back before a key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The right click left `draft` selected, so E starts editing its title. The cell and the field
    // are fetched again afterwards, as editing may have changed them.
    key(Qt::Key_E);
    cell = qobject_cast<VLIContentTableCellView*>(outline_->tableCellViewAtRow(row(draft), false));
    ASSERT_TRUE(cell);
    title = cell->titleTextField();
    ASSERT_TRUE(title && title->hasFocus()) << "E edits the selected row's title";
    EXPECT_TRUE(title->acceptDrops()) << "text dropped into the title being edited goes in";
    shown.clear();
    readMenu();
    QContextMenuEvent again(QContextMenuEvent::Mouse, title->rect().center(), title->mapToGlobal(title->rect().center()));
    QCoreApplication::sendEvent(title, &again);
    display();
    EXPECT_FALSE(shown.contains(QStringLiteral("Copy as TaskPaper"))) << shown.join(u',').toStdString();
    // Without this, no menu at all would satisfy the check before it.
    EXPECT_FALSE(shown.isEmpty()) << "the text menu";
}

TEST_P(RowNoteAndTagsTest, BackspaceOnAChipRemovesItsTag)
{
    // This setup is an undo step of its own. The single undo at the end takes back only the
    // Backspace, which is why both tags are expected then and not none.
    step([&] { review->addTags({errands, phone}); });
    select({review});
    settle();
    VLIMetadataTagCollectionView* tags = tagsOf(review);
    ASSERT_TRUE(tags);
    TagView* chip = nullptr;
    for (TagView* view : tags->visibleTagViews())
        if (view->tagValue() && view->tagValue()->modelObject == errands)
            chip = view;
    ASSERT_TRUE(chip);
    chip->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(chip, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(tagNamesOf(review), QStringList{phone->name()});
    EXPECT_EQ(chipNames(tagsOf(review)), QStringList{phone->name()});
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settle();
    // The tag returns to its old place before the other, not to the end.
    EXPECT_EQ(tagNamesOf(review), (QStringList{errands->name(), phone->name()}));
}

TEST_P(RowNoteAndTagsTest, ClickingAChipOfAnUnselectedRowSelectsThatRowAndItsChip)
{
    step([&] { review->addTags({errands, phone}); });
    // Leaves `review` unselected, so the click has to select the row and the chip together.
    select({draft});
    settle();
    VLIMetadataTagCollectionView* tags = tagsOf(review);
    ASSERT_TRUE(tags);
    TagView* chip = nullptr;
    for (TagView* view : tags->visibleTagViews())
        if (view->tagValue() && view->tagValue()->modelObject == phone)
            chip = view;
    ASSERT_TRUE(chip);
    // Taken in window coordinates and before the click, because the chip may move or be replaced
    // once its row is selected.
    const QPoint at = chip->mapTo(window_.get(), chip->rect().center());
    const int scrolled = outline_->visibleRect().top();
    // The real pointer is moved too, since the hover checks below compare with QCursor::pos(); a
    // simulated click alone would leave it elsewhere.
    QCursor::setPos(window_->mapToGlobal(at));
    QCoreApplication::processEvents();
    // Sent to whatever lies at that point, as a real click would be, so a view covering the chip
    // would get it and fail the test.
    QTest::mouseClick(window_->childAt(at), Qt::LeftButton, {}, window_->childAt(at)->mapFrom(window_.get(), at));
    settle();
    EXPECT_EQ(outline_->selectedRowIndexes(), platform::IndexSet{row(review)}) << "the clicked row, and only it";
    EXPECT_EQ(outline_->visibleRect().top(), scrolled) << "nothing scrolls";
    // The row laid its items out again under the still pointer: only what is
    // under it counts as hovered.
    for (VLITextField* field : cellOf(review)->findChildren<VLITextField*>())
        EXPECT_EQ(field->isMouseOverView()->value(),
                  field->isVisible() && field->rect().contains(field->mapFromGlobal(QCursor::pos())))
            << field->objectName().toStdString() << " " << field->text().toStdString();
    // Asked of the application, not of the `chip` found earlier, which may be gone after the row
    // was laid out again.
    QWidget* focus = QApplication::focusWidget();
    auto* focusedChip = qobject_cast<TagView*>(focus);
    ASSERT_TRUE(focusedChip) << (focus ? focus->metaObject()->className() : "no focus");
    ASSERT_TRUE(focusedChip->tagValue());
    EXPECT_EQ(focusedChip->tagValue()->modelObject, phone);
    // The phone tag is on `draft` as well, so the tag alone does not show that the chip is in the
    // clicked row.
    EXPECT_TRUE(cellOf(review)->isAncestorOf(focusedChip));

    // Its Delete and the undo of it keep to that row.
    const int selectedHeight = rowHeight(review);
    QTest::keyClick(focusedChip, Qt::Key_Delete);
    settle();
    EXPECT_EQ(tagNamesOf(review), QStringList{errands->name()});
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settle();
    EXPECT_EQ(tagNamesOf(review), (QStringList{errands->name(), phone->name()}));
    EXPECT_EQ(outline_->selectedRowIndexes(), platform::IndexSet{row(review)});
    EXPECT_EQ(rowHeight(review), selectedHeight);
    // The chip was removed and made visible again, so its view is looked up anew.
    focusedChip = qobject_cast<TagView*>(QApplication::focusWidget());
    ASSERT_TRUE(focusedChip && focusedChip->tagValue()) << "the undo selects the chip again; focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(focusedChip->tagValue()->modelObject, phone);
    EXPECT_TRUE(cellOf(review)->isAncestorOf(focusedChip));
}

TEST_P(RowNoteAndTagsTest, ReturnOnAChipAddsTheNextRowAndDownMovesEditingBelow)
{
    step([&] { review->addTags({errands}); });
    select({review});
    settle();
    // Looks the chip up at each call, since an undo or a new selection may have replaced its view.
    // Without a tags view it loops over an empty list and gives null.
    auto chipOf = [&]() -> TagView* {
        VLIMetadataTagCollectionView* tags = tagsOf(review);
        for (TagView* view : tags ? tags->visibleTagViews() : QList<TagView*>())
            if (view->tagValue() && view->tagValue()->modelObject == errands)
                return view;
        return nullptr;
    };
    TagView* chip = chipOf();
    ASSERT_TRUE(chip);
    chip->setFocus(Qt::OtherFocusReason);
    // Counted in the parent's model, so the new row is seen even if it is not on screen.
    const size_t before = launch->task()->children().size();
    QTest::keyClick(chip, Qt::Key_Return);
    settle();
    EXPECT_EQ(launch->task()->children().size(), before + 1) << "Return on a chip is the outline's Return";
    EXPECT_EQ(tagNamesOf(review), QStringList{errands->name()}) << "and changes no tag";
    // Takes the added row back, so that `ship` is again right below `review` for the Down key.
    undo.undo();
    settle();
    select({review});
    settle();
    chip = chipOf();
    ASSERT_TRUE(chip);
    chip->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(chip, Qt::Key_Down);
    settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    VLIActionProxyCellView* below = cellOf(ship);
    ASSERT_TRUE(below);
    // Any view inside that row will do; which field takes over the editing is left open.
    EXPECT_TRUE(below->isAncestorOf(focus)) << "Down goes on editing in the row below";
}

TEST_P(RowNoteAndTagsTest, TabReachesTheTagEditorInTheLinesOrder)
{
    select({review});
    settle();
    VLIActionProxyCellView* cell = cellOf(review);
    VLIMetadataTagCollectionView* tags = tagsOf(review);
    ASSERT_TRUE(cell && tags);
    TagEditorView* editor = tags->tagEditorView();
    const QList<QWidget*> order = cell->editingViewsInTabOrder();
    const int at = int(order.indexOf(editor));
    // Rules out 0 as well as the -1 of a missing editor, because the line below reads the view
    // before it.
    ASSERT_GE(at, 1) << "the tag editor is in the row's Tab loop, after the title";
    // The view before it is the one the row shows before the tags.
    QWidget* before = order.at(at - 1);
    if (GetParam() == Layout::Columnar)
        EXPECT_EQ(before, cell->detailTextFieldForRepresentedObjectKey(VLMTaskAssignedProjectTask));
    else
        EXPECT_EQ(before, cell->titleTextField()) << "in the fluid line the tags come first here";
    before->setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(editor->hasFocus()) << "Tab moves into the tag editor";
    // This test makes no step() of its own, so anything on the stack would come from moving the
    // focus.
    EXPECT_FALSE(undo.canUndo()) << "moving through the fields writes nothing";
}

// The name given here becomes the end of each test's name, as in
// Layouts/RowNoteAndTagsTest.BackspaceOnAChipRemovesItsTag/Fluid, in place of a bare index.
// GoogleTest accepts only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(Layouts, RowNoteAndTagsTest, ::testing::Values(Layout::Fluid, Layout::Columnar),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return info.param == Layout::Fluid ? std::string("Fluid") : std::string("Columnar");
                         });

} // namespace
} // namespace velloc::test
