#pragma once

#include <cstddef>
#include <variant>
#include <vector>

// Navigation orders the menu bar leaves for the open menu.
namespace zelkor::menu {

struct NavigationCommand {
    // Down was pressed on the bar while its menu of this index is open.
    struct FocusOpenMenu {
        std::size_t menu_index = 0;
        friend bool operator==(const FocusOpenMenu&, const FocusOpenMenu&) = default;
    };
    std::variant<FocusOpenMenu> kind;
    friend bool operator==(const NavigationCommand&, const NavigationCommand&) = default;
};

// Queues a command for this thread. Only the newest order of a kind means anything, so it
// replaces a queued one of the same kind: the queue never holds more than one per kind, even
// when nobody drains it.
void queue_command(NavigationCommand command);
// Takes every queued command, oldest first, and leaves the queue empty.
std::vector<NavigationCommand> drain_commands();
std::size_t queued_command_count();

}  // namespace zelkor::menu
