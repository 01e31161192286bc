/*
 * Maps key presses to editing command names and sends them to a Responder. A key event is
 * normalised by commandForKey and looked up in a hash built once from the binding list, and the
 * command found goes to doCommandBySelector. The bindings use Qt modifiers directly, so
 * setModifierMapping has no effect on them.
 */
#include "PlatformUI/KeyBindings.h"

#include "PlatformUI/Responder.h"

#include <QHash>
#include <QKeyEvent>

namespace platform {

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The modifiers a binding compares; the keypad flag only says where the key is.
constexpr Qt::KeyboardModifiers comparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

std::vector<KeyBinding> makeBindings()
{
    auto b = [](int key, Qt::KeyboardModifiers modifiers, const char* command) {
        return KeyBinding{key, modifiers, QString::fromLatin1(command)};
    };
    // Modifiers have to match exactly, which is why Shift+Backspace needs an entry of its own
    // beside plain Backspace.
    return {
        b(Qt::Key_Return, None, "insertNewline:"),
        b(Qt::Key_Return, Shift, "insertLineBreak:"),
        b(Qt::Key_Return, Alt, "insertNewlineIgnoringFieldEditor:"),
        b(Qt::Key_Return, Ctrl, "noop:"),
        b(Qt::Key_Tab, None, "insertTab:"),
        b(Qt::Key_Backtab, None, "insertBacktab:"),
        b(Qt::Key_Tab, Ctrl, "insertTabIgnoringFieldEditor:"),
        b(Qt::Key_Escape, None, "cancelOperation:"),

        b(Qt::Key_Up, None, "moveUp:"),
        b(Qt::Key_Down, None, "moveDown:"),
        b(Qt::Key_Left, None, "moveLeft:"),
        b(Qt::Key_Right, None, "moveRight:"),
        b(Qt::Key_Up, Shift, "moveUpAndModifySelection:"),
        b(Qt::Key_Down, Shift, "moveDownAndModifySelection:"),
        b(Qt::Key_Left, Shift, "moveLeftAndModifySelection:"),
        b(Qt::Key_Right, Shift, "moveRightAndModifySelection:"),
        b(Qt::Key_Left, Ctrl, "moveWordLeft:"),
        b(Qt::Key_Right, Ctrl, "moveWordRight:"),
        b(Qt::Key_Left, CtrlShift, "moveWordLeftAndModifySelection:"),
        b(Qt::Key_Right, CtrlShift, "moveWordRightAndModifySelection:"),
        b(Qt::Key_Up, Ctrl, "moveToBeginningOfParagraph:"),
        b(Qt::Key_Down, Ctrl, "moveToEndOfParagraph:"),

        b(Qt::Key_Home, None, "moveToBeginningOfLine:"),
        b(Qt::Key_End, None, "moveToEndOfLine:"),
        b(Qt::Key_Home, Shift, "moveToBeginningOfLineAndModifySelection:"),
        b(Qt::Key_End, Shift, "moveToEndOfLineAndModifySelection:"),
        b(Qt::Key_Home, Ctrl, "moveToBeginningOfDocument:"),
        b(Qt::Key_End, Ctrl, "moveToEndOfDocument:"),
        b(Qt::Key_Home, CtrlShift, "moveToBeginningOfDocumentAndModifySelection:"),
        b(Qt::Key_End, CtrlShift, "moveToEndOfDocumentAndModifySelection:"),
        b(Qt::Key_PageUp, None, "pageUp:"),
        b(Qt::Key_PageDown, None, "pageDown:"),
        b(Qt::Key_PageUp, Shift, "pageUpAndModifySelection:"),
        b(Qt::Key_PageDown, Shift, "pageDownAndModifySelection:"),

        b(Qt::Key_Backspace, None, "deleteBackward:"),
        b(Qt::Key_Backspace, Shift, "deleteBackward:"),
        b(Qt::Key_Backspace, Ctrl, "deleteWordBackward:"),
        b(Qt::Key_Delete, None, "deleteForward:"),
        b(Qt::Key_Delete, Ctrl, "deleteWordForward:"),
        b(Qt::Key_Backspace, CtrlShift, "deleteToBeginningOfLine:"),
        b(Qt::Key_Delete, CtrlShift, "deleteToEndOfLine:"),
    };
}

quint64 lookupKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The key fills the upper 32 bits and the modifiers the lower, so no two combinations share a
    // value: Ctrl+Tab is 0x01000001 with 0x04000000, packed as 0x0100000104000000.
    return (quint64(quint32(key)) << 32) | quint64(quint32(modifiers.toInt()));
}

const QHash<quint64, QString>& bindingsByKey()
{
    static const QHash<quint64, QString> table = [] {
        QHash<quint64, QString> byKey;
        // Should two bindings share key and modifiers, insert() keeps the later one. The list
        // comes from standardKeyBindings(), which builds it on first use, so it is ready whenever
        // this runs.
        for (const KeyBinding& binding : standardKeyBindings())
            byKey.insert(lookupKey(binding.key, binding.modifiers), binding.command);
        return byKey;
    }();
    return table;
}

} // namespace

const std::vector<KeyBinding>& standardKeyBindings()
{
    static const std::vector<KeyBinding> bindings = makeBindings();
    return bindings;
}

QString commandForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Without this mask the keypad flag would be part of the lookup value, and keypad arrows or
    // Enter would find nothing.
    modifiers &= comparedModifiers;
    // The keypad's Enter shares the bindings of Return, which alone has entries in the list.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Shift+Tab arrives as Backtab, with or without Shift in the flags.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        key = Qt::Key_Backtab;
        // The list has Backtab without Shift, so Shift must go. Other modifiers stay: Backtab with
        // Ctrl and Shift becomes Backtab with Ctrl, which has no binding and gives an empty
        // command.
        modifiers &= ~Qt::ShiftModifier;
    }
    return bindingsByKey().value(lookupKey(key, modifiers));
}

QString commandForKeyEvent(const QKeyEvent& event)
{
    return commandForKey(event.key(), event.modifiers());
}

bool interpretKeyEvent(const QKeyEvent& event, Responder& responder)
{
    const QString command = commandForKeyEvent(event);
    // False tells the caller that the key is unbound and nothing was sent. True only means a
    // command was sent, not that the responder acted on it; Ctrl+Return gives true this way with
    // noop:.
    if (command.isEmpty())
        return false;
    responder.doCommandBySelector(command);
    return true;
}

} // namespace platform
