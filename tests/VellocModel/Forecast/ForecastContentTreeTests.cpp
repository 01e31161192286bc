// The forecast content: the selected days with their sections and rows, as
// the filters, the search, the window's focus and edits change them; the tie
// to the sidebar's selection, across a new day.
#include "ForecastTestSupport.h"

#include "VellocModel/Forecast/VLMForecastTreeControllers.h"
#include "VellocModel/Objects/VLMKeys.h"

using namespace forecasttest;

namespace {

// Stands in for the window: the controller asks it for the focus and the tag setting, and the
// tests set the fields directly. Setting a field tells nobody, so noteFocusedObjectsChanged has to
// follow.
struct Pane : VLMForecastContentTreeOwner {
    std::vector<TDOObject*> focus;
    bool tagFeature = true;
    int arrangementUpdates = 0;
    bool forecastContentTreeControllerHasForecastTagFeature(VLMForecastContentTreeController*) override { return tagFeature; }
    std::vector<TDOObject*> forecastContentTreeControllerFocusedObjects(VLMForecastContentTreeController*) override { return focus; }
    void forecastContentTreeControllerDidUpdateArrangementCriteria(VLMForecastContentTreeController*) override
    {
        ++arrangementUpdates;
    }
};

// The order of construction matters: the base class provides the context both controllers take,
// and the pane must exist before the content that gets its address. Destruction runs in reverse,
// so the content goes first.
struct Trees : ForecastDatabase {
    Pane pane;
    VLMForecastDayNodesTreeController sidebar{&context, nullptr, nullptr, QLocale(QLocale::English), mondayFirst()};
    VLMForecastContentTreeController content{&context, nullptr, &pane};

    // Replaces the shown days by the sidebar's nodes at these positions: 0 is the past, 1 is today
    // (Monday 15 June), 2 is tomorrow, and so on. The content shares the sidebar's node objects. A
    // position out of range throws, through at().
    void show(std::initializer_list<int> indexes)
    {
        std::vector<std::shared_ptr<VLMForecastDayNode>> nodes;
        for (int i : indexes)
            nodes.push_back(sidebar.sharedDayNode(sidebar.orderedDayNodes().at(size_t(i))));
        content.setSourceDayNodes(nodes);
    }
};

} // namespace

TEST(ForecastContent, RowsOfADayAndOfThePast)
{
    Trees t;
    t.show({2});
    // Both are due at 14:00: the outline's order decides (Work's folder before Home).
    EXPECT_EQ(render(t.content), rows({
                                     "Tomorrow",
                                     "  Due:",
                                     "    Email",
                                     "    Taxes",
                                 }));
    // The past, then Monday, Thursday, Friday and Saturday. Together they show the different
    // sections, each with the items whose date, or tag, puts them there.
    t.show({0, 1, 4, 5, 6});
    EXPECT_EQ(render(t.content), rows({
                                     "Past",
                                     "  Past Due:",
                                     "    Pay fine",
                                     "Today",
                                     "  Due:",
                                     "    Call bank",
                                     "  Forecast:",
                                     "    Water plants",
                                     "Thursday",
                                     "  Deferred Until:",
                                     "    Paint",
                                     "Friday",
                                     "  Due:",
                                     "    Trip",
                                     "Saturday",
                                     "  Planned:",
                                     "    Draft",
                                 }));
    // A day without anything still shows its row.
    t.show({7});
    EXPECT_EQ(render(t.content), rows({"Sunday"}));
    // The project's row is its information, as every content tree shows projects.
    t.show({5});
    // Three steps down from the root: the day, its first section, that section's first row.
    BKTreeNode* tripRow = t.content.rootNode()->childNodeAtIndex(0)->childNodeAtIndex(0)->childNodeAtIndex(0);
    EXPECT_EQ(tripRow->representedObject(), t.trip);
    EXPECT_FALSE(tripRow->hasChildren());
}

// The criteria are changed one after the other on the same three days, and each is put back before
// the next, so every expected text shows the effect of one step.
TEST(ForecastContent, FiltersSearchAndFocus)
{
    Trees t;
    t.show({0, 1, 2});
    t.content.setActionFilter(VLMActionFilterAll);
    EXPECT_EQ(render(t.content), rows({
                                     "Past",
                                     "  Past Due:",
                                     "    Pay fine",
                                     "Today",
                                     "  Due:",
                                     "    Call bank",
                                     "  Forecast:",
                                     "    Water plants",
                                     "Tomorrow",
                                     "  Due:",
                                     "    Email",
                                     "    Taxes",
                                     "    Old chore",
                                 }))
        << "the completed action shows with every action";
    t.content.setActionFilter(VLMActionFilterRemaining);
    t.content.setSearchString(QStringLiteral("ta"));
    EXPECT_EQ(render(t.content), rows({"Past", "Today", "Tomorrow", "  Due:", "    Taxes"}))
        << "sections with nothing left are left out; the days stay";
    // Clears the search, or the focus below would act on Taxes alone.
    t.content.setSearchString(QString());

    // The pane's focus and its choice about the forecast tag.
    t.pane.focus = {t.home};
    t.pane.tagFeature = false;
    t.content.noteFocusedObjectsChanged();
    // The count runs from the start of the test, so the earlier changes of filter and search must
    // not have reached this callback.
    EXPECT_EQ(t.pane.arrangementUpdates, 1);
    EXPECT_EQ(render(t.content), rows({"Past", "  Past Due:", "    Pay fine", "Today", "Tomorrow", "  Due:", "    Taxes"}));
}

// The recorder sees what the tree reports to its observer, while render shows the result. Both are
// checked, since a tree that rearranged everything would render the same text.
TEST(ForecastContent, EditsArrangeOnlyTheDaysTheyTouch)
{
    Trees t;
    t.show({1, 2, 4});
    render(t.content); // every level loaded
    // Attached after the first render, so that loading the rows isn't recorded as a change.
    Recorder recorder;
    const platform::ObservationToken observing = t.content.setChildNodesObserver(&recorder);

    // Taxes moves from Tuesday to Thursday, both of them shown.
    t.step([&] { t.taxes->setDateDue(local(2026, 6, 18, 9, 0)); });
    // A new section's rows come with it; Today is not arranged again.
    QStringList changes = recorder.take();
    // Sorted because the order in which the two days report doesn't matter. Thursday had no Due
    // section, so the whole section is inserted; Tomorrow keeps its section for Email and loses
    // just one row.
    changes.sort();
    EXPECT_EQ(changes.join(QStringLiteral("; ")), QStringLiteral("Thursday +[Due:]; Tomorrow/Due -[Taxes]"));
    EXPECT_EQ(render(t.content), rows({
                                     "Today",
                                     "  Due:",
                                     "    Call bank",
                                     "  Forecast:",
                                     "    Water plants",
                                     "Tomorrow",
                                     "  Due:",
                                     "    Email",
                                     "Thursday",
                                     "  Due:",
                                     "    Taxes",
                                     "  Deferred Until:",
                                     "    Paint",
                                 }));

    // Completing leaves the remaining filter; the section goes with its last row.
    t.step([&] { t.email->complete(); });
    // Email was the last row, so the removal is reported once, for the section, with no separate
    // report for the row.
    EXPECT_EQ(recorder.take().join(QStringLiteral("; ")), QStringLiteral("Tomorrow -[Due:]"));

    // Renaming the forecast tag renames today's section.
    t.step([&] { t.forecastTag->setName(QStringLiteral("Today's Picks")); });
    // The section is found by its kind, as its name follows the tag and has just changed.
    EXPECT_EQ(t.sidebar.todayNode()->sectionWithKind(VLMForecastDaySectionKindTagged)->name(),
              QStringLiteral("Today's Picks"));

    // Untagging the last tagged item empties the section.
    t.step([&] { t.waterPlants->removeTags({t.forecastTag}); });
    EXPECT_EQ(render(t.content).split(QLatin1Char('\n')).mid(0, 3),
              QStringList({QStringLiteral("Today"), QStringLiteral("  Due:"), QStringLiteral("    Call bank")}));
    EXPECT_FALSE(render(t.content).contains(QStringLiteral("Today's Picks")));
}

TEST(ForecastContent, FollowsTheSidebarsSelectionAcrossANewDay)
{
    Trees t;
    // Ties the content to the sidebar's selection for as long as the association is enabled and
    // valid; the test never sets the source days itself.
    std::unique_ptr<VLMForecastContentTreeAssociation> association =
        t.content.makeContentAssociationWithSidebarTreeController(&t.sidebar);
    ASSERT_TRUE(association->isValid());
    EXPECT_EQ(render(t.content), QString()) << "nothing selected";

    t.sidebar.selectDaysForDates({local(2026, 6, 16, 12, 0)});
    EXPECT_EQ(render(t.content), rows({"Tomorrow", "  Due:", "    Email", "    Taxes"}));

    association->disable();
    t.sidebar.selectPast();
    EXPECT_EQ(render(t.content).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Tomorrow")) << "disabled: kept";
    // Enabling takes over the current selection at once: Past was selected while the tie was off,
    // and nothing is selected again here.
    association->enable();
    EXPECT_EQ(render(t.content), rows({"Past", "  Past Due:", "    Pay fine"}));

    // Tuesday: the selected day is the new grid's, and Email is due today.
    t.sidebar.selectDaysForDates({local(2026, 6, 16, 12, 0)});
    t.clock.now = local(2026, 6, 16, 8, 0);
    // Moving the clock alone changes nothing in the trees; this call makes the sidebar work out
    // its days again. Tuesday was Tomorrow and is now Today, and the tagged Water plants comes
    // along with it.
    t.sidebar.noteTimeChanged();
    ASSERT_EQ(t.content.sourceDayNodes().size(), size_t(1));
    EXPECT_EQ(t.content.sourceDayNodes().front(), t.sidebar.todayNode());
    EXPECT_EQ(render(t.content), rows({"Today", "  Due:", "    Email", "    Taxes", "  Forecast:", "    Water plants"}));

    // Either tree may go first.
    {
        // This sidebar lives only inside the block, while its association is moved out and
        // outlives it.
        VLMForecastDayNodesTreeController sidebar(&t.context, nullptr, nullptr, QLocale(QLocale::English), mondayFirst());
        auto other = t.content.makeContentAssociationWithSidebarTreeController(&sidebar);
        EXPECT_FALSE(association->isValid()) << "a content follows one sidebar";
        EXPECT_TRUE(other->isValid());
        sidebar.selectToday();
        EXPECT_EQ(t.content.sourceDayNodes().front(), sidebar.todayNode());
        // The first association, already invalid, is destroyed by this assignment.
        association = std::move(other);
    }
    // The sidebar is gone by now, and the association must notice that instead of reaching for it.
    EXPECT_FALSE(association->isValid());
    t.sidebar.selectPast();
    // The content keeps the last day it was given, even though the sidebar that made the node no
    // longer exists.
    EXPECT_EQ(t.content.sourceDayNodes().front()->kind(), VLMForecastDayNodeKindToday) << "no longer following";
}
