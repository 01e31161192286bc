#pragma once
// Where the editor wants a command's new rows: the outline knows the row
// being edited and the row under the pointer, which the tree does not. Asked
// by BKTreeController::insertionLocationForEdit for AddItem, AddItemAbove,
// AddItemAndIndent, AddItemAndOutdent, AddEmptyGroup and Group; a location
// that is none leaves the choice to the tree (from its selection).

#include "BKDataTypes/BKTreeEdit.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"

class BKTreeControllerEditorInsertionLocations {
public:
    virtual ~BKTreeControllerEditorInsertionLocations() = default;

    virtual BKTreeNodeInsertionLocation editorCurrentNodeInsertionLocationForSelector(BKTreeEdit edit) = 0;
};
