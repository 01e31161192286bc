/*
 * Translates Qt key and mouse events into the program's own Event values, and reduces menu
 * shortcuts and typed keys to one comparable form. Modifier conversion in both directions goes
 * through a single process-wide ModifierMapping, so changing it affects later conversions but not
 * the flags already stored in an Event. Key events become characters or function-key code points,
 * which KeyEquivalent folds to an unshifted character plus modifier bits, so that an item and an
 * event can be compared with ==.
 */
#include "PlatformUI/Event.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {

ModifierMapping& mapping()
{
    static ModifierMapping m;
    return m;
}

struct KeyChar {
    int key;
    char16_t character;
};

// Keys without a printable character, in both directions.
constexpr KeyChar specialKeys[] = {
    {Qt::Key_Up, UpArrowFunctionKey},
    {Qt::Key_Down, DownArrowFunctionKey},
    {Qt::Key_Left, LeftArrowFunctionKey},
    {Qt::Key_Right, RightArrowFunctionKey},
    {Qt::Key_Insert, InsertFunctionKey},
    {Qt::Key_Delete, DeleteFunctionKey},
    {Qt::Key_Home, HomeFunctionKey},
    {Qt::Key_End, EndFunctionKey},
    {Qt::Key_PageUp, PageUpFunctionKey},
    {Qt::Key_PageDown, PageDownFunctionKey},
    {Qt::Key_Return, CarriageReturnCharacter},
    {Qt::Key_Enter, EnterCharacter},
    {Qt::Key_Tab, TabCharacter},
    {Qt::Key_Backtab, BackTabCharacter},
    {Qt::Key_Escape, EscapeCharacter},
    {Qt::Key_Backspace, DeleteCharacter},
};

// Shifted symbols of the keyboards we map, and the key they are on.
constexpr std::pair<char16_t, char16_t> shiftedSymbols[] = {
    {u'{', u'['}, {u'}', u']'}, {u'|', u'\\'}, {u':', u';'}, {u'"', u'\''}, {u'<', u','},
    {u'>', u'.'}, {u'?', u'/'}, {u'~', u'`'}, {u'!', u'1'}, {u'@', u'2'}, {u'#', u'3'},
    {u'$', u'4'}, {u'%', u'5'}, {u'^', u'6'}, {u'&', u'7'}, {u'*', u'8'}, {u'(', u'9'},
    {u')', u'0'}, {u'_', u'-'}, {u'+', u'='},
};

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Folds a written or typed character into (unshifted character, Shift bit).
std::pair<QChar, unsigned> unshift(QChar c)
{
    // Without this folding, an item written as N and one written as n with the Shift bit would
    // compare as different.
    if (c.isLetter() && c.isUpper())
        return {c.toLower(), ShiftKeyMask};
    for (auto [shifted, plain] : shiftedSymbols)
        if (c == QChar(shifted))
            return {QChar(plain), ShiftKeyMask};
    if (c.isLetter())
        return {c.toLower(), 0};
    return {c, 0};
}

} // namespace

void setModifierMapping(const ModifierMapping& m) { mapping() = m; }
ModifierMapping modifierMapping() { return mapping(); }

unsigned modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    const ModifierMapping& m = mapping();
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftKeyMask;
    // The roles are tested independently, so two of them mapped to the same Qt modifier set both
    // flags.
    if (modifiers & m.command)
        flags |= CommandKeyMask;
    if (modifiers & m.option)
        flags |= AlternateKeyMask;
    if (modifiers & m.control)
        flags |= ControlKeyMask;
    if (modifiers & Qt::KeypadModifier)
        flags |= NumericPadKeyMask;
    return flags;
}

Qt::KeyboardModifiers qtModifiersFromFlags(unsigned flags)
{
    const ModifierMapping& m = mapping();
    Qt::KeyboardModifiers modifiers;
    if (flags & ShiftKeyMask)
        modifiers |= Qt::ShiftModifier;
    if (flags & CommandKeyMask)
        modifiers |= m.command;
    if (flags & AlternateKeyMask)
        modifiers |= m.option;
    if (flags & ControlKeyMask)
        modifiers |= m.control;
    if (flags & NumericPadKeyMask)
        modifiers |= Qt::KeypadModifier;
    return modifiers;
}

QString charactersIgnoringModifiersForKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (isModifierKey(key))
        return {};
    // These keys lie outside the ASCII range of Qt key codes and their text is empty or a control
    // character, so they have to be resolved from the table.
    for (const KeyChar& k : specialKeys)
        if (k.key == key)
            return QString(QChar(k.character));
    // Qt numbers F1 to F35 consecutively, as do the code points: F5 is 4 past F1 and gives 0xF704
    // + 4 = 0xF708.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QString(QChar(char16_t(F1FunctionKey + (key - Qt::Key_F1))));
    // Qt names letter keys by their upper-case code whatever Shift does, so the case has to come
    // from the modifiers. Caps Lock plays no part.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c = QChar(char16_t(key));
        return QString((modifiers & Qt::ShiftModifier) ? c : c.toLower());
    }
    if (key > 0 && key < 0x7f)
        return QString(QChar(char16_t(key)));
    // Keys beyond ASCII: the text without control characters.
    if (!text.isEmpty() && text.at(0).isPrint())
        return text;
    if (key > 0 && key < 0x110000 && QChar::isPrint(char32_t(key)))
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
    return {};
}

int qtKeyForCharacter(QChar c)
{
    for (const KeyChar& k : specialKeys)
        if (QChar(k.character) == c)
            return k.key;
    const char16_t u = c.unicode();
    // 35 code points from 0xF704 end at 0xF726, just below InsertFunctionKey at 0xF727, so the
    // ranges don't overlap.
    if (u >= F1FunctionKey && u < F1FunctionKey + 35)
        return Qt::Key_F1 + (u - F1FunctionKey);
    // Qt's letter keys are upper case, so n and N both give Key_N; the Shift state is lost here
    // and has to travel in the modifiers.
    if (c.isLetter())
        return c.toUpper().unicode();
    if (u > 0x20 && u < 0x7f)
        return u;
    if (u == u' ')
        return Qt::Key_Space;
    return c.isPrint() ? int(u) : 0;
}

Event Event::fromQKeyEvent(const QKeyEvent& e, QWidget* window)
{
    Event event;
    event.type_ = e.type() == QEvent::KeyRelease ? EventType::KeyUp : EventType::KeyDown;
    event.modifierFlags_ = modifierFlagsFromQt(e.modifiers());
    event.charactersIgnoringModifiers_ = charactersIgnoringModifiersForKey(e.key(), e.modifiers(), e.text());
    const QString text = e.text();
    // With Ctrl held Qt usually delivers a control character as text, such as 0x03 for Ctrl+C; the
    // event then reports c in both character fields.
    event.characters_ = (!text.isEmpty() && text.at(0).isPrint()) ? text : event.charactersIgnoringModifiers_;
    event.keyCode_ = e.key();
    event.isARepeat_ = e.isAutoRepeat();
    event.timestamp_ = double(e.timestamp()) / 1000.0;
    event.window_ = window;
    return event;
}

Event Event::fromQMouseEvent(const QMouseEvent& e, QWidget* window)
{
    Event event;
    // On release the button has already left buttons(), so button() has to be checked too. Because
    // buttons() counts as well, a left press while the right button is down is reported as a right
    // press.
    const bool right = e.button() == Qt::RightButton || (e.buttons() & Qt::RightButton);
    const bool other = e.button() == Qt::MiddleButton;
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        event.type_ = right ? EventType::RightMouseDown : other ? EventType::OtherMouseDown : EventType::LeftMouseDown;
        break;
    case QEvent::MouseButtonRelease:
        event.type_ = right ? EventType::RightMouseUp : other ? EventType::OtherMouseUp : EventType::LeftMouseUp;
        break;
    case QEvent::MouseMove:
        // A move has no button() of its own, so a drag is recognised from the buttons held. Moves
        // with only the right or middle button down count as MouseMoved.
        event.type_ = (e.buttons() & Qt::LeftButton) ? EventType::LeftMouseDragged : EventType::MouseMoved;
        break;
    default:
        break;
    }
    event.modifierFlags_ = modifierFlagsFromQt(e.modifiers());
    event.clickCount_ = e.type() == QEvent::MouseButtonDblClick ? 2 : 1;
    event.timestamp_ = double(e.timestamp()) / 1000.0;
    event.window_ = window;
    // Global coordinates make the result relative to window even when the event arrived at a child
    // widget. Without a window the location stays (0, 0).
    if (window)
        event.location_ = window->mapFromGlobal(e.globalPosition().toPoint());
    return event;
}

Event Event::keyEvent(EventType type, unsigned modifierFlags, const QString& characters,
                      const QString& charactersIgnoringModifiers, int keyCode, bool isARepeat)
{
    Event event;
    event.type_ = type;
    event.modifierFlags_ = modifierFlags;
    event.characters_ = characters;
    event.charactersIgnoringModifiers_ = charactersIgnoringModifiers;
    // A keyCode of 0 asks for the key to be derived from the first unmodified character: n gives
    // Key_N, an empty string gives 0.
    event.keyCode_ = keyCode ? keyCode : (charactersIgnoringModifiers.isEmpty() ? 0 : qtKeyForCharacter(charactersIgnoringModifiers.at(0)));
    event.isARepeat_ = isARepeat;
    return event;
}

QWidget* Event::window() const { return window_; }

bool Event::isContextualClick() const
{
    // ControlKeyMask follows the modifier mapping, so with the default one it is Meta-click, not
    // Ctrl-click, that counts.
    return type_ == EventType::RightMouseDown || (type_ == EventType::LeftMouseDown && (modifierFlags_ & ControlKeyMask));
}

KeyEquivalent KeyEquivalent::fromItem(const QString& keyEquivalent, unsigned modifierMask)
{
    if (keyEquivalent.isEmpty())
        return {};
    auto [c, shift] = unshift(keyEquivalent.at(0));
    return {c, (modifierMask & KeyEquivalentModifiersMask) | shift};
}

KeyEquivalent KeyEquivalent::fromEvent(const Event& event)
{
    const QString chars = event.charactersIgnoringModifiers();
    if (chars.isEmpty())
        return {};
    auto [c, shift] = unshift(chars.at(0));
    // The mask drops the keypad flag, so a digit on the keypad matches the same digit on the main
    // row.
    return {c, (event.modifierFlags() & KeyEquivalentModifiersMask) | shift};
}

QString KeyEquivalent::displayText() const
{
    if (isEmpty())
        return {};
    const int key = qtKeyForCharacter(character);
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(qtModifiersFromFlags(modifiers), Qt::Key(key))).toString(QKeySequence::NativeText);
}

} // namespace platform
