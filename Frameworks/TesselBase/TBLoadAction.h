#pragma once
// Load actions: set-up that a source file registers at static-initialisation
// time (preference defaults, registrations) and that main() runs once, after
// the application object exists, with TBInvokeRegisteredLoadActions().
//
//   TB_LOAD_ACTION(RegisterOutlinePreferences) { VLPreference::registerDefaults({...}); }
//
// Order: by priority (lower first), then by name, then by registration.

#include <functional>

// Default priority of TB_LOAD_ACTION.
inline constexpr int TBLoadActionDefaultPriority = 0;

void TBRegisterLoadAction(const char* name, std::function<void()> action, int priority = TBLoadActionDefaultPriority);

// Runs every registered action once, in order; later calls do nothing. An
// action registered after this has run (a library loaded late) runs at once.
void TBInvokeRegisteredLoadActions();
bool TBHaveInvokedRegisteredLoadActions();

namespace tb_detail {
struct LoadActionRegistrar {
    LoadActionRegistrar(const char* name, void (*action)(), int priority) { TBRegisterLoadAction(name, action, priority); }
};
} // namespace tb_detail

#define TB_LOAD_ACTION_WITH_PRIORITY(name, priority)                                                       \
    static void tb_load_action_##name();                                                                   \
    static const ::tb_detail::LoadActionRegistrar tb_load_action_registrar_##name(#name, &tb_load_action_##name, \
                                                                                  (priority));            \
    static void tb_load_action_##name()

#define TB_LOAD_ACTION(name) TB_LOAD_ACTION_WITH_PRIORITY(name, TBLoadActionDefaultPriority)
