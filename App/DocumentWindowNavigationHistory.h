#pragma once
// A database window's back and forward history: two stacks of the window's
// navigation states (the same dictionaries undo records around an edit: the
// perspective, the sidebar's and the content's selection, the focus and the
// search). The history records nothing on its own: the window tells it when
// a navigation happened and it asks the window for the current state and to
// apply a stored one. It is not saved; a reopened window starts afresh.

#include "PlatformUI/MenuDescription.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <deque>

namespace velloc {

// What the history needs of its window.
class DocumentWindowNavigationHost {
public:
    virtual ~DocumentWindowNavigationHost() = default;
    // The window's navigation state now, as a property-list dictionary.
    virtual QVariantMap navigationState() = 0;
    // Brings the window to a state answered earlier by navigationState(). The
    // state may name perspectives or objects that are gone: the window
    // applies what it still can.
    virtual void setNavigationState(const QVariantMap& state) = 0;
    // Names the input event being handled, so the recordings one event makes
    // (a click that changes the tab and then the selection) leave one step.
    // Empty: no event.
    virtual QString currentEventIdentity() const = 0;
};

class DocumentWindowNavigationHistory {
public:
    // Each stack keeps at most this many states; the oldest go first.
    static constexpr int MaximumNodeCount = 100;

    DocumentWindowNavigationHistory() = default;
    DocumentWindowNavigationHistory(const DocumentWindowNavigationHistory&) = delete;
    DocumentWindowNavigationHistory& operator=(const DocumentWindowNavigationHistory&) = delete;

    // Records the window's current state as a navigation: a new step, or, for
    // another recording while the same event is handled, in place of that
    // event's step. Empties the forward stack. Ignored while a stored state
    // is being applied.
    void updateHistory(DocumentWindowNavigationHost& window);
    // Records the current state only when it differs from the current step
    // (before a perspective switch, so the place being left can be gone back to).
    void recordNavigationHistoryIfChanged(DocumentWindowNavigationHost& window);

    bool canGoBack() const { return nodes_.size() > 1; }
    bool canGoForward() const { return !forwardNodes_.empty(); }
    // Both first store the window's current state over the current step, so
    // coming back shows the window as it is now. Nothing happens when there
    // is nowhere to go.
    void goBack(DocumentWindowNavigationHost& window);
    void goForward(DocumentWindowNavigationHost& window);

    bool isPerformingHistoryNavigation() const { return performingHistoryNavigation_; }

    // The back stack (its last state is the current position) and the forward
    // stack (its last state is where Forward leads).
    const std::deque<QVariantMap>& nodes() const { return nodes_; }
    const std::deque<QVariantMap>& forwardNodes() const { return forwardNodes_; }

private:
    static void push(std::deque<QVariantMap>& stack, QVariantMap state);
    void apply(DocumentWindowNavigationHost& window, const QVariantMap& state);

    std::deque<QVariantMap> nodes_;
    std::deque<QVariantMap> forwardNodes_;
    bool performingHistoryNavigation_ = false;
    QString lastUpdateEvent_;
};

// Adds Back (Ctrl+[) and Forward (Ctrl+]) to the View menu of a main-menu
// description; the window's history validates them.
void addNavigationMenuItems(QList<platform::MenuItemDescription>& menus);

} // namespace velloc
