// A tree's restorable state: what the person selected, expanded, collapsed
// and opened the note of, captured, written as a property list, and given to
// a tree made anew, for each kind of tree; states naming rows that went
// away, states from another database, states of the wrong shape; the
// expansion identifiers and the default expansion; and the state taken
// around an edit and handed back on undo and redo, as the window does.
#include "TreesTestSupport.h"

#include "Platform/PropertyList.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"
#include "VellocModel/Trees/VLMTreeExpansionIdentifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace treetest;

namespace {

// What an outline keeps: which of its items (nodes) are expanded and show
// their note. A node that left the tree is forgotten, whatever its address.
struct Outline : BKTreeNodeExpansionState {
    BKTreeController* tree = nullptr;
    std::map<const BKTreeNode*, std::weak_ptr<const BKTreeNode>> expanded, notes;
    int changes = 0;

    static bool holds(const std::map<const BKTreeNode*, std::weak_ptr<const BKTreeNode>>& set, const BKTreeNode* node)
    {
        auto it = set.find(node);
        return it != set.end() && it->second.lock().get() == node;
    }
    static void put(std::map<const BKTreeNode*, std::weak_ptr<const BKTreeNode>>& set, const BKTreeNode* node, bool on)
    {
        if (on)
            set[node] = node->shared_from_this();
        else
            set.erase(node);
    }
    bool canNodeHaveExpansion(const BKTreeNode* node, BKTreeNodeExpansion expansion) const override
    {
        if (node->isRootNode())
            return expansion == BKTreeNodeExpansion::Children;
        return tree->canNodeHaveExpansion(const_cast<BKTreeNode*>(node), expansion);
    }
    bool isNodeExpanded(const BKTreeNode* node) const override { return holds(expanded, node); }
    BKTreeNodeExpansionResult setNodeExpanded(BKTreeNode* node, bool on) override
    {
        if (node->isRootNode())
            return on ? BKTreeNodeExpansionChanged : BKTreeNodeExpansionUnchanged;
        put(expanded, node, on);
        ++changes;
        return BKTreeNodeExpansionChanged;
    }
    bool isNodeNoteExpanded(const BKTreeNode* node) const override { return holds(notes, node); }
    bool canNodeNoteExpandAndCollapse(const BKTreeNode* node) const override
    {
        platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
        return dynamic_cast<VLMTask*>(object) || dynamic_cast<VLMProjectInfo*>(object);
    }
    BKTreeNodeExpansionResult setNodeNoteExpanded(BKTreeNode* node, bool on) override
    {
        put(notes, node, on);
        ++changes;
        return BKTreeNodeExpansionChanged;
    }
};

// An outline that also records, by identifier, what the person did, as the
// application's outline controller does: the record outlives the rows.
struct RecordingOutline : Outline, VLMTreeExpansionIdentifiers {
    VLMTreeExpansionIdentifierSets record;

    BKTreeNodeExpansionResult setNodeExpanded(BKTreeNode* node, bool on) override
    {
        record.noteNodeIdentifierExpanded(expansionIdentifierForNode(node), on);
        return Outline::setNodeExpanded(node, on);
    }
    BKTreeNodeExpansionResult setNodeNoteExpanded(BKTreeNode* node, bool on) override
    {
        record.noteNodeNoteIdentifierExpanded(expansionIdentifierForNode(node), on);
        return Outline::setNodeNoteExpanded(node, on);
    }
    bool containsExpandedNodeIdentifier(const QString& id) const override { return record.containsExpandedNodeIdentifier(id); }
    bool containsCollapsedNodeIdentifier(const QString& id) const override { return record.containsCollapsedNodeIdentifier(id); }
    QSet<QString> expandedNodeIdentifiers() const override { return record.expandedNodeIdentifiers(); }
    QSet<QString> collapsedNodeIdentifiers() const override { return record.collapsedNodeIdentifiers(); }
    QSet<QString> expandedNoteNodeIdentifiers() const override { return record.expandedNoteNodeIdentifiers(); }
};

// A tree with its outline, shown as the outline shows it: one visible row a
// line, "v"/">" before an expanded/collapsed row that has children, "¶" after
// an open note, "*" after a selected row.
struct Shown {
    std::unique_ptr<VLMTreeController> tree;
    std::unique_ptr<Outline> outline;
    platform::ObservationToken token;

    Shown(std::unique_ptr<VLMTreeController> t, bool recording) : tree(std::move(t))
    {
        outline = recording ? std::make_unique<RecordingOutline>() : std::make_unique<Outline>();
        outline->tree = tree.get();
        token = tree->setExpansionState(outline.get());
    }
    BKTreeNode* node(platform::KeyValueObservable* object) { return tree->nodeForObject(object, BKTreeNodeLookupLoadingPath); }
    void expand(platform::KeyValueObservable* object, bool on) { outline->setNodeExpanded(node(object), on); }
    void openNote(platform::KeyValueObservable* object) { outline->setNodeNoteExpanded(node(object), true); }
    void select(std::initializer_list<platform::KeyValueObservable*> objects)
    {
        std::vector<BKTreeNode*> nodes;
        for (platform::KeyValueObservable* object : objects)
            nodes.push_back(node(object));
        tree->setSelectedNodes(nodes);
    }
    // As text, so a failure prints the rows.
    std::string look()
    {
        const QSet<BKTreeNode*> selected = tree->selectedNodes();
        QStringList lines;
        for (BKTreeNode* row : tree->visibleNodes()) {
            QString line(row->level() * 2, QLatin1Char(' '));
            if (outline->canNodeHaveExpansion(row, BKTreeNodeExpansion::Children))
                line += outline->isNodeExpanded(row) ? QStringLiteral("v ") : QStringLiteral("> ");
            line += rowName(row);
            if (outline->isNodeNoteExpanded(row))
                line += QStringLiteral(" ¶");
            if (selected.contains(row))
                line += QStringLiteral(" *");
            lines << line;
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // Every selected row, shown or not, in tree order.
    QStringList selection() const
    {
        QStringList out;
        for (BKTreeNode* row : tree->sortedSelectedNodes())
            out << rowName(row);
        return out;
    }
    // As a window shows a tree for the first time: nothing recorded, every row as the tree's default says.
    void showDefault() { tree->restoreWindowState({}, VLMRestorableStateRequestReasonWindowState); }
};

// The state as the window's property-list file gives it back.
QVariantMap throughPropertyList(const QVariantMap& state)
{
    const std::optional<QByteArray> bytes = platform::PropertyList::write(state, platform::PropertyListFormat::XML);
    EXPECT_TRUE(bytes.has_value());
    const std::optional<QVariantMap> read = bytes ? platform::PropertyList::readDictionary(*bytes) : std::nullopt;
    EXPECT_TRUE(read.has_value());
    return read.value_or(QVariantMap());
}

std::unique_ptr<VLMTreeController> projectsSidebar(Database& db)
{
    auto tree = std::make_unique<VLMProjectsTabTreeController>(&db.context, nullptr, nullptr);
    tree->setSidebarFilter(VLMProjectsSidebarFilterAll);
    return tree;
}

std::unique_ptr<VLMTreeController> tagsSidebar(Database& db)
{
    auto tree = std::make_unique<VLMTagsTabTreeController>(&db.context, nullptr, nullptr);
    tree->setSidebarFilter(VLMPerspectiveAllTagsSidebarFilter);
    return tree;
}

std::unique_ptr<VLMTreeController> inboxContent(Database& db)
{
    auto tree = std::make_unique<VLMInboxContentTreeController>(&db.context, nullptr, nullptr);
    tree->setActionFilter(VLMActionFilterAll);
    return tree;
}

std::unique_ptr<VLMTreeController> projectsContent(Database& db)
{
    auto tree = std::make_unique<VLMProjectsContentTreeController>(&db.context, nullptr, nullptr);
    tree->setActionFilter(VLMActionFilterAll);
    tree->setSourceObjects({db.launch, db.home});
    return tree;
}

std::string shownRows(std::initializer_list<const char*> list)
{
    return rows(list).toStdString();
}

std::string projectsContentDefault()
{
    return shownRows({"v Launch", "  Draft", "  Review", "  v Ship", "    Build", "    v Announce", "      Email",
                      "      Post", "v Home", "  Paint", "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"});
}

struct RoundTripCase {
    const char* name;
    std::function<std::unique_ptr<VLMTreeController>(Database&)> make;
    std::string byDefault;
    std::function<void(Database&, Shown&)> change;
    std::string changed;
    QStringList selection; // shown or not
};

TEST(RestorableState, EachTreeComesBackAsThePersonLeftIt)
{
    const RoundTripCase cases[] = {
        {"Projects sidebar", projectsSidebar,
         // A dropped folder starts collapsed; the projects in the sidebar have no children.
         shownRows({"(Inbox)", "v Work", "  Launch", "  Someday", "Home", "Finished", "> Old"}),
         [](Database& db, Shown& s) {
             s.expand(db.work, false);
             s.expand(db.old, true);
             s.openNote(db.home);
             s.select({VLMInboxMarker::inboxMarkerForEditingContext(&db.context), db.archive});
         },
         shownRows({"(Inbox) *", "> Work", "Home ¶", "Finished", "v Old", "  Archive *"}), {"(Inbox)", "Archive"}},
        {"Tags sidebar", tagsSidebar, shownRows({"(No Tags)", "v Errands", "  Phone", "Waiting"}),
         [](Database& db, Shown& s) {
             s.expand(db.errands, false);
             s.select({db.phone, db.waiting});
         },
         shownRows({"(No Tags)", "> Errands", "Waiting *"}), {"Phone", "Waiting"}},
        {"Inbox", inboxContent, shownRows({"Buy milk", "Idea", "v Plan trip", "  Book hotel"}),
         [](Database& db, Shown& s) {
             s.expand(db.trip, false);
             s.openNote(db.idea);
             s.select({db.milk, db.hotel});
         },
         shownRows({"Buy milk *", "Idea ¶", "> Plan trip"}), {"Buy milk", "Book hotel"}},
        {"Projects content", projectsContent, projectsContentDefault(),
         [](Database& db, Shown& s) {
             s.expand(db.announce, false);
             s.expand(db.home->task(), false);
             s.openNote(db.draft);
             s.openNote(db.ship);
             s.select({db.review, db.email});
         },
         shownRows({"v Launch", "  Draft ¶", "  Review *", "  v Ship ¶", "    Build", "    > Announce", "> Home"}),
         {"Review", "Email"}},
    };
    for (const RoundTripCase& c : cases) {
        for (bool recording : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (recording ? " (recording outline)" : ""));
            Database db;
            Shown before(c.make(db), recording);
            before.showDefault();
            EXPECT_EQ(before.look(), c.byDefault);
            c.change(db, before);
            ASSERT_EQ(before.look(), c.changed);
            ASSERT_EQ(before.selection(), c.selection);

            const QVariantMap state = before.tree->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
            const QVariantMap saved = throughPropertyList(state);

            Shown after(c.make(db), recording);
            after.tree->prepareDefaultState();
            after.tree->restoreWindowState(saved, VLMRestorableStateRequestReasonWindowState);
            EXPECT_EQ(after.look(), c.changed);
            EXPECT_EQ(after.selection(), c.selection);
            // The restored tree saves what it was given.
            EXPECT_EQ(after.tree->restorableWindowState(VLMRestorableStateRequestReasonWindowState), state);
            // Restoring what is already shown changes nothing.
            const int changes = after.outline->changes;
            after.tree->restoreWindowState(saved, VLMRestorableStateRequestReasonReactivation);
            EXPECT_EQ(after.outline->changes, changes);
        }
    }
}

TEST(RestorableState, KeepsOnlyWhatDiffersFromTheDefaultSortedAndAsPlainValues)
{
    Database db;
    Shown s(projectsSidebar(db), false);
    s.showDefault();
    // Rows as they are by default save nothing.
    const QVariantMap untouched = s.tree->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(untouched.value(VLMPerspectiveStateExpandedNodesKey), QVariant(QStringList()));
    EXPECT_EQ(untouched.value(VLMPerspectiveStateCollapsedNodesKey), QVariant(QStringList()));
    EXPECT_EQ(untouched.value(VLMPerspectiveStateSelectedPathsKey), QVariant(QVariantList()));

    s.expand(db.work, false);
    s.expand(db.old, true);
    s.openNote(db.finished);
    s.openNote(db.home);
    s.select({db.archive});
    const QVariantMap state = s.tree->restorableWindowState(VLMRestorableStateRequestReasonUndoRedo);
    QStringList notes{db.finished->persistentIdentifier(), db.home->persistentIdentifier()};
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(state.value(VLMPerspectiveStateExpandedNodesKey), QVariant(QStringList{db.old->persistentIdentifier()}));
    EXPECT_EQ(state.value(VLMPerspectiveStateCollapsedNodesKey), QVariant(QStringList{db.work->persistentIdentifier()}));
    EXPECT_EQ(state.value(VLMPerspectiveStateExpandedNoteNodesKey), QVariant(notes));
    EXPECT_EQ(state.value(VLMPerspectiveStateSelectedPathsKey),
              QVariant(QVariantList{QStringList{db.old->persistentIdentifier(), db.archive->persistentIdentifier()}}));
    EXPECT_TRUE(platform::PropertyList::isPropertyListValue(state));

    // Expanding Work again makes it default again: it is no longer named.
    s.expand(db.work, true);
    EXPECT_EQ(s.tree->restorableWindowState(VLMRestorableStateRequestReasonWindowState).value(VLMPerspectiveStateCollapsedNodesKey),
              QVariant(QStringList()));
    // Without an expansion state the tree speaks only of its selection.
    VLMProjectsTabTreeController bare(&db.context, nullptr, nullptr);
    EXPECT_EQ(bare.restorableWindowState(VLMRestorableStateRequestReasonWindowState).keys(),
              QStringList{VLMPerspectiveStateSelectedPathsKey});
    EXPECT_EQ(bare.keyPathsAffectingRestorableWindowState(), QStringList{BKTreeControllerSelectedNodesBinding});
}

TEST(RestorableState, ARecordOfRowsNotShownIsSavedAgain)
{
    // The outline's record of rows under a collapsed row, and of rows the
    // filter hides for now, stays in the state.
    Database db;
    Shown s(projectsContent(db), true);
    s.showDefault();
    s.expand(db.announce, false);
    s.openNote(db.email);
    s.expand(db.ship, false); // Announce and Email are no longer shown
    auto& recording = static_cast<RecordingOutline&>(*s.outline);
    recording.record.noteNodeIdentifierExpanded(QStringLiteral("a row filtered out for now"), false);

    const QVariantMap state = s.tree->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    QStringList collapsed{db.ship->persistentIdentifier(), db.announce->persistentIdentifier(),
                          QStringLiteral("a row filtered out for now")};
    std::sort(collapsed.begin(), collapsed.end());
    EXPECT_EQ(state.value(VLMPerspectiveStateCollapsedNodesKey), QVariant(collapsed));
    EXPECT_EQ(state.value(VLMPerspectiveStateExpandedNoteNodesKey), QVariant(QStringList{db.email->persistentIdentifier()}));

    // Restored, Ship is collapsed again; the record of what is below it is
    // the outline's to apply (from the same state) when Ship is expanded.
    Shown after(projectsContent(db), true);
    after.tree->restoreWindowState(throughPropertyList(state), VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(after.look(), shownRows({"v Launch", "  Draft", "  Review", "  > Ship", "v Home", "  Paint", "  Taxes", "  Groceries",
                                  "  Old chore", "  Abandoned", "  Call plumber"}));
}

TEST(RestorableState, RowsThatWentAwayAreDroppedAndAnotherDatabaseRestoresNothing)
{
    Database db;
    Shown s(projectsContent(db), false);
    s.showDefault();
    s.expand(db.announce, false);
    s.expand(db.home->task(), false);
    s.select({db.email, db.review, db.taxes});
    const QVariantMap state = throughPropertyList(s.tree->restorableWindowState(VLMRestorableStateRequestReasonWindowState));

    // Announce (with Email) deleted, Review moved to Home.
    db.step([&] {
        db.context.deleteObject(db.announce);
        db.review->setParent(db.home->task());
    });
    Shown after(projectsContent(db), false);
    after.tree->restoreWindowState(state, VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(after.look(), shownRows({"v Launch", "  Draft", "  v Ship", "    Build", "> Home"}));
    EXPECT_EQ(after.selection(), QStringList{"Taxes"});

    // The same state given to another database's tree finds none of its rows.
    Database other;
    Shown elsewhere(projectsContent(other), false);
    elsewhere.showDefault();
    elsewhere.tree->restoreWindowState(state, VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(elsewhere.look(), projectsContentDefault());
    EXPECT_TRUE(elsewhere.selection().isEmpty());
}

TEST(RestorableState, AStateOfTheWrongShapeChangesNothing)
{
    struct Case {
        const char* name;
        QVariantMap state;
    };
    const Case malformed[] = {
        {"paths as a string", {{VLMPerspectiveStateSelectedPathsKey, QStringLiteral("Launch")}}},
        {"paths as a number", {{VLMPerspectiveStateSelectedPathsKey, 42}}},
        {"a path as a string", {{VLMPerspectiveStateSelectedPathsKey, QVariantList{QStringLiteral("Launch")}}}},
        {"a path of numbers", {{VLMPerspectiveStateSelectedPathsKey, QVariantList{QVariant(QVariantList{1, 2})}}}},
        {"a path holding a map", {{VLMPerspectiveStateSelectedPathsKey, QVariantList{QVariant(QVariantList{QVariantMap()})}}}},
        {"expanded rows as a string", {{VLMPerspectiveStateExpandedNodesKey, QStringLiteral("abc")}}},
        {"collapsed rows as a map", {{VLMPerspectiveStateCollapsedNodesKey, QVariantMap{{QStringLiteral("a"), 1}}}}},
        {"a note row as a boolean", {{VLMPerspectiveStateExpandedNoteNodesKey, QVariantList{true}}}},
        {"good paths, bad expansion",
         {{VLMPerspectiveStateSelectedPathsKey, QVariantList{QStringList{QStringLiteral("x")}}},
          {VLMPerspectiveStateExpandedNodesKey, QVariantList{QVariant(), QStringLiteral("x")}}}},
    };
    Database db;
    Shown s(projectsContent(db), false);
    s.showDefault();
    s.expand(db.ship, false);
    s.select({db.review});
    const std::string look = s.look();
    for (const Case& c : malformed) {
        SCOPED_TRACE(c.name);
        s.tree->restoreWindowState(c.state, VLMRestorableStateRequestReasonWindowState);
        EXPECT_EQ(s.look(), look);
        EXPECT_EQ(s.selection(), QStringList{"Review"});
    }

    // Well formed but naming nothing: no row is selected, every row takes the default.
    const QVariantMap garbage{
        {VLMPerspectiveStateSelectedPathsKey,
         QVariantList{QStringList{QStringLiteral("@@@")}, QStringList{}, QStringList{QString(), QStringLiteral("x")},
                      QStringList{db.launch->persistentIdentifier(), QStringLiteral("no-such-row")}}},
        {VLMPerspectiveStateCollapsedNodesKey, QStringList{QString(), QStringLiteral("@inbox"), QStringLiteral("zzz")}},
        {QStringLiteral("SomeoneElsesKey"), QVariantMap{{QStringLiteral("x"), 1}}}};
    s.tree->restoreWindowState(garbage, VLMRestorableStateRequestReasonWindowState);
    EXPECT_TRUE(s.selection().isEmpty());
    EXPECT_EQ(s.look(), projectsContentDefault());
}

TEST(TreeExpansionIdentifiers, ARowIsNamedByItsPersistentIdentifier)
{
    Database db;
    VLMProjectsTabTreeController sidebar(&db.context, nullptr, nullptr);
    VLMTagsTabTreeController tags(&db.context, nullptr, nullptr);
    auto content = projectsContent(db);
    for (BKTreeController* tree : std::initializer_list<BKTreeController*>{&sidebar, &tags, content.get()})
        render(*tree); // every level made
    auto nodeIn = [](BKTreeController& tree, platform::KeyValueObservable* object) { return tree.nodeForObject(object); };
    struct Case {
        const char* name;
        const BKTreeNode* node;
        QString identifier;
    };
    const Case cases[] = {
        {"the root", sidebar.rootNode(), QString()},
        {"no row", nullptr, QString()},
        {"the inbox row", nodeIn(sidebar, VLMInboxMarker::inboxMarkerForEditingContext(&db.context)),
         VLMPersistentIdentifierPathInboxMarker},
        {"the no-tags row", nodeIn(tags, VLMNoTagsMarker::noTagsMarkerForEditingContext(&db.context)),
         VLMPersistentIdentifierPathNoTagsMarker},
        {"a folder", nodeIn(sidebar, db.work), db.work->persistentIdentifier()},
        {"a project in the sidebar", nodeIn(sidebar, db.launch), db.launch->persistentIdentifier()},
        // The same project's row in the content, by its root action: one identifier for both.
        {"a project in the content", nodeIn(*content, db.launch->task()), db.launch->persistentIdentifier()},
        {"an action", nodeIn(*content, db.email), db.email->persistentIdentifier()},
        {"a tag", nodeIn(tags, db.phone), db.phone->persistentIdentifier()},
    };
    const VLMTreeExpansionIdentifierSets provider; // answers identifiers by the default rule
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VLMExpansionIdentifierForNode(c.node), c.identifier);
        EXPECT_EQ(provider.expansionIdentifierForNode(c.node), c.identifier);
    }
}

TEST(TreeExpansionIdentifiers, TheRecordDecidesThenTheDefault)
{
    Database db;
    db.step([&] { db.errands->setStatus(VLMStatusDropped); }); // with its child tag, still a row to collapse
    VLMProjectsTabTreeController sidebar(&db.context, nullptr, nullptr);
    sidebar.setSidebarFilter(VLMProjectsSidebarFilterAll);
    VLMTagsTabTreeController tags(&db.context, nullptr, nullptr);
    tags.setSidebarFilter(VLMPerspectiveAllTagsSidebarFilter);
    auto content = projectsContent(db);
    VLMProjectsTabTreeController another(&db.context, nullptr, nullptr);
    for (BKTreeController* tree : std::initializer_list<BKTreeController*>{&sidebar, &tags, content.get(), &another})
        render(*tree); // every level made

    const VLMTreeExpansionIdentifierSets none;
    const VLMTreeExpansionIdentifierSets record(
        {db.old->persistentIdentifier(), db.draft->persistentIdentifier(), db.launch->persistentIdentifier(),
         db.errands->persistentIdentifier()},
        {db.work->persistentIdentifier(), db.ship->persistentIdentifier(), VLMPersistentIdentifierPathInboxMarker}, {});
    struct Case {
        const char* name;
        VLMTreeController* tree;
        BKTreeNode* node;
        bool byDefault, byRecord;
    };
    auto nodeIn = [](BKTreeController& tree, platform::KeyValueObservable* object) { return tree.nodeForObject(object); };
    const Case cases[] = {
        {"the root", &sidebar, sidebar.rootNode(), true, true},
        {"a folder", &sidebar, nodeIn(sidebar, db.work), true, false},
        {"a dropped folder", &sidebar, nodeIn(sidebar, db.old), false, true},
        // Rows with nothing to show never expand, whatever the record.
        {"a sidebar project", &sidebar, nodeIn(sidebar, db.launch), false, false},
        {"the inbox row", &sidebar, nodeIn(sidebar, VLMInboxMarker::inboxMarkerForEditingContext(&db.context)), false, false},
        {"an action group", content.get(), nodeIn(*content, db.ship), true, false},
        {"a project row", content.get(), nodeIn(*content, db.launch->task()), true, true},
        {"an action", content.get(), nodeIn(*content, db.draft), false, false},
        {"a tag", &tags, nodeIn(tags, db.errands), false, true},
        {"a row of another tree", &sidebar, nodeIn(another, db.work), false, false},
        {"no row", &sidebar, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tree->treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, c.node), c.byDefault);
        EXPECT_EQ(c.tree->treeExpansionIdentifiersShouldExpandChildNodesForNode(&none, c.node), c.byDefault);
        EXPECT_EQ(c.tree->treeExpansionIdentifiersShouldExpandChildNodesForNode(&record, c.node), c.byRecord);
    }
}

// The trees note what each row's object is as its node joins the tree and
// answer from that note: every row of every kind, and a row whose object
// changes or goes after its node was made, answers as its object does now.
TEST(TreeExpansionIdentifiers, EveryKindOfRowOpensByDefaultAsItsObjectSays)
{
    Database db;
    VLMProjectsTabTreeController sidebar(&db.context, nullptr, nullptr);
    sidebar.setSidebarFilter(VLMProjectsSidebarFilterAll);
    VLMTagsTabTreeController tags(&db.context, nullptr, nullptr);
    tags.setSidebarFilter(VLMPerspectiveAllTagsSidebarFilter);
    auto content = projectsContent(db);
    for (BKTreeController* tree : std::initializer_list<BKTreeController*>{&sidebar, &tags, content.get()})
        render(*tree); // every level made, every node tagged

    // Every row, against what a cast of its object says.
    for (VLMTreeController* tree : std::initializer_list<VLMTreeController*>{&sidebar, &tags, content.get()}) {
        tree->rootNode()->apply([&](BKTreeNode* node) {
            SCOPED_TRACE(VLMExpansionIdentifierForNode(node).toStdString());
            auto* object = dynamic_cast<TDOObject*>(node->modelObject());
            EXPECT_EQ(VLMTreeController::modelObjectOfNode(node), object);
            if (!node->isRootNode() && tree->canNodeHaveExpansion(node, BKTreeNodeExpansion::Children)) {
                bool expected = true;
                if (auto* folder = dynamic_cast<VLMFolder*>(object))
                    expected = folder->isEffectiveActive();
                else if (auto* tag = dynamic_cast<VLMContext*>(object))
                    expected = tag->isEffectiveActive() || tag->isEffectiveOnHold();
                EXPECT_EQ(tree->treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, node), expected);
            }
            return BKTreeNodeApplyResult::Continue;
        });
    }

    // Nodes made outside the tree (the children the filter hides) are not
    // tagged and still name their objects.
    BKTreeNode* emailNode = content->nodeForObject(db.email);
    ASSERT_NE(emailNode, nullptr);
    const std::shared_ptr<BKTreeNode> emailParent = emailNode->parentNode()->shared_from_this();
    db.step([&] { db.email->complete(); });
    static_cast<VLMProjectsContentTreeController*>(content.get())->setActionFilter(VLMActionFilterRemaining);
    ASSERT_TRUE(emailParent->inTree());
    bool sawHidden = false;
    for (BKTreeNode* child : emailParent->childNodesIncludingHidden()) {
        sawHidden = sawHidden || !child->inTree();
        EXPECT_EQ(VLMTreeController::modelObjectOfNode(child), dynamic_cast<TDOObject*>(child->modelObject()));
    }
    EXPECT_TRUE(sawHidden);

    // After their nodes were made: a tag put on hold still opens, a dropped
    // one no longer does, and a deleted group's row (before the tree hears
    // of it) stays closed.
    BKTreeNode* errands = tags.nodeForObject(db.errands);
    ASSERT_NE(errands, nullptr);
    db.step([&] { db.errands->setStatus(VLMStatusInactive); });
    EXPECT_TRUE(tags.treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, errands));
    db.step([&] { db.errands->setStatus(VLMStatusDropped); });
    EXPECT_FALSE(tags.treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, errands));
    BKTreeNode* shipNode = content->nodeForObject(db.ship);
    ASSERT_NE(shipNode, nullptr);
    const std::shared_ptr<BKTreeNode> ship = shipNode->shared_from_this();
    ASSERT_TRUE(content->treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, ship.get()));
    db.undo.beginUndoGrouping();
    ASSERT_TRUE(db.context.deleteObject(db.ship));
    ASSERT_TRUE(ship->inTree());
    EXPECT_FALSE(content->treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, ship.get()));
    db.undo.endUndoGrouping();
}

TEST(TreeExpansionIdentifiers, TheRecordHoldsEachRowOnceAndSavesTheSameWayEveryTime)
{
    VLMTreeExpansionIdentifierSets record;
    record.noteNodeIdentifierExpanded(QStringLiteral("b"), true);
    record.noteNodeIdentifierExpanded(QStringLiteral("a"), true);
    record.noteNodeIdentifierExpanded(QStringLiteral("c"), false);
    record.noteNodeIdentifierExpanded(QStringLiteral("a"), false); // moves to the collapsed rows
    record.noteNodeIdentifierExpanded(QString(), true);           // a row without identifier is never recorded
    record.noteNodeNoteIdentifierExpanded(QStringLiteral("n"), true);
    EXPECT_EQ(record.expandedNodeIdentifiers(), QSet<QString>{QStringLiteral("b")});
    EXPECT_EQ(record.collapsedNodeIdentifiers(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("c")}));

    QVariantMap state;
    record.addToRestorableState(state);
    EXPECT_EQ(state.value(VLMPerspectiveStateCollapsedNodesKey), QVariant(QStringList{"a", "c"}));
    EXPECT_EQ(VLMTreeExpansionIdentifierSets::fromRestorableState(throughPropertyList(state)), record);

    // A state naming a row both ways shows it expanded.
    const auto both = VLMTreeExpansionIdentifierSets::fromRestorableState(
        {{VLMPerspectiveStateExpandedNodesKey, QStringList{"x"}}, {VLMPerspectiveStateCollapsedNodesKey, QStringList{"x", "y"}}});
    ASSERT_TRUE(both.has_value());
    EXPECT_TRUE(both->containsExpandedNodeIdentifier(QStringLiteral("x")));
    EXPECT_EQ(both->collapsedNodeIdentifiers(), QSet<QString>{QStringLiteral("y")});
    EXPECT_FALSE(VLMTreeExpansionIdentifierSets::fromRestorableState({{VLMPerspectiveStateExpandedNodesKey, 1}}).has_value());
}

TEST(TreeExpansionIdentifiers, WindowsAskTheExpansionStateThroughTheTree)
{
    Database db;
    Shown s(projectsContent(db), false);
    BKTreeNode* ship = s.node(db.ship);
    BKTreeNode* draft = s.node(db.draft);
    // Without an expansion state nothing is expanded and no note shows; the tree knows what has children.
    VLMProjectsContentTreeController bare(&db.context, nullptr, nullptr);
    bare.setSourceObjects({db.launch});
    EXPECT_FALSE(bare.hasExpansionState());
    EXPECT_TRUE(bare.canCollapseNode(bare.nodeForObject(db.ship, BKTreeNodeLookupLoadingPath)));
    EXPECT_FALSE(bare.isNodeNoteExpanded(bare.nodeForObject(db.ship)));

    EXPECT_TRUE(s.tree->hasExpansionState());
    EXPECT_FALSE(s.tree->canCollapseNode(s.tree->rootNode()));
    EXPECT_TRUE(s.tree->canCollapseNode(ship));
    EXPECT_FALSE(s.tree->canCollapseNode(draft));
    EXPECT_FALSE(s.tree->isNodeExpanded(ship));
    s.expand(db.ship, true);
    s.openNote(db.draft);
    EXPECT_TRUE(s.tree->isNodeExpanded(ship));
    EXPECT_TRUE(s.tree->isNodeNoteExpanded(draft));
    EXPECT_FALSE(s.tree->isNodeNoteExpanded(ship));
    EXPECT_FALSE(s.tree->isNodeNoteExpanded(s.tree->rootNode()));
}

// The window's part (not the tree's): when the outermost undo group opens
// and closes it takes the tree's state; undoing or redoing hands it back and
// takes the state then, for the other direction.
struct UndoStateRecorder {
    platform::UndoManager& undo;
    VLMTreeController& tree;
    void record()
    {
        const QVariantMap state = tree.restorableWindowState(VLMRestorableStateRequestReasonUndoRedo);
        undo.registerUndo(this, [this, state] { restore(state); });
    }
    void restore(const QVariantMap& state)
    {
        tree.restoreWindowState(state, VLMRestorableStateRequestReasonUndoRedo);
        record();
    }
    template <typename F>
    void edit(F&& body)
    {
        undo.beginUndoGrouping();
        record();
        body();
        record();
        undo.endUndoGrouping();
    }
};

TEST(RestorableState, UndoAndRedoBringTheSelectionBackToTheEditedRows)
{
    Database db;
    Shown s(projectsContent(db), false);
    s.showDefault();
    s.expand(db.home->task(), false);
    s.select({db.email});
    UndoStateRecorder window{db.undo, *s.tree};

    platform::Error error;
    window.edit([&] { ASSERT_TRUE(s.tree->deleteSelectedNodesForward(true, &error)) << error.debugDescription().toStdString(); });
    EXPECT_EQ(s.selection(), QStringList{"Post"});

    // Undo restores the rows the edit removed before the context's changes
    // are processed: the tree must hear them first to find Email again.
    db.undo.undo();
    EXPECT_EQ(s.selection(), QStringList{"Email"});
    EXPECT_EQ(s.look(), shownRows({"v Launch", "  Draft", "  Review", "  v Ship", "    Build", "    v Announce", "      Email *",
                              "      Post", "> Home"}));
    db.settle();

    db.undo.redo();
    EXPECT_EQ(s.selection(), QStringList{"Post"});
    EXPECT_EQ(s.look(), shownRows({"v Launch", "  Draft", "  Review", "  v Ship", "    Build", "    v Announce", "      Post *",
                              "> Home"}));
    db.settle();

    db.undo.undo();
    EXPECT_EQ(s.selection(), QStringList{"Email"});
}

} // namespace
