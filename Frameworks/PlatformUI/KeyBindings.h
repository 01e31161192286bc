#pragma once
// The key bindings of the text system: which key, with which modifiers,
// makes which command ("insertNewline:", "moveUp:", "cancelOperation:" …).
// Text fields, text views and outlines turn a bound key into its command and
// hand the command on by name (Responder::doCommandBySelector, or a delegate
// asked first), so every part of the program answers the same command for
// the same key. Keys without a binding type their text.
//
// The bindings are the usual ones of Linux desktops, in physical keys: Ctrl
// is Ctrl here whatever the modifier mapping of Event.h says Command is.
// Shift+Return breaks a line, Alt+Return inserts a new line even in a field
// that ends editing on Return, Ctrl+Return ends editing without any further
// command ("noop:"), Ctrl with the arrows moves by word, Ctrl+Home/End to the
// ends of the text.

#include <QString>
#include <Qt>
#include <vector>

class QKeyEvent;

namespace platform {

class Responder;

struct KeyBinding {
    int key = 0;                                        // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;   // exactly these (the keypad flag ignored)
    QString command;
};

// The whole table, in a stable order (documentation, tests, menus' hints).
const std::vector<KeyBinding>& standardKeyBindings();

// The command of a key, empty when the key is not bound. Shift+Tab counts as
// Backtab, and Enter on the keypad as Return.
QString commandForKey(int key, Qt::KeyboardModifiers modifiers);
QString commandForKeyEvent(const QKeyEvent& event);

// When the event's key is bound, sends its command to the responder's
// doCommandBySelector and answers true; false (nothing sent) otherwise.
bool interpretKeyEvent(const QKeyEvent& event, Responder& responder);

} // namespace platform
