#pragma once
// The object that edits a tree on the person's behalf (the outline
// controller), as the tree controller's editing operations see it. It may
// also be a BKActionValidator and a BKTreeControllerEditorInsertionLocations;
// the tree controller finds out with dynamic_cast.

class BKTreeNode;

class BKTreeEditor {
public:
    virtual ~BKTreeEditor() = default;

    // Before a change to the tree's structure: ends a text edit in progress by
    // putting it into the model. False stops the change (the editor has told
    // the person why; the operation fails with the user-cancelled error).
    virtual bool commitEditing() { return true; }
    // After an operation made a new row the person will name (add item).
    virtual void beginEditingNode(BKTreeNode* node) { (void)node; }
};
