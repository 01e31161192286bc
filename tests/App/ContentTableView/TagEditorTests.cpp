// The inline tag editor as a person types into it (offscreen, real keys,
// the real completion list over a real store's tags): a prefix lists the
// matching tags regardless of letter case and accents, tags already there
// are left out, Return assigns the chosen tag through the delegate and
// empties the editor; Delete, Left and Shift+Tab at its edges; its look in
// each display style; its width from the placeholder and the text.

#include "TagViewTestSupport.h"

#include "PlatformUI/TestSupport.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

class TagEditorTest : public ::testing::Test, public StoreDatabase {
protected:
    void SetUp() override
    {
        // A tag with an accent, added as a person would add one.
        undo.beginUndoGrouping();
        cafe = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        cafe->setName(QStringLiteral("Café"));
        cafe->setRank(context->rankAfterLastChild(nullptr, VLMContextEntityName));
        undo.endUndoGrouping();
        context->processPendingChanges();

        host_ = std::make_unique<RecordingTagHost>();
        host_->resize(400, 120);
        editor_ = new TagEditorView(host_.get());
        editor_->setTagEditorDelegate(host_.get());
        editor_->setDataStore(store.get());
        editor_->setTagAppearance(TagAppearance::metadataRow());
        editor_->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
        editor_->move(10, 10);
        editor_->resize(editor_->sizeHint());
        other_ = new QLineEdit(host_.get());
        other_->move(10, 60);
        host_->show();
        host_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
        // The window gave the editor the focus on activation; start idle.
        other_->setFocus();
        ASSERT_FALSE(editor_->isEditing());
        host_->calls.clear();
    }
    void TearDown() override
    {
        editor_->hideCompletionList();
        host_.reset();
        platform::test::runEventLoop();
    }
    void beginEditing()
    {
        editor_->startTextEditingIfNeeded();
        ASSERT_TRUE(editor_->isEditing());
    }
    void type(const QString& text) { QTest::keyClicks(editor_, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(editor_, k, modifiers); }
    std::string shown() const { return joined(completion()->displayedTexts()); }

    VLMContext* cafe = nullptr;
    std::unique_ptr<RecordingTagHost> host_;
    TagEditorView* editor_ = nullptr;
    QLineEdit* other_ = nullptr;
};

TEST_F(TagEditorTest, TypingAPrefixListsTheMatchingTagsWhateverTheCaseAndAccents)
{
    EXPECT_EQ(editor_->entityNames(), QStringList{VLMContextEntityName}) << "tags only";
    EXPECT_TRUE(editor_->canComplete());
    struct Case {
        const char* typed;
        const char* listed;
    };
    const Case cases[] = {
        {"err", "Errands | Errands : Phone"},
        {"ERR", "Errands | Errands : Phone"},
        {"cafe", "Café"},
        {"CAFÉ", "Café"},
        {"wa", "Waiting"},
        {"xq", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        beginEditing();
        editor_->setText(QString());
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(), c.listed);
        if (*c.listed) {
            EXPECT_TRUE(editor_->isCompletionListVisible());
        }
        EXPECT_EQ(QApplication::focusWidget(), editor_) << "the list never takes the focus";
        editor_->hideCompletionList();
    }
}

TEST_F(TagEditorTest, TagsTheActionsHaveAreLeftOut)
{
    editor_->setExcludedObjects({errands});
    beginEditing();
    type(QStringLiteral("err"));
    EXPECT_EQ(shown(), "Errands : Phone");
}

TEST_F(TagEditorTest, ReturnAssignsTheChosenTagThroughTheDelegateAndEmptiesTheEditor)
{
    beginEditing();
    type(QStringLiteral("wai"));
    key(Qt::Key_Return);
    EXPECT_EQ(host_->takeCalls(), "chose Waiting");
    EXPECT_FALSE(editor_->isEditing());
    EXPECT_EQ(str(editor_->text()), "") << "ready for the next tag";

    // Down picks the second match; its whole name goes to the delegate.
    beginEditing();
    type(QStringLiteral("err"));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(host_->takeCalls(), "chose Errands : Phone");
    EXPECT_EQ(str(editor_->text()), "");

    // Return with nothing matching assigns nothing.
    beginEditing();
    type(QStringLiteral("xq"));
    key(Qt::Key_Return);
    EXPECT_EQ(host_->takeCalls(), "");
}

TEST_F(TagEditorTest, DeleteInTheEmptyEditorFirstClosesTheListThenRemovesOneTag)
{
    beginEditing();
    key(Qt::Key_Down); // every tag, nothing typed
    ASSERT_TRUE(editor_->isCompletionListVisible());
    key(Qt::Key_Backspace);
    EXPECT_FALSE(editor_->isCompletionListVisible());
    EXPECT_EQ(host_->takeCalls(), "") << "only the list closed";
    key(Qt::Key_Backspace);
    EXPECT_EQ(host_->takeCalls(), "removeLastTag");
    // A held key repeats: it removes no more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), /*autorep*/ true);
    QApplication::sendEvent(editor_, &repeat);
    EXPECT_EQ(host_->takeCalls(), "");
    // With text, Delete deletes text.
    type(QStringLiteral("ab"));
    editor_->hideCompletionList();
    key(Qt::Key_Backspace);
    EXPECT_EQ(str(editor_->text()), "a");
    EXPECT_EQ(host_->takeCalls(), "");
    // A field that shows no actions has no tag to remove.
    editor_->setText(QString());
    host_->representsObjects = false;
    key(Qt::Key_Backspace);
    EXPECT_EQ(host_->takeCalls(), "");
}

TEST_F(TagEditorTest, LeftAtTheVeryStartSelectsTheLastChipAndShiftTabLeavesTheField)
{
    beginEditing();
    key(Qt::Key_Left);
    EXPECT_EQ(host_->takeCalls(), "selectLastTag");

    // A selection starting at 0 is not the very start: Left moves as usual.
    editor_->setText(QStringLiteral("ab"));
    editor_->setSelection(0, 1);
    key(Qt::Key_Left);
    EXPECT_EQ(host_->takeCalls(), "");
    EXPECT_FALSE(editor_->hasSelectedText());
    editor_->setCursorPosition(2);
    key(Qt::Key_Left);
    EXPECT_EQ(editor_->cursorPosition(), 1);
    EXPECT_EQ(host_->takeCalls(), "");

    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(host_->takeCalls(), "editorFocusPrevious");
}

TEST_F(TagEditorTest, EachDisplayStyleHasItsLook)
{
    const TagAppearance a = *editor_->tagAppearance();
    struct Case {
        unsigned style;
        bool shown;
        const TagColors* colors;
    };
    const Case cases[] = {
        {VLIConditionalDisplayStyleHover, true, &a.editorHoveredTagColors},
        {VLIConditionalDisplayStyleTagEditing, true, &a.editorSelectedTagColors},
        {VLIConditionalDisplayStyleSubdued, true, &a.editorTagColors},
        {VLIConditionalDisplayStyleVisible, true, &a.editorTagColors},
        {VLIConditionalDisplayStyleHidden, false, nullptr},
    };
    unsigned previous = VLIConditionalDisplayStyleVisible;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        editor_->setConditionalDisplayStyle(c.style);
        EXPECT_EQ(host_->takeCalls(), "styleFrom " + std::to_string(previous));
        previous = c.style;
        EXPECT_EQ(editor_->isVisible(), c.shown);
        if (!c.shown) {
            EXPECT_EQ(editor_->borderWidth(), 0);
            continue;
        }
        EXPECT_EQ(editor_->borderColor(), c.colors->border);
        EXPECT_EQ(editor_->backgroundFill(), c.colors->background);
        EXPECT_EQ(editor_->borderWidth(), a.borderWidth);
        EXPECT_EQ(editor_->cornerRadius(), 6);
        // The rounded border as painted, along the top edge.
        QImage image(editor_->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        editor_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor top = image.pixelColor(image.width() / 2, 0);
        EXPECT_GT(top.alpha(), 100);
        EXPECT_NEAR(top.red(), c.colors->border.red(), 40);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corners";
    }
}

TEST_F(TagEditorTest, ItsWidthComesFromThePlaceholderOrTheText)
{
    const TagAppearance a = *editor_->tagAppearance();
    const QFontMetricsF metrics(a.font);
    EXPECT_EQ(str(editor_->placeholderText()), "tag");
    const double p = metrics.horizontalAdvance(QStringLiteral("tag"));
    const double padding = a.padding.left() + a.padding.right();
    EXPECT_EQ(editor_->sizeHint().width(), int(std::ceil(p + 4.0) + padding)) << "idle: the placeholder and the caret";
    EXPECT_EQ(editor_->sizeHint().height(), int(std::ceil(a.chipSizeForText(QStringLiteral("tag")).height())))
        << "as tall as a chip";

    // While editing, the placeholder and the typed text fit beside the drop-down indicator.
    beginEditing();
    const auto textRoom = [&] {
        const QSize size = editor_->sizeHint();
        return size.width() - editor_->textMargins().left() - editor_->textMargins().right();
    };
    EXPECT_GE(textRoom(), p + 4.0);
    EXPECT_GT(editor_->sizeHint().width(), int(std::ceil(p + 4.0) + padding)) << "room for the indicator";
    type(QStringLiteral("Errands and more"));
    EXPECT_GE(textRoom(), metrics.horizontalAdvance(QStringLiteral("Errands and more")) + 4.0);

    // Forced borderless: idle without border or padding; editing restores both.
    editor_->hideCompletionList();
    other_->setFocus();
    ASSERT_FALSE(editor_->isEditing());
    editor_->setShouldForceHideBorderWhenNotEditing(true);
    editor_->updateBorderWidth();
    EXPECT_EQ(editor_->borderWidth(), 0);
    EXPECT_EQ(editor_->titleInsets(), QMarginsF());
    EXPECT_EQ(editor_->sizeHint().width(), int(std::ceil(p + 4.0)));
    beginEditing();
    EXPECT_EQ(editor_->titleInsets(), a.padding) << "at once on focus";
    editor_->updateBorderWidth();
    EXPECT_EQ(editor_->borderWidth(), a.borderWidth);
}

} // namespace
} // namespace velloc::test
