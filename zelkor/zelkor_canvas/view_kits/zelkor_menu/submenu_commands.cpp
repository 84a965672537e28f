/*
 * Keeps a navigation command queue in the UI context: queuing first removes any command of the
 * same variant alternative, and draining hands out the whole queue and leaves it empty.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_commands.h"

#include <algorithm>
#include <utility>

#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::menu {

namespace {

struct NavigationQueue {
    std::vector<NavigationCommand> queue;
};

std::vector<NavigationCommand>& command_queue() {
    return canvas::ui_context().part<NavigationQueue>().queue;
}

}  // namespace

void queue_command(NavigationCommand command) {
    auto& queue = command_queue();
    // Matching is by variant alternative, not by value: a FocusOpenMenu for menu 2 replaces one
    // queued for menu 0.
    std::erase_if(queue, [&](const NavigationCommand& queued) {
        return queued.kind.index() == command.kind.index();
    });
    queue.push_back(std::move(command));
}

std::vector<NavigationCommand> drain_commands() {
    return std::exchange(command_queue(), {});
}

std::size_t queued_command_count() {
    return command_queue().size();
}

}  // namespace zelkor::menu
