/*
 * Keeps one process-wide state holding the desktop's appearance, the application's optional
 * choice, a stack of drawing scopes and the observers. Both setters note the effective appearance,
 * store their input and let changeFrom() compare the two, so announcements follow the result and
 * not the input. Drawing scopes affect only currentDrawingAppearance() and announce nothing.
 */
#include "TesselAppKit/TAAppearanceMode.h"

#include "Platform/NotificationCenter.h"

#include <memory>
#include <vector>

namespace {

struct State {
    TAAppearanceName system = TAAppearanceName::Light;
    std::optional<TAAppearanceName> application;
    std::vector<TAAppearanceName> drawingScopes;
    std::vector<std::shared_ptr<TAAppearanceMode::Observer>> observers;
};

// Kept for the process: observers may let go of their tokens during exit.
State& state()
{
    static State* const s = new State;
    return *s;
}

TAAppearanceName effective(const State& s) { return s.application.value_or(s.system); }

// The caller must read `before` ahead of its change. With the application's choice at Dark, a
// desktop going from Light to Dark gives Dark both times and ends here.
void changeFrom(TAAppearanceName before)
{
    const TAAppearanceName now = effective(state());
    if (now == before)
        return;
    // A copy: an observer may add or remove observers.
    const auto observers = state().observers;
    // An observer removed by an earlier one in this loop is still in the copy, but its shared
    // function is empty by then and is skipped.
    for (const auto& observer : observers)
        if (*observer)
            (*observer)(now);
    platform::NotificationCenter::defaultCenter().postNotification(TAAppearanceValuesDidChangeNotification);
}

} // namespace

TAAppearanceName TAAppearanceMode::systemAppearance() { return state().system; }

void TAAppearanceMode::setSystemAppearance(TAAppearanceName appearance)
{
    const TAAppearanceName before = effectiveAppearance();
    state().system = appearance;
    changeFrom(before);
}

std::optional<TAAppearanceName> TAAppearanceMode::applicationAppearance() { return state().application; }

void TAAppearanceMode::setApplicationAppearance(std::optional<TAAppearanceName> appearance)
{
    const TAAppearanceName before = effectiveAppearance();
    state().application = appearance;
    changeFrom(before);
}

TAAppearanceName TAAppearanceMode::effectiveAppearance() { return effective(state()); }

platform::ObservationToken TAAppearanceMode::addEffectiveAppearanceObserver(Observer observer)
{
    auto entry = std::make_shared<Observer>(std::move(observer));
    state().observers.push_back(entry);
    std::weak_ptr<Observer> weak = entry;
    return platform::ObservationToken([weak] {
        auto& observers = state().observers;
        // The weak pointer no longer locks once the entry is gone, so running this again does
        // nothing.
        if (auto locked = weak.lock()) {
            *locked = nullptr;
            std::erase(observers, locked);
        }
    });
}

TAAppearanceName TAAppearanceMode::currentDrawingAppearance()
{
    const State& s = state();
    return s.drawingScopes.empty() ? effective(s) : s.drawingScopes.back();
}

TAAppearanceMode::DrawingScope::DrawingScope(TAAppearanceName appearance) { state().drawingScopes.push_back(appearance); }

// Removes whatever scope is last, so scopes must end in the reverse order of their creation.
TAAppearanceMode::DrawingScope::~DrawingScope() { state().drawingScopes.pop_back(); }

void TAAppearanceMode::resetForTesting()
{
    state().drawingScopes.clear();
    // Each step announces separately: from a Dark desktop with Light chosen, observers hear Dark
    // here, then Light from the next line.
    setApplicationAppearance(std::nullopt);
    setSystemAppearance(TAAppearanceName::Light);
}
