#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// Turns a popup's selection moves into delayed submenu openings. The delay is measured against
// the menu clock each time the popup paints, so no timer runs.
namespace zelkor::menu {

using MenuClock = std::function<std::chrono::steady_clock::time_point()>;

// The clock hover delays are measured with on this thread; the steady clock when none is set.
// Tests install the clock their frame driver runs on.
void set_menu_clock(MenuClock clock);
std::chrono::steady_clock::time_point menu_clock_now();

struct HoverIntentCommand {
    struct OpenSubmenu {
        canvas::ViewId item_id;
        canvas::ViewId parent_menu_id;
        friend bool operator==(const OpenSubmenu&, const OpenSubmenu&) = default;
    };
    struct CloseSubmenu {
        canvas::ViewId item_id;
        friend bool operator==(const CloseSubmenu&, const CloseSubmenu&) = default;
    };
    struct CancelPendingOpen {
        canvas::ViewId item_id;
        friend bool operator==(const CancelPendingOpen&, const CancelPendingOpen&) = default;
    };
    std::variant<OpenSubmenu, CloseSubmenu, CancelPendingOpen> kind;
    friend bool operator==(const HoverIntentCommand&, const HoverIntentCommand&) = default;
};

// OpenSubmenu { item_id: ViewId(3v1), parent_menu_id: ViewId(1v1) }
std::string debug(const HoverIntentCommand& command);

class HoverIntentManager {
public:
    struct Idle {};
    struct PendingOpen {
        canvas::ViewId item_id;
        canvas::ViewId parent_menu_id;
        std::chrono::steady_clock::time_point since;
    };
    struct Open {
        canvas::ViewId item_id;
    };
    using State = std::variant<Idle, PendingOpen, Open>;

    static constexpr std::chrono::milliseconds OPEN_DELAY{150};

    // The selection landed on the row `item_id` of the menu `parent_menu_id`.
    std::vector<HoverIntentCommand> on_item_hover_start(canvas::ViewId item_id,
                                                        canvas::ViewId parent_menu_id);
    // OpenSubmenu once the delay has passed in PendingOpen, on every tick until the state
    // changes.
    std::vector<HoverIntentCommand> tick() const;

    const State& state() const { return state_; }
    void set_state(State state) { state_ = std::move(state); }

private:
    State state_ = Idle{};
};

}  // namespace zelkor::menu
