// A perspective's pane left in the background keeps its rows: a person sets
// up Projects (a project collapsed, notes open, a row selected, scrolled
// down), switches to another perspective, edits the database there (adds,
// completes, moves, deletes, undoes and redoes) and comes back. Projects then
// shows what a pane made afresh over the same view state shows, and the
// expansion, open notes, selection and scroll position the person left.

#include "AppTestSupport.h"
#include "TesselFoundation/VLPreference.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/DocumentWindowNavigationHistory.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAMainMenu.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QScrollBar>
#include <QTest>

namespace apptest {
namespace {

// Rows as "name" lines, two spaces a level; "[note]" after a row whose note
// the outline shows.
std::string outlineRows(const VLIOutlineView& outline, const VLIOutlineViewController& controller)
{
    // The result holds only what the outline has as rows, so children of a collapsed row are
    // absent from it. A level 1 row "Draft" with its note shown becomes "  Draft [note]".
    // Selection and scroll position are not in the text and need checks of their own.
    QStringList lines;
    for (int row = 0; row < outline.numberOfRows(); ++row) {
        const BKTreeNode* node = VLIOutlineView::nodeForItem(outline.itemAtRow(row));
        auto* object = node ? node->modelObject() : nullptr;
        QString line = QString(outline.levelForRow(row) * 2, QLatin1Char(' '))
                     + (object ? object->valueForKey(QStringLiteral("name")).toString() : QStringLiteral("?"));
        // The note mark comes before the collapsed mark, so a row with both reads "Home [note]
        // [collapsed]". Searches for "Home [collapsed]" therefore also require that Home's note is
        // not open.
        if (controller.isNodeNoteExpanded(node))
            line += QStringLiteral(" [note]");
        // A row that cannot be expanded is not expanded either; asking for both keeps plain
        // actions from being marked as collapsed.
        if (outline.isExpandable(outline.itemAtRow(row)) && !outline.isItemExpanded(outline.itemAtRow(row)))
            line += QStringLiteral(" [collapsed]");
        lines << line;
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Drives one document window with the real menu and watches its Projects pane. The row helpers
// read that pane through projects_, whichever perspective is in front, which is how the tests see
// the rows of a pane in the background. Edits go to the document's editing context and not through
// the pane.
class DocumentWindowBackgroundPane : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Launch with enough actions to scroll, two of them with notes; Home
        // beside it in the folder.
        QStringList actions{QStringLiteral("Draft"), QStringLiteral("Ship")};
        // With Draft and Ship this makes 42 actions in Launch, more than a window 500 high is
        // expected to show; the first test asserts that the outline can scroll.
        for (int i = 1; i <= 40; ++i)
            actions << QStringLiteral("Step %1").arg(i);
        // The additions are made in the store's own context, before the document is opened below.
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject(actions, [](VLMXMLDataStore& store) {
            VLMEditingContext* context = store.editingContext();
            VLMFolder* work = nullptr;
            // Keeps the last folder found, which is enough while the seed has a single folder.
            // With several, Home would land in whichever is listed last.
            for (TDOObject* object : context->registeredObjects(VLMFolderEntityName))
                work = static_cast<VLMFolder*>(object);
            VLMProjectInfo* home = VLMProjectInfo::addProjectAtEndOfFolder(work, context);
            home->task()->setName(QStringLiteral("Home"));
            for (const char* name : {"Paint", "Taxes", "Groceries"})
                VLMTask::createActionInParent(home->task(), context)->setName(QString::fromLatin1(name));
            for (TDOObject* object : context->registeredObjects(VLMTaskEntityName)) {
                auto* task = static_cast<VLMTask*>(object);
                if (task->name() == QStringLiteral("Draft") || task->name() == QStringLiteral("Ship"))
                    task->setNote(QStringLiteral("What it takes: ") + task->name());
            }
            context->processPendingChanges();
            return true;
        }));
        // The tests act through keys and menu actions, so the menu has to stand before the first
        // of them. The perspective items come from the same descriptions that pressPerspectiveKey
        // reads, so the keys pressed match the keys installed.
        QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
        TAAddToMenuDescription(menus, TAViewMenuIdentifier, DocumentWindowController::perspectiveMenuItemDescriptions());
        velloc::addNavigationMenuItems(menus);
        mainMenu_ = TAInstallMainMenu(menus);
        // Must be set before the document opens: the window takes its first perspective from this
        // saved state, and the check further down expects Projects.
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)
            ->setObjectValue(QVariantMap{{VLMPerspectiveViewStateSidebarStateKey,
                                          QVariantMap{{DocumentWindowRestorableStateActiveTabKey, VLMSidebarTabIdentifierProjects}}}});
        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        // Opening may already have made a window; another is made only when there is none.
        // value(0) gives null for an empty list, which the assertion after it reports.
        if (document_->documentWindowControllers().isEmpty())
            document_->makeWindowControllers();
        controller_ = document_->documentWindowControllers().value(0);
        ASSERT_TRUE(controller_);
        // freshPaneRows gives its window the same size, so both panes lay out their rows in equal
        // space.
        controller_->window()->resize(900, 500);
        document_->showWindows();
        ASSERT_TRUE(platform::test::makeKey(controller_->window()));
        // The history is not taken to exist as soon as the window is key, so the run loop is
        // turned until it does.
        ASSERT_TRUE(platform::test::runUntil([&] { return controller_->navigationHistory() != nullptr; }));
        ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
        // Has to be fetched while Projects is active: the window's centre controller is the one of
        // the current perspective, and after a switch the same call gives another.
        projects_ = controller_->centerContentViewController();
        ASSERT_TRUE(projects_ && projects_->outlineView());
        display();
    }
    void TearDown() override
    {
        // Holds something only when freshPaneRows gave up early; otherwise that method has closed
        // its window and removed it from the list.
        for (DocumentWindowController* second : seconds_)
            second->close();
        // The menu and the preference belong to the whole process and would otherwise carry over
        // into the next test.
        platform::Application::shared()->setMainMenu(nullptr);
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    static void display()
    {
        // Queued work gets its turn first, then the display blocks waiting at that point are
        // performed. Rows, selection and geometry are read only after this, since a change to the
        // model or the outline may not show before it.
        platform::RunLoop::runFor(0);
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    VLIOutlineView* outline() const { return projects_->outlineView(); }
    VLIOutlineViewController* rows() const { return projects_->outlineViewController(); }
    std::string shown() const { return outlineRows(*outline(), *rows()); }

    int rowNamed(const QString& name) const
    {
        // Searches rows, not the database: an action inside a collapsed project gives -1 just as a
        // deleted one does. If two rows share a name, the upper one is returned.
        for (int row = 0; row < outline()->numberOfRows(); ++row) {
            const BKTreeNode* node = VLIOutlineView::nodeForItem(outline()->itemAtRow(row));
            if (node && node->modelObject() && node->modelObject()->valueForKey(QStringLiteral("name")).toString() == name)
                return row;
        }
        return -1;
    }
    QStringList selectedNames() const
    {
        // Names follow the order of the selected row indexes, not the order of the clicks. Each
        // selected row is expected to stand for a model object.
        QStringList names;
        for (int row : outline()->selectedRowIndexes())
            names << VLIOutlineView::nodeForItem(outline()->itemAtRow(row))->modelObject()->valueForKey(QStringLiteral("name")).toString();
        return names;
    }
    // A click on the row's title, with Ctrl to add it to the selection.
    void clickRow(const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        // A fatal assertion leaves only this helper, and the calling test goes on; the selection
        // checks after the clicks then show the consequence.
        const int row = rowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        // A click can only reach a row inside the viewport, and the display pass lets the scroll
        // take effect before the geometry is read. This is also what scrolls the outline down when
        // a test clicks a distant row such as Step 30.
        outline()->scrollRowToVisible(row);
        display();
        // The rectangle is in the coordinates of the whole list, while the click needs those of
        // the viewport. For a row centred at 900 with the visible part starting at 700, the click
        // goes to y = 200.
        const QRect rect = outline()->rectOfRow(row);
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.left() + 60, rect.center().y() - outline()->visibleRect().top()));
        display();
    }
    void pressPerspectiveKey(const QString& identifier)
    {
        for (const platform::MenuItemDescription& item : DocumentWindowController::perspectiveMenuItemDescriptions())
            if (item.representedObject == identifier) {
                platform::test::pressKey(item.keyEquivalent, item.modifiers);
                display();
                return;
            }
        FAIL() << "no key for " << identifier.toStdString();
    }
    VLMTask* taskNamed(const QString& name) const
    {
        // Looks in the document's context, so it finds a task whatever the outline shows,
        // projects' own tasks included. Deleted objects may still be registered and are passed
        // over. The result is null when no live task has the name.
        for (TDOObject* object : document_->editingContext()->registeredObjects(VLMTaskEntityName))
            if (auto* task = static_cast<VLMTask*>(object); !task->hasBeenDeletedOrInvalidated() && task->name() == name)
                return task;
        return nullptr;
    }
    // One edit as a command makes it: one undo group, processed.
    void edit(const std::function<void(VLMEditingContext*)>& change)
    {
        // Each call makes a group of its own, so one undo takes back one edit. In the first test
        // the undo after deleting Step 4 restores that action and leaves the three earlier edits
        // in place.
        document_->undoManager()->beginUndoGrouping();
        change(document_->editingContext());
        document_->undoManager()->endUndoGrouping();
        document_->editingContext()->processPendingChanges();
        display();
    }
    // What a Projects pane made afresh shows over the same view state: a
    // second window's, given this pane's state.
    std::string freshPaneRows()
    {
        // Listed before anything can fail, so that TearDown can close the window if this method
        // returns early.
        auto* second = new DocumentWindowController;
        seconds_.push_back(second);
        document_->addWindowController(second);
        // Without this, closing the second window could close the document that the test is still
        // using.
        second->setShouldCloseDocument(false);
        second->window()->resize(900, 500);
        second->showWindow(nullptr);
        display();
        // This text cannot equal a list of rows, so the caller's comparison fails and prints the
        // reason.
        if (!second->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false))
            return "no Projects in a second window";
        display();
        ContentViewController* fresh = second->centerContentViewController();
        // The state is read from the kept pane at the moment of the call. Equal rows thus show
        // that the pane agrees with the state it reports, not that this state is the one left
        // earlier; the tests check the latter by separate assertions.
        fresh->restoreWindowState(projects_->restorableWindowState(VLMRestorableStateRequestReasonWindowState),
                                  VLMRestorableStateRequestReasonWindowState);
        display();
        const std::string shownThere = outlineRows(*fresh->outlineView(), *fresh->outlineViewController());
        // The rows have been read by now. Closing and removing go together, so TearDown does not
        // close the same window again.
        second->close();
        seconds_.pop_back();
        display();
        return shownThere;
    }

    platform::Menu* mainMenu_ = nullptr;
    Document* document_ = nullptr;
    DocumentWindowController* controller_ = nullptr;
    // The pane under test. On return to Projects the tests assert that the window still uses this
    // very controller and has not made another.
    ContentViewController* projects_ = nullptr;
    std::vector<DocumentWindowController*> seconds_;
};

TEST_F(DocumentWindowBackgroundPane, EditsMadeElsewhereShowOnReturnWithTheViewStateLeft)
{
    // The person's Projects: Home collapsed, the notes of Draft and Ship
    // open, Step 30 selected and scrolled to.
    outline()->collapseItem(outline()->itemAtRow(rowNamed(QStringLiteral("Home"))));
    display();
    clickRow(QStringLiteral("Draft"));
    // Ctrl keeps Draft selected as well, so the single toggleNote: below opens both notes.
    clickRow(QStringLiteral("Ship"), Qt::ControlModifier);
    ASSERT_EQ(selectedNames(), (QStringList{"Draft", "Ship"}));
    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("toggleNote:")));
    display();
    // A plain click replaces the selection, and reaching this row moves the scroll position away
    // from zero. Both are what the return to Projects is measured against.
    clickRow(QStringLiteral("Step 30"));
    ASSERT_EQ(selectedNames(), QStringList{"Step 30"});
    QScrollBar* scroller = outline()->verticalScrollBar();
    ASSERT_GT(scroller->maximum(), 0) << "the rows do not fill the window";
    const int scrolled = scroller->value();
    ASSERT_GT(scrolled, 0);
    const std::string before = shown();
    ASSERT_NE(before.find("  Draft [note]"), std::string::npos) << before;
    ASSERT_NE(before.find("  Ship [note]"), std::string::npos) << before;
    ASSERT_NE(before.find("Home [collapsed]"), std::string::npos) << before;

    // Elsewhere, in the Inbox: an action added to Launch, one completed, one
    // moved into Home, one deleted and the deletion undone, one more deleted.
    pressPerspectiveKey(VLMSidebarTabIdentifierInbox);
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_NE(outline()->numberOfRows(), 0) << "the pane in the background keeps its rows";
    VLMTask* launch = taskNamed(QStringLiteral("Launch"));
    VLMTask* home = taskNamed(QStringLiteral("Home"));
    ASSERT_TRUE(launch && home);
    edit([&](VLMEditingContext* context) { VLMTask::createActionInParent(launch, context)->setName(QStringLiteral("Celebrate")); });
    edit([&](VLMEditingContext*) { taskNamed(QStringLiteral("Step 2"))->complete(); });
    edit([&](VLMEditingContext* context) {
        VLMTask* step = taskNamed(QStringLiteral("Step 3"));
        // The rank is asked for while Step 3 is still outside Home, so it is reckoned from Home's
        // existing children without counting the step itself.
        step->setRank(context->rankAfterLastChild(home, VLMTaskEntityName));
        step->setParent(home);
    });
    edit([&](VLMEditingContext* context) { context->deleteObject(taskNamed(QStringLiteral("Step 4"))); });
    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("undo:")));
    display();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox) << "undo stays where the edit was made";
    edit([&](VLMEditingContext* context) { context->deleteObject(taskNamed(QStringLiteral("Step 5"))); });

    pressPerspectiveKey(VLMSidebarTabIdentifierProjects);
    ASSERT_EQ(controller_->centerContentViewController(), projects_);
    // Taken before freshPaneRows opens its window, so the searches below look at what the pane
    // showed on return.
    const std::string after = shown();
    EXPECT_EQ(after, freshPaneRows());
    EXPECT_NE(after.find("  Celebrate"), std::string::npos) << after;
    EXPECT_NE(after.find("  Step 4"), std::string::npos) << "the undone deletion is back\n" << after;
    EXPECT_EQ(after.find("  Step 5"), std::string::npos) << after;
    // The newline ends the name; without it the search would also match Step 30 to Step 39.
    EXPECT_EQ(after.find("  Step 3\n"), std::string::npos) << "moved into Home, which stays collapsed\n" << after;
    EXPECT_NE(after.find("  Draft [note]"), std::string::npos) << after;
    EXPECT_NE(after.find("  Ship [note]"), std::string::npos) << after;
    EXPECT_NE(after.find("Home [collapsed]"), std::string::npos) << after;
    EXPECT_EQ(selectedNames(), QStringList{"Step 30"});
    EXPECT_EQ(scroller->value(), scrolled) << "the rows above the view are as many as before (one added, one deleted, one moved away, one completed)";
    // An unchanged scroll value alone would not show that the selected row is still in view.
    // Overlapping the visible part is enough here.
    const QRect visible = outline()->visibleRect();
    EXPECT_TRUE(visible.intersects(outline()->rectOfRow(rowNamed(QStringLiteral("Step 30")))));

    // Home opened shows the action moved into it; the record of the person's
    // expansion follows the rows, as in the current pane.
    outline()->expandItem(outline()->itemAtRow(rowNamed(QStringLiteral("Home"))));
    display();
    EXPECT_GE(rowNamed(QStringLiteral("Step 3")), 0);
    // The state is read afresh for this call, so the second pane now opens Home too and must list
    // Step 3 inside it.
    EXPECT_EQ(shown(), freshPaneRows());
}

TEST_F(DocumentWindowBackgroundPane, UndoAndRedoAcrossTheSwitchShowInTheKeptRows)
{
    // An action deleted in Projects; the person goes to Tags, then undoes:
    // the window comes back to Projects with the row restored and selected.
    clickRow(QStringLiteral("Step 10"));
    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("delete:")));
    display();
    ASSERT_EQ(rowNamed(QStringLiteral("Step 10")), -1);
    // Makes the selection left behind (Step 12) differ from the one at the deletion (Step 10), so
    // the check after the undo can tell which of them was restored.
    clickRow(QStringLiteral("Step 12"));
    pressPerspectiveKey(VLMSidebarTabIdentifierTags);
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);

    platform::test::pressKey(QStringLiteral("z"), platform::CommandKeyMask);
    display();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    ASSERT_EQ(controller_->centerContentViewController(), projects_);
    EXPECT_GE(rowNamed(QStringLiteral("Step 10")), 0);
    EXPECT_EQ(selectedNames(), QStringList{"Step 10"}) << "the state of the edit, not the one left";
    EXPECT_EQ(shown(), freshPaneRows());

    // Redo from another perspective: deleted again, in the rows Projects
    // keeps while it waits, and in what it shows on return.
    pressPerspectiveKey(VLMSidebarTabIdentifierInbox);
    platform::test::sendAction(QStringLiteral("redo:"));
    display();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_EQ(rowNamed(QStringLiteral("Step 10")), -1);
    // The redo has itself brought the window back to Projects, so the pane must be sent to the
    // background again before the next edit.
    pressPerspectiveKey(VLMSidebarTabIdentifierInbox);
    edit([&](VLMEditingContext* context) { VLMTask::createActionInParent(taskNamed(QStringLiteral("Launch")), context)->setName(QStringLiteral("Wrap up")); });
    // Read while the Inbox is still in front: a pane that caught up only on return would fail
    // here.
    EXPECT_GE(rowNamed(QStringLiteral("Wrap up")), 0) << "the pane in the background follows the database";
    pressPerspectiveKey(VLMSidebarTabIdentifierProjects);
    EXPECT_EQ(shown(), freshPaneRows());
}

TEST_F(DocumentWindowBackgroundPane, AStateRestoredWhileInTheBackgroundIsShownOnReturn)
{
    // The view state the window restores for Projects while it shows the
    // Inbox (Launch collapsed, Home selected) is what Projects shows on
    // return, not the one the pane was left in (Draft selected).
    outline()->collapseItem(outline()->itemAtRow(rowNamed(QStringLiteral("Launch"))));
    display();
    clickRow(QStringLiteral("Home"));
    // A snapshot with Launch collapsed and Home selected. The steps after it change both, so that
    // the pane is left in a different state.
    const QVariantMap restored = projects_->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    outline()->expandItem(outline()->itemAtRow(rowNamed(QStringLiteral("Launch"))));
    display();
    clickRow(QStringLiteral("Draft"));
    // If the two states were equal, the checks at the end would pass even with nothing restored.
    ASSERT_NE(projects_->restorableWindowState(VLMRestorableStateRequestReasonWindowState), restored);

    pressPerspectiveKey(VLMSidebarTabIdentifierInbox);
    // Taken with the Inbox active, so restoring it keeps the Inbox in front; only the entry for
    // Projects is exchanged.
    QVariantMap window = controller_->restorableState();
    QVariantMap contents = window.value(VLMPerspectiveViewStateContentStateKey).toMap();
    contents.insert(VLMSidebarTabIdentifierProjects, restored);
    // The inner map is a copy, so the changed one has to be put back into the window's state
    // before that is restored.
    window.insert(VLMPerspectiveViewStateContentStateKey, contents);
    controller_->restoreState(window);
    display();
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);

    pressPerspectiveKey(VLMSidebarTabIdentifierProjects);
    ASSERT_EQ(controller_->centerContentViewController(), projects_);
    EXPECT_EQ(selectedNames(), QStringList{"Home"});
    EXPECT_NE(shown().find("Launch [collapsed]"), std::string::npos) << shown();
    // Draft lies inside Launch, which the restored state collapses, so it has no row although it
    // was the selected one when the pane was left.
    EXPECT_EQ(rowNamed(QStringLiteral("Draft")), -1);
    // Compares the whole state with the snapshot, including whatever it records beyond the
    // selection and expansion checked above.
    EXPECT_EQ(projects_->restorableWindowState(VLMRestorableStateRequestReasonWindowState), restored);
}

} // namespace
} // namespace apptest
