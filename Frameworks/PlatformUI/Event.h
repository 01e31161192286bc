#pragma once
// Input events in the terms the program's commands use: modifier masks,
// characters with and without modifiers, function-key code points.
//
// The keyboard mapping: Command is Ctrl, Option is Alt, Control is the Meta
// (Super) key, Shift is Shift. setModifierMapping() changes it.

#include <QChar>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <Qt>

class QKeyEvent;
class QMouseEvent;
class QEvent;
class QWidget;

namespace platform {

enum EventModifierFlags : unsigned {
    AlphaShiftKeyMask = 1u << 16,
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    AlternateKeyMask = 1u << 19, // Option
    CommandKeyMask = 1u << 20,
    NumericPadKeyMask = 1u << 21,
    FunctionKeyMask = 1u << 23,
    DeviceIndependentModifierFlagsMask = 0xffff0000u,
};
// The four modifiers key equivalents compare.
inline constexpr unsigned KeyEquivalentModifiersMask = ShiftKeyMask | ControlKeyMask | AlternateKeyMask | CommandKeyMask;

// Code points of keys without a character.
enum FunctionKey : char16_t {
    UpArrowFunctionKey = 0xF700,
    DownArrowFunctionKey = 0xF701,
    LeftArrowFunctionKey = 0xF702,
    RightArrowFunctionKey = 0xF703,
    F1FunctionKey = 0xF704, // F1 … F35 follow in order
    InsertFunctionKey = 0xF727,
    DeleteFunctionKey = 0xF728,
    HomeFunctionKey = 0xF729,
    EndFunctionKey = 0xF72B,
    PageUpFunctionKey = 0xF72C,
    PageDownFunctionKey = 0xF72D,
};
// Characters of the other special keys.
inline constexpr char16_t EnterCharacter = 3;
inline constexpr char16_t TabCharacter = 9;
inline constexpr char16_t CarriageReturnCharacter = 13;
inline constexpr char16_t BackTabCharacter = 25;
inline constexpr char16_t EscapeCharacter = 27;
inline constexpr char16_t DeleteCharacter = 127; // the Backspace key

enum class EventType {
    None = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
};

struct ModifierMapping {
    Qt::KeyboardModifier command = Qt::ControlModifier;
    Qt::KeyboardModifier option = Qt::AltModifier;
    Qt::KeyboardModifier control = Qt::MetaModifier;
};
void setModifierMapping(const ModifierMapping& mapping);
ModifierMapping modifierMapping();

unsigned modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiersFromFlags(unsigned flags);

// The character a key gives without modifiers (Shift kept: letters are upper
// case when Shift is held), or a function-key code point; empty when the key
// has none (a lone modifier).
QString charactersIgnoringModifiersForKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
// The Qt key for a key-equivalent character (inverse of the above), 0 when none.
int qtKeyForCharacter(QChar character);

class Event {
public:
    Event() = default;
    static Event fromQKeyEvent(const QKeyEvent& event, QWidget* window = nullptr);
    static Event fromQMouseEvent(const QMouseEvent& event, QWidget* window = nullptr);
    // A made-up key event (for re-posted or synthesised commands).
    static Event keyEvent(EventType type, unsigned modifierFlags, const QString& characters,
                          const QString& charactersIgnoringModifiers, int keyCode = 0, bool isARepeat = false);

    EventType type() const { return type_; }
    bool isKeyEvent() const { return type_ == EventType::KeyDown || type_ == EventType::KeyUp; }
    unsigned modifierFlags() const { return modifierFlags_; }
    QString characters() const { return characters_; }
    QString charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
    int keyCode() const { return keyCode_; } // the Qt key
    bool isARepeat() const { return isARepeat_; }
    int clickCount() const { return clickCount_; }
    double timestamp() const { return timestamp_; } // seconds
    QPoint locationInWindow() const { return location_; }
    QWidget* window() const;
    bool isContextualClick() const; // right click, or Control-click

private:
    EventType type_ = EventType::None;
    unsigned modifierFlags_ = 0;
    QString characters_;
    QString charactersIgnoringModifiers_;
    int keyCode_ = 0;
    bool isARepeat_ = false;
    int clickCount_ = 0;
    double timestamp_ = 0;
    QPoint location_;
    QPointer<QWidget> window_;
};

// A key equivalent in comparable form: one lower-case (unshifted) character
// and the four modifier bits, Shift included when the written form implied it
// ("N" is Shift-n, "{" is Shift-[ on the keyboards we map).
struct KeyEquivalent {
    QChar character;
    unsigned modifiers = 0;
    bool isEmpty() const { return character.isNull(); }
    bool operator==(const KeyEquivalent& other) const = default;

    static KeyEquivalent fromItem(const QString& keyEquivalent, unsigned modifierMask);
    static KeyEquivalent fromEvent(const Event& event);
    // Human-readable form for menus ("Ctrl+Shift+N").
    QString displayText() const;
};

} // namespace platform
