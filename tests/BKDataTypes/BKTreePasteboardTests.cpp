// The trees' pasteboard and drop questions: the in-memory pasteboard, where a
// paste goes and that it is one edit, replacing the selection, which drops
// are refused and which operations a drop allows, moves from another tree,
// and the process-wide dragging nodes.

#include "BKTreeTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"

using namespace bktest;

namespace {

// PasteTree both reads and writes this type, while the one below it is write-only: a pasteboard
// holding nothing else is unreadable to the tree.
const QString NamesType = QStringLiteral("test.names");
const QString OtherType = QStringLiteral("test.other");
// Must match what dump() gives for a new Fixture: top-level rows parted by spaces, children in
// parentheses and parted by commas. Tests of refused edits compare against it to show that the
// model was left alone.
const QString initialModel = QStringLiteral("Work(Report(Draft,Review),Call,Email,Fax) Home(Garden,Bills,Paint)");

platform::PasteboardItem itemWith(const QString& type, const QString& text)
{
    platform::PasteboardItem item;
    item.setString(text, type);
    return item;
}

// The fixture's tree with a pasteboard of its own: rows are written as their
// names, one per line, and a paste makes one item per line.
class PasteTree : public Tree {
public:
    // Keeps its own reference because Tree's model_ is private, and the paste below has to make
    // items itself.
    PasteTree(Model& model) : Tree(model), model_(model) {}

    QStringList acceptedPasteboardTypes() const override { return {NamesType}; }
    QStringList writablePasteboardTypes() const override { return {NamesType, OtherType}; }
    bool canCopyNodeToPasteboard(const BKTreeNode* node, const QString& type) const override
    {
        // Of the fixture's rows only Work begins with W, so Home can be written as both types, but
        // a selection that includes Work only as NamesType.
        if (type == OtherType && nameOf(node).startsWith(u'W'))
            return false; // rows starting with W cannot be written as the other type
        return Tree::canCopyNodeToPasteboard(node, type);
    }

    // Trees whose rows this one agrees to take in a move, compared by controller address. It
    // starts empty, so moveNodes() refuses another tree's rows until a test adds that tree.
    std::set<const BKTreeController*> movesFrom;
    // Makes the paste return nullopt with domain "test" and code 7.
    bool failPaste = false;
    // Makes the paste return an empty vector: the call itself succeeds but makes no objects, which
    // pasteFromPasteboard() reports as BKErrorNothingToPaste.
    bool pasteNothing = false;
    int pastes = 0;
    using BKTreeController::canInsertAtLocation;

protected:
    bool canMoveNodesFromTree(const BKTreeController* other) const override { return movesFrom.contains(other); }

    // There are two kinds of answer: nullopt with outError set means the model failed, while a
    // vector lists the new objects in the order they were made. Both failure switches are read
    // before the first item is made, so those exits leave nothing to undo.
    std::optional<std::vector<KeyValueObservable*>> insertObjectsFromPasteboardAtLocation(
        const BKPasteboard& pasteboard, const QString& type, const BKDraggingInfo*,
        const BKTreeNodeInsertionLocation& location, bool, platform::Error* outError) override
    {
        ++pastes;
        EXPECT_EQ(type, NamesType);
        EXPECT_TRUE(isQueuingChanges()) << "a paste's changes are queued like any edit's";
        if (failPaste) {
            platform::setError(outError, platform::Error::make(QStringLiteral("test"), 7, QStringLiteral("damaged")));
            return std::nullopt;
        }
        std::vector<KeyValueObservable*> made;
        if (pasteNothing)
            return made;
        // The location counts rows of the tree; resolve() turns it into a model parent and an
        // index in that parent's children, with -1 meaning the end.
        auto [parent, index] = resolve(location);
        for (const QString& name : pasteboard.stringForType(type).split(u'\n', Qt::SkipEmptyParts)) {
            Item* item = model_.make(name);
            model_.insert(parent, item, index);
            // Each insert pushes the anchor row down by one, so the index has to follow to keep
            // the lines in order. Pasting One and Two at 1 in Work puts One at 1 and Two at 2;
            // without the step they would come out as Two, One. An index of -1 must stay -1, since
            // every append already lands last.
            if (index >= 0)
                ++index;
            made.push_back(item);
        }
        return made;
    }

private:
    Model& model_;
};

// All the names go into one item as a single string; the paste does the splitting into rows.
BKMemoryPasteboard namesPasteboard(const QString& names)
{
    return BKMemoryPasteboard({itemWith(NamesType, names)});
}

} // namespace

TEST(BKPasteboard, ItemsTypesAndTheFirstItemHoldingAType)
{
    platform::PasteboardItem first = itemWith(OtherType, QStringLiteral("one"));
    platform::PasteboardItem second = itemWith(NamesType, QStringLiteral("two"));
    second.setString(QStringLiteral("three"), OtherType);
    BKMemoryPasteboard pasteboard;
    // A pasteboard that was never written answers with empty values rather than with an error.
    EXPECT_TRUE(pasteboard.types().isEmpty());
    EXPECT_TRUE(pasteboard.availableTypeFromArray({NamesType}).isEmpty());
    EXPECT_TRUE(pasteboard.dataForType(NamesType).isEmpty());

    // The second item holds both types, so OtherType is on the pasteboard twice: as "one" in the
    // first item and as "three" in the second.
    EXPECT_TRUE(pasteboard.writeItems({first, second}));
    EXPECT_EQ(pasteboard.changeCount(), 1);
    EXPECT_EQ(pasteboard.types(), (QStringList{OtherType, NamesType})) << "each type once, in item order";
    // The caller's order of preference decides, not the pasteboard's.
    EXPECT_EQ(pasteboard.availableTypeFromArray({QStringLiteral("absent"), NamesType, OtherType}), NamesType);
    EXPECT_EQ(pasteboard.stringForType(OtherType), QStringLiteral("one")) << "the first item holding the type";
    EXPECT_EQ(pasteboard.stringForType(NamesType), QStringLiteral("two"));

    // Writing replaces everything there was.
    EXPECT_TRUE(pasteboard.writeItems({itemWith(NamesType, QStringLiteral("four"))}));
    EXPECT_EQ(pasteboard.types(), QStringList{NamesType});
    EXPECT_EQ(pasteboard.items().size(), 1);
    pasteboard.clearContents();
    EXPECT_TRUE(pasteboard.items().isEmpty());
    // Two writes and one clear make 3: clearing counts as a change just as writing does.
    EXPECT_EQ(pasteboard.changeCount(), 3);

    // The inside mask includes all bits of the outside one (55 & 7 is 7), so whatever is allowed
    // outside the application is allowed inside it too.
    EXPECT_EQ(BKDragOperationMaskInsideApplication, 55u);
    EXPECT_EQ(BKDragOperationMaskOutsideApplication, 7u);
}

TEST(BKTreePasteboard, WritableTypesAreThoseEveryNodeCanBeWrittenAs)
{
    Fixture f;
    PasteTree tree(f.model);
    EXPECT_EQ(tree.writablePasteboardTypesForNodes(at(tree, QStringList{"Home"})), (QStringList{NamesType, OtherType}));
    // One row that refuses a type removes it for the whole selection: Work refuses OtherType, so
    // Home's consent to it no longer counts.
    EXPECT_EQ(tree.writablePasteboardTypesForNodes(at(tree, QStringList{"Home", "Work"})), QStringList{NamesType});
    // With no nodes the condition "every node" would hold for each type, yet the answer is an
    // empty list.
    EXPECT_TRUE(tree.writablePasteboardTypesForNodes({}).isEmpty());
    EXPECT_TRUE(tree.writablePasteboardTypesForNodes({tree.rootNode()}).isEmpty()) << "the root is no row";

    // The base tree writes nothing and says so.
    Tree plain(f.model);
    EXPECT_TRUE(plain.writablePasteboardTypesForNodes(at(plain, QStringList{"Home"})).isEmpty());
    platform::Error error;
    BKTreeNode* home = at(plain, QStringLiteral("Home"));
    // A failure comes back as an empty item with the reason in error, even though Home itself is
    // an ordinary row.
    EXPECT_FALSE(plain.pasteboardItemForNode(home, {home}, true, {NamesType}, &error));
    EXPECT_EQ(error.domain(), BKErrorDomain);
    EXPECT_EQ(error.code(), BKErrorCannotWriteToPasteboard);
}

TEST(BKTreePasteboard, WhereAPasteGoes)
{
    struct Case {
        const char* name;
        QStringList selection;
        QStringList expanded;
        QString parent; // empty: the root; "-": none
        qsizetype index;
    };
    // In the second case the selection is listed as Call, Report, but the last row is judged by
    // tree order: Call is at 1 in Work, so the paste goes to 2. In the last two cases Home is the
    // same row at top-level index 1; expanded it takes the paste inside at 0, collapsed it is
    // passed over and the paste goes to 2.
    const Case cases[] = {
        {"no selection: the end of the top level", {}, {}, "", 2},
        {"below the last selected row", {"Work/Call", "Work/Report"}, {"Work"}, "Work", 2},
        {"as the first child of an expanded row with children", {"Home"}, {"Home"}, "Home", 0},
        {"after a collapsed row", {"Home"}, {}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        PasteTree tree(f.model);
        Expansion expansion;
        // The token is declared after the expansion state and so destroyed before it, and both go
        // before the tree.
        auto token = tree.setExpansionState(&expansion);
        // The state is keyed by represented object, so the row's node is looked up only to reach
        // its item. Writing to the set directly also keeps the expansion log empty.
        for (const QString& path : c.expanded)
            expansion.expanded.insert(at(tree, path)->representedObject());
        const BKTreeNodeInsertionLocation location
            = tree.insertionLocationForPaste(namesPasteboard(QStringLiteral("New")), at(tree, c.selection));
        ASSERT_FALSE(BKTreeNodeInsertionLocationIsNone(location));
        // The root needs its own branch: at() with an empty path looks for a child with an empty
        // name and returns null.
        EXPECT_EQ(location.parentNode(), c.parent.isEmpty() ? tree.rootNode() : at(tree, c.parent));
        EXPECT_EQ(BKTreeNodeInsertionLocationGetChildIndex(location), c.index);
    }

    Fixture f;
    PasteTree tree(f.model);
    EXPECT_TRUE(BKTreeNodeInsertionLocationIsNone(
        tree.insertionLocationForPaste(BKMemoryPasteboard({itemWith(OtherType, QStringLiteral("x"))}), {})))
        << "nothing the tree reads";
    // Now the pasteboard is readable, so the only reason left for having no location is that the
    // tree does not support pasting.
    tree.unsupported = {BKTreeEdit::Paste};
    EXPECT_TRUE(BKTreeNodeInsertionLocationIsNone(tree.insertionLocationForPaste(namesPasteboard(QStringLiteral("x")), {})));
}

TEST(BKTreePasteboard, APasteIsOneEditAndSelectsWhatItMade)
{
    Fixture f;
    PasteTree tree(f.model);
    Outline outline;
    auto observer = tree.setChildNodesObserver(&outline);
    at(tree, QStringLiteral("Work"))->childNodes(); // the rows the outline shows
    // takeCopy() records only lists already loaded. Had Work's children not been asked for above,
    // its list would be missing from the copy and the last check on the outline would compare
    // against an empty one.
    outline.takeCopy(tree);
    platform::Error error;
    // Index 1 in Work lies between Report and Call, which is where both new rows are expected.
    const auto made = tree.pasteFromPasteboard(namesPasteboard(QStringLiteral("One\nTwo")), nullptr,
                                               BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Work")), 1),
                                               true, &error);
    ASSERT_TRUE(made) << qPrintable(error.localizedDescription());
    EXPECT_EQ(made->size(), 2u);
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),One,Two,Call,Email,Fax) Home(Garden,Bills,Paint)"));
    // Two rows were made, but there is only one will/did pair.
    EXPECT_EQ(tree.editLog, (QStringList{QStringLiteral("will %1").arg(int(BKTreeEdit::Paste)),
                                         QStringLiteral("did %1 ok").arg(int(BKTreeEdit::Paste))}));
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), (QStringList{"Work/One", "Work/Two"}));
    EXPECT_EQ(outline.copy[at(tree, QStringLiteral("Work"))], at(tree, QStringLiteral("Work"))->childNodes())
        << "the outline heard the paste";

    // A drop on a row appends to its children.
    tree.editLog.clear();
    // A location on a parent names no sibling, so resolve() finds no anchor and returns -1, and
    // Three lands after Paint.
    ASSERT_TRUE(tree.pasteFromPasteboard(namesPasteboard(QStringLiteral("Three")), nullptr,
                                         BKTreeNodeInsertionLocationMakeOnParent(at(tree, QStringLiteral("Home"))), false, &error));
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),One,Two,Call,Email,Fax) Home(Garden,Bills,Paint,Three)"));
}

TEST(BKTreePasteboard, AFailedPasteChangesNothingAndSaysWhy)
{
    struct Case {
        const char* name;
        // Runs on the new tree before the selection is made and the location is built.
        std::function<void(PasteTree&)> setup;
        // A function rather than a value because a location holds nodes of one tree, and each case
        // builds its own tree.
        std::function<BKTreeNodeInsertionLocation(PasteTree&)> location;
        QString type;
        QString domain;
        int code;
        // Read through the edit log: false means the request was turned down before
        // willPerformEdit(), so the log is empty.
        bool modelAsked; // the edit was begun (and ended as failed)
    };
    const auto intoWork = [](PasteTree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(at(t, QStringLiteral("Work")), 0); };
    const auto none = [](PasteTree&) {};
    const Case cases[] = {
        {"nothing the tree reads", none, intoWork, OtherType, BKErrorDomain, BKErrorNothingToPaste, false},
        {"no location", none, [](PasteTree&) { return BKTreeNodeInsertionLocation(); }, NamesType, BKErrorDomain,
         BKErrorInvalidInsertionLocation, false},
        {"an index past the end", none, [](PasteTree& t) { return BKTreeNodeInsertionLocationMakeAtIndex(at(t, QStringLiteral("Home")), 9); },
         NamesType, BKErrorDomain, BKErrorInvalidInsertionLocation, false},
        {"a row that takes no children", none,
         [](PasteTree& t) {
             // Turning Call into a row without children does not show in dump(), so the comparison
             // with initialModel still holds. The change stays within this case's own fixture.
             asItem(at(t, QStringLiteral("Work/Call"))->representedObject())->container = false;
             return BKTreeNodeInsertionLocationMakeOnParent(at(t, QStringLiteral("Work/Call")));
         },
         NamesType, BKErrorDomain, BKErrorCannotPerformEdit, false},
        {"a tree that does not paste", [](PasteTree& t) { t.unsupported = {BKTreeEdit::Paste}; }, intoWork, NamesType,
         BKErrorDomain, BKErrorEditNotSupported, false},
        {"the model's own failure comes back as it is", [](PasteTree& t) { t.failPaste = true; }, intoWork, NamesType,
         QStringLiteral("test"), 7, true},
        {"a paste that brings nothing", [](PasteTree& t) { t.pasteNothing = true; }, intoWork, NamesType, BKErrorDomain,
         BKErrorNothingToPaste, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        PasteTree tree(f.model);
        c.setup(tree);
        // A selection unrelated to the paste, there to show that a failure does not move or clear
        // it.
        tree.setSelectedNodes(at(tree, QStringList{"Home/Bills"}));
        platform::Error error;
        EXPECT_FALSE(tree.pasteFromPasteboard(BKMemoryPasteboard({itemWith(c.type, QStringLiteral("New"))}), nullptr,
                                              c.location(tree), true, &error));
        EXPECT_EQ(error.domain(), c.domain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.isUserCancelled()) << "a failure is never reported as a cancellation";
        EXPECT_EQ(dump(f.model.root), initialModel);
        EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Home/Bills"});
        EXPECT_EQ(tree.editLog.isEmpty(), !c.modelAsked);
        // An edit that was begun must also be ended, and ended as failed, so that whoever heard
        // "will" also hears "did".
        if (c.modelAsked)
            EXPECT_EQ(tree.editLog.last(), QStringLiteral("did %1 failed").arg(int(BKTreeEdit::Paste)));
    }
}

TEST(BKTreePasteboard, ReplacingTheSelectionIsOneEdit)
{
    Fixture f;
    PasteTree tree(f.model);
    tree.setSelectedNodes(at(tree, QStringList{"Work/Call", "Work/Email"}));
    platform::Error error;
    // Call and Email sit side by side in Work between Report and Fax, so New has to end up in the
    // gap they leave.
    ASSERT_TRUE(tree.replaceSelectedItemsFromPasteboard(namesPasteboard(QStringLiteral("New")), &error))
        << qPrintable(error.localizedDescription());
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),New,Fax) Home(Garden,Bills,Paint)"));
    EXPECT_EQ(tree.editLog.size(), 2) << "insert and delete in one bracket";
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), QStringList{"Work/New"});

    // When the paste fails nothing is deleted.
    tree.failPaste = true;
    tree.setSelectedNodes(at(tree, QStringList{"Work/Fax"}));
    EXPECT_FALSE(tree.replaceSelectedItemsFromPasteboard(namesPasteboard(QStringLiteral("Other")), &error));
    // The code 7 set by PasteTree arrives unchanged through the replacing call as well.
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),New,Fax) Home(Garden,Bills,Paint)"));

    // Without a selection it is a paste.
    tree.failPaste = false;
    // The type is spelled out because elsewhere a vector is passed to this call, and bare braces
    // would not say which is meant.
    tree.setSelectedNodes(QSet<BKTreeNode*>());
    ASSERT_TRUE(tree.replaceSelectedItemsFromPasteboard(namesPasteboard(QStringLiteral("Last")), &error));
    // The row goes to the end of the top level, as in the "no selection" case of WhereAPasteGoes.
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),New,Fax) Home(Garden,Bills,Paint) Last"));
}

TEST(BKTreeDrops, WhereNothingCanBeDropped)
{
    Fixture f;
    PasteTree tree(f.model);
    // Its nodes differ from those of the first tree although both represent the same items, so
    // comparing node pointers alone cannot tell that a row is being dropped into itself.
    PasteTree other(f.model); // another outline over the same objects
    f.call->container = false;
    const auto inside = [](BKTreeNode* node, qsizetype index) { return BKTreeNodeInsertionLocationMakeAtIndex(node, index); };
    struct Case {
        const char* name;
        BKTreeNodeInsertionLocation location;
        std::vector<BKTreeNode*> dragging;
        bool refused;
    };
    const std::vector<BKTreeNode*> work = at(tree, QStringList{"Work"});
    const std::vector<BKTreeNode*> otherWork = at(other, QStringList{"Work"});
    // An empty dragging list stands for data that is not rows. The root at index 0 is allowed
    // because it is beside Work, not inside it, while Work/Report is refused for both `work` and
    // `otherWork`: the test for "inside" has to go by represented object. The last case is refused
    // because the proposed parent belongs to the other tree, whatever is being dragged.
    const Case cases[] = {
        {"between rows elsewhere", inside(at(tree, QStringLiteral("Home")), 1), work, false},
        {"on the dragged row", BKTreeNodeInsertionLocationMakeOnParent(at(tree, QStringLiteral("Work"))), work, true},
        {"into the dragged row", inside(at(tree, QStringLiteral("Work")), 0), work, true},
        {"below the dragged row", inside(at(tree, QStringLiteral("Work/Report")), 1), work, true},
        {"below the same object dragged from another outline", inside(at(tree, QStringLiteral("Work/Report")), 1), otherWork, true},
        {"the same object's place among its siblings", inside(tree.rootNode(), 0), work, false},
        {"rows onto a row that takes no children", BKTreeNodeInsertionLocationMakeOnParent(at(tree, QStringLiteral("Work/Call"))), work, true},
        {"other data onto such a row (it may take it in its note)",
         BKTreeNodeInsertionLocationMakeOnParent(at(tree, QStringLiteral("Work/Call"))), {}, false},
        {"no location", BKTreeNodeInsertionLocation(), {}, true},
        {"a row of another tree", inside(at(other, QStringLiteral("Home")), 0), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BKTreeNodeInsertionLocation answer = tree.insertionLocationForProposedLocation(c.location, c.dragging, nullptr);
        EXPECT_EQ(BKTreeNodeInsertionLocationIsNone(answer), c.refused);
        // An accepted location comes back as proposed, with neither parent nor index adjusted.
        if (!c.refused)
            EXPECT_EQ(answer, c.location);
        // The two questions must agree: where no location is offered, no operation may be offered
        // either.
        if (c.refused)
            EXPECT_EQ(tree.dragOperationForLocation(c.location, c.dragging, nullptr), BKDragOperationNone);
    }
}

TEST(BKTreeDrops, TheOperationsADropAllows)
{
    Fixture f;
    PasteTree tree(f.model);
    PasteTree other(f.model);
    BKMemoryPasteboard names = namesPasteboard(QStringLiteral("Dropped"));
    BKMemoryPasteboard foreign({itemWith(OtherType, QStringLiteral("x"))});
    const BKTreeNodeInsertionLocation intoHome = BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Home")), 0);
    const std::vector<BKTreeNode*> own = at(tree, QStringList{"Work/Call"});
    const std::vector<BKTreeNode*> theirs = at(other, QStringList{"Work/Call"});
    struct Case {
        const char* name;
        std::vector<BKTreeNode*> dragging;
        BKPasteboard* pasteboard; // none: no info
        unsigned sourceMask;
        unsigned expected;
    };
    // What a tree offers for its own rows before copying is considered; copying is added only when
    // the pasteboard holds a type the tree reads.
    const unsigned move = BKDragOperationGeneric | BKDragOperationMove;
    // The source's mask limits the answer: own rows offer move and copy together, and a source
    // allowing only copy leaves copy. In the first case the mask of 0 plays no part, because no
    // info is passed at all.
    const Case cases[] = {
        {"own rows without info", own, nullptr, 0, move},
        {"own rows with what the tree reads", own, &names, BKDragOperationMaskInsideApplication, move | BKDragOperationCopy},
        {"own rows, the source allowing copy only", own, &names, BKDragOperationCopy, BKDragOperationCopy},
        {"another tree's rows: copied", theirs, &names, BKDragOperationMaskInsideApplication, BKDragOperationCopy},
        {"text from another application", {}, &names, BKDragOperationMaskOutsideApplication, BKDragOperationCopy},
        {"data the tree cannot read", {}, &foreign, BKDragOperationMaskOutsideApplication, BKDragOperationNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BKSimpleDraggingInfo info(nullptr, c.sourceMask, c.pasteboard);
        // The info object exists in each case, but its address is passed only when there is a
        // pasteboard; otherwise the tree gets null and must answer from the rows alone.
        EXPECT_EQ(tree.dragOperationForLocation(intoHome, c.dragging, c.pasteboard ? &info : nullptr), c.expected);
    }
    // A tree that moves another tree's rows offers the move too.
    tree.movesFrom = {&other};
    BKSimpleDraggingInfo info(nullptr, BKDragOperationMaskInsideApplication, &names);
    // Agreeing through canMoveNodesFromTree() lets moveNodes() take the rows, but does not add a
    // move to this answer.
    EXPECT_EQ(tree.dragOperationForLocation(intoHome, theirs, &info), BKDragOperationCopy) << "moving is the subclass's to offer";
    tree.unsupported = {BKTreeEdit::Move};
    // Without support for moving, own rows lose both the generic and the move operation; copy
    // remains because the names can be read.
    EXPECT_EQ(tree.dragOperationForLocation(intoHome, own, &info), BKDragOperationCopy);

    tree.setDraggingSourceOperationMaskForCurrentMove(BKDragOperationMaskInsideApplication);
    EXPECT_EQ(tree.draggingSourceOperationMaskForCurrentMove(), 55u);
    tree.setDraggingSourceOperationMaskForCurrentMove(0);
    EXPECT_EQ(tree.draggingSourceOperationMaskForCurrentMove(), 0u);
}

TEST(BKTreeDrops, MovingRowsOfAnotherTree)
{
    Fixture f;
    PasteTree tree(f.model);
    PasteTree other(f.model);
    platform::Error error;
    const BKTreeNodeInsertionLocation intoHome = BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Home")), 1);

    EXPECT_FALSE(tree.moveNodes(at(other, QStringList{"Work/Call", "Work/Fax"}), intoHome, &error))
        << "not unless the tree takes them";
    EXPECT_EQ(error.code(), BKErrorCannotPerformEdit);
    EXPECT_EQ(dump(f.model.root), initialModel);

    tree.movesFrom = {&other};
    // The rows are passed as Fax, Call but arrive as Call, Fax, so the order of the argument is
    // not used. Index 1 in Home puts them between Garden and Bills.
    ASSERT_TRUE(tree.moveNodes(at(other, QStringList{"Work/Fax", "Work/Call"}), intoHome, &error))
        << qPrintable(error.localizedDescription());
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),Email) Home(Garden,Call,Fax,Bills,Paint)"))
        << "in the other tree's order";
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), (QStringList{"Home/Call", "Home/Fax"})) << "selected where they went, here";

    // Into itself through this tree's row of the same object.
    EXPECT_FALSE(tree.moveNodes(at(other, QStringList{"Work"}),
                                BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Work/Report")), 0), &error));
    // The other tree is still in movesFrom, so the rows are welcome as such and it is the
    // descendant check that refuses. That check has to match items, since the dragged Work and the
    // Work above the target are different nodes.
    EXPECT_EQ(error.code(), BKErrorMoveIntoOwnDescendant);
    EXPECT_EQ(dump(f.model.root), QStringLiteral("Work(Report(Draft,Review),Email) Home(Garden,Call,Fax,Bills,Paint)"));
}

TEST(BKTreeDrops, DraggingNodesNeverOutliveTheirTree)
{
    Fixture f;
    // Held by pointer so that the tree can be destroyed in the middle of the test while the
    // fixture's model lives on.
    auto tree = std::make_unique<PasteTree>(f.model);
    // The order differs from tree order, where Fax would come before Home, so a list that sorted
    // its nodes would fail the next check.
    BKTreeNode::setDraggingNodes(at(*tree, QStringList{"Work/Call", "Home", "Work/Fax"}));
    EXPECT_EQ(paths(BKTreeNode::draggingNodes()), (QStringList{"Work/Call", "Home", "Work/Fax"})) << "in the order set";

    // A row that leaves (its object deleted) is gone from the drag.
    f.model.remove(f.call);
    // The item itself stays in memory after remove(); it is the row that has left the tree, and
    // that is enough to drop it from the list.
    EXPECT_EQ(paths(BKTreeNode::draggingNodes()), (QStringList{"Home", "Work/Fax"}));

    // The tree itself going leaves nothing behind to touch.
    tree.reset();
    // The list is static, so without this cleanup it would keep pointers to nodes freed with the
    // tree.
    EXPECT_TRUE(BKTreeNode::draggingNodes().empty());

    PasteTree again(f.model);
    BKTreeNode::setDraggingNodes(at(again, QStringList{"Home"}));
    // Setting an empty list is how a drag is ended; it also leaves the shared list empty for
    // whichever test runs next in the process.
    BKTreeNode::setDraggingNodes({});
    EXPECT_TRUE(BKTreeNode::draggingNodes().empty());
}
