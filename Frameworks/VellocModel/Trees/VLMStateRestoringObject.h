#pragma once
// What a window keeps of a view between sessions, across undo and redo, and
// while a search covers it: each view (a tree controller, the outline showing
// it, the panes holding them) answers its part of the restorable state as a
// dictionary and takes such a dictionary back. The parts are merged into one
// dictionary per pane (the keys below are shared by all who write them), and
// the window stores it with Platform's PropertyList, so the values are plain
// property-list values only: strings, numbers, booleans, dates, lists and
// string-keyed maps.
//
// A state may come from another session, another version or another
// database: a restorer takes what it can use, drops what no longer exists
// without a word, and never trusts a value's type.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Why the state is asked for or handed back; passed unchanged from the window
// down to every view, which may keep more or less for some reasons.
enum VLMRestorableStateRequestReason : int {
    // A tab re-applies its own state when it becomes active again.
    VLMRestorableStateRequestReasonReactivation = 0,
    // The window's restorable state is saved (also when a tab drops its controller).
    VLMRestorableStateRequestReasonWindowState = 1,
    // Around an undoable edit: taken when the outermost undo group opens and
    // closes, handed back when the edit is undone or redone.
    VLMRestorableStateRequestReasonUndoRedo = 2,
    // Kept by the search while its results cover the content, and handed
    // back when the search is cleared, so the content is as it was before.
    VLMRestorableStateRequestReasonSearch = 4,
};

// The keys of a view's restorable state.
// The rows selected: a list of persistent-identifier paths (VLMPersistentIdentifierPathsForNodes).
inline const QString VLMPerspectiveStateSelectedPathsKey = QStringLiteral("SelectedPaths");
// The rows the person expanded, collapsed, and whose note they opened: each a
// list of expansion identifiers (VLMTreeExpansionIdentifiers.h), sorted.
inline const QString VLMPerspectiveStateExpandedNodesKey = QStringLiteral("ExpandedNodes");
inline const QString VLMPerspectiveStateCollapsedNodesKey = QStringLiteral("CollapsedNodes");
inline const QString VLMPerspectiveStateExpandedNoteNodesKey = QStringLiteral("ExpandedNoteNodes");
// In a window's state: the sidebar's state, and the content states (a map
// from perspective identifier to that perspective's content state).
inline const QString VLMPerspectiveViewStateSidebarStateKey = QStringLiteral("SidebarState");
inline const QString VLMPerspectiveViewStateContentStateKey = QStringLiteral("ContentState");

class VLMStateRestoringObject {
public:
    virtual ~VLMStateRestoringObject() = default;

    // Puts the view in the state it has before anything is restored.
    virtual void prepareDefaultState() = 0;
    // Takes up what the view keeps outside the window's state (its settings).
    virtual void restorePersistentState() = 0;
    // Applies a state answered earlier (by this view or by one like it).
    virtual void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) = 0;
    // The view's part of the state, as a new dictionary.
    virtual QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) = 0;
    // The observable key paths (on this object) whose change changes the
    // answer of restorableWindowState, so the window knows when to save.
    virtual QStringList keyPathsAffectingRestorableWindowState() const = 0;
};

// Reading a state's values as a property list gives them back: the list of
// strings under `key` (a QStringList, or a list of strings); empty when the
// key is absent; none when the value is anything else.
std::optional<QStringList> VLMRestorableStateStringList(const QVariantMap& state, const QString& key);
// The same for a list of such lists (the selected paths).
std::optional<QVariantList> VLMRestorableStateListOfStringLists(const QVariantMap& state, const QString& key);
