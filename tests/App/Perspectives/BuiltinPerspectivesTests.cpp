// The built-in perspective table: every built-in identifier has its image
// (one the perspective bar draws) and its two controller class names, in the
// table's order; the model's settings of each tab carry the same names; an
// identifier that is not built in has none of them. Registered factories are
// answered for their identifier (Completed and Changed borrow the Tags ones
// until they have their own) and get the arguments a sidebar tab passes.

#include "App/ContentControllers/ContentViewController.h"
#include "App/Perspectives/BuiltinPerspectives.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "../../VellocModel/ModelTestSupport.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <gtest/gtest.h>

namespace velloc {
namespace {

// Walks one table of expected names through the lookup functions, then registers small recording
// factories to see which of them each identifier is answered with. The factory registry is shared
// by the whole process, so the fixture empties it around each of its tests, and a test registers
// what it needs first. The factories build nothing: they append a line to a list and return null,
// so the recorded text shows who was called and with what. The tint test at the end uses no
// registry; it compares colour functions directly and then through perspectives made in a model
// database.
struct Expected {
    QString identifier;
    const char* image;
    const char* sidebarClass;
    const char* contentClass;
    bool modelTab; // a tab of the model (Completed and Changed are custom perspectives there)
};

// Row order matters, because the first test compares the whole identifier list with it. Names may
// repeat: Search shares the sidebar class of Projects, while Completed and Changed carry both
// class names of Tags.
const Expected table[] = {
    {VLMSidebarTabIdentifierInbox, "inbox", "InboxSidebarTabViewController", "InboxContentViewController", true},
    {VLMSidebarTabIdentifierProjects, "projects", "ProjectsTreeSidebarTabViewController", "ProjectsContentViewController", true},
    {VLMSidebarTabIdentifierTags, "tags", "TagsTreeSidebarTabViewController", "TagsContentViewController", true},
    {VLMSidebarTabIdentifierForecast, "forecast", "ForecastSidebarTabViewController", "ForecastContentViewController", true},
    {VLMSidebarTabIdentifierFlaggedItems, "flagged", "FlaggedItemsSidebarViewController", "FlaggedItemsContentViewController", true},
    {VLMSidebarTabIdentifierNearbyItems, "nearby", "NearbySidebarTabViewController", "NearbyContentViewController", true},
    {VLMSidebarTabIdentifierReview, "review", "ReviewSidebarTabViewController", "ReviewContentViewController", true},
    {VLMSidebarTabIdentifierSearch, "search", "ProjectsTreeSidebarTabViewController", "SearchContentViewController", true},
    {VLMCompletedPerspectiveIdentifier, "completed", "TagsTreeSidebarTabViewController", "TagsContentViewController", false},
    {VLMChangedPerspectiveIdentifier, "changed", "TagsTreeSidebarTabViewController", "TagsContentViewController", false},
};

// From an empty registry (a window made earlier in the process registers
// the application's classes; the next one made registers them again).
class BuiltinPerspectives : public ::testing::Test {
protected:
    void SetUp() override { unregisterAllBuiltinPerspectiveClasses(); }
    // Clearing afterwards matters too: the factories a test registers capture its local list by
    // reference, so one left in the registry would write to a dead object when called later.
    void TearDown() override { unregisterAllBuiltinPerspectiveClasses(); }
};

TEST_F(BuiltinPerspectives, EveryBuiltInIdentifierHasItsEntriesAndOthersHaveNone)
{
    // Built from the table so that one comparison covers content, order, count and duplicates
    // together.
    QStringList order;
    for (const Expected& e : table)
        order << e.identifier;
    EXPECT_EQ(builtinPerspectiveTableIdentifiers(), order);
    // Checked in one direction only: each tab of the model must be in the table, but the table may
    // hold more, as it does with Completed and Changed.
    for (const QString& tab : VLMPerspectivesController::builtInPerspectiveIdentifiers())
        EXPECT_TRUE(order.contains(tab)) << tab.toStdString();

    // Has to come before the loop, which expects the settings of each model tab to have an
    // extension holding the two class names.
    extendModelBuiltinPerspectiveSettings();
    for (const Expected& e : table) {
        SCOPED_TRACE(e.identifier.toStdString());
        const auto entry = builtinPerspectiveEntryForIdentifier(e.identifier);
        // Stops the test here because the entry is dereferenced on the following lines.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->imageName, QString::fromLatin1(e.image));
        EXPECT_EQ(imageNameForBuiltinIdentifier(e.identifier), QString::fromLatin1(e.image));
        EXPECT_EQ(entry->sidebarViewControllerClass, QString::fromLatin1(e.sidebarClass));
        EXPECT_EQ(entry->contentViewControllerClass, QString::fromLatin1(e.contentClass));
        // The entry holds class names as text, while the factories come from registration. With
        // the registry just emptied, an identifier can have its names and still be answered with
        // no factory.
        EXPECT_FALSE(sidebarViewControllerClassForBuiltinIdentifier(e.identifier)) << "nothing registered yet";
        EXPECT_FALSE(contentViewControllerClassForBuiltinIdentifier(e.identifier));

        // The model's settings of its tabs carry the names: the bar draws the image.
        const auto settings = VLMBuiltinPerspective::builtinPerspectiveSettingsWithIdentifier(e.identifier);
        // The presence of settings must equal the row's flag, so Completed and Changed are
        // expected to have none. Those two rows then leave the loop before the empty optional is
        // dereferenced.
        ASSERT_EQ(settings.has_value(), e.modelTab);
        if (!settings)
            continue;
        EXPECT_EQ(settings->iconName(), QString::fromLatin1(e.image));
        ASSERT_TRUE(settings->extension());
        EXPECT_EQ(settings->extension()->sidebarViewControllerClass, QString::fromLatin1(e.sidebarClass));
        EXPECT_EQ(settings->extension()->contentViewControllerClass, QString::fromLatin1(e.contentClass));
    }

    // Near misses as well as strangers: a null string, the image name "inbox" used as an
    // identifier, and "Inbox " with a trailing space. Matching is therefore exact, without
    // trimming or ignoring case.
    for (const QString& unknown : {QString(), QStringLiteral("inbox"), QStringLiteral("kd8rPq3xYz_"), QStringLiteral("Inbox ")}) {
        SCOPED_TRACE(unknown.toStdString());
        EXPECT_FALSE(builtinPerspectiveEntryForIdentifier(unknown));
        EXPECT_TRUE(imageNameForBuiltinIdentifier(unknown).isEmpty());
        // Registration has to refuse an unknown identifier and also leave nothing behind, so a
        // usable sidebar factory is offered and both lookups are asked again afterwards.
        EXPECT_FALSE(registerBuiltinPerspectiveClasses(unknown, [](SidebarTab*, VLMXMLDataStore*) {
            return std::unique_ptr<SidebarTabViewController>();
        }, {}));
        EXPECT_FALSE(sidebarViewControllerClassForBuiltinIdentifier(unknown));
        EXPECT_FALSE(contentViewControllerClassForBuiltinIdentifier(unknown));
    }
}

TEST_F(BuiltinPerspectives, RegisteredFactoriesAreAnsweredForTheirIdentifiers)
{
    // Shared record of the factory calls. The factories hold it by reference, so it must outlive
    // their last call.
    QStringList made;
    // Returns a factory labelled with the given name. The label is held as a bare pointer, which
    // is fine for the string literals passed here but would dangle for a temporary string.
    auto sidebarMaker = [&made](const char* name) {
        return [&made, name](SidebarTab* owner, VLMXMLDataStore* store) {
            // The pointers are written as decimal numbers, so an owner of 0x10 and a store of 0x20
            // give "Tags sidebar 16 32". Swapped or dropped arguments would change the text.
            made << QStringLiteral("%1 sidebar %2 %3").arg(QLatin1String(name)).arg(quintptr(owner)).arg(quintptr(store));
            return std::unique_ptr<SidebarTabViewController>();
        };
    };
    auto contentMaker = [&made](const char* name) {
        // Records the identifier passed in the call, not the one the factory was registered for.
        // That is how a borrowed factory shows itself: the Tags factory called for Completed
        // writes "Tags content ProcessCompleted".
        return [&made, name](const QString& identifier, DocumentWindowController*, SidebarTabViewController*,
                             VLMPerspectiveProtocol*) {
            made << QStringLiteral("%1 content %2").arg(QLatin1String(name), identifier);
            return std::unique_ptr<ContentViewController>();
        };
    };
    // Only Tags and Search are registered at this point, so whatever Completed and Changed answer
    // below must be borrowed.
    ASSERT_TRUE(registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierTags, sidebarMaker("Tags"), contentMaker("Tags")));
    ASSERT_TRUE(registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierSearch, sidebarMaker("ProjectsTree"), contentMaker("Search")));

    // Made-up addresses that are only turned into numbers. Nothing may dereference them, so a
    // factory that uses its owner or store cannot be tried with these.
    auto* owner = reinterpret_cast<SidebarTab*>(quintptr(0x10));
    auto* store = reinterpret_cast<VLMXMLDataStore*>(quintptr(0x20));
    struct Row {
        QString identifier;
        const char* sidebar; // what the sidebar factory records; null: none registered
        const char* content;
    };
    // The Projects row shows that borrowing is limited: it has no factories of its own and is
    // expected to get none, although Tags and Search have theirs.
    const Row rows[] = {
        {VLMSidebarTabIdentifierTags, "Tags sidebar 16 32", "Tags content Tags"},
        {VLMSidebarTabIdentifierSearch, "ProjectsTree sidebar 16 32", "Search content Search"},
        {VLMCompletedPerspectiveIdentifier, "Tags sidebar 16 32", "Tags content ProcessCompleted"},
        {VLMChangedPerspectiveIdentifier, "Tags sidebar 16 32", "Tags content ProcessChanged"},
        {VLMSidebarTabIdentifierProjects, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier.toStdString());
        // Emptied for each row, since the comparison below expects exactly one sidebar line
        // followed by one content line.
        made.clear();
        SidebarTabViewControllerFactory sidebar = sidebarViewControllerClassForBuiltinIdentifier(row.identifier);
        ContentViewControllerFactory content = contentViewControllerClassForBuiltinIdentifier(row.identifier);
        // Both answers are asserted before use, because the calls below need a factory to call. A
        // row with no sidebar then skips them.
        ASSERT_EQ(bool(sidebar), row.sidebar != nullptr);
        ASSERT_EQ(bool(content), row.content != nullptr);
        if (!row.sidebar)
            continue;
        // Null is the right result here: the recording factories return an empty pointer, and the
        // evidence is in the list.
        EXPECT_FALSE(sidebar(owner, store));
        EXPECT_FALSE(content(row.identifier, nullptr, nullptr, nullptr));
        EXPECT_EQ(made, (QStringList{QString::fromLatin1(row.sidebar), QString::fromLatin1(row.content)}));
    }

    // Completed with classes of its own keeps them; registering again replaces.
    ASSERT_TRUE(registerBuiltinPerspectiveClasses(VLMCompletedPerspectiveIdentifier, {}, contentMaker("Completed")));
    // Replaces both Tags factories, the content one with nothing. Completed then answers with
    // "Tags2", which shows that the borrowed sidebar is looked up when asked for, not copied at
    // registration.
    ASSERT_TRUE(registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierTags, sidebarMaker("Tags2"), {}));
    made.clear();
    sidebarViewControllerClassForBuiltinIdentifier(VLMCompletedPerspectiveIdentifier)(owner, store);
    contentViewControllerClassForBuiltinIdentifier(VLMCompletedPerspectiveIdentifier)(VLMCompletedPerspectiveIdentifier, nullptr,
                                                                                      nullptr, nullptr);
    EXPECT_EQ(made, (QStringList{QStringLiteral("Tags2 sidebar 16 32"), QStringLiteral("Completed content ProcessCompleted")}));
    EXPECT_FALSE(contentViewControllerClassForBuiltinIdentifier(VLMSidebarTabIdentifierTags)) << "replaced by none";
}

// A custom perspective's tint is its own archived colour, or the custom
// perspective tint when it has none or one that does not parse; a built-in
// perspective's is its area's. Only a custom perspective with a search text
// has a custom search string.
TEST(PerspectiveTints, FollowTheArchivedColourOrFallBackToTheCustomTint)
{
    // Must be valid, because the rows further down use an invalid colour to mean "expect this
    // one".
    const QColor custom = VLIPerspectiveColors::customPerspectiveTintColor();
    ASSERT_TRUE(custom.isValid());
    const struct {
        QColor color;
        VLMAppAreaIdentifier::Value area;
    } areas[] = {
        {VLIPerspectiveColors::inboxTintColor(), VLMAppAreaIdentifier::Inbox},
        {VLIPerspectiveColors::projectsTintColor(), VLMAppAreaIdentifier::Projects},
        {VLIPerspectiveColors::tagsTintColor(), VLMAppAreaIdentifier::Tags},
        {VLIPerspectiveColors::forecastTintColor(), VLMAppAreaIdentifier::Forecast},
        {VLIPerspectiveColors::flaggedTintColor(), VLMAppAreaIdentifier::Flagged},
        {VLIPerspectiveColors::nearbyTintColor(), VLMAppAreaIdentifier::Nearby},
        {VLIPerspectiveColors::reviewTintColor(), VLMAppAreaIdentifier::Review},
        {custom, VLMAppAreaIdentifier::CustomPerspective},
    };
    // Each named colour must equal the one the layout manager gives for the same area, so the two
    // sources cannot drift apart unnoticed.
    for (const auto& a : areas) {
        EXPECT_TRUE(a.color.isValid());
        EXPECT_EQ(a.color, VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier(a.area)));
    }

    // Text that yields no colour: words, two numbers where at least three are needed, and "1 0 0
    // 2", whose last component is above 1 and is rejected, not clamped. Three numbers are enough:
    // "0 0.5 1" gets an alpha of 1.
    const struct {
        const char* archived;
        QColor expected; // invalid: the custom tint
    } rows[] = {
        {"", QColor()},
        {"not a colour", QColor()},
        {"1 0 0 2", QColor()},
        {"0.5 0.5", QColor()},
        {"1 0 0 1", QColor::fromRgbF(1, 0, 0, 1)},
        {"0 0.5 1", QColor::fromRgbF(0, 0.5f, 1, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.archived);
        // Resolves the marker: an invalid expectation is replaced by the custom tint, and a valid
        // one is compared as it stands.
        EXPECT_EQ(perspectiveTintColorForCustomPerspectiveSettings(QString::fromLatin1(row.archived)),
                  row.expected.isValid() ? row.expected : custom);
    }

    modeltest::Fixture db;
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context);
    VLMPerspective* object = nullptr;
    // The object is created inside a step and assigned through the captured reference, so it can
    // be used once the step returns.
    db.step([&] { object = wrapper->makeCustomPerspective(QStringLiteral("Errands")); });
    VLMPerspectiveProtocol* errands = wrapper->customPerspectiveForObject(object);
    ASSERT_TRUE(errands);
    EXPECT_EQ(perspectiveTintColor(errands), custom);
    EXPECT_FALSE(perspectiveHasCustomSearchString(errands));
    // Colour and search text are changed after the perspective was fetched. The same pointer is
    // asked again below, so its answers have to follow the object's present values.
    db.step([&] {
        EXPECT_TRUE(object->setArchivedTintColor(QStringLiteral("0 1 0 1")));
        object->setV2SearchFilter(QStringLiteral("milk"));
    });
    EXPECT_EQ(perspectiveTintColor(errands), QColor::fromRgbF(0, 1, 0, 1));
    EXPECT_TRUE(perspectiveHasCustomSearchString(errands));
    // Taking the search text away again must turn the answer back, so having had one once is not
    // enough.
    db.step([&] { object->setV2SearchFilter(QString()); });
    EXPECT_FALSE(perspectiveHasCustomSearchString(errands));

    // A built-in perspective goes through the same two functions but takes its tint from its area,
    // here Review, and has no custom search string.
    VLMPerspectiveProtocol* review = wrapper->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierReview);
    ASSERT_TRUE(review);
    EXPECT_EQ(perspectiveTintColor(review), VLIPerspectiveColors::reviewTintColor());
    EXPECT_FALSE(perspectiveHasCustomSearchString(review));
}

} // namespace
} // namespace velloc
