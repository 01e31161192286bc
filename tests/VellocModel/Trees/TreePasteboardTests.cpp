// Copying and pasting database rows through the trees: what a row is written
// as (only the types asked for), copy then paste within one database,
// between two and through plain text, each paste one undo step, and hostile
// pasteboard data refused with nothing changed.

#include "TabTreesTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

// Copies rows out of the trees into pasteboard items and pastes them back through
// pasteFromPasteboard, which returns the objects it made or nothing together with an error. The
// helper copy builds an item from model objects; a test wraps it in a memory pasteboard and pastes
// it at a location of the target tree. Each Trees holds a database, undo stack and trees of its
// own, so two of them in one test stand for two databases. Results are read from the model, the
// rendered rows, the selection and the undo count, with settle called after an undo or redo.
struct Trees : Database {
    AllExpanded expanded;
    Owner owner;
    VLMProjectsContentTreeController projects{&context, nullptr, &owner};
    VLMInboxContentTreeController inbox{&context, nullptr, &owner};
    VLMProjectsTabTreeController sidebar{&context, nullptr, &owner};
    // Kept as members so that the expansion state stays attached while the tests run. They are
    // declared after the trees because their initialisers use them.
    platform::ObservationToken e1 = projects.setExpansionState(&expanded);
    platform::ObservationToken e2 = inbox.setExpansionState(&expanded);
    platform::ObservationToken e3 = sidebar.setExpansionState(&expanded);

    // Runs after the base has made its sample objects, since launch and home are handed over as
    // the sources of the projects tree.
    Trees()
    {
        projects.setActionFilter(VLMActionFilterAll);
        projects.setSourceObjects({launch, home});
        sidebar.setSidebarFilter(VLMProjectsSidebarFilterAll);
    }
    // Nodes belong to one tree, so a row has to be looked up in the tree that will copy it or take
    // the paste. The path to it is loaded on the way.
    BKTreeNode* node(BKTreeController& tree, platform::KeyValueObservable* object)
    {
        return tree.nodeForObject(object, BKTreeNodeLookupLoadingPath);
    }
    // The first item of a copy of the rows, with the types asked for.
    platform::PasteboardItem copy(BKTreeController& tree, const std::vector<platform::KeyValueObservable*>& objects,
                                  const QStringList& types)
    {
        // The nodes keep the order of the objects, and a paste returns its results in that order.
        // At least one object is needed, because the first node stands for the item.
        std::vector<BKTreeNode*> nodes;
        for (platform::KeyValueObservable* object : objects)
            nodes.push_back(node(tree, object));
        platform::Error error;
        std::optional<platform::PasteboardItem> item = tree.pasteboardItemForNode(nodes.front(), nodes, true, types, &error);
        // A fatal assertion cannot be used in a function that returns a value, so a failed copy is
        // recorded here and an empty item is returned.
        EXPECT_TRUE(item) << qPrintable(error.localizedDescription());
        return item.value_or(platform::PasteboardItem());
    }
};

// The order counts: the writable types are compared with this list as it stands, while the types
// of a written item are sorted before they are compared.
const QStringList allTypes{VLMPasteboardItemsType, platform::PasteboardTypeString, platform::PasteboardTypeURL,
                           platform::PasteboardTypeHTML};

// Looks at direct children alone and returns the first one with exactly this name, or null. Deeper
// rows are reached by chaining calls, such as Announce and then Email.
VLMTask* childNamed(VLMTask* parent, const QString& name)
{
    for (VLMTask* child : parent->children())
        if (child->name() == name)
            return child;
    return nullptr;
}

} // namespace

TEST(TreePasteboard, ARowIsWrittenAsOnlyTheTypesAskedFor)
{
    Trees t;
    EXPECT_EQ(t.projects.writablePasteboardTypesForNodes({t.node(t.projects, t.ship)}), allTypes);
    struct Case {
        QStringList asked;
    };
    // From all four types down to a single one, so that a type written without being asked for
    // shows up as surely as one left out.
    const Case cases[] = {{allTypes}, {{platform::PasteboardTypeString}}, {{VLMPasteboardItemsType, platform::PasteboardTypeURL}},
                          {{platform::PasteboardTypeHTML}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.join(u' ').toStdString());
        const platform::PasteboardItem item = t.copy(t.projects, {t.ship}, c.asked);
        QStringList expected = c.asked;
        // Both lists are sorted because the order of types within an item is not under test, only
        // which ones are there.
        expected.sort();
        QStringList written = item.types();
        written.sort();
        EXPECT_EQ(written, expected);
    }
    const platform::PasteboardItem item = t.copy(t.projects, {t.ship}, allTypes);
    const QString text = item.stringForType(platform::PasteboardTypeString);
    EXPECT_TRUE(text.startsWith(QStringLiteral("- Ship"))) << qPrintable(text);
    // Depth is written as leading tabs and a flag as a tag after the name: Ship stands at the left
    // edge, and its child Build follows one tab in.
    EXPECT_TRUE(text.contains(QStringLiteral("\t- Build @flagged"))) << qPrintable(text);
    const QString link = item.stringForType(platform::PasteboardTypeURL);
    EXPECT_EQ(link, QStringLiteral("velloc:///task/") + t.ship->persistentIdentifier());
    EXPECT_FALSE(link.contains(u'/' + QStringLiteral("tmp"))) << "no path in a link";
    EXPECT_TRUE(item.stringForType(platform::PasteboardTypeHTML).contains(QStringLiteral("<li>Build")));

    // The second item of a copy holds its own link only: the rest is in the first.
    platform::Error error;
    // The full list of rows is passed again, but with false for the first item. Although four
    // types are asked for, the link is the one that comes back, so the rows are not carried twice.
    const auto second = t.projects.pasteboardItemForNode(t.node(t.projects, t.review),
                                                         {t.node(t.projects, t.ship), t.node(t.projects, t.review)}, false,
                                                         allTypes, &error);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->types(), QStringList{platform::PasteboardTypeURL});

    // Rows that are no database object cannot be written.
    BKTreeNode* inboxMarker = t.sidebar.rootNode()->childNodeAtIndex(0);
    // The inbox row stands for a marker and offers no types at all. Asking for an item regardless
    // has to fail with an error and not give an empty item.
    EXPECT_TRUE(t.sidebar.writablePasteboardTypesForNodes({inboxMarker}).isEmpty());
    EXPECT_FALSE(t.sidebar.pasteboardItemForNode(inboxMarker, {inboxMarker}, true, allTypes, &error));
    EXPECT_EQ(error.code(), BKErrorCannotWriteToPasteboard);
}

TEST(TreePasteboard, CopyThenPasteWithinOneDatabaseIsOneUndoStep)
{
    Trees t;
    BKMemoryPasteboard pasteboard({t.copy(t.projects, {t.ship}, allTypes)});
    const BKTreeNodeInsertionLocation intoHome = BKTreeNodeInsertionLocationMakeAtIndex(t.node(t.projects, t.home->task()), 0);
    // Taken after the copy and the row lookup, so that the difference further down counts the
    // paste alone.
    const int undoCount = t.undo.undoCount();
    platform::Error error;
    const auto made = t.projects.pasteFromPasteboard(pasteboard, nullptr, intoHome, true, &error);
    ASSERT_TRUE(made) << qPrintable(error.localizedDescription());
    ASSERT_EQ(made->size(), 1u);
    // The paste returns objects by their base type, and the cast gives null if something other
    // than a task was made.
    auto* pasted = dynamic_cast<VLMTask*>(made->front());
    ASSERT_TRUE(pasted);
    // Unlike a move, a paste makes new objects, so both the pointer and the identifier have to
    // differ from those of the row that was copied.
    EXPECT_NE(pasted, t.ship);
    EXPECT_NE(pasted->persistentIdentifier(), t.ship->persistentIdentifier()) << "a fresh identifier";
    EXPECT_EQ(pasted->parent(), t.home->task());
    EXPECT_EQ(t.home->task()->children().front(), pasted) << "before the row at the index";
    // Everything it held came along.
    VLMTask* build = childNamed(pasted, QStringLiteral("Build"));
    // Children are found by name because they are new objects too. Email sits two levels below
    // Ship, so finding it shows that the copy goes deeper than the first level.
    VLMTask* announce = childNamed(pasted, QStringLiteral("Announce"));
    ASSERT_TRUE(build && announce);
    EXPECT_TRUE(build->isFlagged());
    EXPECT_TRUE(announce->isSequential());
    VLMTask* email = childNamed(announce, QStringLiteral("Email"));
    ASSERT_TRUE(email);
    // The items document keeps the due date to the full value, so plain equality holds here; the
    // copy through text further down is compared by day.
    EXPECT_EQ(email->dateDue(), t.email->dateDue());
    EXPECT_EQ(t.ship->parent(), t.launch->task()) << "the original stays";

    // One step, named, and the new row is selected.
    EXPECT_EQ(t.undo.undoCount(), undoCount + 1);
    EXPECT_EQ(t.undo.undoActionName(), QStringLiteral("Paste"));
    ASSERT_EQ(t.projects.sortedSelectedNodes().size(), 1u);
    EXPECT_EQ(t.projects.sortedSelectedNodes().front()->representedObject(), pasted);
    t.undo.undo();
    t.settle();
    // Counts the name in the rendered rows, so the pasted object need not be touched once it has
    // been undone: one Ship is the original, and two after the redo include the pasted one.
    EXPECT_EQ(render(t.projects).count(QStringLiteral("Ship")), 1) << qPrintable(render(t.projects));
    t.undo.redo();
    t.settle();
    EXPECT_EQ(render(t.projects).count(QStringLiteral("Ship")), 2);
}

// Two fixtures start out with the same sample data, and the target is then altered so that one tag
// can be found there by name and the other cannot.
TEST(TreePasteboard, PastingIntoAnotherDatabaseResolvesTagsByTheirNames)
{
    Trees source;
    Trees target;
    // The other database has Errands : Phone of its own, and no Waiting.
    BKMemoryPasteboard pasteboard({source.copy(source.projects, {source.draft, source.plumber}, allTypes)});
    ASSERT_EQ(tagNames(source.plumber), QStringList{QStringLiteral("Waiting")});
    // Renamed and not deleted, so the target still holds the tag object that was called Waiting. A
    // paste that matched by anything but the name could pick it up, which the last check on
    // plumber's tags rules out.
    target.waiting->setName(QStringLiteral("Later"));
    target.settle();
    platform::Error error;
    const auto made = target.inbox.pasteFromPasteboard(
        pasteboard, nullptr, BKTreeNodeInsertionLocationMakeAtIndex(target.inbox.rootNode(), 0), false, &error);
    ASSERT_TRUE(made) << qPrintable(error.localizedDescription());
    ASSERT_EQ(made->size(), 2u);
    // Results come in the order of the copied rows, draft first and plumber second.
    auto* draft = dynamic_cast<VLMTask*>((*made)[0]);
    auto* plumber = dynamic_cast<VLMTask*>((*made)[1]);
    ASSERT_TRUE(draft && plumber);
    EXPECT_EQ(draft->name(), QStringLiteral("Draft"));
    // Looks the task up in the target's context, to show that the new object is registered there
    // under its own identifier.
    EXPECT_EQ(target.context.objectWithPersistentIdentifier(VLMTaskEntityName, draft->persistentIdentifier()), draft);
    ASSERT_EQ(draft->orderedTags().size(), 1u);
    EXPECT_EQ(draft->orderedTags().front(), target.phone) << "the tag at the same name path";
    ASSERT_EQ(plumber->orderedTags().size(), 1u);
    EXPECT_EQ(plumber->orderedTags().front()->name(), QStringLiteral("Waiting")) << "a missing tag is made";
    EXPECT_NE(plumber->orderedTags().front(), target.waiting);
    // Both rows went in at index 0 yet keep their order: Draft is first and Call plumber second,
    // not the reverse, as it would be if each were put in front of the last.
    EXPECT_EQ(render(target.inbox).split(u'\n').mid(0, 2), (QStringList{"Draft", "Call plumber"}));
    EXPECT_EQ(target.undo.undoActionName(), QStringLiteral("Paste"));
}

TEST(TreePasteboard, PlainTextBecomesActionsWithIndentationMakingChildren)
{
    struct Case {
        const char* name;
        QString text;
        QString inbox; // the inbox rows after the paste
    };
    // The pasted rows stand above the four the inbox already shows, from Buy milk to Book hotel.
    // One level is a tab or four spaces in the text and two spaces in the rendered rows, so eight
    // spaces put Delta two levels down. The note line under Alpha gets no row of its own.
    const Case cases[] = {
        {"plain lines", QStringLiteral("Alpha\n\tBeta\nGamma\n"),
         rows({"Alpha", "  Beta", "Gamma", "Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        {"lines indented by spaces", QStringLiteral("Alpha\n    Beta\n        Delta\n"),
         rows({"Alpha", "  Beta", "    Delta", "Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        {"TaskPaper", QStringLiteral("- Alpha @flagged\n\tA note\n\t- Beta\n"),
         rows({"Alpha", "  Beta", "Buy milk", "Idea", "Plan trip", "  Book hotel"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, since the expected rows name the whole inbox and would
        // include what an earlier paste left.
        Trees t;
        platform::PasteboardItem item;
        item.setString(c.text);
        platform::Error error;
        const BKTreeNodeInsertionLocation top = BKTreeNodeInsertionLocationMakeAtIndex(t.inbox.rootNode(), 0);
        ASSERT_TRUE(t.inbox.pasteFromPasteboard(BKMemoryPasteboard({item}), nullptr, top, true, &error))
            << qPrintable(error.localizedDescription());
        EXPECT_EQ(render(t.inbox), c.inbox);
    }

    // Our own TaskPaper copy read back: names, flags and dates.
    Trees t;
    platform::PasteboardItem text;
    // The string is moved into a new item that holds nothing else, so the paste has to read the
    // text and cannot fall back on our items document.
    text.setString(t.copy(t.projects, {t.ship}, {platform::PasteboardTypeString}).stringForType(platform::PasteboardTypeString));
    platform::Error error;
    const auto made = t.projects.pasteFromPasteboard(
        BKMemoryPasteboard({text}), nullptr, BKTreeNodeInsertionLocationMakeOnParent(t.node(t.projects, t.home->task())), true,
        &error);
    ASSERT_TRUE(made) << qPrintable(error.localizedDescription());
    auto* ship = dynamic_cast<VLMTask*>(made->front());
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->parent(), t.home->task());
    EXPECT_EQ(t.home->task()->children().back(), ship) << "a drop on a row goes at the end of its children";
    VLMTask* build = childNamed(ship, QStringLiteral("Build"));
    ASSERT_TRUE(build);
    // The flag went out as a tag in the text and has to come back as a property, not as part of
    // the name.
    EXPECT_TRUE(build->isFlagged());
    VLMTask* email = childNamed(childNamed(ship, QStringLiteral("Announce")), QStringLiteral("Email"));
    ASSERT_TRUE(email);
    // The text is compared by calendar day in local time and not by the exact moment, so this
    // check says nothing about the time of day.
    EXPECT_EQ(email->dateDue().toLocalTime().date(), t.email->dateDue().toLocalTime().date());
}

TEST(TreePasteboard, HostileDataIsRefusedAndNothingChanges)
{
    // The 5000 elements are all closed in order, so the document is well formed and its depth is
    // what is left to refuse.
    const QByteArray deep = QByteArray("<items>") + QByteArray("<action>").repeated(5000) + QByteArray("</action>").repeated(5000)
        + QByteArray("</items>");
    struct Case {
        const char* name;
        QString type;
        QByteArray data;
    };
    // The first case gives its length, 9 bytes for two control bytes and seven letters, because
    // the data starts with a zero byte and would otherwise be read as an empty string. The
    // entities in the second expand to no more than 4 times 10, or 40 characters, so it cannot be
    // refused for its size.
    const Case cases[] = {
        {"not our document", VLMPasteboardItemsType, QByteArray("\x00\x01garbage", 9)},
        {"a document type with entities",
         VLMPasteboardItemsType,
         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>")},
        {"an external entity", VLMPasteboardItemsType,
         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>")},
        {"nested beyond any outline", VLMPasteboardItemsType, deep},
        {"text nested beyond any outline", platform::PasteboardTypeString,
         [] {
             QByteArray text;
             // Line i is indented by i tabs, so each line is one level below the one before it and
             // the last stands 299 levels down.
             for (int i = 0; i < 300; ++i)
                 text += QByteArray(i, '\t') + "- level\n";
             return text;
         }()},
        {"only blank text", platform::PasteboardTypeString, QByteArray("\n\n   \n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trees t;
        const QString before = render(t.inbox);
        // A selection is set on purpose: a paste that succeeds replaces it with the new rows, so
        // finding idea still selected afterwards shows that the refusal left it alone.
        t.inbox.setSelectedNodes(std::vector<BKTreeNode*>{t.node(t.inbox, t.idea)});
        const int undoCount = t.undo.undoCount();
        platform::PasteboardItem item;
        item.setData(c.data, c.type);
        platform::Error error;
        EXPECT_FALSE(t.inbox.pasteFromPasteboard(BKMemoryPasteboard({item}), nullptr,
                                                 BKTreeNodeInsertionLocationMakeAtIndex(t.inbox.rootNode(), 0), true, &error));
        EXPECT_FALSE(error.isNull());
        // A cancelled operation is a different outcome from a refusal, so the error has to be a
        // real one, with a text that can be shown.
        EXPECT_FALSE(error.isUserCancelled());
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        t.settle();
        EXPECT_EQ(render(t.inbox), before);
        // A paste that began a step and then rolled its changes back could leave the rows right
        // and still add to the undo stack, so the count is checked apart from the rows.
        EXPECT_EQ(t.undo.undoCount(), undoCount) << "no step is left behind";
        ASSERT_EQ(t.inbox.sortedSelectedNodes().size(), 1u);
        EXPECT_EQ(t.inbox.sortedSelectedNodes().front()->representedObject(), t.idea);
    }
}

TEST(TreePasteboard, WhereEachTreePastes)
{
    Trees t;
    // The same item is pasted twice below, and the place decides what comes of it: a project in
    // the sidebar, an action group inside another project.
    platform::PasteboardItem projectItem = t.copy(t.projects, {t.home->task()}, {VLMPasteboardItemsType});
    // Into the sidebar at the top level: a project among folders and projects.
    platform::Error error;
    BKTreeNode* workRow = t.node(t.sidebar, t.work);
    // The location is that of the folder's own row and not one inside it, so the project becomes
    // its neighbour at the top level and its folder is null.
    const auto inSidebar = t.sidebar.pasteFromPasteboard(BKMemoryPasteboard({projectItem}), nullptr,
                                                         BKTreeNodeInsertionLocationOfNode(workRow), true, &error);
    ASSERT_TRUE(inSidebar) << qPrintable(error.localizedDescription());
    auto* project = dynamic_cast<VLMProjectInfo*>(inSidebar->front());
    ASSERT_TRUE(project) << "the sidebar's rows stand for projects' information";
    EXPECT_EQ(project->folder(), nullptr);
    EXPECT_EQ(project->task()->name(), QStringLiteral("Home"));
    ASSERT_EQ(t.sidebar.sortedSelectedNodes().size(), 1u);
    EXPECT_EQ(t.sidebar.sortedSelectedNodes().front()->representedObject(), project);

    // Into a project row of the content: the project becomes an action group.
    const auto inProject = t.projects.pasteFromPasteboard(
        BKMemoryPasteboard({projectItem}), nullptr, BKTreeNodeInsertionLocationMakeOnParent(t.node(t.projects, t.launch->task())),
        true, &error);
    ASSERT_TRUE(inProject) << qPrintable(error.localizedDescription());
    auto* group = dynamic_cast<VLMTask*>(inProject->front());
    ASSERT_TRUE(group);
    // A project root is a task as well, so the cast alone would not tell a group from a project.
    EXPECT_FALSE(group->isProjectRoot());
    EXPECT_EQ(group->parent(), t.launch->task());

    // A folder cannot go among actions: refused, nothing made.
    platform::PasteboardItem folderItem = t.copy(t.sidebar, {t.old}, {VLMPasteboardItemsType});
    // Rendered just before the attempt, because the pastes above have already changed the
    // database.
    const QString before = render(t.inbox);
    EXPECT_FALSE(t.inbox.pasteFromPasteboard(BKMemoryPasteboard({folderItem}), nullptr,
                                             BKTreeNodeInsertionLocationMakeAtIndex(t.inbox.rootNode(), 0), true, &error));
    EXPECT_FALSE(error.isNull());
    t.settle();
    EXPECT_EQ(render(t.inbox), before);

    // The projects content's top level is no place for actions.
    platform::PasteboardItem actionItem = t.copy(t.projects, {t.review}, {VLMPasteboardItemsType});
    const QString projectRows = render(t.projects);
    EXPECT_FALSE(t.projects.pasteFromPasteboard(BKMemoryPasteboard({actionItem}), nullptr,
                                                BKTreeNodeInsertionLocationMakeAtIndex(t.projects.rootNode(), 0), true, &error));
    EXPECT_EQ(error.domain(), BKErrorDomain);
    t.settle();
    EXPECT_EQ(render(t.projects), projectRows);
    // So a paste with a project's row selected goes into the project: first
    // while it is expanded, at the end while it is collapsed.
    const BKTreeNodeInsertionLocation intoHome
        = t.projects.insertionLocationForPaste(BKMemoryPasteboard({actionItem}), {t.node(t.projects, t.home->task())});
    // The row is expanded, so the paste goes to index 0, where the new action appears right below
    // the selected row.
    EXPECT_EQ(intoHome, BKTreeNodeInsertionLocationMakeAtIndex(t.node(t.projects, t.home->task()), 0));
    // A second tree on the same context, given no expansion state, so home's row is collapsed in
    // it while the first tree still shows it open.
    VLMProjectsContentTreeController collapsed(&t.context, nullptr, &t.owner);
    collapsed.setActionFilter(VLMActionFilterAll);
    collapsed.setSourceObjects({t.launch, t.home});
    BKTreeNode* homeRow = t.node(collapsed, t.home->task());
    const BKTreeNodeInsertionLocation atEnd = collapsed.insertionLocationForPaste(BKMemoryPasteboard({actionItem}), {homeRow});
    // The index equals the number of child nodes, one past the last: with three children it would
    // be 3, which appends.
    EXPECT_EQ(atEnd, BKTreeNodeInsertionLocationMakeAtIndex(homeRow, homeRow->countOfChildNodes()));
    ASSERT_TRUE(collapsed.pasteFromPasteboard(BKMemoryPasteboard({actionItem}), nullptr, atEnd, true, &error));
    // Pasted through the collapsed tree but read from the model, which both trees share.
    EXPECT_EQ(t.home->task()->children().back()->name(), QStringLiteral("Review"));
    // Below an action's row, among its siblings.
    const BKTreeNodeInsertionLocation afterTaxes
        = t.projects.insertionLocationForPaste(BKMemoryPasteboard({actionItem}), {t.node(t.projects, t.taxes)});
    // An action's row is not entered, unlike the project's row above: the location is the place
    // after taxes under the same parent.
    EXPECT_EQ(afterTaxes, BKTreeNodeInsertionLocationAfterNode(t.node(t.projects, t.taxes)));
    // Nothing the trees read: nowhere.
    platform::PasteboardItem image;
    image.setData(QByteArray("\x89PNG"), platform::PasteboardTypePNG);
    // With no readable type the answer is the none location, even though the inbox takes actions
    // at its top level and nothing is selected that could stand in the way.
    EXPECT_TRUE(BKTreeNodeInsertionLocationIsNone(t.inbox.insertionLocationForPaste(BKMemoryPasteboard({image}), {})));
}
