// A day's own order of its forecast rows: moving rows within a section of a
// day, the order kept as a database setting (undoable, read as outside data),
// what it changes in the trees, and the week-old orders removed on open.
#include "ForecastTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "VellocModel/Forecast/VLMForecastCustomOrder.h"
#include "VellocModel/Forecast/VLMForecastTreeControllers.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

using namespace forecasttest;

namespace {

// Stands in for the tree's owner and counts how often it is told that the arrangement criteria
// changed, so a test can tell a plain row move from a new layout.
struct Pane : VLMForecastContentTreeOwner {
    int arrangementUpdates = 0;
    void forecastContentTreeControllerDidUpdateArrangementCriteria(VLMForecastContentTreeController*) override
    {
        ++arrangementUpdates;
    }
};

// Builds on the database base class, so `context` exists before the trees are initialised. `pane`
// has to stay declared above `content`: `content` takes its address, and members are destroyed in
// reverse order, so the owner outlives the tree that points to it.
struct Trees : ForecastDatabase {
    Pane pane;
    VLMForecastDayNodesTreeController sidebar{&context, nullptr, nullptr, QLocale(QLocale::English), mondayFirst()};
    VLMForecastContentTreeController content{&context, nullptr, &pane};

    // The indexes are positions in the sidebar's day nodes: 0 is the past, 1 today, 2 tomorrow and
    // 4 Thursday. Each call replaces the days shown before.
    void show(std::initializer_list<int> indexes)
    {
        std::vector<std::shared_ptr<VLMForecastDayNode>> nodes;
        for (int i : indexes)
            nodes.push_back(sidebar.sharedDayNode(sidebar.orderedDayNodes().at(size_t(i))));
        content.setSourceDayNodes(nodes);
        render(content);
    }
    // The row of `object` under the `day`-th shown day's section of `kind`.
    BKTreeNode* section(size_t day, const QString& kind)
    {
        // `day` counts the days on show, not the sidebar's positions: after show({0, 1, 2, 4})
        // Thursday is day 3.
        BKTreeNode* dayRow = content.rootNode()->childNodeAtIndex(day);
        // The cast is unchecked and relies on every child of a day row representing a section
        // node.
        for (BKTreeNode* s : dayRow->childNodes())
            if (static_cast<VLMForecastDaySectionNode*>(s->representedObject())->kind() == kind)
                return s;
        // Null means that the day has no row for this kind of section, so callers assert on the
        // result before they use it.
        return nullptr;
    }
    // Matches by identity among the direct children of this one section; null if the object has no
    // row there.
    BKTreeNode* row(BKTreeNode* section, const platform::KeyValueObservable* object)
    {
        for (BKTreeNode* r : section->childNodes())
            if (r->representedObject() == object)
                return r;
        return nullptr;
    }
    // An invalid variant means that the day has no stored order, which is how the tests check that
    // nothing was written or that an undo took it away.
    QVariant stored(const QDate& day) const
    {
        return context.settingWrapper()->objectForKey(VLMForecastCustomOrder::settingNameForDay(day));
    }
};

const QDate tomorrow(2026, 6, 16);

// The rendered rows from the `from`-th on.
QString tail(const QString& rendered, int from)
{
    // `from` counts from 0. Today takes five rows here (Today, Due, Call bank, Forecast, Water
    // plants), so a tail from 5 starts at the Tomorrow row.
    return rendered.split(QLatin1Char('\n')).mid(from).join(QLatin1Char('\n'));
}

} // namespace

TEST(ForecastCustomOrder, MovingRowsWithinADaysSectionKeepsTheirOrderAsOneUndoStep)
{
    Trees t;
    t.show({1, 2});
    BKTreeNode* due = t.section(1, VLMForecastDaySectionKindDue);
    ASSERT_NE(due, nullptr);
    BKTreeNode* taxes = t.row(due, t.taxes);
    Recorder recorder;
    // Attached after show(), so the rows first put in place are not part of what the recorder
    // returns for the move.
    const platform::ObservationToken observing = t.content.setChildNodesObserver(&recorder);

    // Both are due at 14:00, so outline order put Email first; Taxes goes before it.
    platform::Error error;
    ASSERT_EQ(t.content.dragOperationForLocation(BKTreeNodeInsertionLocationMakeAtIndex(due, 0), {taxes}, nullptr),
              unsigned(BKDragOperationGeneric | BKDragOperationMove));
    ASSERT_TRUE(t.content.moveNodes({taxes}, BKTreeNodeInsertionLocationMakeAtIndex(due, 0), &error))
        << qPrintable(error.debugDescription());
    EXPECT_EQ(render(t.content), rows({
                                     "Today",
                                     "  Due:",
                                     "    Call bank",
                                     "  Forecast:",
                                     "    Water plants",
                                     "Tomorrow",
                                     "  Due:",
                                     "    Taxes",
                                     "    Email",
                                 }));
    // Only that day was arranged again, and the layout was not redone as for a setting.
    EXPECT_EQ(recorder.take().join(QStringLiteral("; ")), QStringLiteral("Tomorrow/Due"));
    EXPECT_EQ(t.pane.arrangementUpdates, 0);
    // The stored value is a dictionary from section kind to a list of persistent identifiers in
    // row order, here Taxes and then Email.
    EXPECT_EQ(t.stored(tomorrow).toMap().value(VLMForecastDaySectionKindDue).toStringList(),
              (QStringList{t.taxes->persistentIdentifier(), t.email->persistentIdentifier()}));
    // The moved row ends up as the selection.
    EXPECT_EQ(t.content.selectedObjects(), std::vector<platform::KeyValueObservable*>{t.taxes});

    // Every reader of the day agrees: another tree, and what the counts read.
    VLMForecastContentTreeController other{&t.context, nullptr, nullptr};
    // This tree gets its day only after the move and shares nothing with the first one but the
    // context and the day node, so the order it shows cannot come from the first tree's own state.
    other.setSourceDayNodes({t.sidebar.sharedDayNode(t.sidebar.orderedDayNodes().at(2))});
    EXPECT_EQ(render(other), rows({"Tomorrow", "  Due:", "    Taxes", "    Email"}));

    // Rows the order does not name come after those it names, in the section's own order.
    t.content.setActionFilter(VLMActionFilterAll);
    VLMTask* early = nullptr;
    // Early is due at 08:00, before the 14:00 of the other two, so sorting by time alone would put
    // it on top. It comes third because the stored order names only Taxes and Email.
    t.step([&] {
        early = t.inbox(QStringLiteral("Early"));
        early->setDateDue(local(2026, 6, 16, 8, 0));
    });
    EXPECT_EQ(tail(render(t.content), 5),
              rows({"Tomorrow", "  Due:", "    Taxes", "    Email", "    Early", "    Old chore"}));
    // Old chore shows only under the wider filter. Going back to the remaining actions leaves just
    // Email and Taxes for the undo checks below.
    t.content.setActionFilter(VLMActionFilterRemaining);

    // Undo runs backwards: the step that made Early goes first, then the move. The filter changes
    // in between take up no undo step, or the second undo would not reach the move.
    t.undo.undo(); // Early
    t.settle();
    t.undo.undo(); // the move
    t.settle();
    // Undoing the first move removes the setting altogether rather than leaving an empty order
    // behind.
    EXPECT_FALSE(t.stored(tomorrow).isValid());
    EXPECT_EQ(tail(render(t.content), 5), rows({"Tomorrow", "  Due:", "    Email", "    Taxes"}));
    // One redo brings back the move alone, so Early stays away.
    t.undo.redo();
    t.settle();
    EXPECT_EQ(tail(render(t.content), 5), rows({"Tomorrow", "  Due:", "    Taxes", "    Email"}));
}

TEST(ForecastCustomOrder, OnlyReorderingWithinOneDaysSectionIsTaken)
{
    Trees t;
    // section() below takes places in this list: 0 is the past, 1 today, 2 tomorrow, 3 Thursday.
    t.show({0, 1, 2, 4});
    BKTreeNode* pastDue = t.section(0, VLMForecastDaySectionKindPastDue);
    BKTreeNode* todayDue = t.section(1, VLMForecastDaySectionKindDue);
    BKTreeNode* tomorrowDue = t.section(2, VLMForecastDaySectionKindDue);
    BKTreeNode* deferred = t.section(3, VLMForecastDaySectionKindDeferred);
    ASSERT_TRUE(pastDue && todayDue && tomorrowDue && deferred);
    BKTreeNode* taxes = t.row(tomorrowDue, t.taxes);
    // Every refused move is compared with this text, so a move that reports failure but still
    // shifts a row is noticed.
    const QString before = render(t.content);

    const struct {
        const char* name;
        std::vector<BKTreeNode*> nodes;
        BKTreeNodeInsertionLocation location;
    } refused[] = {
        {"into another day's section", {taxes}, BKTreeNodeInsertionLocationMakeAtIndex(todayDue, 0)},
        {"into another section", {taxes}, BKTreeNodeInsertionLocationMakeAtIndex(deferred, 0)},
        {"onto a row", {taxes}, BKTreeNodeInsertionLocationMakeOnParent(t.row(tomorrowDue, t.email))},
        {"among the day rows", {taxes}, BKTreeNodeInsertionLocationMakeAtIndex(t.content.rootNode(), 0)},
        // The past spans many days and keeps no order of its own.
        {"within the past", {t.row(pastDue, t.payFine)}, BKTreeNodeInsertionLocationMakeAtIndex(pastDue, 1)},
        {"a section row itself", {tomorrowDue}, BKTreeNodeInsertionLocationMakeAtIndex(t.section(2, VLMForecastDaySectionKindDue), 0)},
    };
    // Each case is asked twice, as a drag and as a direct move. moveNodes() must refuse by itself
    // and not count on the caller having asked for the drag operation first.
    for (const auto& c : refused) {
        // Only the move and generic bits have to be clear; the mask leaves the tree free to offer
        // other operations for the same place.
        EXPECT_EQ(t.content.dragOperationForLocation(c.location, c.nodes, nullptr)
                      & unsigned(BKDragOperationMove | BKDragOperationGeneric),
                  0u)
            << c.name;
        platform::Error error;
        EXPECT_FALSE(t.content.moveNodes(c.nodes, c.location, &error)) << c.name;
        EXPECT_EQ(render(t.content), before) << c.name;
    }
    EXPECT_FALSE(t.stored(tomorrow).isValid());

    // Dropped where it already is: taken, and nothing is stored or undoable.
    EXPECT_TRUE(t.content.moveNodes({taxes}, BKTreeNodeInsertionLocationMakeAtIndex(tomorrowDue, 2), nullptr));
    // The index names a gap among the present rows, with the dragged row still counted. In [Email,
    // Taxes], gap 2 lies after Taxes, so taking Taxes out and putting it back leaves it at
    // position 1.
    EXPECT_EQ(render(t.content), before);
    EXPECT_FALSE(t.stored(tomorrow).isValid());
    // Covers the refused moves above as well: nothing in this test has registered an undo step so
    // far.
    EXPECT_FALSE(t.undo.canUndo());

    // Dropped on its section's row: to the end of the section.
    BKTreeNode* email = t.row(tomorrowDue, t.email);
    // A location on a parent is accepted for the section's own row, while the same kind of
    // location on an action's row was refused above.
    EXPECT_NE(t.content.dragOperationForLocation(BKTreeNodeInsertionLocationMakeOnParent(tomorrowDue), {email}, nullptr), 0u);
    EXPECT_TRUE(t.content.moveNodes({email}, BKTreeNodeInsertionLocationMakeOnParent(tomorrowDue), nullptr));
    // Eight rows come before Tomorrow: three for the past and five for today.
    EXPECT_EQ(tail(render(t.content), 8), rows({"Tomorrow", "  Due:", "    Taxes", "    Email", "Thursday",
                                                "  Deferred Until:", "    Paint"}));
}

TEST(ForecastCustomOrder, AStoredOrderIsReadAsOutsideDataAndAWriteKeepsTheOtherSections)
{
    Trees t;
    VLMSettingWrapper* settings = t.context.settingWrapper();
    const QString name = VLMForecastCustomOrder::settingNameForDay(tomorrow);
    // The opposite of the section's own order, in which Email precedes Taxes, so an order that is
    // applied can be seen in the rows.
    const QVariantList reversed{t.taxes->persistentIdentifier(), t.email->persistentIdentifier()};
    const QVariantList planned{QStringLiteral("someAction1")};
    // The malformed lists begin with Taxes on purpose. If a reader kept the good entries of
    // [Taxes, 7], or cut an overlong list short, Taxes would move to the top; the expected Email,
    // Taxes shows that the whole list is ignored. A well-formed list naming a missing action still
    // counts: "gone" is passed over, Taxes leads, and Email follows as a row not named.
    const struct {
        const char* name;
        QVariant value;
        bool reordered;
    } cases[] = {
        {"an order", QVariantMap{{VLMForecastDaySectionKindDue, reversed}}, true},
        {"an order naming a missing action first", QVariantMap{{VLMForecastDaySectionKindDue,
                                                                QVariantList{QStringLiteral("gone"), reversed[0]}}},
         true},
        {"not a dictionary", reversed, false},
        {"a list with a number", QVariantMap{{VLMForecastDaySectionKindDue, QVariantList{reversed[0], 7}}}, false},
        {"a list with an empty name", QVariantMap{{VLMForecastDaySectionKindDue, QVariantList{reversed[0], QString()}}},
         false},
        {"too long a list",
         QVariantMap{{VLMForecastDaySectionKindDue, QVariantList(VLMForecastCustomOrder::maximumEntries + 1, reversed[0])}},
         false},
        {"another section's order", QVariantMap{{VLMForecastDaySectionKindPlanned, reversed}}, false},
    };
    for (const auto& c : cases) {
        t.step([&] { settings->setPersistentObjectForKey(c.value, name); });
        // Only tomorrow is shown from here on, so it is day 0 for section().
        t.show({2});
        EXPECT_EQ(render(t.content),
                  c.reordered ? rows({"Tomorrow", "  Due:", "    Taxes", "    Email"})
                              : rows({"Tomorrow", "  Due:", "    Email", "    Taxes"}))
            << c.name;
    }

    // A move writes its section, keeps another section's order and drops what is not an order.
    t.step([&] {
        // There is no list for the due section, so its rows start as Email, Taxes. The other two
        // entries are there to see what a write does with them.
        settings->setPersistentObjectForKey(
            QVariantMap{{VLMForecastDaySectionKindPlanned, planned}, {QStringLiteral("newer"), 42}}, name);
    });
    BKTreeNode* due = t.section(0, VLMForecastDaySectionKindDue);
    // The child count, 2 here, is the gap after the last row. Email goes there and the section
    // becomes Taxes, Email, which is `reversed`.
    ASSERT_TRUE(t.content.moveNodes({t.row(due, t.email)}, BKTreeNodeInsertionLocationMakeAtIndex(due, qsizetype(due->childNodes().size())), nullptr));
    // The planned list survives although the move did not touch that section, while "newer" is
    // dropped because 42 is not a list of names.
    EXPECT_EQ(t.stored(tomorrow).toMap(), (QVariantMap{{VLMForecastDaySectionKindPlanned, planned},
                                                       {VLMForecastDaySectionKindDue, reversed}}));

    EXPECT_EQ(VLMForecastCustomOrder::dayOfSettingName(name), tomorrow);
    // The whole name must match exactly. 30 February has the right shape but is no real date,
    // 2026-6-16 lacks its leading zeros, and the rest have no date, something in front or a space
    // behind.
    for (const char* other : {"ForecastCustomOrder-2026-02-30", "ForecastCustomOrder-2026-6-16", "ForecastCustomOrder-",
                              "XForecastCustomOrder-2026-06-16", "ForecastCustomOrder-2026-06-16 "})
        EXPECT_FALSE(VLMForecastCustomOrder::dayOfSettingName(QString::fromLatin1(other))) << other;
}

TEST(ForecastCustomOrder, PurgingOnOpenRemovesTheOrdersOfDaysAWeekOrMoreAgo)
{
    // Today is 15 June 2026 (local); the week length comes from the calendar.
    const struct {
        // An order goes when its day is at least this many days before today. With 7 the limit is
        // 8 June, so the 8th is removed and the 9th kept; with 5 it is 10 June; with 10 it is 5
        // June, and only 1 May goes.
        int weekLength;
        QStringList kept;
    } cases[] = {
        {7, {QStringLiteral("2026-06-09"), QStringLiteral("2026-06-11"), QStringLiteral("2026-06-15"),
             QStringLiteral("2026-06-16")}},
        {5, {QStringLiteral("2026-06-11"), QStringLiteral("2026-06-15"), QStringLiteral("2026-06-16")}},
        {10, {QStringLiteral("2026-06-06"), QStringLiteral("2026-06-08"), QStringLiteral("2026-06-09"),
              QStringLiteral("2026-06-11"), QStringLiteral("2026-06-15"), QStringLiteral("2026-06-16")}},
    };
    const QStringList days{QStringLiteral("2026-05-01"), QStringLiteral("2026-06-06"), QStringLiteral("2026-06-08"),
                           QStringLiteral("2026-06-09"), QStringLiteral("2026-06-11"), QStringLiteral("2026-06-15"),
                           QStringLiteral("2026-06-16")};
    for (const auto& c : cases) {
        // Each case gets a fresh database, so each purge starts with all seven orders.
        Trees t;
        VLMSettingWrapper* settings = t.context.settingWrapper();
        t.step([&] {
            for (const QString& day : days)
                settings->setPersistentObjectForKey(QVariantMap{{VLMForecastDaySectionKindDue, QVariantList{QStringLiteral("x")}}},
                                                    QStringLiteral("ForecastCustomOrder-") + day);
            settings->setObjectForKey(true, VLMSettingForecastHidesSummaryDots);
            settings->setPersistentObjectForKey(1, QStringLiteral("ForecastCustomOrder-someday"));
        });
        const int removed = VLMForecastDayNode::purgeWeekOldCustomForecastOrdersFromEditingContext(
            &t.context, VLMForecastCalendar{Qt::Monday, c.weekLength});
        t.settle();
        // For a length of 7 that is 7 - 4 = 3 removed: 1 May, 6 June and 8 June. The count covers
        // only removed orders, not the other settings written above.
        EXPECT_EQ(removed, int(days.size() - c.kept.size())) << c.weekLength;
        QStringList kept;
        // Walking `days` in its own order makes `kept` comparable with the expected list without
        // sorting.
        for (const QString& day : days)
            if (t.stored(QDate::fromString(day, Qt::ISODate)).isValid())
                kept << day;
        EXPECT_EQ(kept, c.kept) << c.weekLength;
        // Other settings stay, also one whose name only looks like an order.
        EXPECT_TRUE(settings->boolForKey(VLMSettingForecastHidesSummaryDots));
        EXPECT_TRUE(settings->hasPersistentObjectForKey(QStringLiteral("ForecastCustomOrder-someday")));
    }
    // Without a context there is nothing to purge, and the count is 0.
    EXPECT_EQ(VLMForecastDayNode::purgeWeekOldCustomForecastOrdersFromEditingContext(nullptr), 0);
}
