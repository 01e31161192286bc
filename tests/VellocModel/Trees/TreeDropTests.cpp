// Drops on the model's trees: where rows of each kind may go and which
// operations a drop allows there (the trees' own rows, rows of another
// window's tree on the same database, text from another application), and
// the moves themselves, across trees, in the sidebar and onto tags, each one
// undo step and never made while the drag's source allows no move.

#include "TabTreesTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

// Runs drags between five trees that share one database context, so a row found in one tree can be
// dropped on another. For the rules, carried writes the dragged rows to a memory pasteboard, and
// the target tree is asked for a location and an operation mask. For the moves, moveNodes runs on
// the target tree, and the model, the selection and the undo stack are read back, with settle
// called after an undo and before the model is read. The expansion state and the owner are
// declared ahead of the trees, which take pointers to them, so they are built first and destroyed
// last.
struct Drops : Database {
    AllExpanded expanded;
    Owner owner;
    VLMProjectsContentTreeController projects{&context, nullptr, &owner};
    VLMInboxContentTreeController inbox{&context, nullptr, &owner};
    VLMProjectsTabTreeController sidebar{&context, nullptr, &owner};
    VLMTagsContentTreeController tags{&context, nullptr, &owner};
    VLMTagsTabTreeController tagsTab{&context, nullptr, &owner};
    // The tokens are members so that they last as long as the fixture, and they stand after the
    // trees because their initialisers call into them. The tagsTab tree gets no expansion state.
    platform::ObservationToken e1 = projects.setExpansionState(&expanded);
    platform::ObservationToken e2 = inbox.setExpansionState(&expanded);
    platform::ObservationToken e3 = sidebar.setExpansionState(&expanded);
    platform::ObservationToken e4 = tags.setExpansionState(&expanded);

    // Runs once the base and the trees exist, so launch, home and the tags can be handed over as
    // sources. The tests look rows up by these objects: a project's row stands for home->task() in
    // the content tree but for home itself in the sidebar.
    Drops()
    {
        projects.setActionFilter(VLMActionFilterAll);
        projects.setSourceObjects({launch, home});
        sidebar.setSidebarFilter(VLMProjectsSidebarFilterAll);
        tags.setActionFilter(VLMActionFilterAll);
        tags.setSourceObjects({errands, waiting});
        tagsTab.setSidebarFilter(VLMPerspectiveAllTagsSidebarFilter);
    }
    // One object has a separate node in each tree that shows it, so the tree passed here decides
    // which row is meant. The lookup loads the path down to the object, so callers need not open
    // its parents first.
    BKTreeNode* node(BKTreeController& tree, platform::KeyValueObservable* object)
    {
        return tree.nodeForObject(object, BKTreeNodeLookupLoadingPath);
    }
    // What a drag of the rows carries: our items document of them.
    BKMemoryPasteboard carried(BKTreeController& tree, const std::vector<BKTreeNode*>& nodes)
    {
        // The third argument, true, asks for the first item of the drag, the one that holds the
        // document for the whole list of nodes. The nodes must not be empty, because front() is
        // taken from them.
        platform::Error error;
        auto item = tree.pasteboardItemForNode(nodes.front(), nodes, true, {VLMPasteboardItemsType}, &error);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // After a failure an empty item goes on the pasteboard, and the test carries on with the
        // failure recorded.
        EXPECT_TRUE(item) << qPrintable(error.localizedDescription());
        return BKMemoryPasteboard({item.value_or(platform::PasteboardItem())});
    }
};

using Where = std::function<BKTreeNodeInsertionLocation(Drops&)>;
using What = std::function<std::vector<BKTreeNode*>(Drops&)>;

// The masks are compared for equality, not for a shared bit, so a row that expects Move | Copy
// needs the generic, move and copy bits together and nothing else.
const unsigned Move = BKDragOperationGeneric | BKDragOperationMove;
const unsigned Copy = BKDragOperationCopy;

} // namespace

TEST(TreeDrops, WhereEachKindOfRowMayGoAndWhatTheDropDoes)
{
    // The return type is spelled out because a lambda would otherwise deduce a plain value and try
    // to copy the tree. They are functions and not references because the Drops they pick from is
    // made later, one for each row.
    const auto projectsTree = [](Drops& d) -> BKTreeController& { return d.projects; };
    const auto inboxTree = [](Drops& d) -> BKTreeController& { return d.inbox; };
    const auto sidebarTree = [](Drops& d) -> BKTreeController& { return d.sidebar; };
    const auto tagsTree = [](Drops& d) -> BKTreeController& { return d.tags; };
    const auto tagsTabTree = [](Drops& d) -> BKTreeController& { return d.tagsTab; };
    struct Row {
        const char* name;
        std::function<BKTreeController&(Drops&)> tree;
        // Both are called late for the same reason: nodes and locations belong to the Drops of the
        // current case.
        Where where;
        What what;
        // A refused row goes with a mask of 0, and an accepted one with Copy or Move | Copy. The
        // two columns are checked through separate calls, so the tree has to agree with itself.
        bool refused;
        unsigned operations;
    };
    // The target decides as much as the dragged row does. The action review gives Move | Copy
    // among home's actions, Copy alone at index 1 of the sidebar, where it has to turn into a
    // project, and 0 at the top of the tags content. Likewise home's row keeps its kind in a
    // folder and may move there, but on launch's row it would become a group and is offered as a
    // copy.
    const Row rows[] = {
        {"an action among another project's actions", projectsTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeAtIndex(d.node(d.projects, d.home->task()), 0); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Move | Copy},
        {"a group into its own child", projectsTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.projects, d.announce)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.ship)}; }, true, 0},
        {"a project onto another project's row: copied as a group", projectsTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.projects, d.launch->task())); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.home->task())}; }, false, Copy},
        {"another window's action into the inbox", inboxTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeAtIndex(d.inbox.rootNode(), 0); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Move | Copy},
        {"a project into a folder of the sidebar", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, d.work)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.sidebar, d.home)}; }, false, Move | Copy},
        {"a project row of the content into a folder of the sidebar", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, d.old)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.home->task())}; }, false, Move | Copy},
        {"a folder into itself", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, d.work)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.sidebar, d.work)}; }, true, 0},
        {"an action among the sidebar's projects: copied as a project", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeAtIndex(d.sidebar.rootNode(), 1); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Copy},
        {"a folder among actions", projectsTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeAtIndex(d.node(d.projects, d.home->task()), 0); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.sidebar, d.old)}; }, true, 0},
        {"an action onto a project's row in the sidebar", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, d.home)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Move | Copy},
        {"an action onto the sidebar's inbox row", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.sidebar.rootNode()->childNodeAtIndex(0)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Move | Copy},
        {"a folder onto a project's row in the sidebar", sidebarTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, d.home)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.sidebar, d.old)}; }, true, 0},
        {"an action onto a tag of the sidebar", tagsTabTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.tagsTab, d.waiting)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Move | Copy},
        {"an action between the sidebar's tags", tagsTabTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeAtIndex(d.tagsTab.rootNode(), 1); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, true, 0},
        {"a folder onto a tag of the sidebar", tagsTabTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.tagsTab, d.waiting)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.sidebar, d.old)}; }, true, 0},
        {"an action onto a tag row", tagsTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeOnParent(d.node(d.tags, d.waiting)); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, false, Move | Copy},
        {"an action at the top of the tags content", tagsTree,
         [](Drops& d) { return BKTreeNodeInsertionLocationMakeAtIndex(d.tags.rootNode(), 0); },
         [](Drops& d) { return std::vector<BKTreeNode*>{d.node(d.projects, d.review)}; }, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new database for each case, so nodes loaded for one row of the table cannot affect the
        // next.
        Drops d;
        BKTreeController& tree = r.tree(d);
        const std::vector<BKTreeNode*> dragging = r.what(d);
        ASSERT_FALSE(dragging.empty());
        // The lookup may yield null, and the dragged node is dereferenced below to find its
        // controller, so the case has to stop here.
        ASSERT_TRUE(dragging.front());
        const BKTreeNodeInsertionLocation location = r.where(d);
        // Checked before the tree is asked, so that a refusal below speaks of the drop and not of
        // a location that was badly built.
        ASSERT_TRUE(BKTreeNodeInsertionLocationCurrentlyValid(location));
        // The dragged row's own tree writes the pasteboard, while the target tree judges the drop.
        // For the action dragged into the inbox, projects writes and inbox answers.
        BKMemoryPasteboard pasteboard = d.carried(*dragging.front()->controller(), dragging);
        BKSimpleDraggingInfo info(nullptr, BKDragOperationMaskInsideApplication, &pasteboard);
        // A tree answers with a location of its own, which need not be the proposed one, so the
        // check is just whether there is one at all.
        EXPECT_EQ(BKTreeNodeInsertionLocationIsNone(tree.insertionLocationForProposedLocation(location, dragging, &info)),
                  r.refused);
        EXPECT_EQ(tree.dragOperationForLocation(location, dragging, &info), r.operations);
        // From outside the application only what the source offers there.
        BKSimpleDraggingInfo outside(nullptr, BKDragOperationMaskOutsideApplication, &pasteboard);
        // Nodes, location and pasteboard stay the same and the source mask alone differs. A
        // refused row gives 0 & mask, which is 0, so it must be refused from here as well.
        EXPECT_EQ(tree.dragOperationForLocation(location, dragging, &outside),
                  r.operations & BKDragOperationMaskOutsideApplication);
    }

    // Text from another application: copied wherever actions go.
    Drops d;
    platform::PasteboardItem text;
    text.setString(QStringLiteral("Call the bank"));
    BKMemoryPasteboard pasteboard({text});
    BKSimpleDraggingInfo info(nullptr, BKDragOperationMaskOutsideApplication, &pasteboard);
    // The list of dragged nodes is empty, since the text comes from no tree, and the answer has to
    // rest on the pasteboard. Exactly Copy is expected, with no move bit.
    EXPECT_EQ(d.inbox.dragOperationForLocation(BKTreeNodeInsertionLocationMakeAtIndex(d.inbox.rootNode(), 1), {}, &info), Copy);
    EXPECT_EQ(d.projects.dragOperationForLocation(BKTreeNodeInsertionLocationMakeAtIndex(d.projects.rootNode(), 0), {}, &info), 0u)
        << "no action goes at the top of the projects content";
}

// One database serves the whole test, and the steps build on each other: review has to be back
// under launch after the first undo, because a later step drags it again.
TEST(TreeDrops, MovingAcrossTreesInTheSidebarAndOntoTagsIsOneUndoStepEach)
{
    Drops d;
    platform::Error error;
    // Another window's row into the inbox.
    ASSERT_TRUE(d.inbox.moveNodes({d.node(d.projects, d.review)}, BKTreeNodeInsertionLocationMakeAtIndex(d.inbox.rootNode(), 0), &error))
        << qPrintable(error.localizedDescription());
    // An action in the inbox has no parent, so a null parent alone does not say where it went, and
    // inInbox settles that.
    EXPECT_EQ(d.review->parent(), nullptr);
    EXPECT_TRUE(inInbox(d.review));
    EXPECT_EQ(d.undo.undoActionName(), QStringLiteral("Move"));
    ASSERT_EQ(d.inbox.sortedSelectedNodes().size(), 1u);
    // The move keeps the object itself: the row now selected in the inbox stands for the same
    // review that projects showed, not for a copy.
    EXPECT_EQ(d.inbox.sortedSelectedNodes().front()->representedObject(), d.review);
    d.undo.undo();
    d.settle();
    EXPECT_EQ(d.review->parent(), d.launch->task());

    // A project into a folder, in the sidebar, before the folder's first row.
    const int steps = d.undo.undoCount();
    ASSERT_TRUE(d.sidebar.moveNodes({d.node(d.sidebar, d.home)},
                                    BKTreeNodeInsertionLocationMakeAtIndex(d.node(d.sidebar, d.work), 0), &error))
        << qPrintable(error.localizedDescription());
    EXPECT_EQ(d.home->folder(), d.work);
    // Index 0 inside the folder has to come out as the first of its sections. The folder property
    // above would be the same at any index, so the order is checked separately.
    EXPECT_EQ(VLMFolderChildSections(&d.context, d.work).front(), d.home);
    // The count was taken after the earlier undo, so the difference is this move alone, although
    // it changes both the folder and the order.
    EXPECT_EQ(d.undo.undoCount(), steps + 1);
    d.undo.undo();
    d.settle();
    EXPECT_EQ(d.home->folder(), nullptr);

    // An action onto a project's row of the sidebar: at the end of the project.
    ASSERT_TRUE(d.sidebar.moveNodes({d.node(d.projects, d.review)}, BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, d.home)),
                                    &error))
        << qPrintable(error.localizedDescription());
    // A location made on a parent carries no index, and the action is appended after the children
    // home already has.
    EXPECT_EQ(d.home->task()->children().back(), d.review);
    EXPECT_EQ(d.undo.undoActionName(), QStringLiteral("Move"));
    d.undo.undo();
    d.settle();
    EXPECT_EQ(d.review->parent(), d.launch->task());

    // Onto a tag of the sidebar: the tag is added; onto the no-tags row every tag goes.
    ASSERT_TRUE(d.tagsTab.moveNodes({d.node(d.projects, d.draft)}, BKTreeNodeInsertionLocationMakeOnParent(d.node(d.tagsTab, d.waiting)),
                                    &error))
        << qPrintable(error.localizedDescription());
    // Draft comes with Phone, and the drop adds Waiting beside it. The next step starts from these
    // two tags.
    EXPECT_EQ(tagNames(d.draft), (QStringList{"Phone", "Waiting"}));
    // The no-tags row stands for a marker and is fetched by its position, so the next line makes
    // sure that index 0 really is that row before anything is dropped on it.
    BKTreeNode* noTags = d.tagsTab.rootNode()->childNodeAtIndex(0);
    ASSERT_TRUE(VLMNoTagsMarker::isNoTagsMarker(noTags->representedObject()));
    ASSERT_TRUE(d.tagsTab.moveNodes({d.node(d.projects, d.draft)}, BKTreeNodeInsertionLocationMakeOnParent(noTags), &error));
    EXPECT_TRUE(tagNames(d.draft).isEmpty());
    // Takes back the second drop alone: the tags go from none to Phone and Waiting, not to Phone
    // as they were before the first drop. Both removed tags return in one step.
    d.undo.undo();
    d.settle();
    EXPECT_EQ(tagNames(d.draft), (QStringList{"Phone", "Waiting"}));

    // A folder never into its own folders.
    d.undo.beginUndoGrouping();
    VLMFolder* inner = d.folder(QStringLiteral("Inner"), d.work);
    d.undo.endUndoGrouping();
    // The new folder has to reach the sidebar before its row is looked up on the next line.
    d.settle();
    EXPECT_FALSE(d.sidebar.moveNodes({d.node(d.sidebar, d.work)}, BKTreeNodeInsertionLocationMakeOnParent(d.node(d.sidebar, inner)), &error));
    // The code is checked and not just the failure, so a move refused for some other reason would
    // not pass.
    EXPECT_EQ(error.code(), BKErrorMoveIntoOwnDescendant);
    EXPECT_EQ(d.work->parent(), nullptr);
}

TEST(TreeDrops, ADragThatAllowsNoMoveMovesNothing)
{
    Drops d;
    platform::Error error;
    // The mask is state of the tree that receives the rows, not an argument of moveNodes. It stays
    // in force until it is set again, so it is put back to 0 once the move is done.
    d.projects.setDraggingSourceOperationMaskForCurrentMove(BKDragOperationCopy | BKDragOperationLink);
    const int steps = d.undo.undoCount();
    EXPECT_FALSE(d.projects.moveNodes({d.node(d.projects, d.review)},
                                      BKTreeNodeInsertionLocationMakeAtIndex(d.node(d.projects, d.home->task()), 0), &error));
    EXPECT_EQ(error.domain(), BKErrorDomain);
    d.settle();
    // The refusal has to come before any change: the parent is still launch's task, and the count
    // below shows that no empty step was recorded either.
    EXPECT_EQ(d.review->parent(), d.launch->task());
    d.projects.setDraggingSourceOperationMaskForCurrentMove(0);
    EXPECT_EQ(d.undo.undoCount() - steps, 0) << "nothing to undo";

    // Onto a tag: a move takes the other tags away where the owner says so;
    // a drag that allows no move adds the tag and keeps the others.
    d.owner.removeOtherTags = true;
    // Generic without Move does not count as leave to move: with Copy | Generic the drop below
    // keeps Phone and adds Waiting, although the owner asks for the other tags to go.
    d.tags.setDraggingSourceOperationMaskForCurrentMove(BKDragOperationCopy | BKDragOperationGeneric);
    ASSERT_TRUE(d.tags.moveNodes({d.node(d.projects, d.draft)}, BKTreeNodeInsertionLocationMakeOnParent(d.node(d.tags, d.waiting)), &error))
        << qPrintable(error.localizedDescription());
    EXPECT_EQ(tagNames(d.draft), (QStringList{"Phone", "Waiting"}));
    // Brings draft back to Phone alone, so that the second drop starts where the first did and the
    // mask is the one thing that differs.
    d.undo.undo();
    d.settle();
    d.tags.setDraggingSourceOperationMaskForCurrentMove(BKDragOperationMaskInsideApplication);
    ASSERT_TRUE(d.tags.moveNodes({d.node(d.projects, d.draft)}, BKTreeNodeInsertionLocationMakeOnParent(d.node(d.tags, d.waiting)), &error));
    // The inside mask allows a move, so the owner's wish now applies: Phone is taken away and
    // Waiting is left.
    EXPECT_EQ(tagNames(d.draft), QStringList{"Waiting"});
    d.tags.setDraggingSourceOperationMaskForCurrentMove(0);
}
