#pragma once
// The undo manager: nested undo groups, a stack of undo steps and one of redo
// steps, each step a group of closures registered with a target identity.
//
// Grouping follows the desktop convention the document code relies on: with
// groupsByEvent (the default) a registration made while no group is open opens
// an automatic group, closed at the end of the current turn of the event loop,
// so that each user event becomes one undo step. Groups opened explicitly nest
// with groupingLevel(); a closed group without actions is not an undo step.
//
// Notifications go through NotificationCenter::defaultCenter() with the
// manager as object. Per group: checkpoint, did-open on begin; checkpoint,
// will-close (groupingLevel() still that of the closing group), did-close on end.
// Undo and redo post will-undo/did-undo (will-redo/did-redo) around the group
// they open themselves to collect the opposite actions.

#include <QString>
#include <functional>
#include <memory>

namespace platform {

inline const QString UndoManagerCheckpointNotification = QStringLiteral("NSUndoManagerCheckpointNotification");
inline const QString UndoManagerDidOpenUndoGroupNotification = QStringLiteral("NSUndoManagerDidOpenUndoGroupNotification");
inline const QString UndoManagerWillCloseUndoGroupNotification = QStringLiteral("NSUndoManagerWillCloseUndoGroupNotification");
inline const QString UndoManagerDidCloseUndoGroupNotification = QStringLiteral("NSUndoManagerDidCloseUndoGroupNotification");
inline const QString UndoManagerWillUndoChangeNotification = QStringLiteral("NSUndoManagerWillUndoChangeNotification");
inline const QString UndoManagerDidUndoChangeNotification = QStringLiteral("NSUndoManagerDidUndoChangeNotification");
inline const QString UndoManagerWillRedoChangeNotification = QStringLiteral("NSUndoManagerWillRedoChangeNotification");
inline const QString UndoManagerDidRedoChangeNotification = QStringLiteral("NSUndoManagerDidRedoChangeNotification");

class UndoManager {
public:
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Ends every open group of every live undo manager, innermost first.
    static void endAnyOpenUndoGroups();

    // Bit 0 logs group, registration, undo and redo events of every manager.
    static unsigned loggingOptions();
    static void setLoggingOptions(unsigned options);

    // ---- grouping ----
    int groupingLevel() const;
    void beginUndoGrouping();
    // Ending with no group open is a programming error: reported, nothing done.
    void endUndoGrouping();
    bool groupsByEvent() const;
    void setGroupsByEvent(bool groupsByEvent);

    // ---- registration ----
    // Registers `action` to be run by the next undo (by redo while undoing).
    // `target` identifies the owner for removeAllActionsWithTarget.
    // A registration outside undo and redo clears the redo stack.
    void registerUndo(const void* target, std::function<void()> action);
    void disableUndoRegistration(); // nests: each needs its enable
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

    // ---- undo and redo ----
    bool canUndo() const;
    // Posts the checkpoint notification first, so observers may push pending
    // edits (which clear the redo stack) before the answer is given.
    bool canRedo();
    // Closes the automatic group of this turn when it is the only one open, then
    // undoes the last step. With an explicitly opened group still open this is
    // a programming error: reported, nothing done.
    void undo();
    void redo();
    // Undoes the last step; no group may be open.
    void undoNestedGroup();
    bool isUndoing() const;
    bool isRedoing() const;
    bool isUndoingOrRedoing() const { return isUndoing() || isRedoing(); }

    // Steps kept on the undo stack; 0 keeps all.
    int levelsOfUndo() const;
    void setLevelsOfUndo(int levels);

    // ---- names ----
    // Names the step being built (the outermost open group); ignored when no
    // group is open.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;
    static QString undoMenuTitleForUndoActionName(const QString& name);
    static QString redoMenuTitleForUndoActionName(const QString& name);

    // ---- removal ----
    // Empties both stacks and the groups still open (which stay open).
    void removeAllActions();
    // Removes the target's actions everywhere, also those of a step being undone
    // or redone that have not run yet: the target is usually going away.
    void removeAllActionsWithTarget(const void* target);

    // Posts the checkpoint notification.
    void checkpoint();

    // For tests and diagnostics.
    int undoCount() const;
    int redoCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
