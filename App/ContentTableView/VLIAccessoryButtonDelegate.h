#pragma once
// What accessory buttons and the status circle tell the row cell that owns
// them; apart from the buttons, so a cell class can adopt them without
// including the buttons.

#include <QString>

namespace velloc {

class VLIAccessoryButton;
class VLIStatusCircleButton;

class VLIAccessoryButtonDelegate {
public:
    virtual ~VLIAccessoryButtonDelegate() = default;
    virtual void accessoryButtonDidBecomeFirstResponder(VLIAccessoryButton*, bool /*accepted*/) {}
    virtual void accessoryButtonDidResignFirstResponder(VLIAccessoryButton*, bool /*accepted*/) {}
    // True when handled.
    virtual bool accessoryButtonDoCommandBySelector(VLIAccessoryButton*, const QString& /*selector*/) { return false; }
};

class VLIStatusCircleButtonDelegate {
public:
    virtual ~VLIStatusCircleButtonDelegate() = default;
    virtual void accessoryButtonPressed(VLIStatusCircleButton* button) = 0;
};

} // namespace velloc
