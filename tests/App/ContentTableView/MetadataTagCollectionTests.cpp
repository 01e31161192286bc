// A row's tags item over a real store, in a shown window, driven by keys,
// drags and the editor: chips are reconciled and reused as the tags change;
// what is shown follows the width and the tag limit; Delete and Backspace
// remove a tag and move the focus, undo brings it back selected; choosing a
// tag adds it to the actions that lack it; Home/End move a tag; a dragged
// chip reorders the tags (a drop onto its own place is no change); reading
// tags from a pasteboard never falls back to other data and never creates a
// tag; the display style and the tag limit come from reactive sources.
#include "../Completion/CompletionTestSupport.h"
#include "../Theme/ThemeTestSupport.h"
#include "RowPiecesTestSupport.h"

#include "App/ContentTableView/ConditionalImageView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/TagView.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/VLIMetadataTagCollectionView.h"
#include "App/Tr.h"
#include "Platform/Error.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// Synthetic drag events carry no source: the test says which chip dragged.
class DraggableTagCollection : public VLIMetadataTagCollectionView {
public:
    using VLIMetadataTagCollectionView::VLIMetadataTagCollectionView;
    QObject* source = nullptr;

protected:
    QObject* dragSource(const QDropEvent*) const override { return source; }
};

// A metadata line that counts what its items tell it.
class CountingHost : public QWidget, public VLIMetadataItemHost {
public:
    void updateVisibilityForKey(const QString& key, bool visible) override { visibility.insert(key, visible); }
    void metadataItemNeedsLayout(QWidget*) override { ++layoutRequests; }
    QHash<QString, bool> visibility;
    int layoutRequests = 0;
};

// Counts the pushes of a boolean source.
struct CountingSink : ReactiveBooleanValueSink {
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool) override { ++pushes; }
    int pushes = 0;
};

std::vector<std::string> names(const std::vector<VLMContext*>& tags)
{
    std::vector<std::string> result;
    for (VLMContext* tag : tags)
        result.push_back(tag->name().toStdString());
    return result;
}

class MetadataTagCollection : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.undo.beginUndoGrouping();
        for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) {
            auto* tag = static_cast<VLMContext*>(db.context->insertNewObjectForEntityForName(VLMContextEntityName));
            tag->setName(QString::fromLatin1(name));
            tag->setRank(db.context->rankAfterLastChild(nullptr, VLMContextEntityName));
            extra.push_back(tag);
        }
        alpha = extra[0], beta = extra[1], gamma = extra[2], delta = extra[3];
        task = db.paint;
        task->setOrderedTags({alpha, beta, gamma});
        db.undo.endUndoGrouping();
        db.context->processPendingChanges();
        db.undo.removeAllActions();

        window.resize(600, 60);
        elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(0, 35, 100, 20);
        tags = new DraggableTagCollection(&window);
        tags->setStyle(TagCollectionViewStyle::Fluid);
        tags->setTruncationEnabled(true);
        tags->setGeometry(0, 0, 600, 24);
        tags->setRepresentedObject(task);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        elsewhere->setFocus();
        settle();
    }
    void TearDown() override { TagView::setDragPerformer(nullptr); }

    // The layout pass the collection asked for, and the deleted chips gone.
    void settle()
    {
        tags->layoutNow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QList<VLMContext*> shownTags() const
    {
        QList<VLMContext*> shown;
        for (TagView* chip : tags->visibleTagViews())
            shown.append(chip->tagValue()->modelObject);
        return shown;
    }
    // A change the test makes, settled and not undoable.
    void change(const std::function<void()>& edit)
    {
        db.undo.beginUndoGrouping();
        edit();
        db.undo.endUndoGrouping();
        db.undo.removeAllActions();
    }
    void setTags(VLMTask* t, const std::vector<VLMContext*>& order)
    {
        change([&] { t->setOrderedTags(order); });
    }
    TagView* chipOf(VLMContext* tag, bool partial = false) const { return tags->tagViewForTag(Tag{tag, partial}); }
    // The collection shows the chips `fresh` (a new one over the same
    // actions, laid out) shows: the same tags, names, places and pixels.
    void expectChipsShownAlike(QWidget& freshField, const char* what)
    {
        auto& fresh = static_cast<VLIMetadataTagCollectionView&>(freshField);
        const QList<TagView*> shown = tags->visibleTagViews(), expected = fresh.visibleTagViews();
        ASSERT_EQ(shown.size(), expected.size()) << what;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->tagValue(), expected[i]->tagValue()) << what;
            EXPECT_EQ(shown[i]->text(), expected[i]->text()) << what;
            EXPECT_EQ(shown[i]->text(), shown[i]->tagValue()->modelObject->uniqueHierarchicalSuffix()) << what;
            EXPECT_EQ(shown[i]->accessibleName(), expected[i]->accessibleName()) << what;
            EXPECT_EQ(shown[i]->geometry(), expected[i]->geometry()) << what;
        }
        // Hover colours, which follow the pointer wherever earlier tests
        // left it, are not what is compared.
        for (QWidget* field : {static_cast<QWidget*>(tags), &freshField})
            for (TagView* chip : field->findChildren<TagView*>())
                chip->mouseTrackerDidExit();
        EXPECT_EQ(tags->grab().toImage(), fresh.grab().toImage()) << what;
    }
    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, k, modifiers);
        settle();
    }

    test::StoreDatabase db;
    std::vector<VLMContext*> extra;
    VLMContext *alpha = nullptr, *beta = nullptr, *gamma = nullptr, *delta = nullptr;
    VLMTask* task = nullptr;
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    DraggableTagCollection* tags = nullptr;
};

TEST_F(MetadataTagCollection, ChipsAreReconciledAndReusedAsTagsChange)
{
    ASSERT_EQ(shownTags(), (QList<VLMContext*>{alpha, beta, gamma}));
    EXPECT_TRUE(tags->hasTags()->value());
    QPointer<TagView> a = chipOf(alpha), b = chipOf(beta), c = chipOf(gamma);
    CountingSink hasTagsPushes;
    tags->hasTags()->addBooleanValueSink(&hasTagsPushes);

    setTags(task, {gamma, alpha, beta, delta});
    settle();
    EXPECT_EQ(shownTags(), (QList<VLMContext*>{gamma, alpha, beta, delta}));
    EXPECT_EQ(chipOf(alpha), a.data());
    EXPECT_EQ(chipOf(beta), b.data());
    EXPECT_EQ(chipOf(gamma), c.data());
    // In their new order, left to right.
    EXPECT_LT(c->geometry().left(), a->geometry().left());
    EXPECT_LT(b->geometry().right(), chipOf(delta)->geometry().left());

    setTags(task, {alpha});
    settle();
    EXPECT_EQ(shownTags(), (QList<VLMContext*>{alpha}));
    EXPECT_EQ(chipOf(alpha), a.data());
    // The chips of removed tags are hidden and stand for no tag any more.
    for (const QPointer<TagView>& gone : {b, c}) {
        ASSERT_FALSE(gone.isNull()) << "kept for the next tags";
        EXPECT_TRUE(gone->isHidden());
        EXPECT_FALSE(tags->allTagViews().contains(gone.data()));
    }
    EXPECT_EQ(chipOf(beta), nullptr);
    EXPECT_EQ(chipOf(gamma), nullptr);
    EXPECT_EQ(hasTagsPushes.pushes, 0) << "relayouts with tags do not toggle hasTags";

    // Another action shows the same tag partially: another chip, in the
    // partial colours (an outline, no fill), taken from the spares.
    ASSERT_TRUE(a->currentTagColors() && a->currentTagColors()->background);
    const qsizetype chipWidgets = tags->findChildren<TagView*>().size();
    tags->setRepresentedObjects({task, db.taxes});
    settle();
    EXPECT_EQ(chipOf(alpha), nullptr);
    TagView* partial = chipOf(alpha, true);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(shownTags(), (QList<VLMContext*>{alpha}));
    ASSERT_TRUE(partial->currentTagColors());
    EXPECT_FALSE(partial->currentTagColors()->background) << "partial colours";
    EXPECT_EQ(tags->findChildren<TagView*>().size(), chipWidgets) << "no chip was made";

    setTags(task, {});
    tags->setRepresentedObject(task);
    settle();
    EXPECT_TRUE(tags->visibleTagViews().isEmpty());
    EXPECT_FALSE(tags->hasTags()->value());
    EXPECT_EQ(hasTagsPushes.pushes, 1);
    EXPECT_FALSE(tags->tagIconView()->isHidden()) << "an empty row shows the tag icon";
    EXPECT_EQ(tags->tagEditorView()->placeholderText().isEmpty(), false);
}

// What a recycled row does: it lets go of its action and shows another's
// tags with the chips it has, never with one a person is working with.
TEST_F(MetadataTagCollection, ARowShowsAnotherActionsTagsWithTheChipsItHas)
{
    setTags(db.taxes, {delta, gamma});
    const qsizetype chipWidgets = tags->findChildren<TagView*>().size();
    tags->setRepresentedObject(nullptr);
    settle();
    EXPECT_TRUE(tags->visibleTagViews().isEmpty());
    for (TagView* chip : tags->findChildren<TagView*>())
        EXPECT_FALSE(chip->isVisible()) << "no chip of the last action stays shown";

    tags->setRepresentedObject(db.taxes);
    settle();
    ASSERT_EQ(shownTags(), (QList<VLMContext*>{delta, gamma}));
    EXPECT_EQ(tags->findChildren<TagView*>().size(), chipWidgets) << "no chip was made";
    const QObjectList& kids = tags->children();
    qsizetype previous = -1;
    for (TagView* chip : tags->visibleTagViews()) {
        EXPECT_TRUE(chip->isVisible());
        const QString name = chip->tagValue()->modelObject->uniqueHierarchicalSuffix();
        EXPECT_EQ(chip->text(), name);
        EXPECT_EQ(chip->accessibleName(), name);
        EXPECT_FALSE(chip->shouldTruncateText());
        // Screen readers read the chips in the order they stand among the children.
        EXPECT_GT(kids.indexOf(chip), previous) << name.toStdString();
        previous = kids.indexOf(chip);
    }
    EXPECT_LT(chipOf(delta)->geometry().right(), chipOf(gamma)->geometry().left());
    // The chips cover what the last action's chips showed: nothing of it is
    // painted. Hover colours, which follow the pointer wherever earlier tests
    // left it, are not what is compared.
    const auto unhovered = [](QWidget* field) {
        for (TagView* chip : field->findChildren<TagView*>())
            chip->mouseTrackerDidExit();
    };
    unhovered(tags);
    const QImage shown = tags->grab().toImage();
    auto* fresh = new DraggableTagCollection(&window);
    fresh->setStyle(TagCollectionViewStyle::Fluid);
    fresh->setTruncationEnabled(true);
    fresh->setGeometry(0, 30, 600, 24);
    fresh->setRepresentedObject(db.taxes);
    fresh->show();
    fresh->layoutNow();
    QCoreApplication::processEvents();
    unhovered(fresh);
    EXPECT_EQ(fresh->grab().toImage(), shown) << "as a field made for the action paints it";

    // A selected chip is not handed another tag: the person is working with it.
    QPointer<TagView> selected = chipOf(gamma);
    selected->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(selected->isSelected());
    setTags(db.taxes, {alpha});
    settle();
    EXPECT_NE(chipOf(alpha), selected.data());
    EXPECT_TRUE(selected.isNull() || !selected->isVisible());
}

// A row cell going into and out of the reuse pool keeps its chips as they
// are until its next action is filled in: none is hidden only to be shown
// again, and the next action's tags are what the row then shows.
TEST_F(MetadataTagCollection, ARecycledRowKeepsItsChipsUntilItsNextActionComes)
{
    setTags(db.taxes, {delta, gamma, beta});
    struct Counter : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            hides += event->type() == QEvent::Hide;
            return false;
        }
    } counter;
    const QList<TagView*> chips = tags->visibleTagViews();
    ASSERT_EQ(chips.size(), 3);
    for (TagView* chip : chips)
        chip->installEventFilter(&counter);

    tags->letGoOfRepresentedObjectsForReuse();
    EXPECT_TRUE(tags->representedObjects().isEmpty()) << "nothing of the last action is held";
    // The recycled row is resized before it is filled.
    tags->resize(tags->width() - 40, tags->height());
    settle();
    EXPECT_EQ(tags->visibleTagViews(), chips);
    tags->setRepresentedObject(db.taxes);
    settle();
    EXPECT_EQ(shownTags(), (QList<VLMContext*>{delta, gamma, beta}));
    // The same chips: Beta's and Gamma's as they were, Alpha's handed Delta.
    const QList<TagView*> now = tags->visibleTagViews();
    EXPECT_EQ(QSet<TagView*>(now.begin(), now.end()), QSet<TagView*>(chips.begin(), chips.end()));
    EXPECT_EQ(counter.hides, 0);
    for (TagView* chip : chips)
        EXPECT_EQ(chip->text(), chip->tagValue()->modelObject->uniqueHierarchicalSuffix());

    // Letting go for good (the public way) takes the chips away.
    tags->letGoOfRepresentedObjectsForReuse();
    tags->setRepresentedObject(nullptr);
    settle();
    EXPECT_TRUE(tags->visibleTagViews().isEmpty());
    for (TagView* chip : tags->findChildren<TagView*>())
        EXPECT_FALSE(chip->isVisible());
}

// Spares are bounded: a field that showed many tags keeps a few chips.
TEST_F(MetadataTagCollection, AFieldKeepsAFewSpareChips)
{
    std::vector<VLMContext*> many;
    change([&] {
        for (int i = 0; i < 20; ++i) {
            auto* tag = static_cast<VLMContext*>(db.context->insertNewObjectForEntityForName(VLMContextEntityName));
            tag->setName(QStringLiteral("T%1").arg(i));
            tag->setRank(db.context->rankAfterLastChild(nullptr, VLMContextEntityName));
            many.push_back(tag);
        }
        task->setOrderedTags(many);
    });
    db.context->processPendingChanges();
    settle();
    ASSERT_EQ(tags->allTagViews().size(), 20);
    setTags(task, {});
    settle();
    EXPECT_LE(tags->findChildren<TagView*>().size(), 12) << "the slug and a few spares, not twenty chips";
    setTags(task, many);
    settle();
    EXPECT_EQ(tags->allTagViews().size(), 20);
}

TEST_F(MetadataTagCollection, ShownChipsFollowTheWidthAndTheTagLimit)
{
    setTags(task, {alpha, beta, gamma, delta});
    settle();
    const int chipWidth = chipOf(alpha)->sizeHint().width();
    const int editorWidth = tags->tagEditorView()->sizeHint().width();
    const int full = tags->sizeHint().width();
    const int slugWidth = tags->truncationTagView()->sizeHint().width();
    const struct {
        const char* name;
        int width;
        std::optional<int> limit;
        int shown; // -1: some but not all
        bool ellipsis;
    } cases[] = {
        {"room for all", full + 10, std::nullopt, 4, false},
        {"limit 2 with room for all", full + 10, 2, 2, true},
        {"limit 4 of four", full + 10, 4, 4, false},
        {"limit 0 is no limit", full + 10, 0, 4, false},
        {"a little short", full - chipWidth / 2, std::nullopt, -1, true},
        {"room for … and the editor only", 1 + slugWidth + 2 + editorWidth + 4, std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tags->setTagLimit(c.limit);
        tags->resize(c.width, 24);
        settle();
        const qsizetype shown = tags->visibleTagViews().size();
        if (c.shown >= 0)
            EXPECT_EQ(shown, c.shown);
        else
            EXPECT_TRUE(shown > 0 && shown < 4) << shown;
        EXPECT_EQ(tags->truncationTagView()->isVisible(), c.ellipsis);
        // A prefix of the tags, each chip inside the collection; hidden ones really hidden.
        for (qsizetype i = 0; i < 4; ++i) {
            TagView* chip = tags->allTagViews()[i];
            EXPECT_EQ(chip->isVisible(), i < shown) << i;
            if (i < shown && c.width < full) {
                EXPECT_LE(chip->geometry().right(), c.width);
            }
        }
        if (c.width < full) {
            EXPECT_LE(tags->tagEditorView()->geometry().right(), c.width);
            if (c.ellipsis) {
                EXPECT_LE(tags->truncationTagView()->geometry().right(), c.width);
            }
        }
    }
    // Widening again brings the hidden chips back.
    tags->setTagLimit(std::nullopt);
    tags->resize(full + 10, 24);
    settle();
    EXPECT_EQ(tags->visibleTagViews().size(), 4);
    EXPECT_FALSE(tags->truncationTagView()->isVisible());
}

TEST_F(MetadataTagCollection, TheEllipsisMenuShowsAndRemovesHiddenTagsToo)
{
    tags->setTagLimit(1);
    settle();
    ASSERT_EQ(shownTags(), (QList<VLMContext*>{alpha}));
    ASSERT_TRUE(tags->truncationTagView()->isVisible());
    std::unique_ptr<QMenu> menu(tags->truncationTagView()->makeMenu());
    ASSERT_TRUE(menu);
    QStringList titles;
    auto itemWithTitle = [&](const QString& title) -> QAction* {
        for (QAction* action : menu->actions())
            if (auto* item = qobject_cast<platform::MenuItem*>(action); item && item->title() == title)
                return item;
        return nullptr;
    };
    for (QAction* action : menu->actions()) {
        auto* item = qobject_cast<platform::MenuItem*>(action);
        titles.append(item ? item->title() : QString());
    }
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(),
              "Show “Alpha” in Tags|Show “Beta” in Tags|Show “Gamma” in Tags||"
              "Remove “Alpha” from Action|Remove “Beta” from Action|Remove “Gamma” from Action");

    VLMContext* revealed = nullptr;
    QObject::connect(tags, &TagCollectionView::gotoTagRequested, [&](VLMContext* tag) { revealed = tag; });
    ASSERT_NE(itemWithTitle(QStringLiteral("Show “Beta” in Tags")), nullptr);
    itemWithTitle(QStringLiteral("Show “Beta” in Tags"))->trigger();
    EXPECT_EQ(revealed, beta);

    ASSERT_NE(itemWithTitle(QStringLiteral("Remove “Gamma” from Action")), nullptr);
    itemWithTitle(QStringLiteral("Remove “Gamma” from Action"))->trigger();
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta}));
    // The focus was aimed at the hidden chip before it: it stays where it was.
    EXPECT_NE(QApplication::focusWidget(), chipOf(beta));
    db.undo.undo();
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta, gamma}));
}

TEST_F(MetadataTagCollection, DeleteKeysRemoveATagAndMoveTheFocus)
{
    const struct {
        const char* name;
        std::vector<VLMContext*> before;
        VLMContext* removed;
        Qt::Key key;
        VLMContext* focusedAfter; // none: the editor
    } cases[] = {
        {"middle, Backspace: the chip before", {alpha, beta, gamma}, beta, Qt::Key_Backspace, alpha},
        {"middle, Delete: the chip after", {alpha, beta, gamma}, beta, Qt::Key_Delete, gamma},
        {"first, Backspace: the next chip", {alpha, beta, gamma}, alpha, Qt::Key_Backspace, beta},
        {"only chip, Backspace: the editor", {alpha}, alpha, Qt::Key_Backspace, nullptr},
        {"only chip, Delete: the editor", {alpha}, alpha, Qt::Key_Delete, nullptr},
        {"last, Delete: the editor", {alpha, beta}, beta, Qt::Key_Delete, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTags(task, c.before);
        elsewhere->setFocus();
        settle();
        TagView* chip = chipOf(c.removed);
        ASSERT_NE(chip, nullptr);
        chip->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(chip->isSelected());
        key(chip, c.key);
        std::vector<VLMContext*> expected = c.before;
        expected.erase(std::find(expected.begin(), expected.end(), c.removed));
        EXPECT_EQ(names(task->orderedTags()), names(expected));
        QWidget* wanted = c.focusedAfter ? static_cast<QWidget*>(chipOf(c.focusedAfter)) : tags->tagEditorView();
        EXPECT_EQ(QApplication::focusWidget(), wanted);
    }
}

TEST_F(MetadataTagCollection, UndoingARemovalPutsTheTagBackAndSelectsItsChip)
{
    chipOf(beta)->setFocus(Qt::MouseFocusReason);
    key(chipOf(beta), Qt::Key_Backspace);
    ASSERT_EQ(names(task->orderedTags()), names({alpha, gamma}));
    EXPECT_EQ(db.undo.undoActionName(), Tr::tr("Remove Tag"));
    elsewhere->setFocus();

    db.undo.undo();
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta, gamma}));
    ASSERT_NE(chipOf(beta), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), chipOf(beta));
    db.undo.redo();
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, gamma}));
}

TEST_F(MetadataTagCollection, ChoosingATagAddsItToTheActionsThatLackIt)
{
    setTags(task, {alpha});
    setTags(db.taxes, {beta, alpha});
    setTags(db.groceries, {});
    tags->setRepresentedObjects({task, db.taxes, db.groceries});
    settle();
    // Alpha is on two of three: partial, as is Beta.
    ASSERT_NE(chipOf(alpha, true), nullptr);
    ASSERT_NE(chipOf(beta, true), nullptr);

    tags->tagEditorViewDidChooseTagNamed(tags->tagEditorView(), QStringLiteral("Alpha"));
    settle();
    EXPECT_EQ(names(db.groceries->orderedTags()), names({alpha}));
    EXPECT_EQ(names(db.taxes->orderedTags()), names({beta, alpha})) << "an action that has it keeps its order";
    EXPECT_NE(chipOf(alpha, false), nullptr) << "now shown in full";
    EXPECT_EQ(chipOf(alpha, true), nullptr);

    db.undo.undo();
    settle();
    EXPECT_TRUE(db.groceries->orderedTags().empty());
    EXPECT_NE(chipOf(alpha, true), nullptr);

    // Names that name nothing add nothing, and never make a tag.
    const size_t tagCount = db.context->registeredObjectCount(VLMContextEntityName);
    for (const QString& name : {QString(), QStringLiteral("Nonexistent")}) {
        tags->tagEditorViewDidChooseTagNamed(tags->tagEditorView(), name);
        settle();
    }
    EXPECT_TRUE(db.groceries->orderedTags().empty());
    EXPECT_EQ(db.context->registeredObjectCount(VLMContextEntityName), tagCount);
    EXPECT_FALSE(db.undo.canUndo());
}

TEST_F(MetadataTagCollection, TypingATagNameInTheEditorAddsIt)
{
    TagEditorView* editor = tags->tagEditorView();
    ASSERT_TRUE(editor->canComplete());
    editor->startTextEditingIfNeeded();
    QTest::keyClicks(editor, QStringLiteral("delt"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta, gamma, delta}));
    ASSERT_TRUE(db.undo.canUndo());
    db.undo.undo();
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta, gamma}));

    // Left at the start of the empty editor selects the last chip shown.
    editor->clear();
    editor->startTextEditingIfNeeded();
    key(editor, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), chipOf(gamma));
    // Backspace in the empty editor removes the last tag.
    editor->startTextEditingIfNeeded();
    key(editor, Qt::Key_Backspace);
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta}));
}

TEST_F(MetadataTagCollection, ShiftTabLeavesTheWholeField)
{
    auto* before = new QLineEdit(&window);
    before->setGeometry(110, 35, 100, 20);
    before->show();
    QWidget::setTabOrder(before, tags->tagEditorView());
    for (QWidget* start : {static_cast<QWidget*>(chipOf(gamma)), static_cast<QWidget*>(tags->tagEditorView())}) {
        start->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), start);
        key(start, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(tags->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(MetadataTagCollection, ABackgroundClickStartsEditingOnlyWhereAsked)
{
    const struct {
        const char* name;
        TagCollectionViewStyle style;
        bool startsEditing;
    } cases[] = {
        {"inspector", TagCollectionViewStyle::Inspector, true},
        {"row", TagCollectionViewStyle::Fluid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        elsewhere->setFocus();
        tags->setStyle(c.style);
        tags->setStartsEditingOnMouseDown(c.startsEditing);
        settle();
        const QPoint background(tags->width() - 3, tags->height() / 2);
        ASSERT_EQ(tags->childAt(background), nullptr);
        QTest::mouseClick(tags, Qt::LeftButton, {}, background);
        EXPECT_EQ(QApplication::focusWidget() == tags->tagEditorView(), c.startsEditing);
    }
}

TEST_F(MetadataTagCollection, MultiLineHeightCoversEveryLine)
{
    tags->setUsesSingleLineMode(false);
    tags->setTruncationEnabled(false);
    const int oneLine = tags->heightForWidth(2000);
    const int narrow = tags->heightForWidth(chipOf(alpha)->sizeHint().width() + 4);
    EXPECT_GT(narrow, 2 * oneLine) << "one chip a line, then the editor";
    tags->setMinimumNumberOfLinesForMultiLineMode(3);
    EXPECT_GE(tags->heightForWidth(2000), 3 * tags->tagEditorView()->sizeHint().height());
}

TEST_F(MetadataTagCollection, TheEditorKeepsRoomForWhatIsTyped)
{
    TagEditorView* editor = tags->tagEditorView();
    editor->startTextEditingIfNeeded();
    const int before = editor->geometry().width();
    QTest::keyClicks(editor, QStringLiteral("a rather long tag name being typed"));
    settle();
    EXPECT_GT(editor->geometry().width(), before);
    EXPECT_GE(editor->geometry().width(), editor->sizeHint().width());
}

TEST_F(MetadataTagCollection, HomeAndEndMoveATagOnePlace)
{
    chipOf(beta)->setFocus(Qt::MouseFocusReason);
    key(chipOf(beta), Qt::Key_Home);
    EXPECT_EQ(names(task->orderedTags()), names({beta, alpha, gamma}));
    key(chipOf(beta), Qt::Key_Home); // already first: nothing, no beep
    EXPECT_EQ(names(task->orderedTags()), names({beta, alpha, gamma}));
    key(chipOf(alpha), Qt::Key_End);
    EXPECT_EQ(names(task->orderedTags()), names({beta, gamma, alpha}));
    db.undo.undo();
    EXPECT_EQ(names(task->orderedTags()), names({beta, alpha, gamma}));

    // Actions whose tags differ cannot be reordered together.
    setTags(db.taxes, {alpha});
    tags->setRepresentedObjects({task, db.taxes});
    settle();
    const int beeps = platform::Application::shared()->beepCount();
    tags->moveTagRight(alpha);
    EXPECT_EQ(platform::Application::shared()->beepCount(), beeps + 1);
    EXPECT_EQ(names(task->orderedTags()), names({beta, alpha, gamma}));
}

TEST_F(MetadataTagCollection, DraggingAChipReordersTheTags)
{
    QMimeData* dragged = nullptr;
    QObject* draggedFrom = nullptr;
    TagView::setDragPerformer([&](TagView* source, QMimeData* data) {
        draggedFrom = source;
        dragged = data;
    });
    TagView* first = chipOf(alpha);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseMove(first, QPoint(12, 5));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(12, 5));
    ASSERT_EQ(draggedFrom, first);
    ASSERT_NE(dragged, nullptr);
    std::unique_ptr<QMimeData> data(dragged);
    tags->source = draggedFrom;

    auto moveTo = [&](QPoint p) {
        // As a drag arriving over the collection: enter, then move.
        QDragEnterEvent enter(p, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tags, &enter);
        QDragMoveEvent move(p, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tags, &move);
        return move.isAccepted();
    };
    const QRect last = chipOf(gamma)->geometry();
    EXPECT_TRUE(tags->acceptsTagDrop(data.get(), draggedFrom)) << data->formats().join(QLatin1Char(' ')).toStdString();
    const QRect second = chipOf(beta)->geometry();
    // Onto the left half of the chip right after it, or onto itself: nowhere.
    EXPECT_FALSE(moveTo(QPoint(second.left() + 2, second.center().y())));
    EXPECT_FALSE(tags->insertionIndicatorView()->isVisible());
    EXPECT_FALSE(moveTo(first->geometry().center()));
    // Onto the right half of the last chip: after it, the bar at its right edge.
    ASSERT_TRUE(moveTo(QPoint(last.right() - 2, last.center().y())));
    EXPECT_TRUE(tags->insertionIndicatorView()->isVisible());
    EXPECT_NEAR(tags->insertionIndicatorView()->geometry().left(), last.left() + last.width(), 1);

    QDropEvent drop(QPointF(last.right() - 2, last.center().y()), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tags, &drop);
    settle();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(tags->insertionIndicatorView()->isVisible());
    EXPECT_EQ(names(task->orderedTags()), names({beta, gamma, alpha}));
    EXPECT_EQ(shownTags(), (QList<VLMContext*>{beta, gamma, alpha}));
    db.undo.undo();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta, gamma}));

    // Actions with different tag sets refuse every drop.
    setTags(db.taxes, {alpha});
    tags->setRepresentedObjects({task, db.taxes});
    settle();
    tags->source = chipOf(alpha, false) ? chipOf(alpha, false) : draggedFrom;
    EXPECT_FALSE(moveTo(QPoint(last.right() - 2, last.center().y())));
    EXPECT_FALSE(tags->insertionIndicatorView()->isVisible());

    // A drag that is not one of this collection's chips is refused.
    tags->setRepresentedObject(task);
    settle();
    tags->source = elsewhere;
    EXPECT_FALSE(moveTo(QPoint(last.right() - 2, last.center().y())));
}

TEST_F(MetadataTagCollection, InsertingOntoItsOwnPlaceChangesNothing)
{
    const struct {
        const char* name;
        std::vector<VLMContext*> inserted;
        TagInsertionLocation location;
        std::vector<VLMContext*> expected;
    } cases[] = {
        {"just after itself", {beta}, {TagInsertionLocation::Side::After, Tag{beta}}, {alpha, beta, gamma}},
        {"just before itself", {beta}, {TagInsertionLocation::Side::Before, Tag{beta}}, {alpha, beta, gamma}},
        {"after its left neighbour", {beta}, {TagInsertionLocation::Side::After, Tag{alpha}}, {alpha, beta, gamma}},
        {"before the first", {gamma}, {TagInsertionLocation::Side::Before, Tag{alpha}}, {gamma, alpha, beta}},
        {"a new tag after the first", {delta}, {TagInsertionLocation::Side::After, Tag{alpha}}, {alpha, delta, beta, gamma}},
        {"anchor the action lacks: at the end", {delta}, {TagInsertionLocation::Side::Before, Tag{db.errands}}, {alpha, beta, gamma, delta}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTags(task, {alpha, beta, gamma});
        db.undo.removeAllActions();
        tags->insertTags(c.inserted, c.location);
        EXPECT_EQ(names(task->orderedTags()), names(c.expected));
        const std::vector<VLMContext*> unchanged{alpha, beta, gamma};
        EXPECT_EQ(db.undo.canUndo(), c.expected != unchanged);
    }
}

TEST_F(MetadataTagCollection, PastedTagsAreExistingTagsFromThatPasteboardOnly)
{
    const size_t tagCount = db.context->registeredObjectCount(VLMContextEntityName);
    // Copying a tag: one item, its name and its XML.
    tags->copyTag(gamma);
    const QList<platform::PasteboardItem> copied = platform::Pasteboard::general().pasteboardItems();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied[0].stringForType(tagReferencePasteboardType()), QStringLiteral("Gamma"));
    EXPECT_FALSE(copied[0].dataForType(tagXMLContentsPasteboardType()).isEmpty());

    auto item = [](const QString& reference, const QByteArray& xml) {
        platform::PasteboardItem i;
        if (!reference.isNull())
            i.setString(reference, tagReferencePasteboardType());
        if (!xml.isNull())
            i.setData(xml, tagXMLContentsPasteboardType());
        return i;
    };
    const QByteArray gammaXML = tagXMLContentsForTags({gamma});
    const QByteArray foreign = "<?xml version=\"1.0\"?><velloc-tags version=\"1\"><tag id=\"zzz\" name=\"Made Up\"/>"
                               "<tag id=\"nope\" name=\"Delta\"/></velloc-tags>";
    const QByteArray withDTD = "<?xml version=\"1.0\"?><!DOCTYPE velloc-tags [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                               "<velloc-tags><tag name=\"&x;\"/></velloc-tags>";
    const QByteArray huge = QByteArray("<velloc-tags>") + QByteArray(VLITagXMLMaximumBytes, ' ') + "</velloc-tags>";
    const struct {
        const char* name;
        platform::PasteboardItem pasted;
        std::vector<VLMContext*> expected;
        bool error;
    } cases[] = {
        {"reference", item(QStringLiteral("Beta"), {}), {beta}, false},
        {"reference wins over XML", item(QStringLiteral("Beta"), gammaXML), {beta}, false},
        {"unresolved reference: nothing, not the XML", item(QStringLiteral("Nope"), gammaXML), {}, false},
        {"XML by identifier", item({}, gammaXML), {gamma}, false},
        {"foreign XML: only tags we have, by name", item({}, foreign), {delta}, false},
        {"XML with a DTD and an external entity", item({}, withDTD), {}, true},
        {"XML too large", item({}, huge), {}, true},
        {"not XML", item({}, "<velloc-tags><tag"), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        EXPECT_EQ(names(tags->tagsFromPasteboardItem(c.pasted, &error)), names(c.expected));
        EXPECT_EQ(!error.isNull(), c.error);
    }
    EXPECT_EQ(db.context->registeredObjectCount(VLMContextEntityName), tagCount);
}

TEST_F(MetadataTagCollection, DisplayStyleAndTagLimitComeFromTheirSources)
{
    auto style = std::make_shared<test::SettableObjectSource>(QVariant(uint(VLIConditionalDisplayStyleHidden)));
    tags->setConditionalDisplayStyleConditionSource(style);
    EXPECT_TRUE(tags->isHidden());
    EXPECT_TRUE(tags->tagEditorView()->isHidden());
    EXPECT_TRUE(tags->tagIconView()->isHidden());
    style->change(QVariant(uint(VLIConditionalDisplayStyleSubdued)));
    settle();
    EXPECT_FALSE(tags->isHidden());
    EXPECT_FALSE(tags->tagEditorView()->isHidden());

    auto limit = std::make_shared<test::SettableObjectSource>(QVariant(1));
    tags->setConditionalDisplayTagLimitSource(limit);
    settle();
    EXPECT_EQ(tags->visibleTagViews().size(), 1);
    limit->change(QVariant());
    settle();
    EXPECT_EQ(tags->visibleTagViews().size(), 3);
    // A replaced source no longer drives the collection.
    auto other = std::make_shared<test::SettableObjectSource>(QVariant(2));
    tags->setConditionalDisplayTagLimitSource(other);
    limit->change(QVariant(1));
    settle();
    EXPECT_EQ(tags->visibleTagViews().size(), 2);
    EXPECT_EQ(limit->liveSinkCount(), 0u);
}

TEST_F(MetadataTagCollection, RemoveTitleNamesWhatTheTagIsRemovedFrom)
{
    VLMTask* project = db.launch->task();
    const struct {
        const char* name;
        QList<VLMTask*> tasks;
        std::optional<QString> title;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"one action", {task}, Tr::tr("Remove “%1” from Action").arg(QStringLiteral("Alpha"))},
        {"two actions", {task, db.taxes}, Tr::tr("Remove “%1” from Actions").arg(QStringLiteral("Alpha"))},
        {"a project", {project}, Tr::tr("Remove “%1” from Project").arg(QStringLiteral("Alpha"))},
        {"a project and an action", {project, task}, Tr::tr("Remove “%1” from Items").arg(QStringLiteral("Alpha"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tags->setRepresentedObjects(c.tasks);
        EXPECT_EQ(tags->removeMenuItemTitleForTagNamed(QStringLiteral("Alpha")), c.title);
    }
}

TEST_F(MetadataTagCollection, RenamingAShownTagRelaysOutTheLineOnce)
{
    auto* host = new CountingHost;
    host->setParent(&window);
    tags->setMetadataItemHostView(host);
    EXPECT_TRUE(host->visibility.value(VLMTaskOrderedTags));
    settle();
    host->layoutRequests = 0;
    const int before = chipOf(beta)->sizeHint().width();

    change([&] { beta->setName(QStringLiteral("A much longer name for beta")); });
    db.context->processPendingChanges();
    EXPECT_EQ(host->layoutRequests, 1);
    settle();
    EXPECT_GT(chipOf(beta)->sizeHint().width(), before);

    host->layoutRequests = 0;
    change([&] { db.waiting->setName(QStringLiteral("Not shown here")); });
    db.context->processPendingChanges();
    EXPECT_EQ(host->layoutRequests, 0);

    tags->setHiddenRegardlessOfSpaceAvailable(true);
    EXPECT_FALSE(host->visibility.value(VLMTaskOrderedTags));
    tags->setMetadataItemHostView(nullptr);
    delete host;
    // The line is gone; the item does not reach for it.
    tags->setHiddenRegardlessOfSpaceAvailable(false);
}

TEST_F(MetadataTagCollection, TheMeasuredAndShownChipsFollowTheTagsTheirNamesAndTheFont)
{
    // The chips' tags, names and sizes are worked out once for measuring
    // and laying out and kept between layouts: after each change the
    // collection must measure and show what a new one over the same action does.
    VLMContext* other = nullptr;
    change([&] {
        other = static_cast<VLMContext*>(db.context->insertNewObjectForEntityForName(VLMContextEntityName));
        other->setName(QStringLiteral("Other"));
        other->setRank(db.context->rankAfterLastChild(nullptr, VLMContextEntityName));
        beta->setParent(delta);
        db.taxes->setOrderedTags({gamma, delta});
    });
    db.context->processPendingChanges();
    settle();
    QFont larger = tags->font();
    larger.setPointSizeF(larger.pointSizeF() + 4);
    const struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"as set up", [] {}},
        {"a tag added", [&] { setTags(task, {alpha, beta, gamma, delta}); }},
        {"a tag taken off", [&] { setTags(task, {alpha, beta}); }},
        {"a shown tag renamed", [&] { change([&] { alpha->setName(QStringLiteral("A much longer name for alpha")); }); }},
        {"another tag given a shown tag's name", [&] { change([&] { other->setName(QStringLiteral("Beta")); }); }},
        {"a shown tag moved beside its namesake", [&] { change([&] { beta->setParent(nullptr); }); }},
        {"a shown tag moved away again", [&] { change([&] { beta->setParent(gamma); }); }},
        {"another action's tags", [&] { tags->setRepresentedObject(db.taxes); }},
        {"the first action again", [&] { tags->setRepresentedObject(task); }},
        {"a recycled row given another action", [&] {
             tags->letGoOfRepresentedObjectsForReuse();
             tags->setRepresentedObject(db.taxes);
         }},
        {"a recycled row given its action again", [&] {
             tags->letGoOfRepresentedObjectsForReuse();
             tags->setRepresentedObject(task);
         }},
        {"a larger font without an appearance", [&] {
             tags->setTagCollectionAppearance(std::nullopt);
             tags->setFont(larger);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        db.context->processPendingChanges();
        settle();
        const QSize measured = tags->sizeHint();
        DraggableTagCollection fresh(&window);
        fresh.setStyle(TagCollectionViewStyle::Fluid);
        fresh.setTruncationEnabled(true);
        fresh.setGeometry(tags->geometry());
        fresh.setTagCollectionAppearance(tags->tagCollectionAppearance());
        fresh.setFont(tags->font());
        fresh.setRepresentedObject(tags->representedObject());
        fresh.show();
        fresh.layoutNow(); // the editor's placeholder follows the chips laid out
        EXPECT_EQ(measured, fresh.sizeHint()) << step.what;
        EXPECT_EQ(tags->heightForWidth(40), fresh.heightForWidth(40)) << step.what;
        expectChipsShownAlike(fresh, step.what);
    }
    EXPECT_EQ(beta->uniqueHierarchicalSuffix().toStdString(), "Gamma : Beta") << "the move made the shown name longer";
}

TEST_F(MetadataTagCollection, ABaseFontChangeMeasuresAndShowsTheChipsAgain)
{
    // A coordinator of the test's own, as the application's: it tells the
    // font registry's clients when the content base font changes.
    struct OwnCoordinator {
        OwnCoordinator()
        {
            themetest::resetThemePreferences();
            VLIThemeCoordinator::setSharedCoordinator(coordinator.get());
            VLIFontRegistry::setSharedFontRegistry(nullptr);
            VLIFontRegistry::sharedFontRegistry();
        }
        ~OwnCoordinator()
        {
            themetest::resetThemePreferences();
            VLIFontRegistry::setSharedFontRegistry(nullptr);
            VLIThemeCoordinator::setSharedCoordinator(nullptr);
        }
        std::unique_ptr<VLIThemeCoordinator> coordinator = std::make_unique<VLIThemeCoordinator>();
    } own;
    tags->setStyle(TagCollectionViewStyle::Fluid); // in the registry's fonts
    settle();
    // How tall the painted name is: the rows where the label differs from
    // the chip's own colour beside it (the right padding). Chips everywhere
    // share what they painted, so a fresh field is no witness of the font.
    const auto inkHeight = [](TagView* chip) {
        const QImage image = chip->grab().toImage();
        const int right = image.width() - 2;
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QColor beside = image.pixelColor(right, y);
            bool ink = false;
            for (int x = 1; x < right - 2 && !ink; ++x) {
                const QColor c = image.pixelColor(x, y);
                ink = std::abs(c.red() - beside.red()) + std::abs(c.green() - beside.green()) + std::abs(c.blue() - beside.blue()) > 60;
            }
            rows += ink;
        }
        return rows;
    };
    const TAFontDescriptor start = own.coordinator->contentBaseFontDescriptor();
    const int before = chipOf(alpha)->width();
    const int ink = inkHeight(chipOf(alpha));
    ASSERT_GT(ink, 2);
    for (const double size : {start.size() + 6, start.size()}) {
        own.coordinator->setContentBaseFontDescriptor(start.newFontDescriptorWithSize(size));
        settle();
        DraggableTagCollection fresh(&window);
        fresh.setStyle(TagCollectionViewStyle::Fluid);
        fresh.setTruncationEnabled(true);
        fresh.setGeometry(tags->geometry());
        fresh.setRepresentedObject(task);
        fresh.show();
        fresh.layoutNow();
        EXPECT_EQ(tags->sizeHint(), fresh.sizeHint()) << size;
        expectChipsShownAlike(fresh, "a new base font");
        if (size > start.size()) {
            EXPECT_GT(chipOf(alpha)->width(), before) << "a larger font";
            EXPECT_GE(inkHeight(chipOf(alpha)), ink * 3 / 2) << "painted in it";
        }
    }
    EXPECT_EQ(chipOf(alpha)->width(), before) << "the first font again";
    EXPECT_EQ(inkHeight(chipOf(alpha)), ink);
}

TEST_F(MetadataTagCollection, WithoutADatabaseToCompleteFromNoChipsRemain)
{
    ASSERT_EQ(tags->visibleTagViews().size(), 3);
    // The editor has nothing to complete from (a row between databases): the
    // chips shown before do not stay behind, though the action has tags.
    tags->tagEditorView()->setDataStore(nullptr);
    ASSERT_FALSE(tags->tagEditorView()->canComplete());
    tags->setNeedsLayout();
    settle();
    for (TagView* chip : tags->findChildren<TagView*>())
        EXPECT_FALSE(chip->isVisible());
    EXPECT_TRUE(tags->visibleTagViews().isEmpty());
}

TEST_F(MetadataTagCollection, PastingOnAChipInsertsTheCopiedTagAfterIt)
{
    tags->copyTag(delta);
    TagView* first = chipOf(alpha);
    first->setFocus(Qt::MouseFocusReason);
    // What Edit ▸ Paste sends to the focused chip.
    ASSERT_TRUE(first->doTagCommand(QStringLiteral("paste:")));
    settle();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, delta, beta, gamma}));
    EXPECT_EQ(shownTags(), (QList<VLMContext*>{alpha, delta, beta, gamma}));
    db.undo.undo();
    EXPECT_EQ(names(task->orderedTags()), names({alpha, beta, gamma}));
}

} // namespace
} // namespace velloc
