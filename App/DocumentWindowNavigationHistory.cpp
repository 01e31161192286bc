#include "App/DocumentWindowNavigationHistory.h"

#include <utility>

namespace velloc {

void DocumentWindowNavigationHistory::push(std::deque<QVariantMap>& stack, QVariantMap state)
{
    stack.push_back(std::move(state));
    while (stack.size() > size_t(MaximumNodeCount))
        stack.pop_front();
}

void DocumentWindowNavigationHistory::updateHistory(DocumentWindowNavigationHost& window)
{
    if (performingHistoryNavigation_)
        return;
    QVariantMap state = window.navigationState();
    const QString event = window.currentEventIdentity();
    // Every recording while one event is handled replaces that event's step
    // (recordings outside any event count as one event).
    if (event == lastUpdateEvent_ && !nodes_.empty())
        nodes_.pop_back();
    else
        lastUpdateEvent_ = event;
    push(nodes_, std::move(state));
    forwardNodes_.clear();
}

void DocumentWindowNavigationHistory::recordNavigationHistoryIfChanged(DocumentWindowNavigationHost& window)
{
    if (nodes_.empty()) {
        updateHistory(window);
        return;
    }
    QVariantMap state = window.navigationState();
    if (state == nodes_.back())
        return;
    push(nodes_, std::move(state));
    forwardNodes_.clear();
}

void DocumentWindowNavigationHistory::goBack(DocumentWindowNavigationHost& window)
{
    if (!canGoBack())
        return;
    nodes_.back() = window.navigationState();
    push(forwardNodes_, std::move(nodes_.back()));
    nodes_.pop_back();
    apply(window, nodes_.back());
}

void DocumentWindowNavigationHistory::goForward(DocumentWindowNavigationHost& window)
{
    if (!canGoForward())
        return;
    if (!nodes_.empty())
        nodes_.back() = window.navigationState();
    push(nodes_, std::move(forwardNodes_.back()));
    forwardNodes_.pop_back();
    apply(window, nodes_.back());
}

void DocumentWindowNavigationHistory::apply(DocumentWindowNavigationHost& window, const QVariantMap& state)
{
    // A copy: what the window does while it restores may not touch the stacks,
    // but the state must outlive any change to them all the same.
    const QVariantMap target = state;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{performingHistoryNavigation_};
    performingHistoryNavigation_ = true;
    window.setNavigationState(target);
}

} // namespace velloc
