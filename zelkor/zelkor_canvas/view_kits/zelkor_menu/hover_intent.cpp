/*
 * Keeps a clock for menu hover delays in the current UI context, plus a small state machine that
 * turns hover starts into submenu commands. on_item_hover_start moves the manager to PendingOpen,
 * stamped with the menu clock, and emits a cancel or a close for whatever it displaces. tick,
 * called again and again, then emits OpenSubmenu once the delay has passed. In the shown code the
 * manager reaches Open only when the caller passes it to set_state.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/hover_intent.h"

#include <fmt/format.h>

#include <utility>

#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::menu {

namespace {

// The clock the menus of the UI context read; none reads the steady clock.
struct MenuClockSlot {
    MenuClock clock;
};

MenuClock& clock_slot() {
    // The slot lives in the current UI context, so set_menu_clock and menu_clock_now must run
    // under the same context to share a clock.
    return canvas::ui_context().part<MenuClockSlot>().clock;
}

}  // namespace

void set_menu_clock(MenuClock clock) {
    clock_slot() = std::move(clock);
}

std::chrono::steady_clock::time_point menu_clock_now() {
    const MenuClock& clock = clock_slot();
    // An empty std::function means no clock was installed, so the steady clock is read instead.
    return clock ? clock() : std::chrono::steady_clock::now();
}

std::string debug(const HoverIntentCommand& command) {
    using C = HoverIntentCommand;
    if (const auto* open = std::get_if<C::OpenSubmenu>(&command.kind)) {
        return fmt::format("OpenSubmenu {{ item_id: {}, parent_menu_id: {} }}",
                           canvas::debug(open->item_id), canvas::debug(open->parent_menu_id));
    }
    if (const auto* close = std::get_if<C::CloseSubmenu>(&command.kind)) {
        return fmt::format("CloseSubmenu {{ item_id: {} }}", canvas::debug(close->item_id));
    }
    return fmt::format("CancelPendingOpen {{ item_id: {} }}",
                       canvas::debug(std::get<C::CancelPendingOpen>(command.kind).item_id));
}

std::vector<HoverIntentCommand> HoverIntentManager::on_item_hover_start(
    canvas::ViewId item_id, canvas::ViewId parent_menu_id) {
    std::vector<HoverIntentCommand> commands;
    const PendingOpen next{item_id, parent_menu_id, menu_clock_now()};
    if (const auto* pending = std::get_if<PendingOpen>(&state_)) {
        // Hovering the pending row again keeps the first timestamp, so the delay does not restart.
        if (pending->item_id == item_id) return commands;
        commands.push_back({HoverIntentCommand::CancelPendingOpen{pending->item_id}});
    } else if (const auto* open = std::get_if<Open>(&state_)) {
        // Hovering the row whose submenu is open emits nothing and leaves it open.
        if (open->item_id == item_id) return commands;
        commands.push_back({HoverIntentCommand::CloseSubmenu{open->item_id}});
    }
    state_ = next;
    return commands;
}

std::vector<HoverIntentCommand> HoverIntentManager::tick() const {
    const auto* pending = std::get_if<PendingOpen>(&state_);
    // Example: hovered at t, a tick at t+100ms returns nothing, and every tick from t+150ms
    // returns OpenSubmenu.
    if (!pending || menu_clock_now() - pending->since < OPEN_DELAY) return {};
    return {{HoverIntentCommand::OpenSubmenu{pending->item_id, pending->parent_menu_id}}};
}

}  // namespace zelkor::menu
