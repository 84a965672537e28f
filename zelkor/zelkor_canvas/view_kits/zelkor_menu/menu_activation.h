#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"

// What activating an item does, in one place, so that a click on its row, Enter in its menu
// and its keyboard shortcut agree.
namespace zelkor::menu {

// Writes the radio value into the group, runs `close` (which orders the menus shut), flushes
// the reactive runtime so that the effects of those writes run first, then runs the command.
void run_activation(const std::optional<reactive::RwSignal<std::size_t>>& radio_group,
                    std::size_t radio_value, const std::function<void()>& close,
                    const std::optional<MenuCommand>& command);

// run_activation for an item; a disabled item or a separator does nothing. Returns whether
// the item was activated.
bool activate_item(const MenuItem& item, const std::function<void()>& close);

// A shortcut acts without a menu: the radio value and the command, nothing while disabled.
bool activate_by_shortcut(const MenuItem& item);

}  // namespace zelkor::menu
