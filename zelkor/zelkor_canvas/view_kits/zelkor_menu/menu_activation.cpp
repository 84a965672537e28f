/*
 * Activation rejects separators and disabled items, then does the radio write, the close, the
 * flush and the command, in that order.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_activation.h"

#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::menu {

void run_activation(const std::optional<reactive::RwSignal<std::size_t>>& radio_group,
                    std::size_t radio_value, const std::function<void()>& close,
                    const std::optional<MenuCommand>& command) {
    if (radio_group) radio_group->set(radio_value);
    if (close) close();
    reactive::flush_sync();
    if (command) command->execute();
}

bool activate_item(const MenuItem& item, const std::function<void()>& close) {
    if (item.kind == MenuItemKind::Separator) return false;
    // Read untracked, so activating from inside an effect does not subscribe that effect to the
    // item's enabled signal.
    if (!item.enabled.get_untracked()) return false;
    run_activation(item.radio_group, item.radio_value, close, item.command);
    return true;
}

bool activate_by_shortcut(const MenuItem& item) {
    // An empty close function makes run_activation skip the close step.
    return activate_item(item, {});
}

}  // namespace zelkor::menu
