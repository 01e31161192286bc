// The metadata items layout manager: which items rows show and offer for
// editing from the display view options, the texts an action's items show,
// the column arithmetic, the layout notifications, the database setting the
// options come from, the tip relay's end, and the shared column table's
// notifications (on the GUI thread, whoever posts).
#include "../../VellocModel/ModelTestSupport.h"
#include "../../VellocModel/StoreTestSupport.h"
#include "../../support/LocalTimeZone.h"

#include "App/ContentTableView/VLIMetadataItemIcons.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

namespace velloc {
namespace {

using Item = OutlineMetadataItem;
using Manager = VLIMetadataItemsLayoutManager;

// Compares items by their model keys, which also makes a failed comparison readable. Order and
// duplicates are kept, so the lists compared must agree in both.
QStringList keysOf(const std::vector<Item>& items)
{
    QStringList keys;
    for (Item item : items)
        keys.append(OutlineMetadataItemModelKey(item));
    return keys;
}

// Builds a manager on options that change only if a test changes them. The last two arguments give
// it no window lookup and no row layout tip, so no retries are started.
std::unique_ptr<Manager> managerWith(const VLIDisplayViewOptions& options, bool projectHierarchy = false,
                                     VLMEditingContext* context = nullptr)
{
    return std::make_unique<Manager>(std::make_shared<VLIFixedDisplayViewOptionsSource>(options), QStringLiteral("Custom"),
                                     projectHierarchy, context, nullptr, false);
}

// Counts the posts of a notification.
struct PostCounter {
    // The callback captures this, so a counter has to stay where it was made. The token is
    // declared last: it is set up after the two members the callback writes, and destroyed before
    // them.
    explicit PostCounter(const QString& name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const platform::Notification&) {
            ++count;
            // Once a post arrives on another thread this stays false, whatever follows.
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        }))
    {
    }
    int count = 0;
    bool onGuiThread = true;
    platform::ObservationToken token;
};

// ---- which items ----

struct ItemChoiceCase {
    const char* what;
    // Applied to a fresh copy of the built-in defaults, so a case states only what differs from
    // them.
    std::function<void(VLIDisplayViewOptions&)> change;
    bool projectHierarchy;
    std::vector<Item> visible;
    std::vector<Item> editing;
};

TEST(MetadataItemsLayoutManager, ChoosesItemsFromTheOptions)
{
    using enum OutlineMetadataItem;
    // By default the planned date and the estimate can be edited but are not shown, while the
    // completion date is shown but cannot be edited.
    const std::vector<Item> generalVisible = {Project, Tags, Defer, Due, Repeat, Notifications, Completed, Flagged, Note};
    const std::vector<Item> generalEditing = {Project, Tags, Defer, Planned, Due, EstimatedDuration, Repeat, Notifications, Flagged, Note};
    // Takes its list by value, so the two general lists stay whole for the cases after it.
    auto withoutProject = [](std::vector<Item> items) {
        std::erase(items, Project);
        return items;
    };
    const ItemChoiceCase cases[] = {
        {"the defaults", [](VLIDisplayViewOptions&) {}, false, generalVisible, generalEditing},
        {"a project hierarchy leaves the project out", [](VLIDisplayViewOptions&) {}, true, withoutProject(generalVisible),
         withoutProject(generalEditing)},
        {"unless the layout was customised",
         [](VLIDisplayViewOptions& o) { o.isExplicitlyCustomizedLayout = true; }, true, generalVisible, generalEditing},
        {"or redundancy is allowed",
         [](VLIDisplayViewOptions& o) { o.omitsProjectMetadataItemWhenRedundant = false; }, true, generalVisible, generalEditing},
        {"a reordered line keeps the order for editing too",
         [](VLIDisplayViewOptions& o) {
             // The editable items are a set and bring no order of their own. The order comes from
             // the line's list, where the hidden planned date still holds its place between the
             // due date and the tags.
             o.nonEditingItemOrder = {{Due, true}, {Planned, false}, {Tags, true}};
             o.editableItems = {Tags, Planned, Due};
             o.normalizeItemOrder();
         },
         false, {Due, Tags}, {Due, Planned, Tags}},
        {"a hidden item is not shown but is edited",
         [](VLIDisplayViewOptions& o) { o.setShown(Due, false); }, false,
         {Project, Tags, Defer, Repeat, Notifications, Completed, Flagged, Note}, generalEditing},
    };
    for (const ItemChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so one case's change cannot reach the next.
        VLIDisplayViewOptions options = VLIDisplayViewOptions::builtInDefaults(QStringLiteral("Custom"));
        c.change(options);
        auto manager = managerWith(options, c.projectHierarchy);
        EXPECT_EQ(keysOf(manager->visibleMetadataItems()), keysOf(c.visible));
        EXPECT_EQ(keysOf(manager->editingMetadataItems()), keysOf(c.editing));
        // Columns show every visible item; the fluid line leaves the flag and note to their controls.
        EXPECT_EQ(manager->columnFieldKeyPaths(), keysOf(c.visible));
        std::vector<Item> fluid = c.visible;
        // Taken out of the expected list without sorting it, so the fluid line must also keep the
        // order of the remaining items.
        std::erase_if(fluid, [](Item i) { return i == Flagged || i == Note; });
        EXPECT_EQ(manager->fluidVisibleFieldKeyPaths(), keysOf(fluid));
        std::vector<Item> fluidEditing = c.editing;
        std::erase_if(fluidEditing, [](Item i) { return i == Flagged || i == Note; });
        EXPECT_EQ(manager->fluidEditingFieldKeyPaths(), keysOf(fluidEditing));
    }
}

TEST(MetadataItemsLayoutManager, ObservesEveryShownOrEditableItemIncludingAnOmittedProject)
{
    VLIDisplayViewOptions options = VLIDisplayViewOptions::builtInDefaults(QStringLiteral("Custom"));
    options.setShown(Item::Planned, false);
    // The true marks a project hierarchy, which is what makes the manager leave the project out.
    auto manager = managerWith(options, true);
    // If the project were still among the editing items, finding its key below would prove
    // nothing.
    ASSERT_FALSE(keysOf(manager->editingMetadataItems()).contains(VLMTaskAssignedProjectTask));
    // Rows of actions still follow the project they can be given while edited.
    EXPECT_TRUE(manager->actionRequiredObserverKeyPaths().contains(VLMTaskAssignedProjectTask));
    // The two sets are not interchangeable: rows of projects do not observe the assigned project.
    EXPECT_FALSE(manager->projectRequiredObserverKeyPaths().contains(VLMTaskAssignedProjectTask));
    // A hidden but editable item is observed with its effective value.
    EXPECT_TRUE(manager->actionRequiredObserverKeyPaths().contains(VLMTaskEffectiveDatePlanned));
    // The class-wide sets cover every item.
    for (Item item : OutlineMetadataItemAllCases())
        EXPECT_TRUE(Manager::projectObserverKeyPaths().contains(OutlineMetadataItemObservedKeyPaths(item)));
    EXPECT_TRUE(Manager::actionObserverKeyPaths().contains(VLMTaskAssignedProjectTask));

    options.tagLimit = -3;
    // A negative limit is raised to 0, so -3 gives 0.
    EXPECT_EQ(managerWith(options)->tagLimit(), 0);
}

TEST(MetadataItemsLayoutManager, BuiltInPerspectivesHaveTheirOwnDefaults)
{
    // Asks a manager and not the options, so the whole way from the defaults to the visible items
    // is checked. The manager is kept in a local because the list it returns is searched while
    // bound to a reference.
    auto shown = [](const QString& identifier, Item item) {
        const auto manager = managerWith(VLIDisplayViewOptions::builtInDefaults(identifier));
        const auto& items = manager->visibleMetadataItems();
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    // The perspective of flagged items does not show the flag, while the projects perspective
    // does; likewise the inbox leaves out the completion date.
    EXPECT_FALSE(shown(VLMSidebarTabIdentifierFlaggedItems, Item::Flagged));
    EXPECT_TRUE(shown(VLMSidebarTabIdentifierProjects, Item::Flagged));
    EXPECT_FALSE(shown(VLMSidebarTabIdentifierInbox, Item::Completed));
    EXPECT_TRUE(shown(VLMSidebarTabIdentifierForecast, Item::Planned));
    EXPECT_TRUE(VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierTags).showFullProjectPath);
}

// ---- texts of an action's items ----

class LayoutManagerTexts : public ::testing::Test {
protected:
    // Day names and other texts follow the locale, so it is fixed. The default locale belongs to
    // the whole process, which is why TearDown puts the system's back for later tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // Declared before the model fixture, so the time zone already applies when the fixture is
    // built, and it is released after the fixture is gone.
    testsupport::LocalTimeZone zone{"UTC"};
    modeltest::Fixture f;
};

TEST_F(LayoutManagerTexts, ShowTheItemsAnActionHasInOrderWithTheirTexts)
{
    VLMProjectInfo* garden = nullptr;
    VLMContext* home = nullptr;
    VLMContext* errands = nullptr;
    // The project and tags are made in a step of their own, before the cases that refer to them.
    f.step([&] {
        garden = f.project(QStringLiteral("Garden"));
        home = f.tag(QStringLiteral("Home"));
        errands = f.tag(QStringLiteral("Errands"));
    });
    // The texts expected below take the 15th as today and the 16th as tomorrow. The hours, 17:00
    // for the due date and midnight for the defer date, are the default times, which is why only
    // the day names appear.
    const QDateTime today5pm = modeltest::at("2026-06-15T17:00:00.000");
    const QDateTime tomorrow = modeltest::at("2026-06-16T00:00:00.000");

    struct Case {
        const char* what;
        // Runs within the step that creates the action, so the action is complete before its texts
        // are asked for.
        std::function<void(VLMTask*)> set;
        std::vector<std::pair<Item, QString>> shown;
    };
    const Case cases[] = {
        {"a bare action shows its project alone", [](VLMTask*) {}, {{Item::Project, QStringLiteral("Garden")}}},
        {"tags in the action's order", [&](VLMTask* t) { t->setOrderedTags({home, errands}); },
         {{Item::Project, QStringLiteral("Garden")}, {Item::Tags, QStringLiteral("Home, Errands")}}},
        {"dates by relative day names, the default time left out",
         [&](VLMTask* t) {
             t->setDateDue(today5pm);
             t->setDateToStart(tomorrow);
         },
         {{Item::Project, QStringLiteral("Garden")}, {Item::Defer, QStringLiteral("Tomorrow")}, {Item::Due, QStringLiteral("Today")}}},
        {"a hidden estimate is not shown", [](VLMTask* t) { t->setEstimatedMinutes(90); },
         {{Item::Project, QStringLiteral("Garden")}}},
    };
    // One manager serves all the cases, so it must work out the texts from the action it is given
    // and not from an earlier one.
    auto manager = managerWith(VLIDisplayViewOptions::builtInDefaults(QStringLiteral("Custom")), false, &f.context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLMTask* action = nullptr;
        f.step([&] {
            // Each case gets an action of its own, so no tag or date is left over from the case
            // before.
            action = f.action(QStringLiteral("Dig"), garden->task());
            c.set(action);
        });
        std::vector<Manager::ItemText> expected;
        for (const auto& [item, text] : c.shown)
            expected.push_back({item, text});
        // The whole list is compared, so an extra item or a different order fails as well as a
        // wrong text.
        EXPECT_EQ(manager->fluidItemTextsForTask(action, false), expected);
    }
}

TEST_F(LayoutManagerTexts, WhileEditingEveryEditableItemShowsItsTextOrItsPlaceholder)
{
    VLMTask* action = nullptr;
    f.step([&] {
        action = f.action(QStringLiteral("Dig"), f.project(QStringLiteral("Garden"))->task());
        // The estimate is not shown outside editing, so its text below can only come from the
        // editing items.
        action->setEstimatedMinutes(90);
    });
    auto manager = managerWith(VLIDisplayViewOptions::builtInDefaults(QStringLiteral("Custom")), false, &f.context);
    const std::vector<Manager::ItemText> texts = manager->fluidItemTextsForTask(action, true);
    QStringList shown;
    for (const auto& text : texts)
        shown.append(text.text);
    // Only the project and the estimate have values, so the other six entries are placeholders.
    // The formatter takes seconds, hence 90 * 60 for 90 minutes. The flag and the note are absent,
    // as they are not part of the fluid line.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Garden"), VLMFieldLabelProvider::label(Item::Tags, 1),
                                  VLMFieldLabelProvider::label(Item::Defer, 1), VLMFieldLabelProvider::label(Item::Planned, 1),
                                  VLMFieldLabelProvider::label(Item::Due, 1),
                                  VLMTaskDateTexts::briefTimeSpanFormatter().stringForTimeSpan(90 * 60),
                                  VLMFieldLabelProvider::label(Item::Repeat, 1),
                                  VLMFieldLabelProvider::label(Item::Notifications, 1)}));
    // The text alone does not say which item it belongs to; this ties the sixth entry to the
    // estimate.
    EXPECT_EQ(texts[5].item, Item::EstimatedDuration);
}

// ---- column arithmetic ----

TEST(MetadataItemsLayoutManager, StretchesColumnsUpToTheirMaximumAndKeepsMinimumsWhenNarrow)
{
    // The title has a minimum of 200, and each column is given as item, minimum and maximum. The
    // due date and the flag have equal bounds, so they never stretch; only the project, from 100
    // to 150, and the title can.
    const auto layout = Manager::ColumnLayout::make(
        200, 1.5, {{Item::Project, 100, 150}, {Item::Due, 80, 80}, {Item::Flagged, 25, 25}});
    // The sum of the minimums: 200 + 100 + 80 + 25 = 405.
    ASSERT_FLOAT_EQ(layout.minimumTotalWidth, 405);
    struct Case {
        double available;
        double indent;
        QVariantList widths;
    };
    // In 500 points the fixed columns take 80 + 25, which leaves 395 for title and project. They
    // share it 2 to 1, like their minimums of 200 and 100: 263.3 and 131.7, rounded down to 263
    // and 131. Rounding down means the widths can add up to a little less than the space, here
    // 499. An indent comes out of the title alone, so 20 turns 263 into 243 and moves no column.
    const Case cases[] = {
        {500, 0, {263.0, 131.0, 80.0, 25.0}},
        {500, 20, {243.0, 131.0, 80.0, 25.0}},
        // The project stops at its maximum; the title takes the excess.
        {800, 0, {544.0, 150.0, 80.0, 25.0}},
        // Narrower than the minimum total: nothing is scaled down.
        {300, 0, {200.0, 100.0, 80.0, 25.0}},
        {300, 40, {160.0, 100.0, 80.0, 25.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << " wide, indent " << c.indent);
        // The title's width comes first in the result, then the columns in their order.
        EXPECT_EQ(Manager::columnWidths(layout, c.available, c.indent), c.widths);
    }
    // Without columns the title takes what is available.
    const auto titleOnly = Manager::ColumnLayout::make(200, 1.5, {});
    EXPECT_EQ(Manager::columnWidths(titleOnly, 640, 30), (QVariantList{610.0}));
    // The title's minimum of 200 does not hold here: 150 less the indent of 10 gives 140. With
    // columns beside it, the title was kept at 200 even in 300 points.
    EXPECT_EQ(Manager::columnWidths(titleOnly, 150, 10), (QVariantList{140.0}));
}

TEST(MetadataItemsLayoutManager, HighlightsAtTextSizeOnlyDeferAndDueColumns)
{
    VLIDisplayViewOptions options;
    // The order is deliberately mixed, with the planned date between the two highlighted columns,
    // so a rule based on position or on being a date would fail.
    options.nonEditingItemOrder = {{Item::Due, true}, {Item::Planned, true}, {Item::Defer, true}, {Item::Completed, true}};
    options.normalizeItemOrder();
    auto manager = managerWith(options);
    // Index 0 is the title and the columns start at 1: due, planned, defer, completed. The indexes
    // -1 and 5 lie outside and must answer false.
    const std::pair<int, bool> cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {5, false}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(manager->highlightUsingTextSizeAtIndex(index), expected) << index;
    // Date columns are as wide as their widest text, empty ones included.
    const double dateWidth = manager->minimumColumnWidths().at(1).toDouble();
    const QFontMetricsF metrics(VLIFontRegistry::sharedFontRegistry()->dateTimeMetadataFont());
    // Measured in the font the date columns use, so the placeholder of an empty due date fits into
    // its column.
    EXPECT_GE(dateWidth, metrics.horizontalAdvance(Manager::dueNoValueDisplayString()));
    // Index 4 is the completion date: it gets the same width as the due date, although its column
    // is not highlighted at text size.
    EXPECT_EQ(manager->minimumColumnWidths().at(1), manager->minimumColumnWidths().at(4));
}

// ---- notifications ----

TEST(MetadataItemsLayoutManager, PostsLayoutChangesOnTheNextTurnAndTheModeOnlyWhenItDiffers)
{
    // The test keeps the source, so it can change the options under a manager that is already
    // observing them.
    auto source = std::make_shared<VLIFixedDisplayViewOptionsSource>(VLIDisplayViewOptions::builtInDefaults({}));
    Manager manager(source, QStringLiteral("Custom"), false, nullptr, nullptr, false);
    // Posts other managers queued before this test are not counted.
    platform::RunLoop::runFor(20);
    // The counters are made after the queue has been emptied, so both start from a quiet
    // notification centre.
    PostCounter mode(VLILayoutModeDidChangeNotification);
    PostCounter layout(VLILayoutDidChangeNotification);

    VLIDisplayViewOptions options = source->current();
    // The tag limit changes the layout but not the mode, so only one of the two counters may move.
    options.tagLimit = 2;
    source->setOptions(options);
    EXPECT_EQ(layout.count, 0) << "never from within the observing call";
    // The post is queued, and the run loop has to turn before it is delivered.
    platform::RunLoop::runFor(20);
    EXPECT_EQ(layout.count, 1);
    EXPECT_EQ(mode.count, 0);

    // The manager was built with the fluid line, so the columnar layout is a different mode and
    // both notifications are due.
    options.usesColumnarLayout = true;
    source->setOptions(options);
    platform::RunLoop::runFor(20);
    EXPECT_EQ(mode.count, 1);
    // Back to what the manager was built with: a layout change, not a mode change.
    options.usesColumnarLayout = false;
    source->setOptions(options);
    platform::RunLoop::runFor(20);
    EXPECT_EQ(mode.count, 1);
    // Three changes so far: the tag limit, the columnar layout and the way back.
    EXPECT_EQ(layout.count, 3);

    // The same options again are no change; after invalidate nothing is posted.
    source->setOptions(options);
    // No run loop turn lies between setting the same options and invalidating, so the unchanged
    // count covers both at once.
    manager.invalidate();
    options.tagLimit = 4;
    source->setOptions(options);
    platform::RunLoop::runFor(20);
    EXPECT_EQ(layout.count, 3);
    // The manager keeps what it was built with.
    EXPECT_EQ(manager.tagLimit(), 0);
}

TEST(MetadataItemsLayoutManager, ReadsAndFollowsTheDatabaseSetting)
{
    modeltest::Fixture f;
    VLIDisplayViewOptions stored = VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierInbox);
    stored.usesColumnarLayout = true;
    stored.tagLimit = 3;
    // Stored in a single step, so the one undo further down takes the whole setting back.
    f.step([&] { f.context.settingWrapper()->setGlobalMetadataItemState(stored.propertyList()); });

    // The source is made after the setting is stored, so this checks the first reading; the undo
    // below checks the following of changes.
    auto source = VLISettingDisplayViewOptionsSource::forPerspective(&f.context, VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(source->current(), stored);
    Manager manager(source, VLMSidebarTabIdentifierInbox, false, &f.context, nullptr, false);
    EXPECT_TRUE(manager.usesColumnarLayout());
    EXPECT_EQ(manager.tagLimit(), 3);

    platform::RunLoop::runFor(20);
    PostCounter mode(VLILayoutModeDidChangeNotification);
    // The source is not touched directly here. It has to notice the change through the database,
    // once the fixture has settled.
    f.undo.undo();
    f.settle();
    platform::RunLoop::runFor(20);
    // Undone: the perspective's defaults again, which use the fluid line.
    EXPECT_EQ(source->current(), VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierInbox));
    // The manager was built columnar and the defaults are fluid, so the undo counts as one change
    // of mode.
    EXPECT_EQ(mode.count, 1);
}

TEST(MetadataItemsLayoutManager, ReadsMistypedSettingsAsTheDefaults)
{
    const VLIDisplayViewOptions defaults = VLIDisplayViewOptions::builtInDefaults({});
    // Strings stand where a boolean and a number belong. In the order list, 5 is the due date and
    // appears twice with different flags, and 99 is no item at all.
    const QVariantMap junk{{QStringLiteral("usesColumnarLayout"), QStringLiteral("yes")},
                           {QStringLiteral("tagLimit"), QStringLiteral("many")},
                           {QStringLiteral("nonEditingItemOrder"),
                            QVariantList{QVariantMap{{QStringLiteral("item"), 5}, {QStringLiteral("shown"), true}},
                                         QVariantMap{{QStringLiteral("item"), 99}},
                                         QVariantMap{{QStringLiteral("item"), 5}, {QStringLiteral("shown"), false}}}}};
    const VLIDisplayViewOptions read = VLIDisplayViewOptions::fromPropertyList(junk, defaults);
    // The word is not converted to true; a value of the wrong type counts as absent.
    EXPECT_FALSE(read.usesColumnarLayout);
    EXPECT_EQ(read.tagLimit, defaults.tagLimit);
    // The known item first, once; every other item follows, hidden.
    ASSERT_EQ(read.nonEditingItemOrder.size(), std::size_t(OutlineMetadataItemCount));
    // Of the two entries for the due date the first wins, so it stays shown although the second
    // would hide it.
    EXPECT_EQ(read.nonEditingItemOrder.front(), (VLICustomMetadataItemState{Item::Due, true}));
    // A list that is present replaces the default order and is not merged with it: items the
    // defaults would show are hidden when the list does not name them.
    for (std::size_t i = 1; i < read.nonEditingItemOrder.size(); ++i)
        EXPECT_FALSE(read.nonEditingItemOrder[i].shown);
    EXPECT_EQ(VLIDisplayViewOptions::fromPropertyList(QStringLiteral("not a dictionary"), defaults), defaults);
    // The fallback is a plain default-constructed object and not the defaults, so a value that the
    // property list left out would not be filled in from the very options it is compared with.
    EXPECT_EQ(VLIDisplayViewOptions::fromPropertyList(defaults.propertyList(), VLIDisplayViewOptions()), defaults);
}

TEST(MetadataItemsLayoutManager, InvalidateEndsTheTipRelayAndItsRetries)
{
    std::vector<std::set<Item>> told;
    // The interval and the handler belong to the class, not to one manager. The interval is
    // shortened to 50 milliseconds so that retries fall within the waits below, and both are put
    // back at the end.
    Manager::setRowLayoutTipRetryInterval(0.05);
    Manager::setRowLayoutTipHandler([&](const std::set<Item>& items, QWidget*) { told.push_back(items); });
    QWidget window;
    QWidget* answer = nullptr;
    int asked = 0;
    auto source = std::make_shared<VLIFixedDisplayViewOptionsSource>(VLIDisplayViewOptions::builtInDefaults({}));
    {
        // The lookup reads the answer by reference, so the test can let a window appear later
        // without touching the manager.
        Manager manager(source, QStringLiteral("Custom"), false, nullptr, [&] {
            ++asked;
            return answer;
        }, true);
        // The first request is made while the manager is being built; finding no window, it goes
        // on waiting.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(manager.isRelayingRowLayoutTip()) << "waits for a window";
        manager.invalidate();
        EXPECT_FALSE(manager.isRelayingRowLayoutTip());
        // The window appears only after invalidate. The wait of 150 milliseconds covers about
        // three retry intervals, so a retry still alive would find the window and raise the count.
        answer = &window;
        platform::RunLoop::runFor(150);
        EXPECT_EQ(asked, 1) << "no retry after invalidate";
        EXPECT_TRUE(told.empty());
    }
    {
        answer = nullptr;
        Manager manager(source, QStringLiteral("Custom"), false, nullptr, [&] { return answer; }, true);
        // Set after the first request came back empty, so the tip can only be delivered by a
        // retry.
        answer = &window;
        // Returns as soon as the handler has been called; the 1000 is just the limit for a failing
        // run.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !told.empty(); }, 1000));
        EXPECT_EQ(told.back(), source->current().editableItems);
        // A change of the editable items reaches the tip at once now that there is a window.
        VLIDisplayViewOptions options = source->current();
        options.editableItems = {Item::Due};
        source->setOptions(options);
        // Checked without turning the run loop, unlike the layout notifications, which are queued.
        EXPECT_EQ(told.back(), std::set<Item>{Item::Due});
    }
    // The handler refers to a local of this test, so it has to be removed before the test returns.
    Manager::setRowLayoutTipHandler(nullptr);
    Manager::setRowLayoutTipRetryInterval(1.0);
}

TEST(MetadataItemsLayoutManager, ColumnWidthNotificationsReachTheGuiThreadInOrder)
{
    // The shared table is observed from its first use.
    (void)Manager::columnBoundsTable(nullptr, std::nullopt);
    std::vector<QString> order;
    // The inner callback outlives this call, so it copies the name and refers only to the list,
    // which lives until the end of the test.
    auto record = [&](const QString& name) {
        return platform::NotificationCenter::defaultCenter().addObserver(name, nullptr, [&order, name](const platform::Notification&) {
            // Checked inside the callback, where the current thread is the one that delivers the
            // notification.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            order.push_back(name);
        });
    };
    auto willToken = record(VLIOutlineViewControllerColumnWidthsWillChangeNotification);
    auto didToken = record(VLIOutlineViewControllerColumnWidthsDidChangeNotification);

    Manager::currentLocaleDidChange();
    // Both have arrived without a run loop turn: called on the GUI thread, the change is reported
    // at once, the will before the did.
    EXPECT_EQ(order, (std::vector<QString>{VLIOutlineViewControllerColumnWidthsWillChangeNotification,
                                           VLIOutlineViewControllerColumnWidthsDidChangeNotification}));

    // A font change reported from another thread is handled on the GUI thread.
    order.clear();
    std::thread poster([] {
        platform::NotificationCenter::defaultCenter().postNotification(VLIFontRegistryConfigurationWillChangeNotification);
        platform::NotificationCenter::defaultCenter().postNotification(VLIFontRegistryConfigurationDidChangeNotification);
    });
    // Joined before the list is read, so both posts have been made by then.
    poster.join();
    // The posting thread only queued the work. An empty list here also shows that no callback ran
    // on that thread, so the list needs no lock.
    EXPECT_TRUE(order.empty());
    // The queued work is done once this thread turns its run loop.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return order.size() == 2; }, 2000));
    EXPECT_EQ(order.front(), VLIOutlineViewControllerColumnWidthsWillChangeNotification);
}

TEST(MetadataItemsLayoutManager, KeepsAFewColumnTablesPerDatabaseUntilTheFontsChange)
{
    Manager::currentLocaleDidChange(); // starts from no tables
    ASSERT_EQ(Manager::cachedColumnBoundsTableCount(), 0);
    // Declared before the store, so at the end of the test the store is destroyed while its
    // package still exists.
    storetest::Package package;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    ASSERT_TRUE(VLMDataStoreCaches::forDataStore(store.get()));
    VLMEditingContext* context = store->editingContext();

    // Without a forecast item the table is the general one, and it has an entry for each metadata
    // item, shown or not.
    const auto first = Manager::columnBoundsTable(context, std::nullopt);
    ASSERT_EQ(first.size(), std::size_t(OutlineMetadataItemCount));
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 1);
    (void)Manager::columnBoundsTable(context, std::nullopt);
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 1) << "asked again, the same table";
    // A table per forecast time-span item, a few at most.
    for (Item item : {Item::Due, Item::Defer, Item::Completed, Item::Planned})
        (void)Manager::columnBoundsTable(context, item);
    // Five different tables have been asked for by now: the general one and four for single items.
    // A count of 4 therefore shows the limit, at which an earlier table gives way to a new one.
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 4);

    // New fonts: every table goes, and the next request measures again.
    platform::NotificationCenter::defaultCenter().postNotification(VLIFontRegistryConfigurationWillChangeNotification);
    // The will notification alone empties the cache; it does not wait for the did.
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 0);
    EXPECT_EQ(Manager::columnBoundsTable(context, std::nullopt).size(), first.size());
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 1);

    // The database goes: its tables do not outlive it.
    store.reset();
    storetest::Package other;
    std::unique_ptr<VLMXMLDataStore> otherStore = other.create();
    ASSERT_TRUE(VLMDataStoreCaches::forDataStore(otherStore.get()));
    (void)Manager::columnBoundsTable(otherStore->editingContext(), std::nullopt);
    // With the old database's table still kept, the count would be 2.
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 1);
}

// ---- fixed texts and pictures ----

TEST(MetadataItemsLayoutManager, AnswersEachFixedPictureAndTextWithItsOwn)
{
    // The parent type is passed as a plain number, and -1 has a picture of its own instead of
    // falling back to one of the real types.
    EXPECT_EQ(Manager::resourceNameForParentType(2), QStringLiteral("project.single.action"));
    EXPECT_EQ(Manager::resourceNameForParentType(-1), QStringLiteral("project.undefined"));
    EXPECT_EQ(Manager::resourceNameForParentType(0), QStringLiteral("project.parallel"));
    EXPECT_EQ(Manager::resourceNameForParentType(1), QStringLiteral("project.sequential"));
    // Columns and the fluid line use the same placeholder, so an item without a value reads the
    // same in both.
    EXPECT_EQ(Manager::dueNoValueDisplayString(), VLMFieldLabelProvider::label(Item::Due, 1));
    EXPECT_EQ(Manager::deferNoValueDisplayString(), VLMFieldLabelProvider::label(Item::Defer, 1));
    EXPECT_EQ(Manager::projectPlaceholderString(), VLMFieldLabelProvider::label(Item::Project, 1));

    // Every picture is a drawing of its own.
    const QList<QImage> pictures = {
        Manager::platformImageForProjectStatus(VLMStatusActive),    Manager::platformImageForProjectStatus(VLMStatusInactive),
        Manager::platformImageForProjectStatus(VLMStatusDone),      Manager::platformImageForProjectStatus(VLMStatusDropped),
        Manager::projectStatusAttributeDefaultPlatformIcon(),       Manager::flaggedAttributePlatformIcon(),
        Manager::flaggedFilledAttributePlatformIcon(),              Manager::emptyNotePlatformIcon(),
        Manager::textOnlyNotePlatformIcon(),                        Manager::textWithAttachmentNotePlatformIcon(),
        Manager::notificationAttributePlatformIcon(),               Manager::repeatAttributePlatformIcon(),
        Manager::parentTypeAttributeUndefinedPlatformIcon(),
    };
    // Each picture is compared with the ones before it, so every pair is checked once: 78 pairs
    // for the 13 pictures.
    for (int i = 0; i < pictures.size(); ++i) {
        // Checked first, because two null images count as equal and would be reported as looking
        // alike.
        ASSERT_FALSE(pictures[i].isNull()) << i;
        // The size is taken in points, not in pixels, since a drawing for a dense screen holds
        // more pixels than its nominal size.
        EXPECT_EQ(pictures[i].deviceIndependentSize(), QSizeF(VLIMetadataItemIcons::IconSize, VLIMetadataItemIcons::IconSize));
        for (int j = 0; j < i; ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " looks like " << j;
    }
    // The on-hold icon, not the active one, for the inactive status.
    EXPECT_EQ(Manager::platformImageForProjectStatus(VLMStatusInactive), VLIMetadataItemIcons::imageNamed(VLIIconProjectStatusOnHold));
    // Goes through the full list of items, so a newly added item without an icon fails here.
    for (Item item : OutlineMetadataItemAllCases())
        EXPECT_FALSE(Manager::platformIconForItem(item).isNull()) << int(item);
    EXPECT_NE(Manager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier::Flagged),
              Manager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier::Inbox));
}

} // namespace
} // namespace velloc
