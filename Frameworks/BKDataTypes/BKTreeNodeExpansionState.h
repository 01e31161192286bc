#pragma once
// Which rows are expanded (their children shown) and whose notes are
// expanded: the outline owns that state and answers the tree controller
// through this interface (BKTreeController::setExpansionState). The tree
// asks it to show rows (revealNode) and lists what is shown from it
// (visibleNodes, the navigation by visible rows); it never keeps a copy.

class BKTreeNode;

enum class BKTreeNodeExpansion {
    Children, // the row's children shown below it
    Note,     // the row's note shown inline
};

// What a request to expand or collapse did. (Only these two are answered.)
enum BKTreeNodeExpansionResult : int {
    BKTreeNodeExpansionUnchanged = 0, // already so, or refused
    BKTreeNodeExpansionChanged = 2,
};

class BKTreeNodeExpansionState {
public:
    virtual ~BKTreeNodeExpansionState() = default;

    virtual bool canNodeHaveExpansion(const BKTreeNode* node, BKTreeNodeExpansion expansion) const = 0;
    virtual bool isNodeExpanded(const BKTreeNode* node) const = 0;
    virtual BKTreeNodeExpansionResult setNodeExpanded(BKTreeNode* node, bool expanded) = 0;
    virtual bool isNodeNoteExpanded(const BKTreeNode* node) const = 0;
    virtual bool canNodeNoteExpandAndCollapse(const BKTreeNode* node) const = 0;
    virtual BKTreeNodeExpansionResult setNodeNoteExpanded(BKTreeNode* node, bool expanded) = 0;
};
