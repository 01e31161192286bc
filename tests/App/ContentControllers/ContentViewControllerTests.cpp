// The perspectives' content panes over a real outline: what each shows for
// the sidebar's selection and filter, the filter identifiers, the status
// texts, becoming and resigning current, the restorable state and the cells
// of the special rows.

#include "ContentPaneTestSupport.h"

#include "VellocModel/Objects/VLMPerspective.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMSmartGroup.h"

namespace velloc::test {
namespace {

// Empty when there is no tab or the tab has no smart group selected, so callers can compare
// without null checks.
QString smartGroupOf(VLMTabTreeController* tab)
{
    VLMSmartGroup* group = tab ? tab->selectedSmartGroup() : nullptr;
    return group ? group->identifier() : QString();
}

// Empty when the pane's tree is not a VLMContentTreeController or has no completion filter
// selected.
QString completionFilterOf(ContentViewController* pane)
{
    auto* tree = dynamic_cast<VLMContentTreeController*>(pane->treeController());
    const VLMTreeDescription* filter = tree ? tree->selectedActionCompletionFilterDescription() : nullptr;
    return filter ? filter->identifier() : QString();
}

// Each case gets a new pane through show(), so no filter or selection carries over from the case
// before. The rows are compared as one indented text, which checks order and nesting as well as
// names.
TEST_F(ContentPaneTest, EachPerspectiveShowsWhatItsSidebarSelects)
{
    struct Case {
        QString perspective;
        std::vector<platform::KeyValueObservable*> selection;
        const char* filter; // none: the perspective's own
        std::string expected;
    };
    const Case cases[] = {
        // The inbox's actions only (remaining, the Inbox's own filter), whatever else the database holds.
        {VLMSidebarTabIdentifierInbox, {}, nullptr, lines({"Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        // The selected project's actions under its row, under the Projects
        // perspective's filter: available ones (Paint is deferred, the
        // plumber waits on an on-hold tag; Launch is sequential).
        {VLMSidebarTabIdentifierProjects, {home}, nullptr, lines({"Home", "  Taxes", "  Groceries"})},
        {VLMSidebarTabIdentifierProjects, {launch}, nullptr, lines({"Launch", "  Draft"})},
        // Remaining: completed and dropped ones stay out.
        {VLMSidebarTabIdentifierProjects, {home}, "incomplete",
         lines({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"})},
        {VLMSidebarTabIdentifierProjects, {launch}, "incomplete",
         lines({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post"})},
        // The selected tag's actions (inbox ones too), then its child tags.
        {VLMSidebarTabIdentifierTags, {errands}, nullptr, lines({"Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft"})},
        // An on-hold tag is among all tags only.
        {VLMSidebarTabIdentifierTags, {waiting}, "all", lines({"Waiting", "  Call plumber"})},
        // Flagged: the flagged available actions, whatever the sidebar selects;
        // remaining: the flagged Build too.
        {VLMSidebarTabIdentifierFlaggedItems, {}, nullptr, lines({"Idea", "Groceries"})},
        {VLMSidebarTabIdentifierFlaggedItems, {errands}, "incomplete", lines({"Idea", "Build", "Groceries"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perspective.toStdString() + " " + (c.filter ? c.filter : "default"));
        ASSERT_NE(show(c.perspective), nullptr);
        // The filter comes before the selection because it also decides what the sidebar lists:
        // Waiting is among all tags only, so it has a sidebar row to select once "all" is set.
        if (c.filter)
            pane_->setFilterIdentifier(QString::fromLatin1(c.filter));
        if (!c.selection.empty())
            selectInSidebar(c.selection);
        display();
        EXPECT_EQ(rows(), c.expected);
    }
}

// Replacing the selection must rebuild the content: from Home alone to both projects, each with
// its own actions beneath it.
TEST_F(ContentPaneTest, TheContentFollowsANewSidebarSelection)
{
    show(VLMSidebarTabIdentifierProjects);
    pane_->setFilterIdentifier(QStringLiteral("incomplete"));
    selectInSidebar({home});
    ASSERT_EQ(rows(), lines({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));
    selectInSidebar({launch, home});
    EXPECT_EQ(rows(), lines({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email",
                             "      Post", "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));
}

TEST_F(ContentPaneTest, TheAllFilterShowsCompletedAndDroppedActions)
{
    struct Case {
        QString perspective;
        platform::KeyValueObservable* selected;
        const char* completed; // hidden until "all"
    };
    // Gives the Tags case a completed action to hide, as Old chore then belongs to Errands too.
    // There is no pane yet, so display() just announces the change and runs the display blocks.
    oldChore->addTags({errands});
    display();
    for (const Case& c : {Case{VLMSidebarTabIdentifierProjects, home, "Old chore"},
                          Case{VLMSidebarTabIdentifierTags, errands, "Old chore"},
                          Case{VLMSidebarTabIdentifierInbox, nullptr, "Done errand"}}) {
        SCOPED_TRACE(c.perspective.toStdString());
        // The Inbox case makes its own completed action, and does so before the pane is shown, so
        // the pane has to leave it out from the start.
        if (c.perspective == VLMSidebarTabIdentifierInbox) {
            VLMTask* done = VLMTask::createInboxInEditingContext(&context, true);
            done->setName(QStringLiteral("Done errand"));
            done->complete();
        }
        show(c.perspective);
        if (c.selected)
            selectInSidebar({c.selected});
        // npos means the name is in no row. The same search runs three times: hidden at first,
        // shown under "all", and hidden again under "incomplete".
        EXPECT_EQ(rows().find(c.completed), std::string::npos) << rows();
        pane_->setFilterIdentifier(QStringLiteral("all"));
        display();
        EXPECT_EQ(pane_->filterIdentifier(), "all");
        EXPECT_NE(rows().find(c.completed), std::string::npos) << rows();
        pane_->setFilterIdentifier(QStringLiteral("incomplete"));
        display();
        EXPECT_EQ(rows().find(c.completed), std::string::npos) << "back to the remaining actions: " << rows();
    }
}

// Setting a filter identifier can move two things, the sidebar's smart group and the tree's
// completion filter, and the value read back comes from the resulting state. So the value given
// and the value read may differ: "bogus" reads back as "incomplete" in Projects, while in the
// Inbox it leaves no filter and reads back empty.
TEST_F(ContentPaneTest, FilterIdentifiersSelectSmartGroupAndCompletionFilterAndReadBack)
{
    struct Case {
        QString perspective;
        const char* given;
        const char* readBack;
        const char* smartGroup; // empty: the tab's is not checked (no smart groups)
        const char* completionFilter;
    };
    const Case cases[] = {
        {VLMSidebarTabIdentifierProjects, "next", "next", "active-projects", "next"},
        {VLMSidebarTabIdentifierProjects, "available", "available", "active-projects", "available"},
        {VLMSidebarTabIdentifierProjects, "incomplete", "incomplete", "remaining-projects", "incomplete"},
        {VLMSidebarTabIdentifierProjects, "all", "all", "all-projects", "all"},
        // Any value beginning with "all" is the all filter.
        {VLMSidebarTabIdentifierProjects, "allItems", "all", "all-projects", "all"},
        {VLMSidebarTabIdentifierProjects, "bogus", "incomplete", "remaining-projects", "incomplete"},
        {VLMSidebarTabIdentifierTags, "next", "next", "active-contexts", "next"},
        {VLMSidebarTabIdentifierTags, "available", "available", "available-contexts", "available"},
        {VLMSidebarTabIdentifierTags, "incomplete", "incomplete", "available-contexts", "incomplete"},
        {VLMSidebarTabIdentifierTags, "all", "all", "all-contexts", "all"},
        // The inbox's filter is its tree's completion filter; it offers no
        // "next" (every available inbox item is next): the available ones,
        // not every action, completed ones included.
        {VLMSidebarTabIdentifierInbox, "available", "available", "", "available"},
        {VLMSidebarTabIdentifierInbox, "all", "all", "", "all"},
        {VLMSidebarTabIdentifierInbox, "next", "available", "", "available"},
        {VLMSidebarTabIdentifierInbox, "bogus", "", "", ""},
        // The Flagged sidebar has no smart groups: the completion filter is the filter.
        {VLMSidebarTabIdentifierFlaggedItems, "available", "available", "", "available"},
        {VLMSidebarTabIdentifierFlaggedItems, "all", "all", "", "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perspective.toStdString() + " " + c.given);
        show(c.perspective);
        int announced = 0;
        // The token lives for one pass of the loop. It is declared after announced and is
        // therefore destroyed before it, and it is gone before the next show() replaces the pane.
        auto token = pane_->addObserver(ContentViewControllerFilterIdentifierBinding, platform::KeyValueObservingOptionNew,
                                        [&](const platform::KeyValueChange&) { ++announced; });
        pane_->setFilterIdentifier(QString::fromUtf8(c.given));
        display();
        EXPECT_EQ(pane_->filterIdentifier(), QString::fromUtf8(c.readBack));
        // The same value has to come through the key that observers and bindings use, not just
        // through the accessor.
        EXPECT_EQ(pane_->valueForKey(ContentViewControllerFilterIdentifierBinding).toString(), QString::fromUtf8(c.readBack));
        if (*c.smartGroup)
            EXPECT_EQ(smartGroupOf(tab()), QString::fromUtf8(c.smartGroup));
        EXPECT_EQ(completionFilterOf(pane_.get()), QString::fromUtf8(c.completionFilter));
        // A lower bound, because one call may change both the smart group and the completion
        // filter and be announced more than once.
        EXPECT_GE(announced, 1) << "observers of the filter identifier hear the change";
    }
}

// The opposite direction to the table above: the sidebar changes first and the pane's filter
// identifier must follow. Starting from "available" makes sure that "all" is a real change.
TEST_F(ContentPaneTest, AChangeOfTheSidebarsSmartGroupIsAFilterChange)
{
    show(VLMSidebarTabIdentifierProjects);
    pane_->setFilterIdentifier(QStringLiteral("available"));
    QStringList heard;
    auto token = pane_->addObserver(ContentViewControllerFilterIdentifierBinding, platform::KeyValueObservingOptionNew,
                                    [&](const platform::KeyValueChange& change) { heard << change.newValue.toString(); });
    // The person picks another smart group in the sidebar.
    ASSERT_TRUE(tab()->selectSmartGroupWithIdentifier(QStringLiteral("all-projects")));
    // Checked without a display() in between, so the new identifier has to be there as soon as the
    // smart group is selected.
    EXPECT_EQ(pane_->filterIdentifier(), "all");
    EXPECT_TRUE(heard.contains(QStringLiteral("all"))) << heard.join(QLatin1Char(',')).toStdString();
}

// For these two perspectives the filter is read through the sidebar's tab. With a null sidebar,
// setting "available" has nothing to act on, and both the identifier and the status text stay
// empty.
TEST_F(ContentPaneTest, APaneWithoutAnAssociatedSidebarHasNoFilterIdentifier)
{
    for (const QString& id : {VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags}) {
        SCOPED_TRACE(id.toStdString());
        auto pane = makeBuiltinContentViewController(id, windowController_.get(), nullptr, perspective(id));
        pane->prepareDefaultState();
        pane->setFilterIdentifier(QStringLiteral("available"));
        EXPECT_EQ(pane->filterIdentifier(), "");
        EXPECT_EQ(pane->filterStatusText(), "");
    }
}

TEST_F(ContentPaneTest, StatusTextsCountTheRowsAndTheSidebarSelectionAfterEdits)
{
    show(VLMSidebarTabIdentifierProjects);
    pane_->setFilterIdentifier(QStringLiteral("incomplete"));
    selectInSidebar({home});
    // The four are Paint, Taxes, Groceries and Call plumber; the project's own row is counted
    // apart as the project.
    EXPECT_EQ(pane_->statusText(), "1 project, 4 actions");
    EXPECT_EQ(pane_->filterStatusText(), "1 project selected");

    VLMTask::createActionInParent(home->task(), &context)->setName(QStringLiteral("Mow"));
    display();
    EXPECT_EQ(pane_->statusText(), "1 project, 5 actions") << "a new action counts";
    taxes->complete();
    display();
    EXPECT_EQ(pane_->statusText(), "1 project, 4 actions") << "a completed one leaves the remaining filter";

    selectInSidebar({launch, home});
    // Launch brings seven: Draft, Review, Ship, Build, Announce, Email and Post. With the four
    // left in Home that makes 11, so nested actions count as much as top ones.
    EXPECT_EQ(pane_->statusText(), "2 projects, 11 actions");
    EXPECT_EQ(pane_->filterStatusText(), "2 projects selected");

    // The header's clear-filter button: the sidebar selects nothing and the pane shows every project.
    pane_->clearSidebarSelection();
    display();
    EXPECT_TRUE(tab()->selectedNodes().isEmpty());
    EXPECT_EQ(pane_->filterStatusText(), "");
    // One more project and one more action than with Launch and Home selected, since an empty
    // selection stands for no restriction rather than for no rows.
    EXPECT_EQ(pane_->statusText(), "3 projects, 12 actions") << "every remaining project, with its actions";
}

// The Inbox pane has no content association, so there is no selection to describe, yet its rows
// are still counted.
TEST_F(ContentPaneTest, TheInboxFollowsNoSidebarSoItsFilterStatusIsEmpty)
{
    show(VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(pane_->contentAssociation(), nullptr);
    EXPECT_EQ(pane_->filterStatusText(), "");
    // Buy milk, Idea, Plan trip and Book hotel; the last is nested under Plan trip and counts too.
    EXPECT_EQ(pane_->statusText(), "4 actions");
    VLMTask::createInboxInEditingContext(&context, true)->setName(QStringLiteral("Call mum"));
    display();
    EXPECT_EQ(pane_->statusText(), "5 actions");
}

// Follows one pane through resigning and becoming current twice. Resigning switches off the
// association with the sidebar but leaves the tree attached to the database, and the test changes
// both sides meanwhile to tell the two apart.
TEST_F(ContentPaneTest, ResigningKeepsTheRowsUpToDateAndBecomingCurrentTakesUpTheSidebar)
{
    show(VLMSidebarTabIdentifierProjects);
    pane_->setFilterIdentifier(QStringLiteral("incomplete"));
    selectInSidebar({home});
    pane_->treeController()->setSelectedNodes(std::vector<BKTreeNode*>{contentNode(taxes)});
    display();
    ASSERT_EQ(rows(), lines({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));

    pane_->resignCurrentContentViewController();
    display();
    EXPECT_EQ(rows(), lines({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}))
        << "a pane in the background keeps its rows";
    // The association still exists while the pane is in the background; it is switched off, so
    // becoming current can switch it on again.
    EXPECT_FALSE(pane_->contentAssociation()->isEnabled());

    // While in the background the content does not follow the sidebar...
    selectInSidebar({launch});
    auto* tree = dynamic_cast<VLMProjectsContentTreeController*>(pane_->treeController());
    // Launch is now selected in the sidebar, yet the tree's source is still Home alone.
    ASSERT_EQ(tree->sourceObjects().size(), 1u);
    EXPECT_EQ(tree->sourceObjects().front(), static_cast<TDOObject*>(home));
    // ...but its rows follow the database: an action of the project shown
    // comes in, one of another project does not, a completed one goes.
    VLMTask::createActionInParent(launch->task(), &context)->setName(QStringLiteral("Celebrate"));
    // Mow goes to the project shown and Celebrate, above, to the other one. Together with
    // completing Paint this covers a row that comes, one that must not come and one that goes.
    VLMTask::createActionInParent(home->task(), &context)->setName(QStringLiteral("Mow"));
    paint->complete();
    display();
    EXPECT_EQ(rows(), lines({"Home", "  Taxes", "  Groceries", "  Call plumber", "  Mow"}));
    // The selected action must survive the changes to the rows around it.
    EXPECT_TRUE(pane_->treeController()->selectedNodes().contains(contentNode(taxes)));

    // Current again, with the sidebar's selection unchanged: the same rows,
    // the selection kept, the header's count of them.
    selectInSidebar({home});
    pane_->becomeCurrentContentViewController();
    display();
    EXPECT_TRUE(pane_->contentAssociation()->isEnabled());
    EXPECT_EQ(rows(), lines({"Home", "  Taxes", "  Groceries", "  Call plumber", "  Mow"}));
    EXPECT_TRUE(pane_->treeController()->selectedNodes().contains(contentNode(taxes)));
    // The selection is held by the tree; this checks that the outline shows it as one selected
    // row.
    EXPECT_EQ(outline()->selectedRowIndexes().size(), 1u);
    // Taxes, Groceries, Call plumber and Mow: Paint has left and Mow has come in.
    EXPECT_EQ(pane_->statusText(), "1 project, 4 actions");

    // A selection made while resigned is taken up on becoming current.
    pane_->resignCurrentContentViewController();
    selectInSidebar({launch});
    pane_->becomeCurrentContentViewController();
    display();
    // Celebrate was added to Launch while the pane showed Home. Finding it, and no longer finding
    // Mow, shows that the source really changed over.
    EXPECT_NE(rows().find("Celebrate"), std::string::npos) << rows();
    EXPECT_EQ(rows().find("Mow"), std::string::npos) << rows();
}

// The outline and the tree each give a state, and some keys are in both. The test forces the two
// to disagree about the selected paths, checks which value is kept, and then restores the merged
// state in a new pane.
TEST_F(ContentPaneTest, TheRestorableStateMergesOutlineAndTreeWithTheTreesValueWinning)
{
    show(VLMSidebarTabIdentifierProjects);
    selectInSidebar({home});
    pane_->treeController()->setSelectedNodes(std::vector<BKTreeNode*>{contentNode(groceries)});
    display();
    // A stale selection state in the outline: the tree's selection must win.
    QVariantMap stale;
    // A path to "gone", which no row has, so this value cannot equal the tree's real selection by
    // chance.
    stale.insert(VLMPerspectiveStateSelectedPathsKey, QVariantList{QVariant(QStringList{QStringLiteral("gone")})});
    pane_->outlineViewController()->setSelectionState(stale, false);

    const QVariantMap tree = pane_->treeController()->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    const QVariantMap outlineState =
        pane_->outlineViewController()->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    ASSERT_TRUE(tree.contains(VLMPerspectiveStateSelectedPathsKey));
    ASSERT_TRUE(outlineState.contains(VLMPerspectiveStateSelectedPathsKey)) << "both give the key";
    // Guards the test itself: if both sides gave the same value, the comparisons below would pass
    // whichever side won.
    ASSERT_NE(outlineState.value(VLMPerspectiveStateSelectedPathsKey), tree.value(VLMPerspectiveStateSelectedPathsKey));

    const QVariantMap merged = pane_->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(merged.value(VLMPerspectiveStateSelectedPathsKey), tree.value(VLMPerspectiveStateSelectedPathsKey));
    // Keys that the outline alone gives must come through unchanged; for keys that both give, the
    // tree's value is checked in the next loop.
    for (auto it = outlineState.begin(); it != outlineState.end(); ++it) {
        if (!tree.contains(it.key()))
            EXPECT_EQ(merged.value(it.key()), it.value()) << it.key().toStdString();
    }
    for (auto it = tree.begin(); it != tree.end(); ++it)
        EXPECT_EQ(merged.value(it.key()), it.value()) << it.key().toStdString();

    // The state brings the selection back in a fresh pane.
    show(VLMSidebarTabIdentifierProjects);
    // Home has to be selected first so that Groceries has a row for the restored selection to
    // find. merged is a value of its own and outlives the pane it came from.
    selectInSidebar({home});
    pane_->restoreWindowState(merged, VLMRestorableStateRequestReasonWindowState);
    display();
    // contentNode() is called again because the old pane's nodes went with it; the new pane has
    // its own node for Groceries.
    EXPECT_EQ(pane_->treeController()->selectedNodes(), QSet<BKTreeNode*>{contentNode(groceries)});
}

// The pane joins the key paths of its two parts, the outline's first and then the tree's, each
// with the name of the part in front. The lists are compared whole, so their order counts.
TEST_F(ContentPaneTest, RestorableStateKeyPathsArePrefixedAndObservable)
{
    show(VLMSidebarTabIdentifierProjects);
    selectInSidebar({home});
    const QStringList paths = pane_->keyPathsAffectingRestorableWindowState();
    QStringList expected;
    for (const QString& path : pane_->outlineViewController()->keyPathsAffectingRestorableWindowState())
        expected << QStringLiteral("outlineViewController.") + path;
    for (const QString& path : pane_->treeController()->keyPathsAffectingRestorableWindowState())
        expected << QStringLiteral("treeController.") + path;
    // Without this, two empty lists would be equal and the test would show nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(paths, expected);

    // The window observes them to know when to save: selecting a row is heard.
    int heard = 0;
    // Declared after heard, which the handlers capture by reference, so the tokens are destroyed
    // before the counter.
    std::vector<platform::ObservationToken> tokens;
    for (const QString& path : paths)
        tokens.push_back(pane_->addObserver(path, 0, [&](const platform::KeyValueChange&) { ++heard; }));
    pane_->treeController()->setSelectedNodes(std::vector<BKTreeNode*>{contentNode(taxes)});
    display();
    EXPECT_GT(heard, 0);
}

TEST_F(ContentPaneTest, SortIdentifierFollowsTheTreesSortDescription)
{
    show(VLMSidebarTabIdentifierProjects);
    auto* tree = dynamic_cast<VLMContentTreeController*>(pane_->treeController());
    const auto sorts = tree->availableSortDescriptions();
    // Two descriptions are needed so that choosing sorts[1] and then sorts[0] makes two different
    // choices.
    ASSERT_GE(sorts.size(), 2u);
    QStringList heard;
    auto token = pane_->addObserver(ContentViewControllerSortIdentifierKey, platform::KeyValueObservingOptionNew,
                                    [&](const platform::KeyValueChange& change) { heard << change.newValue.toString(); });
    // Changed on the tree, without the pane: observers hear it.
    ASSERT_TRUE(tree->setSelectedSortDescription(sorts[1]));
    // The pane reads its identifier from the tree, so a change made on the tree shows here at
    // once, with no call to the pane.
    EXPECT_EQ(pane_->sortIdentifier(), sorts[1]->identifier());
    EXPECT_TRUE(heard.contains(sorts[1]->identifier()));
    EXPECT_TRUE(pane_->setSortIdentifier(sorts[0]->identifier()));
    // The other direction: the pane finds the description that has this identifier and selects
    // that same object in the tree, as the pointers are equal.
    EXPECT_EQ(tree->selectedSortDescription(), sorts[0]);
    // An identifier no description has changes nothing.
    EXPECT_FALSE(pane_->setSortIdentifier(QStringLiteral("no-such-sort")));
    EXPECT_EQ(tree->selectedSortDescription(), sorts[0]);
}

// The pane names a cell for marker rows, and the answer depends on the perspective and on the
// collation selected. An empty answer means that the pane has no special cell for the object.
TEST_F(ContentPaneTest, SpecialRowsGetTheirCells)
{
    VLMInboxMarker* inbox = VLMInboxMarker::inboxMarkerForEditingContext(&context);
    VLMNoTagsMarker* noTags = VLMNoTagsMarker::noTagsMarkerForEditingContext(&context);
    // Stands in no tree. It is passed to the pane just to ask for its cell, so a local object is
    // enough.
    VLMCollationMarker group(QStringLiteral("Work"), QStringLiteral("someFolder"), true);

    show(VLMSidebarTabIdentifierTags);
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(noTags), "VLMContext");
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(inbox), "VLMInboxMarker");
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(&group), "VLMCollationMarker");
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(taxes), "") << "a model row takes its class's cell";

    show(VLMSidebarTabIdentifierProjects);
    // The same inbox marker that has its own cell under Tags is drawn as a group heading under
    // Projects.
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(inbox), "VLMCollationMarker");
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(&group), "VLMCollationMarker") << "not collated by folder";
    auto* tree = dynamic_cast<VLMProjectsContentTreeController*>(pane_->treeController());
    const VLMTreeDescription* byFolder = nullptr;
    for (const VLMTreeDescription* description : tree->availableCollationDescriptions())
        if (description->identifier() == QLatin1String("folder"))
            byFolder = description;
    ASSERT_NE(byFolder, nullptr);
    // The collation identifier is not part of the general pane type. The cast holds because show()
    // has just made the Projects pane.
    auto* projects = static_cast<ProjectsContentViewController*>(pane_.get());
    projects->setCollationIdentifier(QStringLiteral("folder"));
    EXPECT_EQ(projects->collationIdentifier(), "folder");
    // The same marker object gets another cell now, as the answer follows the collation selected
    // at the time of the call.
    EXPECT_EQ(pane_->cellIdentifierForRepresentedObject(&group), "VLMFolder");
    // A collation the tree does not offer changes nothing.
    projects->setCollationIdentifier(QStringLiteral("no-such-collation"));
    EXPECT_EQ(projects->collationIdentifier(), "folder");
}

// Makes each pane without a sidebar or a window around it and checks its class, title and header.
// The three unavailable ones are real panes of a placeholder class that want no header, while
// Review gives no pane at all.
TEST_F(ContentPaneTest, TheBuiltinTableHasAPaneForEveryTabButReview)
{
    struct Case {
        QString identifier;
        bool unavailable;
    };
    for (const Case& c : {Case{VLMSidebarTabIdentifierInbox, false}, Case{VLMSidebarTabIdentifierProjects, false},
                          Case{VLMSidebarTabIdentifierTags, false}, Case{VLMSidebarTabIdentifierFlaggedItems, false},
                          Case{VLMSidebarTabIdentifierForecast, true}, Case{VLMSidebarTabIdentifierNearbyItems, true},
                          Case{VLMSidebarTabIdentifierSearch, true}}) {
        SCOPED_TRACE(c.identifier.toStdString());
        auto pane = makeBuiltinContentViewController(c.identifier, windowController_.get(), nullptr,
                                                     perspective(c.identifier));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->identifier(), c.identifier);
        EXPECT_EQ(pane->title(), VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(c.identifier));
        EXPECT_EQ(dynamic_cast<UnavailableContentViewController*>(pane.get()) != nullptr, c.unavailable);
        EXPECT_EQ(pane->wantsHeaderView(), !c.unavailable);
    }
    EXPECT_EQ(makeBuiltinContentViewController(VLMSidebarTabIdentifierReview, windowController_.get(), nullptr, nullptr),
              nullptr)
        << "the Review pane is its own";
}

// Builds panes for custom perspectives by hand instead of through show(), which handles the
// built-in ones. It checks that the mode picks the class, that rows wait for a live fetch, and
// that edited settings replace the rows.
TEST_F(ContentPaneTest, ACustomPerspectivesPaneFollowsItsModeFetchAndEditedSettings)
{
    auto customPerspective = [&](const QVariant& rules, int mode) {
        auto* object = static_cast<VLMPerspective*>(context.insertNewObjectForEntityForName(VLMPerspectiveEntityName));
        object->setName(QStringLiteral("Custom"));
        object->setSettings({{VLMPerspectiveRulesKey, rules}, {VLMPerspectiveModeKey, qint64(mode)}});
        // The new object is announced to the context before the wrapper is asked for its
        // perspective.
        context.processPendingChanges();
        // Both are returned because the test edits the stored object later and hands the
        // perspective made from it to the pane.
        return std::pair{object, VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&context)->customPerspectiveForObject(object)};
    };
    // The mode picks the class.
    {
        // The names in this block hide nothing outside it: the pane made here is dropped at the
        // closing brace, before the Actions pane is made.
        auto [object, custom] = customPerspective(QVariantMap{{QStringLiteral("status"), QStringLiteral("flagged")}},
                                                  VLMPerspectiveModeProjects);
        auto pane = makeCustomPerspectiveContentViewController(QStringLiteral("c1"), windowController_.get(), nullptr, custom);
        EXPECT_NE(dynamic_cast<CustomProjectsPerspectiveContentViewController*>(pane.get()), nullptr);
    }
    auto [object, custom] = customPerspective(QVariantMap{{QStringLiteral("status"), QStringLiteral("flagged")}},
                                              VLMPerspectiveModeActions);
    // Kept in the fixture's pane_ rather than in a local, because display(), rows() and outline()
    // work on that member. The calls that follow are those of show(), without a sidebar and
    // without restoring persistent state.
    pane_ = makeCustomPerspectiveContentViewController(QStringLiteral("c2"), windowController_.get(), nullptr, custom);
    auto* actions = dynamic_cast<CustomActionsPerspectiveContentViewController*>(pane_.get());
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(pane_->title(), "Custom");
    pane_->prepareDefaultState();
    layout_->addWidget(pane_->view());
    pane_->view()->show();
    pane_->becomeCurrentContentViewController();
    pane_->bindContentToAssociatedSidebarTabViewController(nullptr, {});
    display();
    EXPECT_EQ(outline()->numberOfRows(), 0) << "no live fetch yet";

    // The sidebar tab hands over the perspective's live fetch.
    auto fetch = std::make_unique<VLMLivePerspectiveFetch>(custom);
    actions->setLivePerspectiveFetch(fetch.get());
    display();
    // The rule asks for flagged items, and these are the same three that the Flagged pane lists
    // under "incomplete".
    EXPECT_EQ(rows(), lines({"Idea", "Build", "Groceries"}));

    // The perspective edited while shown: refetched and rebuilt.
    object->setSettings({{VLMPerspectiveRulesKey, QVariantMap{{QStringLiteral("text"), QStringLiteral("cafe")}}},
                         {VLMPerspectiveModeKey, qint64(VLMPerspectiveModeActions)}});
    context.processPendingChanges();
    // The stored settings are announced first, so the perspective handed over again here already
    // carries the new rule and the pane refetches by it.
    actions->setCustomPerspectiveSettings(custom);
    display();
    EXPECT_EQ(rows(), lines({"Taxes"}));

    // fetch is a local and would be destroyed before TearDown drops pane_. So the pane lets go of
    // it here, shows that once, and is destroyed while the fetch still exists.
    actions->setLivePerspectiveFetch(nullptr);
    display();
    pane_.reset();
}

// Uses two line edits, one beside the pane and one inside it, to tell apart focus that should move
// to the outline and focus that should stay.
TEST_F(ContentPaneTest, TheCentrePaneTakesTheFocusOnlyWhenItHasNone)
{
    auto* elsewhere = new QLineEdit;
    layout_->addWidget(elsewhere);
    elsewhere->show();
    show(VLMSidebarTabIdentifierInbox);
    window_->activateWindow();
    // Qt reports a focus widget for the active window, so the checks below need the window to be
    // active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->makeFirstResponder(static_cast<QWidget*>(elsewhere));
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    pane_->makeCenterPaneFirstResponderIfNecessary();
    EXPECT_EQ(QApplication::focusWidget(), outline());
    // The window's own responder chain has to agree with Qt's focus: the outline is its first
    // entry.
    EXPECT_EQ(window_->responderChain().value(0), static_cast<platform::Responder*>(outline()));

    // Already inside the pane: left where it is.
    auto* inside = new QLineEdit(pane_->view());
    inside->show();
    window_->makeFirstResponder(static_cast<QWidget*>(inside));
    pane_->makeCenterPaneFirstResponderIfNecessary();
    EXPECT_EQ(QApplication::focusWidget(), inside);
}

// Posts the two reset notifications by hand, so the context keeps its objects and the sidebar
// keeps its selection. That leaves the pane's own unbinding and binding as the thing under test.
TEST_F(ContentPaneTest, AnEditingContextResetUnbindsAndBindsAgain)
{
    show(VLMSidebarTabIdentifierProjects);
    pane_->setFilterIdentifier(QStringLiteral("incomplete"));
    selectInSidebar({home});
    ASSERT_NE(pane_->contentAssociation(), nullptr);
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextWillResetNotification, &context);
    EXPECT_EQ(pane_->contentAssociation(), nullptr) << "unbound before the reset";
    // Without a connected store the pane lets go of its sidebar.
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextDidResetNotification, &context);
    // The pane forgets its sidebar, and the filter identifier that came through it reads empty as
    // a result. The fixture still owns the tab in sidebar_.
    EXPECT_EQ(pane_->associatedSidebarTabViewController(), nullptr);
    EXPECT_EQ(pane_->filterIdentifier(), "");
    // Bound again by the window, the sidebar's selection shows once more.
    pane_->bindContentToAssociatedSidebarTabViewController(sidebar_.get(), {});
    display();
    // Paint, which is deferred, is among the rows, so the "incomplete" filter is back in force as
    // well as the selection of Home.
    EXPECT_EQ(rows(), lines({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));
}

} // namespace
} // namespace velloc::test
