#pragma once
// The editing commands of an outline, as the tree controller validates and
// performs them (the outline's "indent:" command is BKTreeEditIndent). The
// editor's insertion locations and action validation are asked per edit.

#include <QString>
#include <optional>

enum class BKTreeEdit {
    AddItem,           // a new row below the selection
    AddItemAbove,      // a new row above the selection
    AddItemAndIndent,  // a new row as the last child of the selection
    AddItemAndOutdent, // a new row after the selection's parent
    AddEmptyGroup,     // a new, empty group row below the selection
    Group,             // the nodes moved into a new group at their place
    Ungroup,           // a group's children take its place; the group goes
    Indent,            // into the previous sibling, at its end
    Outdent,           // out of the parent, just after it
    ReorganizeLeft,    // the keyboard's move left: the same change as Outdent
    ReorganizeUp,      // before the previous sibling
    ReorganizeDown,    // after the next sibling
    DeleteForward,     // delete; the selection goes to the next row
    DeleteBackward,    // delete; the selection goes to the previous row
    Move,              // to a given insertion location (a drop); no command of its own
    Paste,             // a pasteboard's contents inserted at a location (paste, a drop that copies); no selector of its own
};

// The command's selector as the responder chain names it ("indent:"); empty for Move and Paste.
QString BKTreeEditSelector(BKTreeEdit edit);
// The edit a command's selector asks for; nullopt for any other selector.
std::optional<BKTreeEdit> BKTreeEditForSelector(const QString& selector);
