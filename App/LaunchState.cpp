#include "App/LaunchState.h"

#include "Platform/PropertyList.h"
#include "PlatformUI/RestorationCoder.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"

#include <QLoggingCategory>

namespace velloc {

using platform::Window;
using platform::WindowController;

Q_LOGGING_CATEGORY(lcLaunchState, "velloc.document")

namespace {

// What the controller encoded, in the form window restoration reads back from
// disk, so a controller restores the same values either way. Values no
// property list can hold are kept as they are: this state never leaves memory,
// and dropping the window would lose it.
QVariant archived(const QVariantMap& values)
{
    if (std::optional<QVariant> normalized = platform::PropertyList::normalized(values))
        return *normalized;
    qCInfo(lcLaunchState, "A window's restorable state holds values a property list cannot; they are kept as encoded.");
    return values;
}

// The window of the controller, when it has one, shown unless it is a tab the
// group does not show (showing a tab selects it). The platform's automatic
// tabbing stays out of it: the tabs to come back are the recorded ones.
void showWindows(const QList<QPointer<WindowController>>& controllers)
{
    for (const QPointer<WindowController>& controller : controllers) {
        if (!controller || !controller->isWindowLoaded())
            continue;
        Window* window = controller->window();
        if (window->selectedTabWindow() != window)
            continue;
        platform::withTabbingMode(window, platform::WindowTabbingMode::Disallowed, [&] { controller->showWindow(nullptr); });
    }
}

} // namespace

QString LaunchState::identifierForObject(const void* object)
{
    if (const auto it = registeredObjectIdentifiers.constFind(object); it != registeredObjectIdentifiers.cend())
        return it.value();
    const QString identifier = QString::number(++nextIdIndex);
    registeredObjectIdentifiers.insert(object, identifier);
    return identifier;
}

LaunchState LaunchState::capture(const QList<WindowController*>& controllers)
{
    LaunchState state;
    for (WindowController* controller : controllers) {
        if (!controller || !controller->isWindowLoaded())
            continue;
        Window* window = controller->window();
        platform::RestorationCoder coder;
        coder.encode(LaunchStateWindowFrameKey, window->stringWithSavedFrame());
        coder.encode(LaunchStateWindowIdKey, state.identifierForObject(window));
        if (window->isMinimized())
            coder.encode(LaunchStateWindowMiniaturizedKey, true);
        controller->encodeRestorableState(coder);
        state.windowArchives.append(archived(coder.values()));

        const platform::WindowTabGroup* group = window->tabGroup();
        const QList<Window*> tabs = window->tabbedWindows();
        if (!group || tabs.size() < 2)
            continue;
        const QString groupIdentifier = state.identifierForObject(group);
        if (state.windowGroups.contains(groupIdentifier))
            continue;
        QStringList identifiers;
        for (Window* tab : tabs)
            identifiers.append(state.identifierForObject(tab));
        state.windowGroups.insert(groupIdentifier, identifiers);
        if (Window* selected = window->selectedTabWindow())
            state.selectedWindows.insert(groupIdentifier, state.identifierForObject(selected));
    }
    return state;
}

void LaunchState::restore(const std::function<WindowController*()>& addWindowController) const
{
    // Only this restore's windows may join its tab groups.
    registeredWindows.clear();
    QList<QPointer<WindowController>> made;
    QList<QPointer<Window>> minimised;
    for (auto it = windowArchives.crbegin(); it != windowArchives.crend(); ++it) {
        const QVariant identifierValue = it->toMap().value(LaunchStateWindowIdKey);
        const QString identifier = identifierValue.metaType().id() == QMetaType::QString ? identifierValue.toString() : QString();
        if (it->metaType().id() != QMetaType::QVariantMap || identifier.isEmpty()) {
            qCWarning(lcLaunchState, "A window of the launch state cannot be read; it is not restored.");
            continue;
        }
        const QVariantMap archive = it->toMap();
        WindowController* controller = addWindowController ? addWindowController() : nullptr;
        if (!controller)
            continue;
        made.append(controller);
        // The window is loaded first, so the controller restores into it.
        Window* window = controller->window();
        // A window the platform tabbed on its own leaves that group before
        // anything places it (restoring the controller's state may), so the
        // group it left keeps its own frame.
        if (window && window->tabbedWindows().size() > 1)
            window->removeFromTabGroup();
        controller->restoreState(platform::RestorationCoder(archive));
        if (!window)
            continue;
        window->setFrameFromString(archive.value(LaunchStateWindowFrameKey).toString());
        registeredWindows.insert(identifier, window);
        if (archive.value(LaunchStateWindowMiniaturizedKey).toBool())
            minimised.append(window);
    }
    if (made.isEmpty()) {
        rebuildTabGroups();
        return;
    }
    showWindows(made);
    rebuildTabGroups();
    // Joining tabs reorders windows: shown again, the capture's front window ends in front.
    showWindows(made);
    for (const QPointer<Window>& window : std::as_const(minimised))
        if (window)
            window->showMinimized();
}

void LaunchState::rebuildTabGroups() const
{
    for (auto group = windowGroups.cbegin(); group != windowGroups.cend(); ++group) {
        Window* first = nullptr;
        for (const QString& identifier : group.value()) {
            Window* window = registeredWindows.value(identifier);
            if (!window)
                continue;
            if (!first) {
                first = window;
                continue;
            }
            // After the group's last tab, so the tabs keep their order.
            first->tabbedWindows().last()->addTabbedWindow(window, platform::WindowOrderingMode::Above);
        }
        if (!first)
            continue;
        Window* selected = registeredWindows.value(selectedWindows.value(group.key()));
        if (selected && selected != first->selectedTabWindow() && first->tabbedWindows().contains(selected))
            first->selectTab(selected);
    }
}

} // namespace velloc
