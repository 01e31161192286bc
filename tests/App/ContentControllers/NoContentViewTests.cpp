// The no-content placeholder: what an empty pane shows (the perspective's
// image, its title and note, the panes not available yet), the failed-search
// notification, and the info object's own rules.

#include "ContentPaneTestSupport.h"

#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QLabel>

namespace velloc::test {
namespace {

// The placeholder the outline shows over its empty rows (none while it has rows).
QWidget* placeholder(ContentViewController* pane) { return pane->outlineViewController()->noContentView(); }

// Returns the marker "<no label>" when the view or the named label is missing, so a comparison
// with an empty string passes only for a label that exists and has no text.
QString placeholderText(ContentViewController* pane, const char* name)
{
    QWidget* view = placeholder(pane);
    auto* label = view ? view->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<no label>");
}

TEST_F(ContentPaneTest, AnEmptyInboxShowsThePerspectivesImageWithoutTexts)
{
    show(VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(placeholder(pane_.get()), nullptr) << "rows, no placeholder";

    // These three are the only rows the inbox has here, so completing them empties the outline, as
    // the row count below confirms.
    for (VLMTask* task : {milk, idea, trip})
        task->complete();
    display();
    ASSERT_EQ(outline()->numberOfRows(), 0);
    QWidget* view = placeholder(pane_.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(placeholderText(pane_.get(), "VLINoContentTitle"), "");
    EXPECT_EQ(placeholderText(pane_.get(), "VLINoContentNote"), "");
    auto* image = view->findChild<QLabel*>(QStringLiteral("VLINoContentImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->pixmap().isNull()) << "the perspective's image";
    EXPECT_FALSE(pane_->noContentImage().isNull());
    EXPECT_EQ(pane_->noContentImage().width(), 1024);

    // An action coming back takes the placeholder away.
    milk->setDateCompleted(QDateTime());
    // Only milk is open again; idea and trip stay completed, hence exactly one row.
    display();
    EXPECT_EQ(outline()->numberOfRows(), 1);
    EXPECT_EQ(placeholder(pane_.get()), nullptr);
}

TEST_F(ContentPaneTest, PanesNotAvailableYetSayWhichViewIsMissing)
{
    struct Case {
        QString identifier;
        const char* message;
    };
    // The passes share one fixture. An ASSERT that fails ends the whole test, so the remaining
    // identifiers are then not tried.
    for (const Case& c : {Case{VLMSidebarTabIdentifierForecast, "The Forecast view is not available yet."},
                          Case{VLMSidebarTabIdentifierNearbyItems, "The Nearby view is not available yet."},
                          Case{VLMSidebarTabIdentifierSearch, "The Search view is not available yet."}}) {
        SCOPED_TRACE(c.identifier.toStdString());
        ASSERT_NE(show(c.identifier), nullptr);
        // From the second pass on, the database already holds the "More" actions added by the
        // earlier passes, so the zero also shows that those do not leak into this pane.
        EXPECT_EQ(outline()->numberOfRows(), 0) << "never a list of some other perspective";
        ASSERT_NE(placeholder(pane_.get()), nullptr);
        EXPECT_TRUE(placeholder(pane_.get())->isVisible());
        EXPECT_EQ(placeholderText(pane_.get(), "VLINoContentTitle"), QString::fromUtf8(c.message));
        EXPECT_EQ(pane_->statusText(), "No items");
        // Database changes leave it empty.
        VLMTask::createInboxInEditingContext(&context, true)->setName(QStringLiteral("More"));
        display();
        EXPECT_EQ(outline()->numberOfRows(), 0);
    }
}

TEST_F(ContentPaneTest, ASearchThatFindsNothingIsReportedAsAFailedSearch)
{
    // Collects the flag of each notification heard, in order. The callback writes to it by
    // reference, so it is declared before the token and outlives it.
    QList<bool> failedSearch;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        VLINoContentInfoDidUpdate, static_cast<QWidget*>(window_.get()),
        [&](const platform::Notification& n) { failedSearch << n.userInfo.value(VLINoContentInfoIsFailedSearchKey).toBool(); });

    show(VLMSidebarTabIdentifierInbox);
    auto* tree = dynamic_cast<VLMContentTreeController*>(pane_->treeController());
    tree->setSearchString(QStringLiteral("zebra"));
    display();
    ASSERT_EQ(outline()->numberOfRows(), 0);
    ASSERT_NE(placeholder(pane_.get()), nullptr);
    EXPECT_TRUE(pane_->noContentIsForFailedSearch());
    // Guards the call to last(), which needs a list that is not empty. The number of notifications
    // is left open; only the latest flag matters.
    ASSERT_FALSE(failedSearch.isEmpty());
    EXPECT_TRUE(failedSearch.last());

    // Searching for what is there: the rows and no placeholder.
    tree->setSearchString(QStringLiteral("milk"));
    display();
    EXPECT_EQ(outline()->numberOfRows(), 1);
    EXPECT_EQ(placeholder(pane_.get()), nullptr);

    // Everything done and no search: empty, but not a failed search.
    tree->setSearchString(QString());
    // The search is cleared before the actions are completed, so the emptiness that follows comes
    // from the completed actions and not from a search text.
    for (VLMTask* task : {milk, idea, trip})
        task->complete();
    display();
    ASSERT_NE(placeholder(pane_.get()), nullptr);
    EXPECT_FALSE(pane_->noContentIsForFailedSearch());
    // The last entry was true after the "zebra" search, so this holds only if a later notification
    // carried false; the flag is not merely left unset.
    EXPECT_FALSE(failedSearch.last());
}

// A delegate whose answers the test sets.
struct Answers : VLINoContentInfoDelegate {
    // Both start as null strings, so a test that sets neither answers with empty texts.
    QString title, note;
    QImage image;
    bool failedSearch = false;
    // Not owned: it holds whatever setNoContentInfo() was last given, and the tests read it to see
    // the link being made and cleared.
    VLINoContentInfo* info = nullptr;
    // Counts requests for the image only; the title, the note and the failed-search flag can be
    // read without raising it.
    int asked = 0;
    QString noContentTitle() const override { return title; }
    QImage noContentImage() const override
    {
        // The getter is const in the interface. Casting that away is valid because the tests
        // declare their Answers objects non-const.
        ++const_cast<Answers*>(this)->asked;
        return image;
    }
    QString noContentNote() const override { return note; }
    bool noContentIsForFailedSearch() const override { return failedSearch; }
    VLINoContentInfo* noContentInfo() const override { return info; }
    void setNoContentInfo(VLINoContentInfo* i) override { info = i; }
};

TEST(NoContentInfo, FieldsFollowTheDelegateAndEmptyAnswersClearThem)
{
    Answers answers;
    answers.title = QStringLiteral("Nothing here");
    answers.note = QStringLiteral("Add an action.");
    answers.image = QImage(64, 32, QImage::Format_ARGB32);
    answers.image.fill(Qt::black);
    // Held by pointer so that the test can destroy it while the delegate is still alive.
    auto info = std::make_unique<VLINoContentInfo>();
    info->setDelegate(&answers);
    EXPECT_EQ(answers.info, info.get()) << "the delegate is told its info object";
    // No update call comes before this: setDelegate() alone has already filled the fields.
    EXPECT_EQ(info->titleField()->text(), "Nothing here");
    EXPECT_EQ(info->noteField()->text(), "Add an action.");
    EXPECT_FALSE(info->imageView()->pixmap().isNull());

    answers.title.clear();
    answers.note.clear();
    answers.image = QImage();
    info->updateFromDelegateData();
    EXPECT_EQ(info->titleField()->text(), "") << "no previous text stays";
    EXPECT_EQ(info->noteField()->text(), "");
    EXPECT_TRUE(info->imageView()->pixmap().isNull());

    // Gone first, the info object clears its delegate's reference.
    info.reset();
    EXPECT_EQ(answers.info, nullptr);
}

TEST(NoContentInfo, PostsOnlyWhileInAWindowAndThemeChangesDoNotAskTheDelegate)
{
    Answers answers;
    answers.image = QImage(16, 16, QImage::Format_ARGB32);
    // A QImage made from a size has uninitialised pixels until it is filled.
    answers.image.fill(Qt::black);
    answers.failedSearch = true;
    int posted = 0;
    bool failed = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        VLINoContentInfoDidUpdate, nullptr, [&](const platform::Notification& n) {
            ++posted;
            failed = n.userInfo.value(VLINoContentInfoIsFailedSearchKey).toBool();
        });
    VLINoContentInfo info;
    info.setDelegate(&answers);
    // Setting the delegate fills the fields but posts nothing while the view has no window. The
    // count goes to 1 only once addConstraintsFor() puts it into the shown one.
    EXPECT_EQ(posted, 0) << "not in a window";

    platform::Window window;
    window.resize(300, 400);
    auto* container = new QWidget;
    window.setCentralWidget(container);
    window.show();
    info.addConstraintsFor(container);
    EXPECT_EQ(posted, 1) << "shown in a window at last";
    EXPECT_TRUE(failed);
    answers.failedSearch = false;
    info.updateFromDelegateData();
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(failed);
    // Full width, centred vertically, following the container's size.
    const QRect placed = info.view()->geometry();
    EXPECT_EQ(placed.width(), container->width());
    // QRect::center() rounds down to whole pixels, so a view centred in its container can be one
    // off: a 101 pixel high view at y 150 has its centre at 200, while a 400 pixel high container
    // has its at 199.
    EXPECT_NEAR(placed.center().y(), container->rect().center().y(), 1);
    // Only the height changes, so the second check of the centre fails if the view keeps its old
    // position.
    window.resize(300, 600);
    // Delivers the pending resize and layout events before the geometry is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(info.view()->geometry().width(), container->width());
    EXPECT_NEAR(info.view()->geometry().center().y(), container->rect().center().y(), 1);

    // Compares with a count taken here, not a fixed number, because the earlier calls may have
    // asked for the image too.
    const int asked = answers.asked;
    info.themedAppearanceDidChange(nullptr);
    info.fontRegistryDidChange(nullptr);
    EXPECT_EQ(answers.asked, asked) << "a theme or font change re-applies without asking";
    // The image survives both changes although the delegate was not asked again, so it comes from
    // what the info object already holds.
    EXPECT_FALSE(info.imageView()->pixmap().isNull());
    info.setDelegate(nullptr);
}

} // namespace
} // namespace velloc::test
