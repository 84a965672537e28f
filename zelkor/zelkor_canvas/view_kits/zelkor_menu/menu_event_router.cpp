/*
 * Keeps one light-dismiss signal per UI context, in a slot stored as a part of that context. The
 * signal is made on the first get_or_create call and shared afterwards. The click-outside callback
 * writes into it only once someone has made it, and the test reset empties the slot so the next
 * request builds a fresh signal.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"

#include <functional>
#include <memory>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::menu {

namespace {

struct LightDismissSlot {
    base::SharedCell<std::optional<LightDismissSignal>> signal;
};

base::SharedCell<std::optional<LightDismissSignal>>& slot() {
    return canvas::ui_context().part<LightDismissSlot>().signal;
}

}  // namespace

LightDismissSignal get_or_create_light_dismiss_signal() {
    // The mutable borrow spans both the emptiness check and the assignment, so creation and use
    // happen under one borrow.
    auto held = slot().borrow_mut();
    if (!*held) *held = reactive::create_signal<std::optional<CloseAllReason>>(std::nullopt);
    return **held;
}

std::optional<LightDismissSignal> get_light_dismiss_signal() {
    return *slot().borrow();
}

void trigger_click_outside_dismiss() {
    if (const std::optional<LightDismissSignal> signal = get_light_dismiss_signal()) {
        signal->set(CloseAllReason::ClickOutside);
    }
}

void install_click_outside_dismiss() {
    canvas::register_click_outside_dismiss_callback(
        std::make_shared<std::function<void()>>(trigger_click_outside_dismiss));
}

namespace detail {
void reset_light_dismiss_signal() {
    slot().set(std::nullopt);
}
}  // namespace detail

}  // namespace zelkor::menu
