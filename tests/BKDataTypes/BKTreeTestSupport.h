/*
 * Runs tree controllers over a small model and checks their reports against separate bookkeeping.
 * Model announces child lists through key-value changes and other values through one callback;
 * Tree feeds these to the controller, answers its questions, and carries out edits by calling back
 * into the same Model. Outline replays the resulting reports on its copied lists, so a wrong index
 * fails at the step that sent it. Tests name rows by path with at() and compare the text from
 * dump(). A Model must outlive the trees over it, and an Outline needs takeCopy() before a change
 * to have lists to check.
 */
#pragma once
// The trees' tests' fixture: a tiny in-memory model (items with children, a
// done flag, a flag, a rank, and links that put one item under several
// parents, as tags hold actions), a tree controller over it that filters,
// sorts and groups as a test asks and makes the model changes the editing
// operations ask for, an outline stand-in that applies every child-nodes report
// to its own copy of the lists, and an expansion state kept by object.

#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"
#include "BKDataTypes/BKTreeEditor.h"
#include "BKDataTypes/BKTreeNode.h"
#include "BKDataTypes/BKTreeNodeExpansionState.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <ostream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// gtest finds PrintTo through the argument's namespace, so these overloads have to stand in the
// global one with the Qt types, outside bktest.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace bktest {

using platform::KeyValueObservable;

// The announcements in Model, valueForKey() and Tree's key path must all use this one key; if one
// differed, the tree would not hear of changes to the children.
inline const QString ChildrenKey = QStringLiteral("children");

class Item : public KeyValueObservable {
public:
    explicit Item(QString name) : name(std::move(name)) {}
    // Children come back in model order as object variants that point to the items without owning
    // them. Any key other than the two handled here gives an invalid QVariant.
    QVariant valueForKey(const QString& key) const override
    {
        if (key == ChildrenKey) {
            QVariantList list;
            for (Item* child : children)
                list.append(platform::keyValueObjectVariant(child));
            return list;
        }
        if (key == u"name")
            return name;
        return {};
    }

    QString name;
    bool done = false;
    bool flagged = false;
    int rank = 0;
    // Whether the tree may put children under this item; children it already has are not affected.
    bool container = true;
    // Set by Model::remove() alone; the memory stays valid, so a stale pointer can still be
    // compared.
    bool deleted = false;
    std::vector<Item*> parents; // the first is its own parent; others link it (a tag)
    std::vector<Item*> children;
};

// Gives null for a null object as well as for an object that is no Item; callers that may meet
// either test the result.
inline Item* asItem(KeyValueObservable* object)
{
    return dynamic_cast<Item*>(object);
}

// The model: owns every item; announces value changes the way an editing
// context does (a list of changed objects), and children through the
// "children" key.
class Model {
public:
    // Done in the constructor's body because items_ is declared after root: a member initializer
    // calling make() would use the vector before it exists.
    Model() { root = make(QStringLiteral("root")); }

    // The item has no parent yet and shows nowhere until insert() links it. Items are held by
    // pointer, so their addresses stay the same when the vector grows.
    Item* make(const QString& name)
    {
        items_.push_back(std::make_unique<Item>(name));
        return items_.back().get();
    }
    // A new item at the end (or at `index`) of `parent`'s children.
    Item* add(Item* parent, const QString& name, qsizetype index = -1)
    {
        Item* item = make(name);
        insert(parent, item, index);
        return item;
    }
    // Adds a link and does not take the item away from parents it already has, which is how one
    // item comes to be under several. An index below 0 or past the end means the end: with four
    // children, both -1 and 9 become 4.
    void insert(Item* parent, Item* item, qsizetype index = -1)
    {
        // The announcement has to come before the list changes and its partner after, so that an
        // observer can still see the old children at the first call.
        parent->willChangeValueForKey(ChildrenKey);
        if (index < 0 || index > qsizetype(parent->children.size()))
            index = qsizetype(parent->children.size());
        parent->children.insert(parent->children.begin() + index, item);
        item->parents.push_back(parent);
        parent->didChangeValueForKey(ChildrenKey);
    }
    // Removes each occurrence of the pair, and announces a change even when the item was not
    // there.
    void detach(Item* parent, Item* item)
    {
        parent->willChangeValueForKey(ChildrenKey);
        std::erase(parent->children, item);
        std::erase(item->parents, parent);
        parent->didChangeValueForKey(ChildrenKey);
    }
    // Takes the item out of every parent; it stays in memory, as a deleted object does.
    void remove(Item* item)
    {
        // Loops over a copy, because detach() erases from item->parents and would invalidate the
        // iteration.
        for (Item* parent : std::vector<Item*>(item->parents))
            detach(parent, item);
        item->deleted = true;
    }
    // For values other than children: the change is made first and then reported as a list of one
    // object. With no tree attached the callback is empty and nothing is reported.
    void setValue(Item* item, const std::function<void(Item*)>& change)
    {
        change(item);
        if (valuesChanged)
            valuesChanged({item});
    }

    // One change of the parent's children: the item moves to `index` (counted after taking it out).
    void move(Item* parent, Item* item, qsizetype index)
    {
        // One announcement around both steps makes this a reorder, where detach() and insert()
        // would show as a removal and an insertion. The index is not clamped here and must fit the
        // shortened list: moving A to 2 in A, B, C gives B, C, A. The item's parents stay as they
        // are.
        parent->willChangeValueForKey(ChildrenKey);
        std::erase(parent->children, item);
        parent->children.insert(parent->children.begin() + index, item);
        parent->didChangeValueForKey(ChildrenKey);
    }

    // There is a single slot: each Tree built over the model takes it over, and a Tree being
    // destroyed empties it.
    std::function<void(const std::vector<KeyValueObservable*>&)> valuesChanged;
    Item* root = nullptr;

private:
    // Nothing is erased from here, so item pointers are valid for as long as the model is.
    std::vector<std::unique_ptr<Item>> items_;
};

// A tree over the model: filters out done items when asked, sorts by rank or
// name, groups one parent's children into "Flagged" and "Other", and makes
// the model changes of every edit.
class Tree : public BKTreeController {
public:
    explicit Tree(Model& model) : BKTreeController(model.root), model_(model)
    {
        model_.valuesChanged = [this](const std::vector<KeyValueObservable*>& objects) { noteObjectsChanged(objects); };
    }
    // The callback holds this tree's address, so it must not stay in the model once the tree is
    // gone.
    ~Tree() override { model_.valuesChanged = nullptr; }

    // Writing this or `sort` directly changes later answers but rearranges nothing; the setters
    // below do both.
    bool hideDone = false;
    enum class Sort { None, ByRank, ByName } sort = Sort::None;
    // The one item whose children are shown in groups; null turns grouping off.
    Item* groupedParent = nullptr;
    // The group rows' objects belong to the tree: the model does not know them and they have no
    // parents, so an edit aimed at a group row must be redirected to the real parent.
    Item flaggedGroup{QStringLiteral("Flagged")};
    Item otherGroup{QStringLiteral("Other")};
    std::set<BKTreeEdit> unsupported;
    std::set<Item*> undeletable;
    std::set<Item*> unselectable;
    bool newItemsDone = false; // a new item the filter would hide
    // Entries read "will N", then "did N ok" or "did N failed", N being the edit's enum value.
    QStringList editLog; // will/did of every edit
    // Shared by new items and new groups, so the number runs on: new1 may be followed by group2.
    int madeCount = 0;

    // Every filter or sort change rearranges, as a subclass does when its settings change.
    void setHideDone(bool hide)
    {
        hideDone = hide;
        arrangeTree();
    }
    void setSort(Sort newSort)
    {
        sort = newSort;
        arrangeTree();
    }

    // The model's parent and index a location stands for (see moveNodesToLocation's contract).
    std::pair<Item*, qsizetype> resolve(const BKTreeNodeInsertionLocation& location,
                                        const std::vector<Item*>& moving = {}) const
    {
        BKTreeNode* parentNode = location.parentNode();
        // A group row has no place in the model, so its parent row's item is the real parent.
        BKTreeNode* modelParent = parentNode->isGroupNode() ? parentNode->parentNode() : parentNode;
        Item* parent = asItem(modelParent->representedObject());
        const qsizetype index = BKTreeNodeInsertionLocationGetChildIndex(location);
        // Rows may be filtered, sorted or grouped, so a row index is no model index; the item
        // shown there is looked up instead. With done items hidden, Work shows Report, Email, Fax:
        // row 1 is Email, which is at 2 in the model because Call still counts.
        Item* anchor = nullptr;
        if (BKTreeNode* at = parentNode->childNodeAtIndex(index)) {
            // The place before a group row is the place before its first member, since the group
            // itself cannot be found among the model's children.
            if (at->isGroupNode())
                anchor = at->childNodeAtIndex(0) ? asItem(at->childNodeAtIndex(0)->representedObject()) : nullptr;
            else
                anchor = asItem(at->representedObject());
        }
        // A moved item is about to be taken out of its parent, so an index derived from it would
        // point at nothing.
        EXPECT_TRUE(std::find(moving.begin(), moving.end(), anchor) == moving.end() || !anchor)
            << "a location given to the model is never at a moved node";
        // A location on the parent itself or past its last row has no anchor and means the end of
        // the model's list.
        if (!anchor)
            return {parent, -1};
        auto found = std::find(parent->children.begin(), parent->children.end(), anchor);
        return {parent, found == parent->children.end() ? -1 : found - parent->children.begin()};
    }

protected:
    QString childrenKeyPathForNode(const BKTreeNode*) const override { return ChildrenKey; }
    bool canNodeHaveChildren(const BKTreeNode* node) const override
    {
        Item* item = asItem(node->representedObject());
        // A represented object that is no Item counts as able to have children.
        return !item || item->container;
    }
    bool shouldShowChildObject(KeyValueObservable* child, const BKTreeNode*) const override
    {
        return !hideDone || !asItem(child)->done;
    }
    bool sortsChildrenOfNode(const BKTreeNode*) const override { return sort != Sort::None; }
    bool childObjectLessThan(KeyValueObservable* a, KeyValueObservable* b, const BKTreeNode*) const override
    {
        // Anything but ByRank compares names; with Sort::None the controller is told not to sort
        // at all.
        return sort == Sort::ByRank ? asItem(a)->rank < asItem(b)->rank : asItem(a)->name < asItem(b)->name;
    }
    bool groupsChildrenOfNode(const BKTreeNode* node) const override
    {
        return groupedParent && node->representedObject() == groupedParent;
    }
    std::vector<BKTreeChildGroup> groupChildObjects(const BKTreeNode*,
                                                    const std::vector<KeyValueObservable*>& children) const override
    {
        // The method is const while a group wants a mutable object, hence the cast; the item is
        // not changed here. Being members of the tree, the same two objects stand for the groups
        // each time.
        BKTreeChildGroup flagged{const_cast<Item*>(&flaggedGroup), {}};
        BKTreeChildGroup other{const_cast<Item*>(&otherGroup), {}};
        for (KeyValueObservable* child : children)
            (asItem(child)->flagged ? flagged : other).members.push_back(child);
        std::vector<BKTreeChildGroup> groups;
        // Empty groups are left out, and Flagged comes before Other. The fixture's Home gives
        // Flagged with Garden and Paint, then Other with Bills.
        for (BKTreeChildGroup* group : {&flagged, &other})
            if (!group->members.empty())
                groups.push_back(*group);
        return groups;
    }
    std::vector<KeyValueObservable*> parentObjectsOfObject(KeyValueObservable* object) const override
    {
        Item* item = asItem(object);
        // Passes on each parent the item is linked under, not just its own, so that the tree can
        // find all its places.
        return item ? std::vector<KeyValueObservable*>(item->parents.begin(), item->parents.end())
                    : std::vector<KeyValueObservable*>();
    }

    bool treeEditorAllowsSelectionForRepresentedObject(BKTreeEditor*, KeyValueObservable* object) const override
    {
        return !unselectable.contains(asItem(object));
    }
    bool hasNote(const BKTreeNode* node) const override
    {
        Item* item = asItem(node->representedObject());
        // Case matters: a pasted "New" has a note, while the "new1" this tree makes itself has
        // none.
        return item && item->name.startsWith(u'N');
    }

    bool supportsEdit(BKTreeEdit edit) const override { return !unsupported.contains(edit); }
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override
    {
        // The controller's own rules come first; the set below can only refuse more, and only for
        // the two delete edits.
        if (!BKTreeController::canEditNode(node, edit))
            return false;
        const bool deleting = edit == BKTreeEdit::DeleteForward || edit == BKTreeEdit::DeleteBackward;
        return !deleting || !undeletable.contains(asItem(node->representedObject()));
    }
    void willPerformEdit(BKTreeEdit edit) override { editLog << QStringLiteral("will %1").arg(int(edit)); }
    void didPerformEdit(BKTreeEdit edit, bool succeeded) override
    {
        editLog << QStringLiteral("did %1 %2").arg(int(edit)).arg(succeeded ? "ok" : "failed");
    }

    KeyValueObservable* insertNewObjectAtLocation(const BKTreeNodeInsertionLocation& location, BKTreeEditor*,
                                                  platform::Error*) override
    {
        auto [parent, index] = resolve(location);
        Item* item = model_.make(QStringLiteral("new%1").arg(++madeCount));
        // Both flags are written directly, which announces nothing, so they have to be right
        // before insert() reports the child. Otherwise the row could be filtered or grouped by
        // values that are no longer true.
        item->done = newItemsDone;
        // An item made under the Flagged row must be flagged, or grouping would show it under
        // Other instead.
        item->flagged = location.parentNode()->representedObject() == &flaggedGroup;
        model_.insert(parent, item, index);
        return item;
    }
    KeyValueObservable* insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                       platform::Error*) override
    {
        auto [parent, index] = resolve(location);
        Item* group = model_.make(QStringLiteral("group%1").arg(++madeCount));
        model_.insert(parent, group, index);
        return group;
    }
    KeyValueObservable* groupNodesInNewObjectAtLocation(const std::vector<BKTreeNode*>& nodes,
                                                        const BKTreeNodeInsertionLocation& location,
                                                        platform::Error*) override
    {
        // The items are collected before the first change, so the later steps do not depend on the
        // rows.
        const std::vector<Item*> moving = items(nodes);
        auto [parent, index] = resolve(location, moving);
        Item* group = model_.make(QStringLiteral("group%1").arg(++madeCount));
        // The group goes in before the members leave, while the resolved index still fits.
        // Grouping Call and Email before Fax gives index 3, so Work holds Report, Call, Email,
        // group1, Fax, and then Report, group1, Fax once they have moved.
        model_.insert(parent, group, index);
        for (Item* item : moving) {
            // The item leaves the first of its parents, whichever row it was picked from, and is
            // then appended to the group, which keeps the order of the nodes.
            model_.detach(item->parents.front(), item);
            model_.insert(group, item);
        }
        return group;
    }
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                             platform::Error*) override
    {
        const std::vector<Item*> moving = items(nodes);
        auto [parent, index] = resolve(location, moving);
        // The index goes stale as soon as items leave the parent, so the item at it is remembered
        // and searched for again. Moving Report before Fax starts with index 3; once Report is
        // out, Fax is at 2, and 2 is right. Inserting at 3 would put Report after Fax.
        Item* anchor = index >= 0 ? parent->children[index] : nullptr;
        // Only the link under the row's own parent is cut; links under other parents stay. The
        // loop reads rows after earlier detaches, so it relies on the tree keeping its rows until
        // the edit ends.
        for (BKTreeNode* node : nodes)
            model_.detach(modelParentOf(node), asItem(node->representedObject()));
        index = anchor ? std::find(parent->children.begin(), parent->children.end(), anchor) - parent->children.begin() : -1;
        BKTreeNode* parentNode = location.parentNode();
        for (Item* item : moving) {
            // A drop into a group changes the item to fit it: Flagged sets the flag and Other
            // clears it. Elsewhere the flag is kept.
            if (parentNode->isGroupNode())
                item->flagged = parentNode->representedObject() == &flaggedGroup;
            model_.insert(parent, item, index);
            // Steps past the item just placed so that several keep their order; -1 goes on meaning
            // the end.
            if (index >= 0)
                ++index;
        }
        return true;
    }
    bool deleteNodes(const std::vector<BKTreeNode*>& nodes, platform::Error*) override
    {
        // Deleting takes the item out of all its parents, so a linked item disappears from its
        // other places too, unlike in a move.
        for (Item* item : items(nodes))
            model_.remove(item);
        return true;
    }

private:
    static std::vector<Item*> items(const std::vector<BKTreeNode*>& nodes)
    {
        std::vector<Item*> out;
        for (BKTreeNode* node : nodes)
            out.push_back(asItem(node->representedObject()));
        return out;
    }
    // The item the node's row is under in the model (past a group row).
    static Item* modelParentOf(BKTreeNode* node)
    {
        // The node must have a parent, so the root may not be passed.
        BKTreeNode* parent = node->parentNode();
        if (parent && parent->isGroupNode())
            parent = parent->parentNode();
        return asItem(parent->representedObject());
    }

    Model& model_;
};

inline QString nameOf(const BKTreeNode* node)
{
    Item* item = node ? asItem(node->representedObject()) : nullptr;
    // A null node gives a question mark, so a failing test prints text instead of crashing.
    return item ? item->name : QStringLiteral("?");
}

inline QStringList names(const std::vector<BKTreeNode*>& nodes)
{
    QStringList out;
    for (const BKTreeNode* node : nodes)
        out << nameOf(node);
    return out;
}

inline QStringList childNames(BKTreeNode* node)
{
    return node ? names(node->childNodes()) : QStringList{QStringLiteral("<none>")};
}

// Each node as the path of names from the top ("Work/Report").
inline QStringList paths(const std::vector<BKTreeNode*>& nodes)
{
    QStringList out;
    for (const BKTreeNode* node : nodes) {
        // Climbs until the root, which is not named, so the root itself gives an empty path. Group
        // rows are steps like any other.
        QStringList steps;
        for (const BKTreeNode* up = node; up && !up->isRootNode(); up = up->parentNode())
            steps.prepend(nameOf(up));
        out << steps.join(u'/');
    }
    return out;
}

// The item's first node (made if needed).
inline BKTreeNode* nodeOf(BKTreeController& tree, Item* item)
{
    return tree.nodeForObject(item, BKTreeNodeLookupLoadingPath);
}

// The node at a path of names from the root ("Work/Report/Draft"; group rows
// are named too: "Home/Flagged/Garden"), made on the way.
inline BKTreeNode* at(BKTreeController& tree, const QString& path)
{
    BKTreeNode* node = tree.rootNode();
    for (const QString& name : path.split(u'/')) {
        // The loop does not stop at a match, so of several children with the same name the last
        // one wins. It walks the tree's rows and not the model, so a filtered item is not found
        // and the result is null.
        BKTreeNode* next = nullptr;
        for (BKTreeNode* child : node->childNodes())
            if (nameOf(child) == name)
                next = child;
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// Keeps the order of the paths, and puts a null in the place of a path that is not found.
inline std::vector<BKTreeNode*> at(BKTreeController& tree, const QStringList& paths)
{
    std::vector<BKTreeNode*> nodes;
    for (const QString& path : paths)
        nodes.push_back(at(tree, path));
    return nodes;
}

// "Work(Report(Draft,Review),Call) Home" for the model below an item.
inline QString dump(const Item* item, QChar separator = u' ')
{
    // The separator applies to one level only: the outer call uses a space and the nested ones a
    // comma. An item without children gets no parentheses.
    QStringList parts;
    for (const Item* child : item->children)
        parts << (child->children.empty() ? child->name : child->name + u'(' + dump(child, u',') + u')');
    return parts.join(separator);
}

// The same for the tree's nodes, making them all.
inline QString dump(BKTreeNode* node, QChar separator = u' ')
{
    // Shows what the tree shows, so it can differ from the model's dump: with done items hidden,
    // the fixture reads "Work(Report(Draft,Review),Email,Fax) Home(Garden,Paint)".
    QStringList parts;
    for (BKTreeNode* child : node->childNodes())
        parts << (child->hasChildren() ? nameOf(child) + u'(' + dump(child, u',') + u')' : nameOf(child));
    return parts.join(separator);
}

// The model most tests use:
//   Work: Report (Draft, Review), Call (done), Email, Fax
//   Home: Garden (flagged), Bills (done), Paint (flagged)
struct Fixture {
    Fixture()
    {
        work = model.add(model.root, QStringLiteral("Work"));
        report = model.add(work, QStringLiteral("Report"));
        draft = model.add(report, QStringLiteral("Draft"));
        review = model.add(report, QStringLiteral("Review"));
        call = model.add(work, QStringLiteral("Call"));
        email = model.add(work, QStringLiteral("Email"));
        fax = model.add(work, QStringLiteral("Fax"));
        home = model.add(model.root, QStringLiteral("Home"));
        garden = model.add(home, QStringLiteral("Garden"));
        bills = model.add(home, QStringLiteral("Bills"));
        paint = model.add(home, QStringLiteral("Paint"));
        // Plain writes are enough here because no tree is listening yet; a test that changes a
        // value later needs setValue() for the tree to hear of it.
        call->done = bills->done = true;
        garden->flagged = paint->flagged = true;
        // Ranks run from 1 for Work to 11 for Paint, parents before their children, so sorting by
        // rank at first changes nothing. Sorting by name does: Work becomes Call, Email, Fax,
        // Report.
        int rank = 0;
        for (Item* item : {work, report, draft, review, call, email, fax, home, garden, bills, paint})
            item->rank = ++rank;
    }
    // Owns the items that the pointers below refer to.
    Model model;
    Item* work;
    Item* report;
    Item* draft;
    Item* review;
    Item* call;
    Item* email;
    Item* fax;
    Item* home;
    Item* garden;
    Item* bills;
    Item* paint;
};

// Expansion kept by represented object, as the outline keeps it by identifier.
class Expansion : public BKTreeNodeExpansionState {
public:
    bool canNodeHaveExpansion(const BKTreeNode* node, BKTreeNodeExpansion expansion) const override
    {
        return node->controller()->canNodeHaveExpansion(const_cast<BKTreeNode*>(node), expansion);
    }
    // Going by object means that an item linked under two parents is expanded in both places, and
    // that a node made anew for it is expanded from the start.
    bool isNodeExpanded(const BKTreeNode* node) const override { return expanded.contains(node->representedObject()); }
    BKTreeNodeExpansionResult setNodeExpanded(BKTreeNode* node, bool expand) override
    {
        // Each request is logged, even one that changes nothing: expanding a row twice gives two
        // entries, the first answered with changed and the second with unchanged.
        log << QStringLiteral("%1 %2").arg(expand ? "expand" : "collapse", nameOf(node));
        const bool changed = expand ? expanded.insert(node->representedObject()).second
                                    : expanded.erase(node->representedObject()) > 0;
        return changed ? BKTreeNodeExpansionChanged : BKTreeNodeExpansionUnchanged;
    }
    bool isNodeNoteExpanded(const BKTreeNode* node) const override { return notes.contains(node->representedObject()); }
    bool canNodeNoteExpandAndCollapse(const BKTreeNode* node) const override
    {
        return node->controller()->canNodeHaveExpansion(const_cast<BKTreeNode*>(node), BKTreeNodeExpansion::Note);
    }
    BKTreeNodeExpansionResult setNodeNoteExpanded(BKTreeNode* node, bool expand) override
    {
        // Notes have a set of their own and are not logged, so a row and its note open and close
        // independently.
        const bool changed = expand ? notes.insert(node->representedObject()).second
                                    : notes.erase(node->representedObject()) > 0;
        return changed ? BKTreeNodeExpansionChanged : BKTreeNodeExpansionUnchanged;
    }

    std::set<const KeyValueObservable*> expanded;
    std::set<const KeyValueObservable*> notes;
    QStringList log;
};

// The outline's stand-in: logs every call as text and applies each step to
// its own copy of the lists, checking at every step that the copy is what the
// report says it is.
class Outline : public BKTreeControllerChildNodesObserver {
public:
    // Copies every list that exists now.
    void takeCopy(BKTreeController& tree)
    {
        copy.clear();
        held.clear();
        tree.rootNode()->apply([this](BKTreeNode* node) {
            held.push_back(node->shared_from_this()); // so a node that goes is still there to compare
            // Lists not loaded yet are skipped; reports about such a node are logged and counted
            // but not replayed.
            if (node->childNodesAreLoaded())
                copy[node] = node->childNodes();
            return BKTreeNodeApplyResult::Continue;
        });
    }

    void treeControllerWillSetModelChildren(BKTreeController*, BKTreeNode* node,
                                            const std::vector<KeyValueObservable*>& modelChildren,
                                            const std::vector<BKTreeNode*>& existing) override
    {
        log << QStringLiteral("will-set %1").arg(nameOf(node));
        // Kept so that the closing report can be checked to speak of the same model children as
        // this one.
        pendingModelChildren = modelChildren;
        // These three count within one report and start over here, while moveCount adds up over
        // all of them.
        removedInReport = insertedInReport = movesInReport = 0;
        // A difference at this point means that the list changed earlier without a report.
        if (copy.contains(node)) {
            EXPECT_EQ(copy[node], existing) << qPrintable(nameOf(node));
        }
        EXPECT_EQ(node->childNodes(), existing);
    }
    void treeControllerChildNodesOfNodeWillRemoveChildNodes(BKTreeController*, BKTreeNode* node,
                                                            const std::vector<BKTreeNode*>& removed) override
    {
        log << QStringLiteral("will-remove %1 %2").arg(nameOf(node), names(removed).join(','));
        pendingRemoval = removed;
        // The nodes must still be in the tree now, and no longer once the removal has been
        // reported.
        for (BKTreeNode* gone : removed)
            EXPECT_TRUE(gone->inTree());
    }
    void treeControllerChildNodesOfNode(BKTreeController*, BKTreeNode* node, platform::KeyValueChangeKind change,
                                        const std::vector<qsizetype>& indexes, bool prior) override
    {
        QStringList list;
        for (qsizetype index : indexes)
            list << QString::number(index);
        const char* kind = change == platform::KeyValueChangeKind::Removal ? "remove"
            : change == platform::KeyValueChangeKind::Insertion            ? "insert"
                                                                           : "reload";
        log << QStringLiteral("%1 %2 [%3]%4").arg(kind, nameOf(node), list.join(','), prior ? " prior" : "");
        EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
        // A removal is told twice, before and after; only the second counts, or the totals would
        // double.
        if (change == platform::KeyValueChangeKind::Removal && !prior)
            removedInReport += qsizetype(indexes.size());
        if (change == platform::KeyValueChangeKind::Insertion && !prior)
            insertedInReport += qsizetype(indexes.size());
        if (!copy.contains(node))
            return;
        std::vector<BKTreeNode*>& rows = copy[node];
        if (change == platform::KeyValueChangeKind::Removal) {
            // Before the removal the indexes must pick out exactly the nodes named in the
            // will-remove call.
            if (prior) {
                std::vector<BKTreeNode*> atIndexes;
                for (qsizetype index : indexes)
                    atIndexes.push_back(rows.at(index));
                EXPECT_EQ(atIndexes, pendingRemoval);
                return;
            }
            // Erases from the back so that the lower indexes stay right. Removing 1 and 2 from A,
            // B, C, D leaves A, D; from the front it would take B and then D.
            for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
                rows.erase(rows.begin() + *it);
            for (BKTreeNode* gone : pendingRemoval)
                EXPECT_FALSE(gone->inTree());
            EXPECT_EQ(rows, node->childNodes());
            expectIndexesInParent(node);
        } else if (change == platform::KeyValueChangeKind::Insertion && !prior) {
            // The indexes are positions in the finished list, so ascending order makes each one
            // right when its turn comes: for 1 and 2 in A, D, B goes to 1 and then C to 2.
            for (qsizetype index : indexes) {
                ASSERT_LE(index, qsizetype(rows.size()));
                rows.insert(rows.begin() + index, node->childNodes().at(index));
            }
            EXPECT_EQ(rows, node->childNodes());
        }
    }
    void treeControllerNodeWillReorderChildNodes(BKTreeController*, BKTreeNode* node) override
    {
        log << QStringLiteral("will-reorder %1").arg(nameOf(node));
    }
    void treeControllerNodeDidReorderChildNodes(BKTreeController*, BKTreeNode* node,
                                                const std::vector<BKTreeNode*>& originalOrder,
                                                const std::vector<BKTreeNode*>& updatedOrder,
                                                const std::vector<BKChildNodeMove>& moves) override
    {
        QStringList list;
        for (const BKChildNodeMove& move : moves)
            list << QStringLiteral("%1>%2").arg(move.fromIndex).arg(move.toIndex);
        log << QStringLiteral("reorder %1 %2").arg(nameOf(node), list.join(','));
        moveCount += qsizetype(moves.size());
        movesInReport += qsizetype(moves.size());
        if (!copy.contains(node))
            return;
        std::vector<BKTreeNode*>& rows = copy[node];
        EXPECT_EQ(rows, originalOrder);
        // The moves build on each other: fromIndex counts in the list as the previous move left
        // it, and toIndex counts after the node has been taken out. For A, B, C the move 0>2
        // passes through B, C and ends as B, C, A.
        for (const BKChildNodeMove& move : moves) {
            ASSERT_LT(move.fromIndex, qsizetype(rows.size()));
            BKTreeNode* moved = rows[move.fromIndex];
            rows.erase(rows.begin() + move.fromIndex);
            ASSERT_LE(move.toIndex, qsizetype(rows.size()));
            rows.insert(rows.begin() + move.toIndex, moved);
        }
        EXPECT_EQ(rows, updatedOrder);
        EXPECT_EQ(rows, node->childNodes());
    }
    void treeControllerDidSetModelChildren(BKTreeController*, BKTreeNode* node,
                                           const std::vector<KeyValueObservable*>& modelChildren,
                                           const std::vector<BKTreeNode*>& updated,
                                           const std::vector<BKTreeNode*>& previous) override
    {
        log << QStringLiteral("did-set %1").arg(nameOf(node));
        EXPECT_EQ(updated, node->childNodes());
        expectIndexesInParent(node);
        EXPECT_EQ(modelChildren, pendingModelChildren);
        // The rows must stand for the model children one by one and in the same order.
        std::vector<KeyValueObservable*> shown;
        for (BKTreeNode* child : updated)
            shown.push_back(child->representedObject());
        EXPECT_EQ(shown, modelChildren);
        // A report is expected only when the list has really changed.
        EXPECT_NE(previous, updated);
        // Nothing more than the change: each node removed or inserted only when
        // it came or went, and no more moves than the kept nodes out of a
        // longest run already in order.
        const std::set<BKTreeNode*> before(previous.begin(), previous.end());
        const std::set<BKTreeNode*> after(updated.begin(), updated.end());
        // Old positions of the nodes that stayed, listed in their new order. Going from A, B, C, D
        // to A, C, B, X gives 0, 2, 1; D is gone and X is new.
        std::vector<qsizetype> keptOldPositions;
        std::map<BKTreeNode*, qsizetype> oldPosition;
        for (qsizetype i = 0; i < qsizetype(previous.size()); ++i)
            oldPosition[previous[i]] = i;
        for (BKTreeNode* child : updated)
            if (before.contains(child))
                keptOldPositions.push_back(oldPosition[child]);
        qsizetype gone = 0;
        for (BKTreeNode* child : previous)
            gone += after.contains(child) ? 0 : 1;
        EXPECT_EQ(removedInReport, gone);
        EXPECT_EQ(insertedInReport, qsizetype(updated.size() - keptOldPositions.size()));
        // Nodes already in ascending order can stay put and the others need one move each. For 0,
        // 2, 1 the longest such run is 2, so exactly one move is allowed.
        EXPECT_EQ(movesInReport, qsizetype(keptOldPositions.size()) - longestIncreasingRunLength(keptOldPositions));
        if (copy.contains(node)) {
            EXPECT_EQ(copy[node], updated) << qPrintable(nameOf(node));
        }
    }

    QStringList log;
    std::map<BKTreeNode*, std::vector<BKTreeNode*>> copy;
    // Shared ownership keeps nodes alive after the tree drops them, so their inTree() can still be
    // asked.
    std::vector<std::shared_ptr<BKTreeNode>> held;
    std::vector<BKTreeNode*> pendingRemoval;
    std::vector<KeyValueObservable*> pendingModelChildren;
    qsizetype moveCount = 0;
    qsizetype removedInReport = 0;
    qsizetype insertedInReport = 0;
    qsizetype movesInReport = 0;

    // Every child knows where it is, at every step.
    static void expectIndexesInParent(BKTreeNode* node)
    {
        const auto& children = node->childNodes();
        for (qsizetype i = 0; i < qsizetype(children.size()); ++i) {
            // A node's answer about its own index has to agree with the parent's list; one that
            // was not updated after a removal shows up here.
            EXPECT_EQ(children[i]->indexInParent(), i) << qPrintable(nameOf(children[i]));
            EXPECT_EQ(children[i]->parentNode(), node);
        }
    }

    // Quadratic on purpose: a second way to the number the tree works out.
    static qsizetype longestIncreasingRunLength(const std::vector<qsizetype>& values)
    {
        // best[i] is the length of the longest rising selection that ends at i, and its members
        // need not be neighbours. The values 0, 2, 1 give 1, 2, 2, so the result is 2; an empty
        // list gives 0.
        std::vector<qsizetype> best(values.size(), 1);
        qsizetype longest = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            for (size_t j = 0; j < i; ++j)
                if (values[j] < values[i])
                    best[i] = std::max(best[i], best[j] + 1);
            longest = std::max(longest, best[i]);
        }
        return longest;
    }
};

// An editor that records what the tree asks of it.
class Editor : public BKTreeEditor {
public:
    bool commitEditing() override
    {
        // Counted before the answer, so refused commits are included.
        ++commits;
        return allowCommit;
    }
    void beginEditingNode(BKTreeNode* node) override { editing << nameOf(node); }
    // Set to false to play an editor that cannot finish its current edit.
    bool allowCommit = true;
    int commits = 0;
    QStringList editing;
};

} // namespace bktest
