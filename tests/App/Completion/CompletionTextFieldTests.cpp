// The completion field on its own, as a person uses it (offscreen, real key
// events): typing lists the store's projects that match, best first, in the
// shared list under the field, which never takes the focus; Down and Up move
// the choice, Return and Tab take it, a click on a row picks it; Escape
// closes the list before it cancels; what a text names (exact names, paths,
// two projects of one name, None); exclusions; the drop-down indicator.

#include "CompletionTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "PlatformUI/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

struct RecordingDelegate : VLICompletionTextFieldDelegate {
    void completionTextFieldDidSelectMatchValue(VLICompletionTextField*, const QVariant& value) override
    {
        selected.push_back(value);
    }
    std::vector<QVariant> selected;
};

platform::KeyValueObservable* objectOf(const QVariant& value) { return platform::keyValueObjectFromVariant(value); }

class CompletionTextFieldTest : public ::testing::Test, public StoreDatabase {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 200);
        auto* layout = new QVBoxLayout(window_.get());
        field_ = new VLICompletionTextField(window_.get());
        field_->setEntityNames({VLMProjectInfoEntityName});
        field_->setDataStore(store.get());
        field_->setCompletionDelegate(&delegate_);
        other_ = new QLineEdit(window_.get());
        layout->addWidget(field_);
        layout->addWidget(other_);
        layout->addStretch();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        // The other field has the focus until a test clicks into the completing one.
        other_->setFocus();
        ASSERT_FALSE(field_->isEditing());
    }
    void TearDown() override
    {
        field_->hideCompletionList();
        window_.reset();
        platform::test::runEventLoop();
    }
    void beginEditing()
    {
        field_->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(field_->isEditing());
    }
    void type(const QString& text) { QTest::keyClicks(field_, text); }
    void key(Qt::Key k) { QTest::keyClick(field_, k); }
    std::string shown() const { return joined(completion()->displayedTexts()); }
    std::string chosen() const
    {
        const int row = completion()->chosenRow();
        return row < 0 ? "" : str(completion()->displayedTexts().value(row));
    }

    std::unique_ptr<QWidget> window_;
    VLICompletionTextField* field_ = nullptr;
    QLineEdit* other_ = nullptr;
    RecordingDelegate delegate_;
};

TEST_F(CompletionTextFieldTest, TypingListsTheMatchesWhileTheFieldKeepsTheFocus)
{
    beginEditing();
    EXPECT_FALSE(field_->isCompletionListVisible()) << "the list waits for typing";
    type(QStringLiteral("ho"));
    ASSERT_TRUE(field_->isCompletionListVisible());
    // The model's ranking: the name's beginning, shorter path first.
    EXPECT_EQ(shown(), "Home | Work : Home");
    EXPECT_EQ(chosen(), "Home") << "the best match is chosen, so Return takes it";
    EXPECT_EQ(QApplication::focusWidget(), field_) << "the list never takes the focus";
    EXPECT_TRUE(field_->isEditing());
    QWidget* list = completion()->listWindow();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_FALSE(list->isActiveWindow());
    EXPECT_GE(list->geometry().top(), field_->mapToGlobal(QPoint(0, field_->height())).y() - 1) << "under the field";
    // As tall as its two rows, each with room for the text.
    const int textHeight = QFontMetrics(field_->font()).height();
    EXPECT_GE(list->height(), 2 * (textHeight + 4));
    EXPECT_LE(list->height(), 2 * (textHeight + 16));

    // More typing narrows the list; text that matches nothing empties it.
    type(QStringLiteral("me"));
    EXPECT_EQ(shown(), "Home | Work : Home");
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("laun"));
    EXPECT_EQ(shown(), "Work : Launch");
    EXPECT_LE(list->height(), textHeight + 16) << "one match, one row";
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Backspace);
    type(QStringLiteral("hoxq"));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(chosen(), "");
}

TEST_F(CompletionTextFieldTest, DownAndUpMoveTheChoiceAndReturnOrTabTakeIt)
{
    for (Qt::Key commit : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(commit == Qt::Key_Return ? "Return" : "Tab");
        field_->setText(QString());
        delegate_.selected.clear();
        beginEditing();
        PostedNotifications posted(VLICompletionTextFieldDidSelectMatchValueNotification);
        type(QStringLiteral("ho"));
        ASSERT_EQ(shown(), "Home | Work : Home");
        ASSERT_EQ(chosen(), "Home");
        key(Qt::Key_Down);
        EXPECT_EQ(chosen(), "Work : Home");
        key(Qt::Key_Down);
        EXPECT_EQ(chosen(), "Work : Home") << "the choice stops at the last row";
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        EXPECT_EQ(chosen(), "Home") << "and at the first";
        key(Qt::Key_Down);
        key(commit);
        EXPECT_EQ(str(field_->text()), "Home") << "the chosen project's name";
        ASSERT_EQ(delegate_.selected.size(), 1u);
        EXPECT_EQ(objectOf(delegate_.selected[0]), workHome) << "the second row's project, not the first";
        EXPECT_EQ(posted.count, 1);
        EXPECT_EQ(posted.object, field_);
        EXPECT_EQ(objectOf(posted.userInfo.value(VLICompletionTextFieldMatchValueKey)), workHome);
        EXPECT_FALSE(field_->isCompletionListVisible());
        EXPECT_FALSE(field_->isEditing()) << "the key then ends the edit as in any field";
        // "Home" names two projects, but the text is the one picked.
        const std::optional<QVariant> committed = VLICompletionTextFieldObjectValueBeingCommitted(field_);
        ASSERT_TRUE(committed.has_value());
        EXPECT_EQ(objectOf(*committed), workHome);
        other_->setFocus();
    }
}

TEST_F(CompletionTextFieldTest, EscapeClosesTheListBeforeItCancelsTheEdit)
{
    field_->setText(QStringLiteral("Launch"));
    beginEditing();
    field_->selectAll();
    type(QStringLiteral("ho"));
    ASSERT_TRUE(field_->isCompletionListVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(field_->isCompletionListVisible());
    EXPECT_TRUE(field_->isEditing()) << "the first Escape only closes the list";
    EXPECT_EQ(str(field_->text()), "ho");
    key(Qt::Key_Escape);
    EXPECT_FALSE(field_->isEditing());
    EXPECT_EQ(str(field_->text()), "Launch") << "the second drops the edit";
    EXPECT_TRUE(delegate_.selected.empty());
}

TEST_F(CompletionTextFieldTest, ATextNamesAnObjectOnlyWhenItNamesExactlyOne)
{
    field_->setOffersNoneValue(true, QStringLiteral("No Project"));
    struct Case {
        const char* text;
        bool names;
        platform::KeyValueObservable* object; // none with `names`: the None value
    };
    const Case cases[] = {
        {"Launch", true, launch},
        {"launch", true, launch},          // letter case aside
        {"  Launch ", true, launch},       // spaces around aside
        {"Work : Launch", true, launch},   // the whole path
        {"work:launch", true, launch},     // components compared one by one
        {"Work : Home", true, workHome},
        {"Home", false, nullptr},          // two projects have that name
        {"Laun", false, nullptr},          // a beginning is not a name
        {"Groceries", false, nullptr},     // an action, not a project
        {"Nowhere", false, nullptr},
        {"", true, nullptr},               // None
        {"no project", true, nullptr},     // None by its title
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QVariant> value = field_->objectValueForString(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.names);
        if (value)
            EXPECT_EQ(objectOf(*value), c.object);
    }
    // Without None an empty text names nothing.
    field_->setOffersNoneValue(false);
    EXPECT_FALSE(field_->objectValueForString(QString()).has_value());
    // Nor does any text without a database.
    VLICompletionTextField lone;
    lone.setEntityNames({VLMProjectInfoEntityName});
    EXPECT_FALSE(lone.canComplete());
    EXPECT_FALSE(lone.objectValueForString(QStringLiteral("Launch")).has_value());
}

TEST_F(CompletionTextFieldTest, DownOnAnEmptyFieldListsNoneFirstAndLeavesTheExcludedOut)
{
    field_->setOffersNoneValue(true, QStringLiteral("No Project"));
    field_->setExcludedObjects({launch});
    beginEditing();
    key(Qt::Key_Down);
    ASSERT_TRUE(field_->isCompletionListVisible());
    // Every project in outline order (Work's before the top level's), Launch left out.
    EXPECT_EQ(shown(), "No Project | Work : Home | Home");
    EXPECT_EQ(chosen(), "") << "nothing typed, nothing chosen";
    key(Qt::Key_Down);
    EXPECT_EQ(chosen(), "No Project");
    key(Qt::Key_Return);
    ASSERT_EQ(delegate_.selected.size(), 1u);
    EXPECT_TRUE(delegate_.selected[0].isNull() || !delegate_.selected[0].isValid()) << "None is the null value";
    EXPECT_EQ(str(field_->text()), "");
    // Excluding objects anew is heard at once.
    field_->setExcludedObjects({});
    EXPECT_TRUE(field_->objectValueForString(QStringLiteral("Launch")).has_value());
}

TEST_F(CompletionTextFieldTest, AClickOnARowPicksItAndEndsTheEdit)
{
    beginEditing();
    type(QStringLiteral("ho"));
    ASSERT_TRUE(field_->isCompletionListVisible());
    QListView* list = completion()->listView();
    const QRect second = list->visualRect(list->model()->index(1, 0));
    ASSERT_FALSE(second.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(delegate_.selected.size(), 1u);
    EXPECT_EQ(objectOf(delegate_.selected[0]), workHome);
    EXPECT_EQ(str(field_->text()), "Home");
    EXPECT_FALSE(field_->isCompletionListVisible());
    EXPECT_FALSE(field_->isEditing());
}

TEST_F(CompletionTextFieldTest, TheListFollowsTheFieldsWindowAndOneFieldHasItAtATime)
{
    // A dark window gives a dark list.
    QPalette dark = window_->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 34));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    window_->setPalette(dark);
    beginEditing();
    type(QStringLiteral("ho"));
    ASSERT_TRUE(field_->isCompletionListVisible());
    EXPECT_EQ(completion()->listView()->palette().color(QPalette::Base), QColor(30, 30, 34));
    EXPECT_EQ(completion()->listView()->palette().color(QPalette::Text), QColor(230, 230, 230));

    // Another field's session ends this one's.
    auto* second = new VLICompletionTextField(window_.get());
    second->setEntityNames({VLMProjectInfoEntityName});
    second->setDataStore(store.get());
    window_->layout()->addWidget(second);
    second->show();
    second->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(second, QStringLiteral("la"));
    EXPECT_TRUE(second->isCompletionListVisible());
    EXPECT_FALSE(field_->isCompletionListVisible());
    EXPECT_EQ(shown(), "Work : Launch");
    // A field that goes away takes its list with it.
    delete second;
    EXPECT_FALSE(completion()->listWindow()->isVisible());
    EXPECT_EQ(completion()->currentField(), nullptr);
}

TEST_F(CompletionTextFieldTest, TheDropDownIndicatorShowsOnlyWhileEditingAndTakesRoom)
{
    field_->setText(QStringLiteral("Launch"));
    EXPECT_FALSE(field_->isDropDownIndicatorVisible());
    EXPECT_TRUE(field_->dropDownIndicatorRect().isEmpty());
    const int shownWidth = field_->sizeHint().width();
    beginEditing();
    EXPECT_TRUE(field_->isDropDownIndicatorVisible());
    EXPECT_FALSE(field_->dropDownIndicatorRect().isEmpty());
    EXPECT_GT(field_->sizeHint().width(), shownWidth) << "room for the indicator beside the text";
    // A click on it opens the list with every project.
    QTest::mouseClick(field_, Qt::LeftButton, {}, field_->dropDownIndicatorRect().center());
    EXPECT_TRUE(field_->isCompletionListVisible());
    EXPECT_EQ(shown(), "Work : Launch | Work : Home | Home");
    other_->setFocus();
    platform::test::runEventLoop();
    EXPECT_FALSE(field_->isEditing());
    EXPECT_FALSE(field_->isDropDownIndicatorVisible());
    EXPECT_FALSE(field_->isCompletionListVisible()) << "the list goes when the edit does";
    EXPECT_EQ(field_->sizeHint().width(), shownWidth);
    // A field told not to show it never does.
    field_->setShowsDropDownIndicatorWhenEditing(false);
    beginEditing();
    EXPECT_FALSE(field_->isDropDownIndicatorVisible());
}

} // namespace
} // namespace velloc::test
