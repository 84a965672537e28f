/*
 * Walks menu item trees to register their shortcuts, and maps letter key codes to characters.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar.h"

#include <variant>

namespace zelkor::menu {

void register_menu_item_shortcuts(const MenuItems& items) {
    for (const MenuItem& item : items) {
        if (item.shortcut && item.command) register_item_shortcut(item);
        if (item.submenu_source) {
            // Only the items of a Static source are descended into; every other submenu source is
            // skipped.
            if (const auto* fixed =
                    std::get_if<SubmenuSource::Static>(&item.submenu_source->source)) {
                register_menu_item_shortcuts(fixed->items);
            }
        }
    }
}

std::optional<char> key_to_char(canvas::KeyCode key) {
    using canvas::KeyCode;
    const auto code = static_cast<int>(key);
    const auto a = static_cast<int>(KeyCode::KeyA);
    const auto z = static_cast<int>(KeyCode::KeyZ);
    if (code < a || code > z) return std::nullopt;
    // Relies on KeyA to KeyZ being consecutive in KeyCode: KeyC, two past KeyA, gives 'C'.
    return static_cast<char>('A' + (code - a));
}

}  // namespace zelkor::menu
