#pragma once

#include <cstdint>
#include <optional>

#include "zelkor/zelkor_reactive/signal.h"

// The one order to close every open menu: a signal of the UI context that the open menu surfaces
// follow. Anything that must close everything writes a reason into it.
namespace zelkor::menu {

enum class CloseAllReason : std::uint8_t {
    ClickOutside = 0,
    Escape = 1,
    // A popup closing for a reason of its caller's own; nothing in the kit raises it.
    Programmatic = 2,
    ItemActivated = 3,
};

using LightDismissSignal = reactive::RwSignal<std::optional<CloseAllReason>>;

// The context's signal, made (holding none) on the first call; the same signal afterwards.
LightDismissSignal get_or_create_light_dismiss_signal();
// The signal when it was made; never makes it.
std::optional<LightDismissSignal> get_light_dismiss_signal();
// Writes ClickOutside when the signal exists. No flush: readers run at the next one.
void trigger_click_outside_dismiss();
// Installs trigger_click_outside_dismiss as the view tree's click-outside callback.
void install_click_outside_dismiss();

namespace detail {
// Forgets the context's signal, as a new context would start; for test fixtures.
void reset_light_dismiss_signal();
}  // namespace detail

}  // namespace zelkor::menu
