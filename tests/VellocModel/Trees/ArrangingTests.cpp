// Arranging the content trees: each collation under each filter (the group
// rows and what is under them), group rows that stay the same objects while
// the tree is arranged again, rows moving between groups reported as exact
// level changes, groups that follow a rename and the day changing, each sort
// description's order, the duration and flag filters, and the view options'
// descriptions: identifiers, titles, settings, observation and refusals.
#include "LocalTimeZone.h"
#include "TreesTestSupport.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// Every action of the database as one flat list in outline order, so that
// the top level holds rows of many projects, folders and tags.
class FlatActionsTree : public VLMContentTreeController {
public:
    using VLMContentTreeController::VLMContentTreeController;

protected:
    // Gathers the rows from the objects registered in the editing context rather than by walking
    // projects, so inbox items, subtasks and tasks of every project end up side by side. A node
    // other than the root gets an empty list. A subtask such as Build is therefore listed once,
    // beside Ship and not again beneath it.
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override
    {
        if (!node->isRootNode())
            return {};
        std::vector<VLMTask*> tasks;
        // The entity name is what makes the static_cast valid. Project root tasks are skipped
        // because they stand for the project itself, and would otherwise appear as actions named
        // Launch or Home. Deleted or invalidated objects are skipped before anything else is asked
        // of them.
        for (TDOObject* object : editingContext()->registeredObjects(VLMTaskEntityName))
            if (auto* task = static_cast<VLMTask*>(object); !task->hasBeenDeletedOrInvalidated() && !task->isProjectRoot())
                tasks.push_back(task);
        std::vector<platform::KeyValueObservable*> out;
        // The expected lists depend on this sort, not on the order in which the context hands out
        // its objects. With containers first, Ship comes before Build and Announce, and Announce
        // before Email and Post, as in the outline.
        for (VLMTask* task : VLMSortedByRankPath(tasks, VLMRankPathSortingContainersFirst))
            out.push_back(task);
        return out;
    }
    // Group rows must be able to open, or the collated rows would have no place to go. Task rows
    // are leaves here even when the task has subtasks: Plan trip does not open onto Book hotel.
    bool canNodeHaveChildren(const BKTreeNode* node) const override { return node->isRootNode() || node->isGroupNode(); }
    // Applies the completion, duration and flag filters to each child, through taskMatches. A
    // child that is not a task, for which the cast gives null, passes unfiltered.
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const override
    {
        auto* task = dynamic_cast<VLMTask*>(child);
        return !task || taskMatches(task);
    }
    // Names one null parent for whatever object is asked about. It has to agree with
    // modelChildrenOfNode, which hands out tasks under the root alone; naming the containing task
    // or project here would point at a row that does not hold the child.
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable*) const override
    {
        return {nullptr};
    }
};

// Perspective settings kept in a plain map. A key that was not set yields an invalid QVariant,
// which is how the cases leave an option unset. A tree is given a pointer to this object, so
// declare the settings before the tree that reads them.
struct Settings : VLMTreeSettings {
    QVariantMap values;
    QVariant treeSettingForKey(const QString& key) const override { return values.value(key); }
};

// Finds a description in the list a particular tree offers. Taking it from that tree's own list
// matters, because a tree refuses a description it does not offer, as the refusal checks further
// down show.
const VLMTreeDescription* described(const std::vector<const VLMTreeDescription*>& list, const QString& identifier)
{
    return VLMTreeDescription::firstWithIdentifier(list, identifier);
}

// A template because the sort lists hold VLMSortingOption pointers while the other lists hold
// VLMTreeDescription pointers. Each element converts to the base pointer in the loop, and the
// order of the list is kept, so comparisons check the order as well as the content.
QStringList identifiersOf(const auto& descriptions)
{
    QStringList out;
    for (const VLMTreeDescription* d : descriptions)
        out << d->identifier();
    return out;
}

// The shared database with three trees over its one context, so that an edit made once reaches all
// of them. Member order matters: the expansion state and the recorder come before the trees, and
// the observation tokens after them. Destruction runs in reverse, so the tokens end first and
// nothing is left observing through a recorder or a tree that is gone.
struct Arranged : Database {
    AllExpanded expanded;
    Recorder log;
    // The trees start with no settings object, so each begins with its default filter, grouping
    // and sort until a test selects others.
    FlatActionsTree flat{&context, nullptr, nullptr};
    VLMInboxContentTreeController inboxTree{&context, nullptr, nullptr};
    VLMProjectsContentTreeController projects{&context, nullptr, nullptr};
    // The tokens are held as members so that the expansion state and the observer stay attached
    // for as long as the fixture lives.
    platform::ObservationToken e1 = flat.setExpansionState(&expanded);
    platform::ObservationToken e2 = inboxTree.setExpansionState(&expanded);
    platform::ObservationToken e3 = projects.setExpansionState(&expanded);
    // The recorder listens to the flat tree alone. A test that checks changes in another tree
    // attaches a recorder of its own.
    platform::ObservationToken o = flat.setChildNodesObserver(&log);

    Arranged()
    {
        // Estimates for the duration filters and the duration sort.
        step([&] {
            // The values are spread so that the duration filters split them: 5 and 15 sit exactly
            // on a bound, 30 falls between, and 120 is beyond an hour. The other tasks keep no
            // estimate, which the "unestimated" filter and the tail of the estimate sort rely on.
            taxes->setEstimatedMinutes(30);
            paint->setEstimatedMinutes(120);
            plumber->setEstimatedMinutes(5);
            milk->setEstimatedMinutes(15);
        });
        // Chooses which projects the outline tree shows, and in which order. The flat tree does
        // not depend on this, as it reads the context directly.
        projects.setSourceObjects({launch, home});
    }
    static bool collate(VLMContentTreeController& tree, const QString& identifier)
    {
        return tree.setSelectedCollationDescription(described(tree.availableCollationDescriptions(), identifier));
    }
    // Calls firstWithIdentifier directly because described() takes a list of another element type.
    static bool sortBy(VLMContentTreeController& tree, const QString& identifier)
    {
        return tree.setSelectedSortDescription(VLMTreeDescription::firstWithIdentifier(tree.availableSortDescriptions(), identifier));
    }
    // Looks through the top level only, by the text that rowName gives, brackets included:
    // "[Home]", not "Home". Returns null when no such group is shown, and the callers use the
    // result at once, so ask only for a group that the current filter leaves rows in.
    BKTreeNode* groupRow(VLMContentTreeController& tree, const QString& name)
    {
        for (BKTreeNode* node : tree.rootNode()->childNodes())
            if (rowName(node) == name)
                return node;
        return nullptr;
    }
};

// A table of grouping, filter and the full rendered text. In that text two spaces mark one level;
// square brackets mark a group named after an object or a bucket, and round brackets mark the
// groups for inbox and untagged rows. Since the whole text is compared, a case checks the order of
// the groups, the order of rows inside them and the absence of empty groups together.
TEST(Collations, EachGroupsTheTopLevelUnderItsGroupRowsUnderEachFilter)
{
    struct Case {
        const char* collation;
        QString filter;
        QString expected;
    };
    // As an example, "project" with the available filter leaves Draft as the sole row of Launch,
    // so "[Work : Launch]" holds one row, named with its folder. Someday has no available action
    // and gets no group. With the "next" filter Groceries drops out while Taxes stays, which is
    // the difference between the two dueDate cases.
    const Case cases[] = {
        {"none", VLMActionFilterAvailable,
         rows({"Buy milk", "Idea", "Plan trip", "Book hotel", "Draft", "Taxes", "Groceries"})},
        // The inbox under its marker, first; projects in outline order; an empty group is not shown.
        {"project", VLMActionFilterAvailable,
         rows({"(Inbox)", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "[Work : Launch]", "  Draft", "[Home]", "  Taxes",
               "  Groceries"})},
        {"project", VLMActionFilterCompleted, rows({"[Home]", "  Old chore", "[Finished]", "  Wrap"})},
        {"project", VLMActionFilterDropped, rows({"[Home]", "  Abandoned"})},
        // Projects at the top of the library have no folder: last.
        {"folder", VLMActionFilterAvailable,
         rows({"(Inbox)", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "[Work]", "  Draft", "[No Folder]", "  Taxes",
               "  Groceries"})},
        {"folder", VLMActionFilterRemaining,
         rows({"(Inbox)", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "[Work]", "  Draft", "  Review", "  Ship",
               "  Build", "  Announce", "  Email", "  Post", "  Dream", "[No Folder]", "  Paint", "  Taxes", "  Groceries",
               "  Call plumber"})},
        // Untagged rows first; a tag's group in the tags' order (a child tag after its parent).
        {"tag", VLMActionFilterAvailable,
         rows({"(No Tags)", "  Idea", "  Plan trip", "  Book hotel", "  Taxes", "[Errands]", "  Buy milk", "  Groceries",
               "[Errands : Phone]", "  Draft"})},
        {"tag", VLMActionFilterRemaining,
         rows({"(No Tags)", "  Idea", "  Plan trip", "  Book hotel", "  Review", "  Ship", "  Build", "  Announce", "  Email",
               "  Post", "  Dream", "  Paint", "  Taxes", "[Errands]", "  Buy milk", "  Groceries", "[Errands : Phone]", "  Draft",
               "[Waiting]", "  Call plumber"})},
        // Taxes and Email are due tomorrow (Email's date reaches no row under "available").
        {"dueDate", VLMActionFilterAvailable,
         rows({"[Tomorrow]", "  Taxes", "[No Due Date]", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "  Draft",
               "  Groceries"})},
        {"dueDate", VLMActionFilterNext, rows({"[Tomorrow]", "  Taxes", "[No Due Date]", "  Buy milk", "  Idea", "  Plan trip",
                                               "  Book hotel", "  Draft"})},
        // Paint waits three days.
        {"deferDate", VLMActionFilterRemaining,
         rows({"[In the Next Week]", "  Paint", "[No Defer Date]", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel",
               "  Draft", "  Review", "  Ship", "  Build", "  Announce", "  Email", "  Post", "  Dream", "  Taxes",
               "  Groceries", "  Call plumber"})},
        {"flagged", VLMActionFilterAvailable,
         rows({"[Flagged]", "  Idea", "  Groceries", "[Not Flagged]", "  Buy milk", "  Plan trip", "  Book hotel", "  Draft",
               "  Taxes"})},
        // Completed today (Wrap with its project), or not at all.
        {"completionDate", VLMActionFilterAll,
         rows({"[Today]", "  Old chore", "  Wrap", "[Not Completed]", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel",
               "  Draft", "  Review", "  Ship", "  Build", "  Announce", "  Email", "  Post", "  Dream", "  Paint", "  Taxes",
               "  Groceries", "  Abandoned", "  Call plumber"})},
        {"addedDate", VLMActionFilterCompleted, rows({"[Today]", "  Old chore", "  Wrap"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.collation) + "/" + c.filter.toStdString());
        // A new fixture for each case, so that no filter, grouping or group row is carried over
        // from the case before.
        Arranged t;
        t.flat.setActionFilter(c.filter);
        ASSERT_TRUE(Arranged::collate(t.flat, QString::fromLatin1(c.collation)));
        // Compared as std::string, which gtest prints as readable text when a case fails.
        EXPECT_EQ(render(t.flat).toStdString(), c.expected.toStdString());
    }
}

TEST(Collations, DateBucketsCountWholeDaysFromNow)
{
    Arranged t;
    // Completions and dates spread over the buckets, each a day apart or more.
    t.step([&] {
        // The four completions land in four different buckets: 1 day ago is Yesterday, 5 days is
        // In the Last Week, 20 days is In the Last Month and 90 days is Earlier. Old chore and
        // Wrap, completed by the fixture, supply Today.
        t.draft->completeWithDateCompleted(t.clock.now.addDays(-1));
        t.review->completeWithDateCompleted(t.clock.now.addDays(-5));
        t.post->completeWithDateCompleted(t.clock.now.addDays(-20));
        t.dream->completeWithDateCompleted(t.clock.now.addDays(-90));
        t.plumber->setDateDue(t.clock.now.addSecs(-60));  // missed a minute ago: overdue though today
        t.groceries->setDateDue(t.clock.now.addSecs(3600)); // later today
        // Thirty days ahead falls beyond the nearer buckets, so Idea is what brings up the
        // "[Later]" group expected at the end of this test.
        t.idea->setDateDue(t.clock.now.addDays(30));
    });
    // With completed actions only, each row has a completion date, so no "[Not Completed]" group
    // appears in the text below.
    t.flat.setActionFilter(VLMActionFilterCompleted);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierCompletionDate));
    EXPECT_EQ(render(t.flat), rows({"[Today]", "  Old chore", "  Wrap", "[Yesterday]", "  Draft", "[In the Last Week]", "  Review",
                                  "[In the Last Month]", "  Post", "[Earlier]", "  Dream"}));
    t.flat.setActionFilter(VLMActionFilterRemaining);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierDueDate));
    // Sections 0 to 7 are the first eight lines. The comparison therefore stops at the "[Later]"
    // row itself and leaves out what is under it and the groups after it. Email shows here, before
    // Taxes in outline order, because the remaining filter admits it where the available filter
    // does not.
    EXPECT_EQ(render(t.flat).section(QLatin1Char('\n'), 0, 7),
              rows({"[Overdue]", "  Call plumber", "[Today]", "  Groceries", "[Tomorrow]", "  Email", "  Taxes", "[Later]"}));
}

TEST(Collations, GroupRowsStayTheSameObjectsAndRowsMovingBetweenThemAreExactLevelChanges)
{
    Arranged t;
    t.flat.setActionFilter(VLMActionFilterAvailable);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierFlagged));
    // Rendering reads every level before the edits start, and take() then empties the log. What is
    // recorded after that comes from the edit alone.
    render(t.flat);
    // The represented object is kept for comparison, not the node: the promise tested is that the
    // same marker object stands for the group throughout.
    platform::KeyValueObservable* flaggedRow = t.groupRow(t.flat, QStringLiteral("[Flagged]"))->representedObject();
    t.log.take();

    // Flagging moves the row between the groups: one removal, one insertion, the groups stay.
    t.step([&] { t.taxes->setFlagged(true); });
    // A log entry names the parent row, then "+" or "-" and each row with its index. Insertions
    // count in the new list, removals in the old one. Flagged held Idea and Groceries, and Taxes
    // goes between them at 1; Not Flagged held Buy milk, Plan trip, Book hotel, Draft and Taxes,
    // so Taxes leaves from 4.
    EXPECT_EQ(t.log.take(), (QStringList{QStringLiteral("[Flagged]: +[Taxes@1]"), QStringLiteral("[Not Flagged]: -[Taxes@4]")}));
    EXPECT_EQ(t.groupRow(t.flat, QStringLiteral("[Flagged]"))->representedObject(), flaggedRow);

    // The last row leaving a group takes the group away; the group coming back is the same object.
    t.step([&] {
        t.idea->setFlagged(false);
        t.taxes->setFlagged(false);
        t.groceries->setFlagged(false);
    });
    // The three rows leave together with their group, so the root reports one removal and nothing
    // is reported for Flagged itself. The indexes in Not Flagged belong to the final list: Buy
    // milk 0, Idea 1, Plan trip 2, Book hotel 3, Draft 4, Taxes 5, Groceries 6.
    EXPECT_EQ(t.log.take(), (QStringList{QStringLiteral("(root): -[[Flagged]@0]"),
                                         QStringLiteral("[Not Flagged]: +[Idea@1, Taxes@5, Groceries@6]")}));
    // One undo takes back all three flag changes, since they were made in one step. Unlike step(),
    // a bare undo has to be followed by settle() before the log is read.
    t.undo.undo();
    t.settle();
    EXPECT_EQ(t.log.take(), (QStringList{QStringLiteral("(root): +[[Flagged]@0]"),
                                         QStringLiteral("[Not Flagged]: -[Idea@1, Taxes@5, Groceries@6]")}));
    // The marker must outlive the time when its group has no rows. If a new one were made each
    // time a group returned, whatever is attached to the old object would lose its group.
    EXPECT_EQ(t.groupRow(t.flat, QStringLiteral("[Flagged]"))->representedObject(), flaggedRow);

    // By project: a row moved to another project goes from one group to the other.
    t.flat.setActionFilter(VLMActionFilterRemaining);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierProject));
    render(t.flat);
    // Someday holds only Dream, which makes it the group that disappears when that one row moves
    // away.
    platform::KeyValueObservable* somedayRow = t.groupRow(t.flat, QStringLiteral("[Work : Someday]"))->representedObject();
    t.log.take();
    // Appends a task to a project by inserting at the index equal to the number of children. The
    // children are copied into a vector of base pointers because moveObjects works on any ranked
    // object. The ASSERT inside leaves this lambda, not the test, so on failure the log
    // comparisons after it still run.
    auto moveToEnd = [&](VLMTask* task, VLMTask* project) {
        const std::vector<VLMTask*> children = project->children();
        std::vector<TDOObject*> all(children.begin(), children.end());
        ASSERT_TRUE(TDOObject::moveObjects({task}, all.size(), project, VLMTaskEntityName, all, all, VLMNamedObjectRank));
    };
    t.step([&] { moveToEnd(t.taxes, t.launch->task()); });
    // Launch shows Draft, Review, Ship, Build, Announce, Email and Post at 0 to 6, so the task
    // appended to the project arrives at 7. The flat list counts subtasks too, which is why the
    // index is larger than the number of Launch's direct children.
    EXPECT_EQ(t.log.take(), (QStringList{QStringLiteral("[Work : Launch]: +[Taxes@7]"), QStringLiteral("[Home]: -[Taxes@1]")}));
    t.step([&] { moveToEnd(t.dream, t.launch->task()); });
    // The root held (Inbox) at 0, Launch at 1 and Someday at 2. Dream follows Taxes in Launch at
    // 8, and Someday goes as a whole, without a separate entry for the row it lost.
    EXPECT_EQ(t.log.take(), (QStringList{QStringLiteral("(root): -[[Work : Someday]@2]"), QStringLiteral("[Work : Launch]: +[Dream@8]")}));
    t.undo.undo();
    t.settle();
    EXPECT_EQ(t.log.take(), (QStringList{QStringLiteral("(root): +[[Work : Someday]@2]"), QStringLiteral("[Work : Launch]: -[Dream@8]")}));
    EXPECT_EQ(t.groupRow(t.flat, QStringLiteral("[Work : Someday]"))->representedObject(), somedayRow);

    // An edit that changes nothing the groups read reports nothing.
    t.step([&] { t.draft->setNote(QStringLiteral("first")); });
    // A note feeds neither the filter, the grouping nor the order here, so regrouping after the
    // edit must come out equal and stay silent.
    EXPECT_EQ(t.log.take(), QStringList());
}

TEST(Collations, GroupRowsFollowTheirProjectsFoldersAndTags)
{
    Arranged t;
    t.flat.setActionFilter(VLMActionFilterAvailable);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierProject));
    render(t.flat);
    t.log.take();
    // A rename renames the group row in place, observably; no level changes.
    auto* marker = dynamic_cast<VLMCollationMarker*>(t.groupRow(t.flat, QStringLiteral("[Home]"))->representedObject());
    // Stops here if the group row does not represent a marker, as the observer below is added
    // through this pointer.
    ASSERT_TRUE(marker);
    QStringList heard;
    // The token keeps the observer registered to the end of the test. The list it writes to is
    // declared before it and so is destroyed after it. Asking for the new value is what fills
    // newValue in the change.
    platform::ObservationToken token = marker->addObserver(VLMNamedObjectName, platform::KeyValueObservingOptionNew,
                                                           [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    // The name is set on the project's root task, not on the project, so the marker has to follow
    // a change made one object away from the one it stands for.
    t.step([&] { t.home->task()->setName(QStringLiteral("House")); });
    // Exactly one entry: the rename is announced once, not again when the tree regroups.
    EXPECT_EQ(heard, QStringList{QStringLiteral("House")});
    EXPECT_EQ(t.log.take(), QStringList());
    // Projects reordered in the library reorder their groups.
    t.step([&] {
        // Folders and projects at the top of the library share one order, so the list that is
        // ranked mixes both kinds.
        std::vector<TDOObject*> sections{t.home, t.work, t.finished, t.old};
        TDOObject::moveObjects({t.home}, 0, sections, VLMNamedObjectRank);
    });
    EXPECT_EQ(render(t.flat), rows({"(Inbox)", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "[House]", "  Taxes",
                                  "  Groceries", "[Work : Launch]", "  Draft"}));
    // "~1" records one move within the level. The groups change places without any being removed
    // and inserted, so a view can keep its rows and their state.
    EXPECT_EQ(t.log.take(), QStringList{QStringLiteral("(root): ~1")});

    // By folder: a project moved into a folder takes its rows to the folder's group.
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierFolder));
    // The library now has Home ahead of Work, yet "[No Folder]" still comes last. That group's
    // place is fixed and does not follow the rank of the projects in it.
    EXPECT_EQ(render(t.flat), rows({"(Inbox)", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "[Work]", "  Draft",
                                  "[No Folder]", "  Taxes", "  Groceries"}));
    // The folder is made and used in the same step. Home was the only project feeding "[No
    // Folder]", so that group goes away as "[Later]" appears.
    t.step([&] { t.home->setFolder(t.folder(QStringLiteral("Later"))); });
    EXPECT_EQ(render(t.flat), rows({"(Inbox)", "  Buy milk", "  Idea", "  Plan trip", "  Book hotel", "[Work]", "  Draft",
                                  "[Later]", "  Taxes", "  Groceries"}));
    // By tag: a tag's rename and its own group's order.
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierTag));
    t.step([&] { t.errands->setName(QStringLiteral("Shopping")); });
    EXPECT_EQ(render(t.flat).section(QLatin1Char('\n'), 5, 5), QStringLiteral("[Shopping]"));
    // Markers are found by the tag's persistent identifier. The name plays no part in a group's
    // identity, which is what lets a rename keep the group.
    EXPECT_EQ(t.flat.collator()->markerWithIdentifier(t.errands->persistentIdentifier())->valueForKey(VLMNamedObjectName),
              QStringLiteral("Shopping"));
}

// Paths are lists of identifiers from the top level down to a row, so a selection can be found
// again in a tree whose nodes are entirely different objects.
TEST(Collations, GroupedRowsHaveRestorablePaths)
{
    Arranged t;
    t.flat.setActionFilter(VLMActionFilterAvailable);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierTag));
    render(t.flat);
    // Groceries under its tag's row, Idea under the no-tags row, a date bucket by its key.
    const std::vector<BKTreeNode*> groceries = t.flat.nodesForObject(t.groceries);
    // Groceries has a row under one tag, so one node is expected. The lookup gives a list because
    // an object may be shown in more than one place.
    ASSERT_EQ(groceries.size(), size_t(1));
    const QVariantList paths = VLMPersistentIdentifierPathsForNodes({groceries[0], t.flat.nodeForObject(t.idea)});
    // Each path has two steps, the group and then the task. A tag's group is written as the group
    // prefix with the tag's identifier, while the group of untagged rows, which has no object
    // behind it, has a fixed marker of its own.
    EXPECT_EQ(paths, (QVariantList{QStringList{VLMPersistentIdentifierPathGroupPrefix + t.errands->persistentIdentifier(),
                                               t.groceries->persistentIdentifier()},
                                   QStringList{VLMPersistentIdentifierPathNoTagsMarker, t.idea->persistentIdentifier()}}));
    // A tree made again finds the same rows.
    FlatActionsTree again(&t.context, nullptr, nullptr);
    // The second tree needs the same filter and grouping before the lookup: the first step of a
    // path names a group row, which exists only while the tree is grouped by tag.
    again.setActionFilter(VLMActionFilterAvailable);
    ASSERT_TRUE(Arranged::collate(again, VLMCollationIdentifierTag));
    // This tree has not been rendered, so the lookup itself has to load the levels along each
    // path. Results come back in the order of the paths, which the checks by index rely on.
    const std::vector<BKTreeNode*> found = VLMNodesRepresentingPersistentIdentifierPaths(again.rootNode(), paths);
    ASSERT_EQ(found.size(), size_t(2));
    EXPECT_EQ(found[0]->representedObject(), t.groceries);
    // Checks the parent too, since finding the task alone would not show that it was found under
    // the right group.
    EXPECT_EQ(rowName(found[0]->parentNode()), QStringLiteral("[Errands]"));
    EXPECT_EQ(found[1]->representedObject(), t.idea);

    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierDueDate));
    // The grouping has just changed and nothing was rendered since, so the node is looked up with
    // its path being loaded. The value(0) calls give an empty value when a list is too short, and
    // the comparison then fails instead of reading out of bounds.
    EXPECT_EQ(VLMPersistentIdentifierPathsForNodes({t.flat.nodeForObject(t.taxes, BKTreeNodeLookupLoadingPath)}).value(0).toStringList().value(0),
              QStringLiteral("@group:dueDate:tomorrow"));
}

TEST(Collations, DateGroupsMoveOnWhenTheDayChanges)
{
    // The fixed clock's days are UTC days.
    const testsupport::LocalTimeZone zone("UTC");
    // Built after the time zone is set, so the dates the fixture makes and the day buckets are
    // worked out in the same zone. The zone, declared first, is also restored last.
    Arranged t;
    t.flat.setActionFilter(VLMActionFilterAvailable);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierDueDate));
    render(t.flat);
    t.log.take();
    // Later the same day nothing moves.
    t.clock.now = t.clock.now.addSecs(3600);
    // Tells the tree directly that time has passed; moving the test clock alone changes nothing in
    // it. One hour on is still the same day, so the buckets must come out equal.
    t.flat.noteTimeChanged();
    EXPECT_EQ(t.log.take(), QStringList());
    // The next morning Taxes is due today.
    t.clock.now = t.clock.now.addSecs(20 * 3600);
    t.flat.noteTimeChanged();
    // The clock is now 21 hours past its start and has crossed midnight. Taxes is not listed by
    // itself, because its whole group leaves at 0 and another arrives at 0.
    EXPECT_EQ(t.log.take().join(QLatin1Char('|')).toStdString(), "(root): -[[Tomorrow]@0] +[[Today]@0]");
    // A day on its due moment has passed: the change the model announces regroups it.
    t.clock.now = t.clock.now.addDays(1);
    // Here the context makes the announcement instead of the tree, to check that the tree listens
    // to it. settle() is needed before reading the result. By now 45 hours have passed since the
    // start, which is beyond the due moment.
    t.context.noteTimeChanged();
    t.settle();
    EXPECT_EQ(render(t.flat).section(QLatin1Char('\n'), 0, 1), rows({"[Overdue]", "  Taxes"}));
}

TEST(Collations, TheRealTreesGroupTheirOwnTopLevel)
{
    Arranged t;
    // Projects by folder: the project rows under their folders, with their actions below.
    t.projects.setActionFilter(VLMActionFilterAvailable);
    // The sources are now a folder and a project, in place of the two projects set by the fixture.
    // The folder contributes its projects Launch and Someday, so both come under "[Work]".
    t.projects.setSourceObjects({t.work, t.home});
    ASSERT_TRUE(Arranged::collate(t.projects, VLMCollationIdentifierFolder));
    EXPECT_TRUE(t.projects.isCollatedByFolder());
    // Only the top level is grouped: actions stay beneath their project, one level deeper than
    // without groups. Someday keeps its row though none of its actions is available, whereas the
    // flat tree, which groups actions, has no row left to show for it.
    EXPECT_EQ(render(t.projects), rows({"[Work]", "  Launch", "    Draft", "  Someday", "[No Folder]", "  Home", "    Taxes",
                                      "    Groceries"}));
    auto* work = dynamic_cast<VLMCollationMarker*>(t.groupRow(t.projects, QStringLiteral("[Work]"))->representedObject());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->cellIdentifier(), VLMCollationMarker::FolderCellIdentifier);
    // The marker borrows the folder's identifier, so a saved path to the group holds as long as
    // the folder exists.
    EXPECT_EQ(work->persistentIdentifier(), t.work->persistentIdentifier());

    // The inbox by date added: an item from five weeks ago is "Earlier".
    VLMTask* ancient = nullptr;
    // The clock is turned back only while the item is created, so that its added date is 35 days
    // old. It must be put back before grouping, or the item would count as added today.
    const QDateTime now = t.clock.now;
    t.clock.now = now.addDays(-35);
    t.step([&] { ancient = t.inbox(QStringLiteral("Ancient")); });
    t.clock.now = now;
    ASSERT_TRUE(Arranged::collate(t.inboxTree, VLMCollationIdentifierAddedDate));
    // Book hotel stays nested under Plan trip and is not placed by its own added date, since this
    // tree groups top-level rows and leaves the levels below as they are.
    EXPECT_EQ(render(t.inboxTree), rows({"[Today]", "  Buy milk", "  Idea", "  Plan trip", "    Book hotel", "[Earlier]", "  Ancient"}));
    // Ungrouped again: the plain list, in outline order.
    ASSERT_TRUE(t.inboxTree.setSelectedCollationDescription(nullptr));
    EXPECT_EQ(render(t.inboxTree), rows({"Buy milk", "Idea", "Plan trip", "  Book hotel", "Ancient"}));
    // Passing null removes the grouping altogether: the tree drops its collator instead of keeping
    // one with a single group.
    EXPECT_EQ(t.inboxTree.collator(), nullptr);
}

// A sort orders siblings and never takes a row away from its parent. By name, Home comes before
// Launch and Announce before Build, but Email and Post remain under Announce. Rows that tie or
// have no value for the key keep their outline order.
TEST(SortDescriptions, EachOrdersEveryLevel)
{
    struct Case {
        const char* sort;
        // For the estimate case Home's rows come out as Call plumber 5, Taxes 30 and Paint 120,
        // then Groceries, Old chore and Abandoned, which have no estimate. An absent estimate is
        // thus not treated as zero, which would have put those rows first.
        QString expected;
    };
    // Launch and Home under "all"; Old chore was completed and Taxes changed last.
    const Case cases[] = {
        {"manual", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Paint", "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"name", rows({"Home", "  Abandoned", "  Call plumber", "  Groceries", "  Old chore", "  Paint", "  Taxes", "Launch",
                       "  Draft", "  Review", "  Ship", "    Announce", "      Email", "      Post", "    Build"})},
        // Due soonest first; the rows without a due date after them, in outline order (a
        // group's date is its own: Email's due date does not move Ship).
        {"dueDate", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                          "Home", "  Taxes", "  Paint", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"deferDate", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                            "Home", "  Paint", "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"flagged", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                          "Home", "  Groceries", "  Paint", "  Taxes", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"completionDate", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email",
                                 "      Post", "Home", "  Old chore", "  Paint", "  Taxes", "  Groceries", "  Abandoned",
                                 "  Call plumber"})},
        {"estimate", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                           "Home", "  Call plumber", "  Taxes", "  Paint", "  Groceries", "  Old chore", "  Abandoned"})},
        // Newest change first; the projects, changed alike, keep their order.
        {"modifiedDate", rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email",
                               "      Post", "Home", "  Taxes", "  Paint", "  Groceries", "  Old chore", "  Abandoned",
                               "  Call plumber"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        Arranged t;
        // Moves the clock on a minute before the edit, so that Taxes carries a later modification
        // date than everything the fixture made. Without it the modifiedDate case would have
        // nothing to tell the rows apart by.
        t.clock.now = t.clock.now.addSecs(60);
        t.step([&] { t.taxes->setName(QStringLiteral("Taxes")); t.taxes->setNote(QStringLiteral("Receipts")); });
        // Shows all actions, so that completed and dropped rows take part in the ordering too; the
        // completionDate case needs Old chore to be visible.
        t.projects.setActionFilter(VLMActionFilterAll);
        ASSERT_TRUE(Arranged::sortBy(t.projects, QString::fromLatin1(c.sort)));
        EXPECT_EQ(render(t.projects).toStdString(), c.expected.toStdString());
    }
}

TEST(SortDescriptions, ChangingAViewOptionReportsOnlyWhatChanged)
{
    Arranged t;
    // Declared before its token, so the tree stops reporting before the recorder is destroyed.
    // Home alone is shown, which leaves a single level with rows that can move.
    Recorder log;
    platform::ObservationToken o = t.projects.setChildNodesObserver(&log);
    t.projects.setSourceObjects({t.home});
    t.projects.setActionFilter(VLMActionFilterAll);
    render(t.projects);
    log.take();
    // A new order moves rows; nothing leaves or comes.
    ASSERT_TRUE(Arranged::sortBy(t.projects, QStringLiteral("name")));
    const QStringList sorted = log.take();
    // One entry, for Home's level. A removal paired with an insertion would show as "-" and "+",
    // so the "~" prefix proves the rows were moved; how many moves were needed is left open.
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_TRUE(sorted[0].startsWith(QStringLiteral("Home: ~"))) << sorted[0].toStdString();
    // A narrower filter removes exactly the rows it drops.
    t.projects.setActionFilter(VLMActionFilterAvailable);
    // The indexes follow the name order that was just selected: Abandoned 0, Call plumber 1,
    // Groceries 2, Old chore 3, Paint 4, Taxes 5. Groceries and Taxes stay and are not mentioned.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("Home: -[Abandoned@0, Call plumber@1, Old chore@3, Paint@4]")});
    // The same selection again is no change.
    ASSERT_TRUE(Arranged::sortBy(t.projects, QStringLiteral("name")));
    t.projects.setActionFilter(VLMActionFilterAvailable);
    EXPECT_EQ(log.take(), QStringList());
    // Rows in a sorted list are not moved up or down by hand.
    t.projects.setActionFilter(VLMActionFilterAll);
    const std::vector<BKTreeNode*> taxes{t.projects.nodeForObject(t.taxes, BKTreeNodeLookupLoadingPath)};
    // Taxes is last by name and has rows above it, so the refusal comes from the sort and not from
    // its position. The same node is asked again once the order is manual, and then the move is
    // allowed.
    EXPECT_FALSE(t.projects.canPerformEdit(BKTreeEdit::ReorganizeUp, taxes, nullptr));
    ASSERT_TRUE(Arranged::sortBy(t.projects, VLMSortIdentifierManual));
    EXPECT_TRUE(t.projects.canPerformEdit(BKTreeEdit::ReorganizeUp, taxes, nullptr));
}

// The three filters combine, and a row has to pass each of them. Call plumber, at 5 minutes, fits
// the 1 hour filter, but the available filter drops it, so that case shows Buy milk and Taxes
// only.
TEST(Filters, DurationAndFlagFiltersNarrowTheCompletionFilter)
{
    struct Case {
        // The duration bounds include their own value: 5 minutes passes "5 minutes" and 15 passes
        // "15 minutes". A task without an estimate passes none of the bounded filters and is found
        // through "unestimated" or "any".
        QString completion, duration, flag, expected;
    };
    // Estimates: Call plumber 5, Buy milk 15, Taxes 30, Paint 120 minutes.
    const Case cases[] = {
        {VLMActionFilterAll, VLMActionDurationFilter5Minutes, VLMActionFlaggedFilterAny, rows({"Call plumber"})},
        {VLMActionFilterAll, VLMActionDurationFilter15Minutes, VLMActionFlaggedFilterAny, rows({"Buy milk", "Call plumber"})},
        {VLMActionFilterAvailable, VLMActionDurationFilter1Hour, VLMActionFlaggedFilterAny, rows({"Buy milk", "Taxes"})},
        {VLMActionFilterAll, VLMActionDurationFilterLong, VLMActionFlaggedFilterAny, rows({"Paint"})},
        {VLMActionFilterAvailable, VLMActionDurationFilterUnestimated, VLMActionFlaggedFilterAny,
         rows({"Idea", "Plan trip", "Book hotel", "Draft", "Groceries"})},
        // A container's flag counts.
        {VLMActionFilterRemaining, VLMActionDurationFilterAny, VLMActionFlaggedFilterFlagged, rows({"Idea", "Build", "Groceries"})},
        {VLMActionFilterAvailable, VLMActionDurationFilterAny, VLMActionFlaggedFilterUnflagged,
         rows({"Buy milk", "Plan trip", "Book hotel", "Draft", "Taxes"})},
        {VLMActionFilterAvailable, VLMActionDurationFilterUnestimated, VLMActionFlaggedFilterFlagged, rows({"Idea", "Groceries"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.completion + QLatin1Char('/') + c.duration + QLatin1Char('/') + c.flag).toStdString());
        Arranged t;
        t.flat.setActionFilter(c.completion);
        ASSERT_TRUE(t.flat.setSelectedActionDurationFilterDescription(
            described(t.flat.availableActionDurationFilterDescriptions(), c.duration)));
        ASSERT_TRUE(t.flat.setSelectedActionFlaggedFilterDescription(
            described(t.flat.availableActionFlaggedFilterDescriptions(), c.flag)));
        EXPECT_EQ(render(t.flat), c.expected);
    }
    // In an outline a group stays to hold an action that passes.
    Arranged t;
    t.projects.setActionFilter(VLMActionFilterRemaining);
    ASSERT_TRUE(t.projects.setSelectedActionFlaggedFilterDescription(
        described(t.projects.availableActionFlaggedFilterDescriptions(), VLMActionFlaggedFilterFlagged)));
    // Ship is not flagged itself and is shown only as the way to Build. The flat tree has no such
    // need and leaves Ship out under the same filters.
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Ship", "    Build", "Home", "  Groceries"}));
}

// The identifiers are compared as literal strings, not through the constants. They are what
// settings store, so changing one breaks saved settings even when every constant still agrees with
// itself.
TEST(Descriptions, EachTreeOffersItsOwnWithTitles)
{
    Arranged t;
    const QStringList allCompletion{QStringLiteral("next"), QStringLiteral("available"), QStringLiteral("incomplete"),
                                    QStringLiteral("all"), QStringLiteral("completed"), QStringLiteral("dropped")};
    const QStringList sorts{QStringLiteral("manual"), QStringLiteral("name"), QStringLiteral("dueDate"),
                            QStringLiteral("deferDate"), QStringLiteral("plannedDate"), QStringLiteral("completionDate"),
                            QStringLiteral("addedDate"), QStringLiteral("modifiedDate"), QStringLiteral("flagged"),
                            QStringLiteral("estimate")};
    EXPECT_EQ(identifiersOf(t.flat.availableActionCompletionFilterDescriptions()), allCompletion);
    EXPECT_EQ(identifiersOf(t.projects.availableActionCompletionFilterDescriptions()), allCompletion);
    // The inbox has no "next": each of its available items is next.
    EXPECT_EQ(identifiersOf(t.inboxTree.availableActionCompletionFilterDescriptions()),
              (QStringList{QStringLiteral("available"), QStringLiteral("incomplete"), QStringLiteral("all"),
                           QStringLiteral("completed"), QStringLiteral("dropped")}));
    EXPECT_EQ(identifiersOf(t.flat.availableCollationDescriptions()),
              (QStringList{QStringLiteral("none"), QStringLiteral("project"), QStringLiteral("folder"), QStringLiteral("tag"),
                           QStringLiteral("dueDate"), QStringLiteral("deferDate"), QStringLiteral("plannedDate"),
                           QStringLiteral("completionDate"), QStringLiteral("addedDate"), QStringLiteral("modifiedDate"),
                           QStringLiteral("flagged")}));
    EXPECT_EQ(identifiersOf(t.inboxTree.availableCollationDescriptions()),
              (QStringList{QStringLiteral("none"), QStringLiteral("addedDate"), QStringLiteral("modifiedDate")}));
    EXPECT_EQ(identifiersOf(t.projects.availableCollationDescriptions()),
              (QStringList{VLMPerspectiveUngroupedCollationIdentifier, QStringLiteral("folder")}));
    EXPECT_EQ(identifiersOf(t.flat.availableSortDescriptions()), sorts);
    EXPECT_EQ(identifiersOf(t.flat.availableActionDurationFilterDescriptions()),
              (QStringList{QStringLiteral("any"), QStringLiteral("5m"), QStringLiteral("15m"), QStringLiteral("30m"),
                           QStringLiteral("1h"), QStringLiteral("long"), QStringLiteral("unestimated")}));
    EXPECT_EQ(identifiersOf(t.flat.availableActionFlaggedFilterDescriptions()),
              (QStringList{QStringLiteral("any"), QStringLiteral("flagged"), QStringLiteral("unflagged")}));

    // Every title is there and no two of one list are the same; read by key as a dictionary.
    for (VLMContentTreeController* tree : {static_cast<VLMContentTreeController*>(&t.flat),
                                           static_cast<VLMContentTreeController*>(&t.inboxTree)}) {
        // The last, empty list is filled from the sort descriptions below. They arrive in a vector
        // of another pointer type, which cannot be placed here directly and is copied one by one.
        std::vector<std::vector<const VLMTreeDescription*>> lists{
            tree->availableActionCompletionFilterDescriptions(), tree->availableCollationDescriptions(),
            tree->availableActionDurationFilterDescriptions(), tree->availableActionFlaggedFilterDescriptions(), {}};
        for (const VLMSortingOption* sort : tree->availableSortDescriptions())
            lists.back().push_back(sort);
        for (const auto& list : lists) {
            QSet<QString> titles;
            for (const VLMTreeDescription* d : list) {
                SCOPED_TRACE(d->identifier().toStdString());
                EXPECT_FALSE(d->title().isEmpty());
                EXPECT_EQ(d->valueForKey(VLMTreeDescriptionIdentifierKey).toString(), d->identifier());
                EXPECT_EQ(d->valueForKey(VLMTreeDescriptionTitleKey).toString(), d->title());
                titles.insert(d->title());
            }
            // The set drops repeats, so an equal size proves that no two titles in the list are
            // the same.
            EXPECT_EQ(titles.size(), qsizetype(list.size()));
        }
    }
    // The bounds are counts in the titles.
    EXPECT_TRUE(described(t.flat.availableActionDurationFilterDescriptions(), QStringLiteral("5m"))->title().startsWith(QLatin1String("5 ")));
    // The hour is counted as 1, not as 60 minutes.
    EXPECT_TRUE(described(t.flat.availableActionDurationFilterDescriptions(), QStringLiteral("1h"))->title().startsWith(QLatin1String("1 ")));
}

// First, what a tree selects from its settings when it is built; then what observers are told when
// the selection changes; last, selections that must be refused and leave the tree as it was.
TEST(Descriptions, SettingsSelectObserversHearAndForeignDescriptionsAreRefused)
{
    struct Case {
        QVariantMap settings;
        QString completion, collation, sort, duration, flag;
    };
    const Case cases[] = {
        // Nothing set: remaining, ungrouped, the outline's order, any.
        {{}, QStringLiteral("incomplete"), QStringLiteral("none"), QStringLiteral("manual"), QStringLiteral("any"),
         QStringLiteral("any")},
        // "remaining" is read as "incomplete".
        {{{VLMTreeSettingActionFilterKey, QStringLiteral("remaining")},
          {VLMTreeSettingCollationKey, QStringLiteral("tag")},
          {VLMTreeSettingSortKey, QStringLiteral("dueDate")},
          {VLMTreeSettingActionDurationFilterKey, QStringLiteral("30m")},
          {VLMTreeSettingActionFlaggedFilterKey, QStringLiteral("flagged")}},
         QStringLiteral("incomplete"), QStringLiteral("tag"), QStringLiteral("dueDate"), QStringLiteral("30m"),
         QStringLiteral("flagged")},
        // What the tree does not offer (or the perspective does not) falls back; a wrong type is ignored.
        {{{VLMTreeSettingCollationKey, QStringLiteral("project")},
          {VLMTreeSettingAvailableCollationsKey, QStringList{QStringLiteral("none"), QStringLiteral("tag")}},
          {VLMTreeSettingSortKey, QStringLiteral("nextReviewDate")},
          {VLMTreeSettingActionDurationFilterKey, 30}},
         QStringLiteral("incomplete"), QStringLiteral("none"), QStringLiteral("manual"), QStringLiteral("any"),
         QStringLiteral("any")},
    };
    for (const Case& c : cases) {
        Arranged t;
        // The tree gets a pointer to these settings, so they are declared first and outlive it.
        Settings settings;
        settings.values = c.settings;
        FlatActionsTree tree(&t.context, nullptr, nullptr, &settings);
        EXPECT_EQ(tree.actionFilter(), c.completion);
        // The filter string and the selected description are two views of one selection and must
        // agree from the start, before anything is set by hand.
        EXPECT_EQ(tree.selectedActionCompletionFilterDescription()->identifier(), c.completion);
        EXPECT_EQ(tree.selectedCollationDescription()->identifier(), c.collation);
        EXPECT_EQ(tree.selectedSortDescription()->identifier(), c.sort);
        EXPECT_EQ(tree.selectedActionDurationFilterDescription()->identifier(), c.duration);
        EXPECT_EQ(tree.selectedActionFlaggedFilterDescription()->identifier(), c.flag);
        // The perspective can narrow the groupings the tree offers. In that case "project" is
        // asked for but only "none" and "tag" are allowed, so the selection falls back to "none".
        if (c.settings.contains(VLMTreeSettingAvailableCollationsKey)) {
            EXPECT_EQ(identifiersOf(tree.availableCollationDescriptions()),
                      (QStringList{QStringLiteral("none"), QStringLiteral("tag")}));
        }
    }

    // Observers of a binding hear the new description, and see the tree arranged for it.
    Arranged t;
    QStringList heard;
    // The observed path goes through the selected description to its identifier, so a change is
    // heard when another description takes its place. The callback renders the tree as part of
    // what it records: had the announcement come before the tree was arranged, the recorded text
    // would show the old rows.
    platform::ObservationToken token = t.inboxTree.addObserver(
        VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding + QStringLiteral(".identifier"),
        platform::KeyValueObservingOptionNew, [&](const platform::KeyValueChange& change) {
            heard << change.newValue.toString() + QLatin1Char('=') + render(t.inboxTree).replace(QLatin1Char('\n'), QLatin1Char(','));
        });
    render(t.inboxTree);
    // Completing an item changes rows but not the selection, so it adds nothing to what is heard.
    // It gives the completed filter a row to show and takes Buy milk out of the later "incomplete"
    // text.
    t.step([&] { t.milk->complete(); });
    // Selects through the binding's key instead of the dedicated setter, as a menu bound to that
    // key would.
    ASSERT_TRUE(t.inboxTree.setSelectedDescriptionForBinding(
        VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding,
        described(t.inboxTree.availableActionCompletionFilterDescriptions(), VLMActionFilterCompleted)));
    // The old way of setting the filter agrees with the descriptions.
    t.inboxTree.setActionFilter(QStringLiteral("remaining"));
    // "remaining" is accepted as another spelling of "incomplete"; the description that ends up
    // selected carries the latter, which is also what the observer hears.
    EXPECT_EQ(t.inboxTree.selectedActionCompletionFilterDescription()->identifier(), VLMActionFilterRemaining);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("completed=Buy milk"),
                                  QStringLiteral("incomplete=Idea,Plan trip,  Book hotel")}));
    // An unknown filter shows everything and selects no description.
    t.inboxTree.setActionFilter(QStringLiteral("someday"));
    EXPECT_EQ(t.inboxTree.selectedActionCompletionFilterDescription(), nullptr);
    // Buy milk is back although it was completed, which shows that nothing is being filtered out.
    EXPECT_EQ(render(t.inboxTree), rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"}));

    // Another tree's description, a description of another kind and an unknown key change nothing.
    const VLMTreeDescription* foreign = described(t.flat.availableCollationDescriptions(), QStringLiteral("tag"));
    // The grouping by tag is a real description, but it belongs to the flat tree's offer and the
    // projects tree does not have it.
    EXPECT_FALSE(t.projects.setSelectedCollationDescription(foreign));
    // The folder grouping is one this tree does offer, but under another key, so the refusal is
    // about the kind of description and not about whose it is.
    EXPECT_FALSE(t.projects.setSelectedDescriptionForBinding(
        VLMContentTreeControllerSelectedSortDescriptionBinding,
        described(t.projects.availableCollationDescriptions(), QStringLiteral("folder"))));
    EXPECT_FALSE(t.projects.setSelectedDescriptionForBinding(QStringLiteral("selectedNothing"), nullptr));
    // Checked after all three refusals: a false result must also mean that neither selection was
    // touched.
    EXPECT_EQ(t.projects.selectedCollationDescription()->identifier(), VLMPerspectiveUngroupedCollationIdentifier);
    EXPECT_EQ(t.projects.selectedSortDescription()->identifier(), VLMSortIdentifierManual);

    // The selected ones read by key, as the views bind them.
    EXPECT_EQ(t.projects.valueForKeyPath(VLMContentTreeControllerSelectedSortDescriptionBinding + QStringLiteral(".identifier")),
              QStringLiteral("manual"));
    t.projects.setSearchString(QStringLiteral("tax"));
    EXPECT_EQ(t.projects.valueForKey(VLMContentTreeControllerSearchStringKeyPath), QStringLiteral("tax"));
}

TEST(Descriptions, ProjectHierarchyAndFolderCollation)
{
    Arranged t;
    // The projects tree shows the hierarchy by its own rows, even ungrouped. A flat list does so
    // only while its groups are projects, and loses it again when grouped by folder.
    EXPECT_TRUE(t.projects.showsProjectHierarchy());
    EXPECT_FALSE(t.projects.isCollatedByFolder());
    EXPECT_FALSE(t.flat.showsProjectHierarchy());
    // Grouped by project, an action's project is its group's row.
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierProject));
    EXPECT_TRUE(t.flat.showsProjectHierarchy());
    // The collator exposes the key path it groups by; for this grouping it is the task's
    // containing project.
    EXPECT_EQ(t.flat.collator()->collationKeyPath(), VLMTaskContainingProjectInfo);
    ASSERT_TRUE(Arranged::collate(t.flat, VLMCollationIdentifierFolder));
    EXPECT_FALSE(t.flat.showsProjectHierarchy());
    EXPECT_TRUE(t.flat.isCollatedByFolder());
}

// Keeps two separately kept lists in step: the groupings a tree offers and those its built-in
// perspective accepts. A grouping added to one and not the other fails here.
TEST(Descriptions, EachBuiltinContentTreeOffersItsPerspectivesGroupings)
{
    Arranged t;
    Settings byProject;
    byProject.values = {{VLMTreeSettingCollationKey, QStringLiteral("project")}};
    // Settings are read when the tree is built, so each selection to be tested needs its own
    // settings object and tree. Both are locals declared in that order, so the settings outlive
    // the tree that points to them.
    VLMFlaggedItemsContentTreeController flagged(&t.context, nullptr, nullptr, &byProject);
    Settings byDeferDate;
    byDeferDate.values = {{VLMTreeSettingCollationKey, QStringLiteral("deferDate")}};
    VLMFlaggedItemsContentTreeController notOffered(&t.context, nullptr, nullptr, &byDeferDate);
    struct Case {
        const char* tree;
        VLMContentTreeController* controller;
        QString tab;
        QStringList collations;
    };
    const Case cases[] = {
        {"inbox", &t.inboxTree, VLMSidebarTabIdentifierInbox, {"none", "addedDate", "modifiedDate"}},
        {"projects", &t.projects, VLMSidebarTabIdentifierProjects, {"none", "folder"}},
        {"flagged", &flagged, VLMSidebarTabIdentifierFlaggedItems, {"none", "project", "tag", "dueDate"}},
    };
    const VLMContentTreeOffer standard = VLMContentTreeOffer::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(identifiersOf(c.controller->availableCollationDescriptions()), c.collations);
        // The tree offers what its perspective lets a person choose, and the perspective takes each.
        auto perspective = *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(c.tab);
        // Compared as ordered lists, so the perspective must offer the groupings in the same order
        // as the tree, not merely the same ones.
        EXPECT_EQ(perspective.allowedValuesForKey(VLMBuiltinPerspectiveCollationIdentifierKey), c.collations);
        for (const QString& collation : c.collations)
            EXPECT_TRUE(perspective.setValueForKey(collation, VLMBuiltinPerspectiveCollationIdentifierKey)) << collation.toStdString();
        // The sorts are the same for each of these trees; only the groupings differ between them.
        EXPECT_EQ(identifiersOf(c.controller->availableSortDescriptions()), standard.sorts);
    }
    // Flagged: every completion filter; a grouping it does not offer falls back to none.
    EXPECT_EQ(identifiersOf(flagged.availableActionCompletionFilterDescriptions()), standard.completionFilters);
    EXPECT_EQ(flagged.selectedCollationDescription()->identifier(), VLMCollationIdentifierProject);
    // Flagged actions from different places come together under their projects. Build is listed
    // straight under Launch without Ship, the unflagged group that holds it in the outline.
    EXPECT_EQ(render(flagged), rows({"(Inbox)", "  Idea", "[Work : Launch]", "  Build", "[Home]", "  Groceries"}));
    // deferDate is a valid grouping for the flat tree, but this tree does not offer it. The
    // setting is passed over and the tree stays ungrouped.
    EXPECT_EQ(notOffered.selectedCollationDescription()->identifier(), VLMPerspectiveUngroupedCollationIdentifier);
}

} // namespace
