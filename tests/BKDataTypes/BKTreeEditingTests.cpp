// The editing operations: what each may do (the tree's rules, the
// subclass's, the editor's), the model change it asks for, where the
// selection goes after it, that it is one edit and one report, and how it
// fails.

#include "BKTreeTestSupport.h"

#include "BKDataTypes/BKActionValidator.h"
#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKTreeControllerEditorInsertionLocations.h"

using namespace bktest;

namespace {

using Prepare = std::function<void(Fixture&, Tree&)>;

const QString initialModel = QStringLiteral("Work(Report(Draft,Review),Call,Email,Fax) Home(Garden,Bills,Paint)");

// An editor with a say: refuses the edits it is told to, and puts new rows
// where it is told to.
class OutlineEditor : public Editor, public BKActionValidator, public BKTreeControllerEditorInsertionLocations {
public:
    bool actionValidatorValidateAction(const BKTreeController*, BKTreeEdit action) override
    {
        return !refused.contains(action);
    }
    BKTreeNodeInsertionLocation editorCurrentNodeInsertionLocationForSelector(BKTreeEdit edit) override
    {
        asked.push_back(edit);
        return location;
    }
    std::set<BKTreeEdit> refused;
    BKTreeNodeInsertionLocation location;
    std::vector<BKTreeEdit> asked;
};

} // namespace

TEST(BKTreeEditing, WhatCanBeDoneFollowsTheTreeTheSubclassAndTheEditor)
{
    const Prepare none = [](Fixture&, Tree&) {};
    const Prepare grouped = [](Fixture& f, Tree& tree) {
        tree.groupedParent = f.home;
        tree.arrangeTree();
    };
    struct Case {
        const char* name;
        BKTreeEdit edit;
        QStringList selection;
        bool expected;
        Prepare setup;
    };
    const Case cases[] = {
        {"indent the first child", BKTreeEdit::Indent, {"Work/Report"}, false, none},
        {"indent a later child", BKTreeEdit::Indent, {"Work/Call"}, true, none},
        {"indent a run of siblings", BKTreeEdit::Indent, {"Work/Call", "Work/Email"}, true, none},
        {"indent the first top-level row", BKTreeEdit::Indent, {"Work"}, false, none},
        {"indent when one of the runs starts a level", BKTreeEdit::Indent, {"Work/Call", "Work/Report/Draft"}, false, none},
        {"indent into a row that takes no children", BKTreeEdit::Indent, {"Work/Email"}, false,
         [](Fixture& f, Tree&) { f.call->container = false; }},
        {"outdent a top-level row", BKTreeEdit::Outdent, {"Home"}, false, none},
        {"outdent a child", BKTreeEdit::Outdent, {"Work/Report/Draft"}, true, none},
        {"outdent out of a group row", BKTreeEdit::Outdent, {"Home/Flagged/Garden"}, false, grouped},
        {"move left, as outdent", BKTreeEdit::ReorganizeLeft, {"Work/Call"}, true, none},
        {"move left at the top", BKTreeEdit::ReorganizeLeft, {"Work"}, false, none},
        {"move up the first child", BKTreeEdit::ReorganizeUp, {"Work/Report"}, false, none},
        {"move up", BKTreeEdit::ReorganizeUp, {"Work/Call"}, true, none},
        {"move down the last child", BKTreeEdit::ReorganizeDown, {"Work/Fax"}, false, none},
        {"move down", BKTreeEdit::ReorganizeDown, {"Work/Email"}, true, none},
        {"ungroup a row with children", BKTreeEdit::Ungroup, {"Work/Report"}, true, none},
        {"ungroup a row without", BKTreeEdit::Ungroup, {"Work/Call"}, false, none},
        {"ungroup a row that groups its children", BKTreeEdit::Ungroup, {"Home"}, false, grouped},
        {"group rows of different parents", BKTreeEdit::Group, {"Work/Call", "Home/Garden"}, true, none},
        {"group nothing", BKTreeEdit::Group, {}, false, none},
        {"group a group row", BKTreeEdit::Group, {"Home/Flagged"}, false, grouped},
        {"delete", BKTreeEdit::DeleteForward, {"Work/Call"}, true, none},
        {"delete what the model keeps", BKTreeEdit::DeleteBackward, {"Work/Call"}, false,
         [](Fixture& f, Tree& tree) { tree.undeletable = {f.call}; }},
        {"delete nothing", BKTreeEdit::DeleteForward, {}, false, none},
        {"add with nothing selected", BKTreeEdit::AddItem, {}, true, none},
        {"add and indent with nothing selected", BKTreeEdit::AddItemAndIndent, {}, false, none},
        {"add and indent under a row that takes no children", BKTreeEdit::AddItemAndIndent, {"Work/Email"}, false,
         [](Fixture& f, Tree&) { f.email->container = false; }},
        {"an edit the tree does not make", BKTreeEdit::Indent, {"Work/Call"}, false,
         [](Fixture&, Tree& tree) { tree.unsupported = {BKTreeEdit::Indent}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Tree tree(f.model);
        c.setup(f, tree);
        const std::vector<BKTreeNode*> nodes = at(tree, c.selection);
        ASSERT_EQ(std::count(nodes.begin(), nodes.end(), nullptr), 0);
        EXPECT_EQ(tree.canPerformEdit(c.edit, nodes, nullptr), c.expected);
        // The editor may refuse what the tree allows, never allow what it refuses.
        OutlineEditor editor;
        EXPECT_EQ(tree.canPerformEdit(c.edit, nodes, &editor), c.expected);
        editor.refused = {c.edit};
        EXPECT_FALSE(tree.canPerformEdit(c.edit, nodes, &editor));
    }

    Fixture f;
    Tree tree(f.model);
    tree.setSelectedNodes(at(tree, QStringList{"Work/Report"}));
    EXPECT_TRUE(tree.canUngroup());
    EXPECT_TRUE(tree.canDeleteSelectedNodes());
    tree.setSelectedNodes(at(tree, QStringList{"Work/Call"}));
    EXPECT_FALSE(tree.canUngroup());
}

TEST(BKTreeEditing, EachMoveAsksTheModelForItAndSelectsTheRowsWhereTheyWent)
{
    using Operation = bool (BKTreeController::*)(const std::vector<BKTreeNode*>&, BKTreeEditor*, platform::Error*);
    struct Case {
        const char* name;
        Operation operation;
        QStringList selection;
        QString model;
        QStringList selected;
    };
    const Case cases[] = {
        {"indent", &BKTreeController::indentNodes, {"Work/Call"},
         "Work(Report(Draft,Review,Call),Email,Fax) Home(Garden,Bills,Paint)", {"Work/Report/Call"}},
        {"indent a run", &BKTreeController::indentNodes, {"Work/Call", "Work/Email"},
         "Work(Report(Draft,Review,Call,Email),Fax) Home(Garden,Bills,Paint)", {"Work/Report/Call", "Work/Report/Email"}},
        {"indent runs of two parents", &BKTreeController::indentNodes, {"Home/Bills", "Work/Call"},
         "Work(Report(Draft,Review,Call),Email,Fax) Home(Garden(Bills),Paint)", {"Work/Report/Call", "Home/Garden/Bills"}},
        {"outdent", &BKTreeController::outdentNodes, {"Work/Report/Draft"},
         "Work(Report(Review),Draft,Call,Email,Fax) Home(Garden,Bills,Paint)", {"Work/Draft"}},
        {"outdent a run", &BKTreeController::outdentNodes, {"Work/Report/Draft", "Work/Report/Review"},
         "Work(Report,Draft,Review,Call,Email,Fax) Home(Garden,Bills,Paint)", {"Work/Draft", "Work/Review"}},
        {"outdent next to a sibling that goes out too", &BKTreeController::outdentNodes, {"Work/Report/Draft", "Work/Call"},
         "Work(Report(Review),Draft,Email,Fax) Call Home(Garden,Bills,Paint)", {"Work/Draft", "Call"}},
        {"move left", &BKTreeController::reorganizeLeft, {"Work/Call"},
         "Work(Report(Draft,Review),Email,Fax) Call Home(Garden,Bills,Paint)", {"Call"}},
        {"move up", &BKTreeController::reorganizeUp, {"Work/Email"},
         "Work(Report(Draft,Review),Email,Call,Fax) Home(Garden,Bills,Paint)", {"Work/Email"}},
        {"move up two runs", &BKTreeController::reorganizeUp, {"Work/Call", "Work/Fax"},
         "Work(Call,Report(Draft,Review),Fax,Email) Home(Garden,Bills,Paint)", {"Work/Call", "Work/Fax"}},
        {"move down two runs", &BKTreeController::reorganizeDown, {"Work/Report", "Work/Email"},
         "Work(Call,Report(Draft,Review),Fax,Email) Home(Garden,Bills,Paint)", {"Work/Report", "Work/Email"}},
        {"move down a row and one inside it: the outer one moves", &BKTreeController::reorganizeDown,
         {"Work/Report", "Work/Report/Draft"}, "Work(Call,Report(Draft,Review),Email,Fax) Home(Garden,Bills,Paint)",
         {"Work/Report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Tree tree(f.model);
        Expansion expansion;
        auto expansionToken = tree.setExpansionState(&expansion);
        Outline outline;
        auto observerToken = tree.setChildNodesObserver(&outline);
        tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
        outline.takeCopy(tree);
        Editor editor;
        platform::Error error;
        EXPECT_TRUE((tree.*c.operation)(at(tree, c.selection), &editor, &error)) << qPrintable(error.localizedDescription());
        EXPECT_EQ(dump(f.model.root), c.model);
        EXPECT_EQ(dump(tree.rootNode()), c.model);
        EXPECT_EQ(paths(tree.sortedSelectedNodes()), c.selected);
        for (BKTreeNode* node : tree.sortedSelectedNodes()) {
            const auto visible = tree.visibleNodes();
            EXPECT_NE(std::find(visible.begin(), visible.end(), node), visible.end()) << "revealed";
        }
        EXPECT_EQ(editor.commits, 1);
        EXPECT_EQ(tree.editLog.size(), 2) << "one edit: one undo step";
        // One report per parent that changed, heard after the edit.
        const QStringList wills = outline.log.filter(QStringLiteral("will-set "));
        EXPECT_EQ(qsizetype(QSet<QString>(wills.begin(), wills.end()).size()), wills.size()) << qPrintable(wills.join(u'\n'));
    }
}

TEST(BKTreeEditing, GroupAndUngroup)
{
    Fixture f;
    Tree tree(f.model);
    Expansion expansion;
    auto token = tree.setExpansionState(&expansion);
    platform::Error error;
    KeyValueObservable* group = tree.groupNodes(at(tree, QStringList{"Work/Email", "Home/Garden", "Work/Call"}),
                                                BKTreeNodeInsertionLocationNone, nullptr, &error);
    ASSERT_TRUE(group) << qPrintable(error.localizedDescription());
    EXPECT_EQ(asItem(group)->name, QStringLiteral("group1"));
    // At the place of the first of them, in tree order; the group shown open.
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),group1(Call,Email,Garden),Fax) Home(Bills,Paint)"));
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Work/group1"});
    EXPECT_TRUE(expansion.expanded.contains(group));
    EXPECT_EQ(tree.editLog, (QStringList{"will 5", "did 5 ok"}));

    // Ungrouping puts the children in the group's place, the hidden ones too.
    tree.setHideDone(true);
    EXPECT_EQ(childNames(nodeOf(tree, asItem(group))), (QStringList{"Email", "Garden"}));
    EXPECT_TRUE(tree.ungroupNodes({nodeOf(tree, asItem(group))}, &error)) << qPrintable(error.localizedDescription());
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),Call,Email,Garden,Fax) Home(Bills,Paint)"));
    EXPECT_TRUE(asItem(group)->deleted);
    EXPECT_FALSE(f.call->deleted) << "a hidden child is never deleted with its group";
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), (QStringList{"Work/Email", "Work/Garden"}));

    // Ungrouping a row whose children the filter hides partly, in a sorted view.
    tree.setSort(Tree::Sort::ByName);
    f.model.setValue(f.draft, [](Item* i) { i->done = true; });
    EXPECT_TRUE(tree.ungroupNodes({at(tree, QStringLiteral("Work/Report"))}, &error));
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Draft,Review,Call,Email,Garden,Fax) Home(Bills,Paint)"));
    EXPECT_FALSE(f.draft->deleted);
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Work/Review"});

    // A group into a row that is one of the grouped, and of nothing.
    EXPECT_EQ(tree.groupNodes(at(tree, QStringList{"Work"}),
                              BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Work")), 0), nullptr, &error),
              nullptr);
    EXPECT_EQ(error.code(), BKErrorMoveIntoOwnDescendant);
    EXPECT_EQ(tree.groupNodes({}, BKTreeNodeInsertionLocationNone, nullptr, &error), nullptr);
    EXPECT_EQ(error.code(), BKErrorCannotPerformEdit);
}

TEST(BKTreeEditing, MovingToALocationAndRefusingToMoveIntoItself)
{
    struct Case {
        const char* name;
        QStringList nodes;
        std::function<BKTreeNodeInsertionLocation(Tree&)> location;
        QString model;
        QStringList selected;
    };
    const Case cases[] = {
        {"to an index of another parent", {"Home/Garden"},
         [](Tree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(at(t, QStringLiteral("Work")), 1); },
         "Work(Report(Draft,Review),Garden,Call,Email,Fax) Home(Bills,Paint)", {"Work/Garden"}},
        {"onto a row: at the end of its children", {"Work/Report"},
         [](Tree& t) { return BKTreeNodeInsertionLocationMakeOnParent(at(t, QStringLiteral("Home"))); },
         "Work(Call,Email,Fax) Home(Garden,Bills,Paint,Report(Draft,Review))", {"Home/Report"}},
        {"to a place among the moved rows themselves", {"Work/Call", "Work/Email"},
         [](Tree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(at(t, QStringLiteral("Work")), 2); },
         "Work(Report(Draft,Review),Call,Email,Fax) Home(Garden,Bills,Paint)", {"Work/Call", "Work/Email"}},
        {"to the end of the top level", {"Work/Fax"},
         [](Tree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(t.rootNode(), 2); },
         "Work(Report(Draft,Review),Call,Email) Home(Garden,Bills,Paint) Fax", {"Fax"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Tree tree(f.model);
        Expansion expansion;
        auto token = tree.setExpansionState(&expansion);
        platform::Error error;
        EXPECT_TRUE(tree.moveNodes(at(tree, c.nodes), c.location(tree), &error)) << qPrintable(error.localizedDescription());
        EXPECT_EQ(dump(f.model.root), c.model);
        EXPECT_EQ(paths(tree.sortedSelectedNodes()), c.selected);
    }

    struct Refusal {
        const char* name;
        std::function<BKTreeNodeInsertionLocation(Tree&)> location;
        BKErrorCode code;
    };
    const Refusal refusals[] = {
        {"into its own child", [](Tree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(at(t, QStringLiteral("Work/Report")), 0); },
         BKErrorMoveIntoOwnDescendant},
        {"onto itself", [](Tree& t) { return BKTreeNodeInsertionLocationMakeOnParent(at(t, QStringLiteral("Work"))); },
         BKErrorMoveIntoOwnDescendant},
        {"nowhere", [](Tree&) { return BKTreeNodeInsertionLocationNone; }, BKErrorInvalidInsertionLocation},
        {"past the end", [](Tree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(t.rootNode(), 3); },
         BKErrorInvalidInsertionLocation},
        {"into a row that takes no children", [](Tree& t) {
             asItem(at(t, QStringLiteral("Home/Paint"))->representedObject())->container = false;
             return BKTreeNodeInsertionLocationMakeOnParent(at(t, QStringLiteral("Home/Paint")));
         },
         BKErrorCannotPerformEdit},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Fixture f;
        Tree tree(f.model);
        platform::Error error;
        EXPECT_FALSE(tree.moveNodes(at(tree, QStringList{"Work"}), r.location(tree), &error));
        EXPECT_EQ(error.domain(), BKErrorDomain);
        EXPECT_EQ(error.code(), r.code);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        EXPECT_EQ(dump(f.model.root), initialModel);
        EXPECT_TRUE(tree.editLog.isEmpty()) << "nothing asked of the model";
    }
}

TEST(BKTreeEditing, DeletingSelectsTheNeighbouringRow)
{
    struct Case {
        const char* name;
        QStringList selection;
        bool forward;
        QStringList expanded; // besides Work
        QStringList selected;
        bool faxUnselectable = false;
    };
    const Case cases[] = {
        {"forward: the next row", {"Work/Call"}, true, {}, {"Work/Email"}},
        {"backward: the previous row", {"Work/Call"}, false, {}, {"Work/Report"}},
        {"backward into the last row shown inside the one before", {"Work/Call"}, false, {"Report"}, {"Work/Report/Review"}},
        {"forward past the rows inside the deleted one", {"Work/Report"}, true, {"Report"}, {"Work/Call"}},
        {"forward from the last row: the previous", {"Home/Paint"}, true, {"Home"}, {"Home/Bills"}},
        {"backward from the first row: the next", {"Work"}, false, {}, {"Home"}},
        {"several rows: the row after the last", {"Work/Call", "Work/Email"}, true, {}, {"Work/Fax"}},
        {"a row that cannot be selected is passed over", {"Work/Email"}, true, {}, {"Home"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Tree tree(f.model);
        if (c.faxUnselectable)
            tree.unselectable = {f.fax};
        Expansion expansion;
        auto token = tree.setExpansionState(&expansion);
        expansion.expanded.insert(f.work);
        for (const QString& name : c.expanded)
            expansion.expanded.insert(name == u"Report" ? f.report : f.home);
        tree.setSelectedNodes(at(tree, c.selection));
        platform::Error error;
        EXPECT_TRUE(tree.deleteSelectedNodesForward(c.forward, &error)) << qPrintable(error.localizedDescription());
        EXPECT_EQ(paths(tree.sortedSelectedNodes()), c.selected);
        for (BKTreeNode* node : at(tree, c.selection))
            EXPECT_EQ(node, nullptr) << "deleted";
    }

    // Deleting everything leaves nothing selected; deleting nothing is refused.
    Fixture f;
    Tree tree(f.model);
    tree.setSelectedNodes(at(tree, QStringList{"Work", "Home"}));
    platform::Error error;
    EXPECT_TRUE(tree.deleteSelectedNodesForward(true, &error));
    EXPECT_EQ(tree.selectedNodeCount(), 0);
    EXPECT_FALSE(tree.deleteSelectedNodesForward(true, &error));
    EXPECT_EQ(error.code(), BKErrorCannotPerformEdit);
}

TEST(BKTreeEditing, AddingPutsTheNewRowWhereTheCommandSaysAndStartsEditingIt)
{
    struct Case {
        const char* name;
        BKTreeEdit edit;
        QStringList selection;
        bool expandReport;
        QString model;
        QString selected;
    };
    const Case cases[] = {
        {"below the selection", BKTreeEdit::AddItem, {"Work/Call"}, false,
         "Work(Report(Draft,Review),Call,new1,Email,Fax) Home(Garden,Bills,Paint)", "Work/new1"},
        {"below an expanded row: its first child", BKTreeEdit::AddItem, {"Work/Report"}, true,
         "Work(Report(new1,Draft,Review),Call,Email,Fax) Home(Garden,Bills,Paint)", "Work/Report/new1"},
        {"with nothing selected: at the end", BKTreeEdit::AddItem, {}, false,
         "Work(Report(Draft,Review),Call,Email,Fax) Home(Garden,Bills,Paint) new1", "new1"},
        {"above", BKTreeEdit::AddItemAbove, {"Work/Call", "Work/Email"}, false,
         "Work(Report(Draft,Review),new1,Call,Email,Fax) Home(Garden,Bills,Paint)", "Work/new1"},
        {"and indent", BKTreeEdit::AddItemAndIndent, {"Work/Call"}, false,
         "Work(Report(Draft,Review),Call(new1),Email,Fax) Home(Garden,Bills,Paint)", "Work/Call/new1"},
        {"and outdent", BKTreeEdit::AddItemAndOutdent, {"Work/Report/Draft"}, false,
         "Work(Report(Draft,Review),new1,Call,Email,Fax) Home(Garden,Bills,Paint)", "Work/new1"},
        {"and outdent at the top", BKTreeEdit::AddItemAndOutdent, {"Work"}, false,
         "Work(Report(Draft,Review),Call,Email,Fax) new1 Home(Garden,Bills,Paint)", "new1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Tree tree(f.model);
        Expansion expansion;
        auto token = tree.setExpansionState(&expansion);
        if (c.expandReport)
            expansion.expanded = {f.work, f.report};
        Editor editor;
        const std::vector<BKTreeNode*> selection = at(tree, c.selection);
        platform::Error error;
        KeyValueObservable* made = tree.addItemAtLocation(tree.insertionLocationForEdit(c.edit, selection, &editor),
                                                          &editor, &error);
        ASSERT_TRUE(made) << qPrintable(error.localizedDescription());
        EXPECT_EQ(dump(f.model.root), c.model);
        EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{c.selected});
        EXPECT_EQ(editor.editing, QStringList{"new1"});
        const auto visible = tree.visibleNodes();
        EXPECT_NE(std::find(visible.begin(), visible.end(), tree.firstSelectedNode()), visible.end()) << "revealed";
    }
}

TEST(BKTreeEditing, AddingHonoursTheEditorsLocationAndKeepsARowTheFilterWouldHide)
{
    Fixture f;
    Tree tree(f.model);
    tree.hideDone = true;
    tree.newItemsDone = true;
    OutlineEditor editor;
    editor.location = BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Home")), 1);
    tree.setSelectedNodes(at(tree, QStringList{"Work/Email"}));
    platform::Error error;
    KeyValueObservable* made = tree.addItemAtLocation(BKTreeNodeInsertionLocationNone, &editor, &error);
    ASSERT_TRUE(made);
    EXPECT_EQ(editor.asked, std::vector<BKTreeEdit>{BKTreeEdit::AddItem});
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),Call,Email,Fax) Home(Garden,Bills,new1,Paint)"));
    EXPECT_EQ(childNames(at(tree, QStringLiteral("Home"))), (QStringList{"Garden", "new1", "Paint"}))
        << "the new row stays though its filter would hide it";
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Home/new1"});

    // An empty group below the selection.
    tree.setSelectedNodes(at(tree, QStringList{"Work/Email"}));
    KeyValueObservable* group = tree.addGroupObjectAtLocation(BKTreeNodeInsertionLocationNone, &error);
    ASSERT_TRUE(group);
    EXPECT_EQ(childNames(at(tree, QStringLiteral("Work"))), (QStringList{"Report", "Email", "group2", "Fax"}));
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Work/group2"});

    // Into a group row: the new object joins that group.
    tree.groupedParent = f.home;
    tree.hideDone = false;
    tree.newItemsDone = false;
    tree.arrangeTree();
    made = tree.addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Home/Flagged")), 0),
                                  nullptr, &error);
    ASSERT_TRUE(made);
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Home/Flagged/new3"});
}

TEST(BKTreeEditing, AnEditThatCannotGoAheadChangesNothing)
{
    Fixture f;
    Tree tree(f.model);
    Editor editor;
    platform::Error error;

    editor.allowCommit = false; // the text being edited could not be put in the model
    EXPECT_FALSE(tree.indentNodes(at(tree, QStringList{"Work/Call"}), &editor, &error));
    EXPECT_TRUE(error.isUserCancelled());
    EXPECT_EQ(tree.addItemAtLocation(BKTreeNodeInsertionLocationNone, &editor, &error), nullptr);
    EXPECT_TRUE(error.isUserCancelled());

    editor.allowCommit = true;
    EXPECT_FALSE(tree.indentNodes(at(tree, QStringList{"Work/Report"}), &editor, &error));
    EXPECT_EQ(error.code(), BKErrorCannotPerformEdit);
    EXPECT_FALSE(tree.outdentNodes(at(tree, QStringList{"Home"}), &editor, &error));
    EXPECT_FALSE(tree.ungroupNodes(at(tree, QStringList{"Work/Call"}), &error));
    tree.unsupported = {BKTreeEdit::ReorganizeUp};
    EXPECT_FALSE(tree.reorganizeUp(at(tree, QStringList{"Work/Call"}), &editor, &error));
    EXPECT_EQ(error.code(), BKErrorEditNotSupported);
    EXPECT_EQ(dump(f.model.root), initialModel);
    EXPECT_TRUE(tree.editLog.isEmpty());

    // A tree controller that only reads its model refuses every edit, saying so.
    class Reader : public BKTreeController {
    public:
        using BKTreeController::BKTreeController;
        QString childrenKeyPathForNode(const BKTreeNode*) const override { return ChildrenKey; }
    };
    Reader reader(f.model.root);
    EXPECT_EQ(childNames(reader.rootNode()), (QStringList{"Work", "Home"}));
    EXPECT_EQ(reader.addItemAtLocation(BKTreeNodeInsertionLocationNone, nullptr, &error), nullptr);
    EXPECT_EQ(error.domain(), BKErrorDomain);
    EXPECT_EQ(error.code(), BKErrorEditNotSupported);
    EXPECT_FALSE(reader.canPerformEdit(BKTreeEdit::DeleteForward, reader.rootNode()->childNodes(), nullptr));
    reader.setSelectedNodes(reader.rootNode()->childNodes());
    EXPECT_FALSE(reader.deleteSelectedNodesForward(true, &error));
    EXPECT_EQ(error.code(), BKErrorEditNotSupported);
    EXPECT_EQ(dump(f.model.root), initialModel);
}
