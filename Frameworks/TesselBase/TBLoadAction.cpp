/*
 * Collects callbacks until one invocation sorts and runs them, after which new registrations run
 * directly on the registering thread. A locked registry holds the pending list and the flag that
 * separates the two phases. Callbacks run outside the lock.
 */
#include "TesselBase/TBLoadAction.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcLoadActions, "velloc.loadactions")

namespace {

struct LoadAction {
    QByteArray name;
    int priority = 0;
    unsigned sequence = 0;
    std::function<void()> action;
};

// Function-local statics: registrations come from other files' static
// initialisers, which may run before this file's.
struct Registry {
    std::recursive_mutex mutex;
    std::vector<LoadAction> actions;
    unsigned nextSequence = 0;
    bool invoked = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void run(const LoadAction& action)
{
    try {
        // Exceptions stop here, so one failing action does not keep the rest from running.
        action.action();
    } catch (const std::exception& e) {
        qCCritical(lcLoadActions) << "Load action" << action.name << "failed:" << e.what();
    } catch (...) {
        qCCritical(lcLoadActions) << "Load action" << action.name << "failed";
    }
}

} // namespace

void TBRegisterLoadAction(const char* name, std::function<void()> action, int priority)
{
    if (!action)
        return;
    Registry& r = registry();
    LoadAction entry {QByteArray(name ? name : ""), priority, 0, std::move(action)};
    {
        std::lock_guard lock(r.mutex);
        entry.sequence = r.nextSequence++;
        if (!r.invoked) {
            r.actions.push_back(std::move(entry));
            return;
        }
    }
    // An action registered by a running action gets here and finishes before the remainder of the
    // batch.
    run(entry);
}

void TBInvokeRegisteredLoadActions()
{
    Registry& r = registry();
    std::vector<LoadAction> actions;
    {
        std::lock_guard lock(r.mutex);
        if (r.invoked)
            return;
        // Flag and list change under one lock, so a concurrent registration either joins this
        // batch or runs itself. An action that calls this function again returns above.
        r.invoked = true;
        actions.swap(r.actions);
    }
    std::sort(actions.begin(), actions.end(), [](const LoadAction& a, const LoadAction& b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (a.name != b.name)
            return a.name < b.name;
        // std::sort does not keep equal elements in order, so the sequence number decides between
        // them.
        return a.sequence < b.sequence;
    });
    for (const LoadAction& action : actions)
        run(action);
}

bool TBHaveInvokedRegisteredLoadActions()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.invoked;
}
