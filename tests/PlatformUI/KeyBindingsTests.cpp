// The text system's key bindings: the keys a person presses on Linux and the
// commands the fields, text views and outlines receive for them.

#include "PlatformUI/KeyBindings.h"
#include "PlatformUI/Responder.h"

#include <QKeyEvent>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One key press and the exact command it must give. Modifiers are part of the case: Return alone
// has four different outcomes in the table below.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* command; // "" for a key that types (no binding)
};

class RecordingResponder : public platform::Responder {
public:
    // Records the command instead of carrying it out, so the test sees exactly what was sent and
    // in which order.
    void doCommandBySelector(const QString& action) override { commands << action; }
    QStringList commands;
};

TEST(KeyBindingsTests, KeysMakeTheirCommands)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Some patterns to keep: the keypad flag changes nothing for Enter and the arrows, and Shift
    // turns a movement into its "AndModifySelection" form. Ctrl+Return is bound to "noop:", which
    // is not the same as having no binding: the key is taken and does nothing.
    const KeyCase cases[] = {
        {Qt::Key_Return, none, "insertNewline:"},
        {Qt::Key_Enter, Qt::KeypadModifier, "insertNewline:"},
        {Qt::Key_Return, shift, "insertLineBreak:"},
        {Qt::Key_Return, alt, "insertNewlineIgnoringFieldEditor:"},
        {Qt::Key_Return, ctrl, "noop:"},
        {Qt::Key_Tab, none, "insertTab:"},
        // Shift+Tab comes as Backtab, with or without the Shift flag.
        {Qt::Key_Backtab, shift, "insertBacktab:"},
        {Qt::Key_Backtab, none, "insertBacktab:"},
        {Qt::Key_Tab, shift, "insertBacktab:"},
        {Qt::Key_Escape, none, "cancelOperation:"},
        {Qt::Key_Up, none, "moveUp:"},
        {Qt::Key_Down, none, "moveDown:"},
        {Qt::Key_Left, none, "moveLeft:"},
        {Qt::Key_Right, none, "moveRight:"},
        {Qt::Key_Up, Qt::KeypadModifier, "moveUp:"},
        {Qt::Key_Left, shift, "moveLeftAndModifySelection:"},
        {Qt::Key_Left, ctrl, "moveWordLeft:"},
        {Qt::Key_Right, ctrlShift, "moveWordRightAndModifySelection:"},
        {Qt::Key_Home, none, "moveToBeginningOfLine:"},
        {Qt::Key_End, shift, "moveToEndOfLineAndModifySelection:"},
        {Qt::Key_Home, ctrl, "moveToBeginningOfDocument:"},
        {Qt::Key_End, ctrl, "moveToEndOfDocument:"},
        {Qt::Key_PageDown, none, "pageDown:"},
        {Qt::Key_Backspace, none, "deleteBackward:"},
        {Qt::Key_Backspace, ctrl, "deleteWordBackward:"},
        {Qt::Key_Delete, none, "deleteForward:"},
        // Keys that type, and menu key equivalents, are not the text system's.
        {Qt::Key_A, none, ""},
        {Qt::Key_A, ctrl, ""},
        {Qt::Key_Space, none, ""},
        {Qt::Key_Escape, shift, ""},
        {Qt::Key_Return, Qt::MetaModifier, ""},
        {Qt::Key_Shift, shift, ""},
    };
    for (const KeyCase& c : cases) {
        // The event carries no text, so the command can depend only on the key and its modifiers.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // A failure prints key and modifiers in hex, since the command alone would not tell which
        // row failed.
        EXPECT_EQ(platform::commandForKeyEvent(event).toStdString(), std::string(c.command))
            << "key 0x" << std::hex << c.key << " modifiers 0x" << c.modifiers.toInt();
    }
}

TEST(KeyBindingsTests, TableHasOneCommandPerKey)
{
    // Holds the key and modifier pairs seen so far. If a pair came twice, a lookup could answer
    // with only one of the two commands.
    QSet<QPair<int, int>> keys;
    for (const platform::KeyBinding& binding : platform::standardKeyBindings()) {
        EXPECT_TRUE(binding.command.endsWith(QLatin1Char(':'))) << binding.command.toStdString();
        EXPECT_FALSE(keys.contains({binding.key, binding.modifiers.toInt()})) << binding.command.toStdString();
        keys.insert({binding.key, binding.modifiers.toInt()});
        // The lookup must lead back to the same entry, so every line of the table can be reached.
        EXPECT_EQ(platform::commandForKey(binding.key, binding.modifiers), binding.command);
    }
}

TEST(KeyBindingsTests, InterpretingSendsTheBoundCommandOnly)
{
    // Escape and Tab are bound, so they return true and are recorded in that order. X returns
    // false and sends nothing, which tells the caller that the key is still free to type its
    // letter.
    RecordingResponder responder;
    EXPECT_TRUE(platform::interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier), responder));
    EXPECT_TRUE(platform::interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier), responder));
    EXPECT_FALSE(platform::interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")), responder));
    EXPECT_EQ(responder.commands, (QStringList{QStringLiteral("cancelOperation:"), QStringLiteral("insertTab:")}));
}

} // namespace
