#pragma once
// The window of every database window. Beyond the platform window it
// - declines Ctrl+Shift+[ and Ctrl+Shift+] before any view of the window sees
//   them, so they always reach the main menu (Show Previous Tab, Show Next Tab);
// - marks its own layout passes (isPerformingLayout);
// - runs a modal session for a popover shown from it: while the popover is
//   open the rest of the window takes no clicks, keys or key equivalents. The
//   session does not block the caller (no nested event loop): it ends, and
//   the completion runs, when the popover closes.

#include "Platform/ObservationToken.h"
#include "PlatformUI/Window.h"

#include <QPointer>
#include <functional>

namespace platform {
class Popover;
}

namespace velloc {

class DocumentWindow : public platform::Window {
    Q_OBJECT
public:
    explicit DocumentWindow(QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // The window of a widget, when it is a DocumentWindow.
    static DocumentWindow* documentWindowForWidget(const QWidget* widget);

    bool performKeyEquivalent(const platform::Event& event) override;

    // Runs the window's pending layout now; isPerformingLayout is true meanwhile
    // (and during every layout pass of the window's own).
    void layoutIfNeeded();
    bool isPerformingLayout() const { return performingLayout_ > 0; }

    // Starts a modal session for `popover`, which must be shown with its
    // content in a window; false, changing nothing (and running no completion),
    // while a session runs or when the popover is not shown. The completion
    // runs once the popover has closed and the session has ended.
    bool runModalSessionForPopover(platform::Popover* popover, std::function<void()> completion = {});
    bool isRunningModalPopover() const { return runningModalPopover_; }
    // The popover of the running session.
    platform::Popover* modalPopover() const;

    // What identifies the window to accessibility tools: its window number.
    int accessibilityIdentifier() const { return windowNumber(); }

protected:
    bool event(QEvent* event) override;

private:
    class ModalSessionFilter;
    void endModalSession();

    int performingLayout_ = 0;
    bool runningModalPopover_ = false;
    QPointer<platform::Popover> modalPopover_;
    ModalSessionFilter* modalFilter_ = nullptr;
    platform::ObservationToken popoverClosing_;
    QMetaObject::Connection popoverDestroyed_;
    std::function<void()> modalCompletion_;
};

} // namespace velloc
