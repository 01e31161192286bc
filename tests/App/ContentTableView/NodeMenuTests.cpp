// The node menu of an outline's rows: which items a selection shows, with
// which titles and check marks, and what choosing them does to the model
// (one undo step each).

#include "NodeMenuTestSupport.h"

#include "App/Controller.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

namespace velloc::test {
namespace {

using NodeMenu = NodeMenuTest;

// Checks the context menu built for selected outline rows against a small seeded database. A test
// picks model objects, gets a menu for them from menuFor or the controller, finds items by title,
// triggers them through choose and reads the result back from the model. The fixture's tree,
// outline, controller, menu and undo manager are shared state, so order matters: a selection has
// to reach the outline before a menu is requested for its rows. Where a test counts undo steps
// after editing the model for its setup, it first clears the undo stack, so what remains belongs
// to the menu's command.
const QStringList clipboardItems{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Copy as Link"),
                                 QStringLiteral("Copy as TaskPaper")};

TEST_F(NodeMenu, ShowsTheItemsThatFitTheKindsSelected)
{
    // The objects come from a function called in the loop, which takes them from the running
    // fixture. The expected titles are in menu order, with "-" where a separator stands.
    struct Case {
        const char* name;
        std::function<std::vector<TDOObject*>(NodeMenu&)> objects;
        QStringList expected;
    };
    // The differences between the lists are the point. Projects gain Status, Type and Mark
    // Reviewed and lose Complete and Drop. Ship and Review gain Type and Sort but no Status, and
    // Skip with Drop Completely takes the place of Drop.
    const std::vector<Case> cases{
        {"one plain action",
         [](NodeMenu& t) { return std::vector<TDOObject*>{t.draft}; },
         clipboardItems
             + QStringList{"Duplicate", "Paste", "-", "Organize", "-", "Flag", "Attach File…", "Complete", "Drop", "-",
                           "Focus", "Show in Projects", "Show in Tags", "Open in New Window", "-", "Delete"}},
        {"one project: status, type, review",
         [](NodeMenu& t) { return std::vector<TDOObject*>{t.launch}; },
         clipboardItems
             + QStringList{"Duplicate", "Paste", "-", "Status", "Type", "Organize", "-", "Flag", "Mark Reviewed",
                           "Attach File…", "-", "Focus", "Show in Projects", "Show in Tags", "Open in New Window", "-",
                           "Delete"}},
        {"two projects: status, type, review",
         [](NodeMenu& t) { return std::vector<TDOObject*>{t.launch, t.home}; },
         clipboardItems
             + QStringList{"Duplicate", "Paste", "-", "Status", "Type", "Organize", "-", "Flag", "Mark Reviewed",
                           "Attach File…", "-", "Focus", "Show in Projects", "Show in Tags", "Open in New Window", "-",
                           "Delete"}},
        {"a group and a sibling: sorting offered, drop completely for a repeating one",
         [](NodeMenu& t) { return std::vector<TDOObject*>{t.ship, t.review}; },
         clipboardItems
             + QStringList{"Duplicate", "Paste", "-", "Type", "Organize", "Sort", "-", "Flag", "Attach File…",
                           "Complete", "Skip", "Drop Completely", "-", "Focus", "Show in Projects", "Show in Tags",
                           "Open in New Window", "-", "Delete"}},
    };
    undo.beginUndoGrouping();
    // This rule makes Review a repeating action, which the last case needs for Skip and Drop
    // Completely. The cases before it do not select Review, so setting the rule once up front
    // leaves them alone.
    ASSERT_TRUE(review->setRepetitionRuleString(QStringLiteral("FREQ=WEEKLY")));
    undo.endUndoGrouping();
    settle();
    display();
    for (const Case& c : cases) {
        const std::vector<TDOObject*> objects = c.objects(*this);
        // Menus are children of the outline, so without this the menu of the last case would live
        // on beside the new one. In the first round there may be none, and deleting null does
        // nothing.
        delete menu_.data();
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : objects)
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        // The menu is requested by row indexes, so the tree's new selection must have reached the
        // outline before selectedRowIndexes() is read.
        display();
        // The cast gives null both for no menu and for an object of another class; the assertion
        // below stops on either.
        menu_ = qobject_cast<platform::Menu*>(controller_->outlineViewMenuForRows(outline_, outline_->selectedRowIndexes()));
        ASSERT_TRUE(menu_) << c.name;
        menu_->update();
        // Joined into one string, a mismatch prints both whole menus, which shows a moved
        // separator as well as a missing title.
        EXPECT_EQ(titles(menu_).join(QLatin1Char('|')).toStdString(), c.expected.join(QLatin1Char('|')).toStdString())
            << c.name;
    }
}

// Covers the menu's lifetime: none is made for an empty selection, the outline is its parent, and
// closing it destroys it.
TEST_F(NodeMenu, NoMenuWithoutSelectedRowsAndTheMenuGoesWithTheOutline)
{
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{});
    display();
    // An empty selection gives a null pointer, not an empty menu, so callers have to check before
    // they show it.
    EXPECT_EQ(controller_->outlineViewMenuForRows(outline_, outline_->selectedRowIndexes()), nullptr);
    // A guarded pointer is needed because the test ends by asking whether the menu is gone; a
    // plain pointer would dangle there.
    QPointer<platform::Menu> menu = menuFor({draft});
    ASSERT_TRUE(menu);
    // As a child widget the menu is deleted together with the outline, even if it was never shown.
    EXPECT_EQ(menu->parentWidget(), outline_);
    // A menu that was shown and closed goes away by itself.
    menu->popup(QPoint(10, 10));
    // The menu has to be really visible first, since it is the hiding of a shown menu that sets
    // off its deletion.
    ASSERT_TRUE(platform::test::runUntil([&] { return menu && menu->isVisible(); }));
    menu->hide();
    // A deferred deletion waits as a posted event until control returns to the event loop. Sending
    // those events by hand carries it out now, so the next check can see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

// Build and Groceries start flagged, Draft does not. Unflag appears when the whole selection is
// flagged; one unflagged row is enough to turn the title into Flag.
TEST_F(NodeMenu, FlagTitleSaysWhatChoosingDoesAndIsOneUndoStep)
{
    EXPECT_TRUE(item(menuFor({build, groceries}), QStringLiteral("Unflag")));
    platform::Menu* menu = menuFor({build, draft});
    ASSERT_TRUE(item(menu, QStringLiteral("Flag")));
    EXPECT_FALSE(item(menu, QStringLiteral("Unflag")));
    choose(item(menu, QStringLiteral("Flag")));
    EXPECT_TRUE(build->isFlagged());
    EXPECT_TRUE(draft->isFlagged());
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settle();
    // The undo takes back what the command changed: Draft loses its flag, while Build, flagged
    // before the command, keeps it. The empty stack afterwards proves there was a single step.
    EXPECT_FALSE(draft->isFlagged());
    EXPECT_TRUE(build->isFlagged());
    EXPECT_FALSE(undo.canUndo());
}

// The check marks summarise the selection: Mixed when some but not all of the objects have that
// type, Off when none has it. Choosing a type gives it to the whole selection.
TEST_F(NodeMenu, TypeSubmenuSummarisesAndSetsTheSelection)
{
    // Launch and Announce are sequential, Home is parallel.
    platform::Menu* menu = menuFor({launch, home, announce});
    platform::MenuItem* sequential = subitem(menu, QStringLiteral("Type"), QStringLiteral("Sequential"));
    platform::MenuItem* parallel = subitem(menu, QStringLiteral("Type"), QStringLiteral("Parallel"));
    ASSERT_TRUE(sequential && parallel);
    // Two of the three objects are sequential and one is parallel, so neither type holds for all
    // and both items show Mixed.
    EXPECT_EQ(sequential->state(), platform::ControlState::Mixed);
    EXPECT_EQ(parallel->state(), platform::ControlState::Mixed);
    // Only projects can be single-action lists.
    EXPECT_FALSE(subitem(menu, QStringLiteral("Type"), QStringLiteral("Single Actions")));
    choose(sequential);
    EXPECT_TRUE(home->isSequential());
    EXPECT_TRUE(launch->isSequential());
    EXPECT_TRUE(announce->isSequential());
    undo.undo();
    settle();
    // Home goes back to parallel, while Launch, already sequential before the command, stays so.
    EXPECT_FALSE(home->isSequential());
    EXPECT_TRUE(launch->isSequential());

    // Without the group Announce the selection holds projects alone, and Single Actions appears.
    menu = menuFor({launch, home});
    platform::MenuItem* single = subitem(menu, QStringLiteral("Type"), QStringLiteral("Single Actions"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->state(), platform::ControlState::Off);
    choose(single);
    EXPECT_TRUE(launch->containsSingletonActions());
    EXPECT_TRUE(home->containsSingletonActions());
    // Launch was sequential until now, so this shows that the types exclude each other: becoming a
    // single-action list clears the sequential flag on the project's task.
    EXPECT_FALSE(launch->task()->isSequential());
}

// Unlike the sequential type, which a mixed selection turns on, this option goes from Mixed to Off
// first and needs a second choice to come on.
TEST_F(NodeMenu, CompleteWithLastActionWhileMixedTurnsItOffForAll)
{
    undo.beginUndoGrouping();
    // Set on Launch and not on Home, which gives one of two and so the Mixed state checked below.
    launch->task()->setCompleteWhenChildrenComplete(true);
    undo.endUndoGrouping();
    settle();
    undo.removeAllActions();
    platform::Menu* menu = menuFor({launch, home});
    platform::MenuItem* option = subitem(menu, QStringLiteral("Type"), QStringLiteral("Complete with Last Action"));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->state(), platform::ControlState::Mixed);
    choose(option);
    EXPECT_FALSE(launch->task()->completeWhenChildrenComplete());
    EXPECT_FALSE(home->task()->completeWhenChildrenComplete());
    // Off for all: choosing it again turns it on for all.
    menu = menuFor({launch, home});
    option = subitem(menu, QStringLiteral("Type"), QStringLiteral("Complete with Last Action"));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->state(), platform::ControlState::Off);
    choose(option);
    EXPECT_TRUE(launch->task()->completeWhenChildrenComplete());
    EXPECT_TRUE(home->task()->completeWhenChildrenComplete());
}

// The submenu depends on what is selected: a plain action can be converted to a project, projects
// to actions, and a project selected with its own action gets no conversion and no adding of a
// project or folder.
TEST_F(NodeMenu, OrganizeOffersWhatTheSelectionCanTake)
{
    auto organize = [&](platform::Menu* menu) {
        platform::MenuItem* parent = item(menu, QStringLiteral("Organize"));
        // A missing submenu becomes a text that matches no expected list, so the comparison fails
        // with a readable message and no null pointer is followed.
        if (!parent || !parent->submenu())
            return QStringList{QStringLiteral("(none)")};
        parent->submenu()->update();
        return titles(parent->submenu());
    };
    EXPECT_EQ(organize(menuFor({draft})).join(QLatin1Char('|')).toStdString(),
              "Add Inside|-|Add Action|-|Indent|Outdent|-|Convert to Project");
    EXPECT_EQ(organize(menuFor({launch, home})).join(QLatin1Char('|')).toStdString(),
              "Add Project|-|Add Action|Add Folder|-|Indent|Outdent|-|Convert to Action");
    // A project with one of its own actions: the action lies inside the project.
    EXPECT_EQ(organize(menuFor({launch, draft})).join(QLatin1Char('|')).toStdString(),
              "Add Action|-|Indent|Outdent");
}

TEST_F(NodeMenu, SortSubmenuNeverShowsDisabledItems)
{
    EXPECT_FALSE(item(menuFor({draft}), QStringLiteral("Sort")));
    platform::Menu* menu = menuFor({draft, review});
    platform::MenuItem* sort = item(menu, QStringLiteral("Sort"));
    ASSERT_TRUE(sort && sort->submenu());
    sort->submenu()->update();
    // An empty submenu would pass the loop below without checking anything, so it is ruled out
    // first.
    ASSERT_GT(sort->submenu()->numberOfItems(), 0);
    for (platform::MenuItem* entry : sort->submenu()->items())
        EXPECT_TRUE(entry->isSeparator() || entry->isEnabled()) << entry->title().toStdString();
}

// Groceries already carries the Errands tag and Taxes does not. The title follows from that:
// Remove when the whole selection has the forecast tag, Apply as soon as one object lacks it.
TEST_F(NodeMenu, ForecastTagItemAddsToThoseLackingItOrRemovesFromAll)
{
    // While no tag is set as the forecast tag, the item is absent even though Groceries carries
    // Errands.
    EXPECT_FALSE(item(menuFor({groceries, taxes}), QStringLiteral("Apply Forecast Tag")));
    undo.beginUndoGrouping();
    context.setBlessedTag(errands);
    undo.endUndoGrouping();
    settle();
    undo.removeAllActions();
    EXPECT_TRUE(item(menuFor({groceries}), QStringLiteral("Remove Forecast Tag")));
    platform::Menu* menu = menuFor({groceries, taxes});
    platform::MenuItem* apply = item(menu, QStringLiteral("Apply Forecast Tag"));
    choose(apply);
    EXPECT_TRUE(taxes->tags().contains(errands));
    // Applying skips the object that has the tag: Groceries still has one tag, not the same one
    // twice. The undo therefore leaves it tagged.
    EXPECT_EQ(groceries->orderedTags().size(), 1u);
    undo.undo();
    settle();
    EXPECT_FALSE(taxes->tags().contains(errands));
    EXPECT_TRUE(groceries->tags().contains(errands));
}

TEST_F(NodeMenu, ShowInItemsFollowTheActiveTab)
{
    // This local context hides the fixture's editing context of the same name. The lambda
    // overwrites its active tab per call, so tabs can be compared without a window switching
    // between them.
    NodeMenuContext context = nodeMenuContextForOutlineViewController(controller_.get());
    auto titlesFor = [&](const QString& tab, std::vector<BKTreeNode*> nodes) {
        context.activeTabIdentifier = tab;
        std::unique_ptr<platform::Menu> menu = nodeMenuForNodes(context, nodes);
        return titles(menu.get());
    };
    const QStringList inProjects = titlesFor(VLMSidebarTabIdentifierProjects, {node(draft)});
    EXPECT_FALSE(inProjects.contains(QStringLiteral("Show in Projects")));
    EXPECT_TRUE(inProjects.contains(QStringLiteral("Show in Tags")));
    const QStringList inTags = titlesFor(VLMSidebarTabIdentifierTags, {node(draft)});
    EXPECT_TRUE(inTags.contains(QStringLiteral("Show in Projects")));
    EXPECT_FALSE(inTags.contains(QStringLiteral("Show in Tags")));
    EXPECT_TRUE(titlesFor({}, {}).isEmpty());

    // An action without a name has nothing to show among the tags.
    undo.beginUndoGrouping();
    VLMTask* empty = action(QString(), launch->task());
    undo.endUndoGrouping();
    settle();
    display();
    expandAll();
    ASSERT_TRUE(node(empty));
    // One nameless action removes the item for the whole selection, although Draft has a name. The
    // Inbox tab is used because on the Tags tab the item would be absent anyway.
    EXPECT_FALSE(titlesFor(VLMSidebarTabIdentifierInbox, {node(draft), node(empty)}).contains(QStringLiteral("Show in Tags")));
}

// On Hold is the title for VLMStatusInactive. With Launch active and Home on hold, both statuses
// are in use and show Mixed, while Completed is Off.
TEST_F(NodeMenu, StatusSubmenuMarksTheStatusesInUseAndSetsThem)
{
    undo.beginUndoGrouping();
    home->setStatus(VLMStatusInactive);
    undo.endUndoGrouping();
    settle();
    undo.removeAllActions();
    display();
    ASSERT_TRUE(node(home));
    platform::Menu* menu = menuFor({launch, home});
    platform::MenuItem* active = subitem(menu, QStringLiteral("Status"), QStringLiteral("Active"));
    platform::MenuItem* onHold = subitem(menu, QStringLiteral("Status"), QStringLiteral("On Hold"));
    platform::MenuItem* completed = subitem(menu, QStringLiteral("Status"), QStringLiteral("Completed"));
    ASSERT_TRUE(active && onHold && completed);
    EXPECT_EQ(active->state(), platform::ControlState::Mixed);
    EXPECT_EQ(onHold->state(), platform::ControlState::Mixed);
    EXPECT_EQ(completed->state(), platform::ControlState::Off);
    choose(onHold);
    EXPECT_EQ(launch->status(), VLMStatusInactive);
    EXPECT_EQ(home->status(), VLMStatusInactive);
    undo.undo();
    settle();
    EXPECT_EQ(launch->status(), VLMStatusActive);
    // The setup's change was cleared from the undo stack, so one undo brings back Launch alone,
    // leaves Home on hold and empties the stack.
    EXPECT_EQ(home->status(), VLMStatusInactive);
    EXPECT_FALSE(undo.canUndo());
}

// A menu may outlive the controller that built it. Its items must then be disabled and must ignore
// a trigger.
TEST_F(NodeMenu, ItemsOfAMenuWhoseTreeWentAwayDoNothing)
{
    platform::Menu* menu = menuFor({draft});
    platform::MenuItem* flag = item(menu, QStringLiteral("Flag"));
    ASSERT_TRUE(flag);
    controller_->invalidate();
    menu->update();
    EXPECT_FALSE(flag->isEnabled());
    // Triggered in spite of being disabled, so the command itself is tested and not just the
    // greyed-out state.
    flag->trigger();
    EXPECT_FALSE(draft->isFlagged());
}

} // namespace
} // namespace velloc::test
