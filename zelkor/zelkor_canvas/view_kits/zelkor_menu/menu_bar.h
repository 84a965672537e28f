#pragma once

#include <optional>

#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// The pieces of the menu bar that stand apart from its view: what the bar asks for when it
// wants a menu shown, the registration of its items' key chords, and the letter of a key.
namespace zelkor::menu {

// A request to show one menu of a bar.
struct MenuRequest {
    std::size_t menu_index = 0;
    // Top-left corner of the popup, in window coordinates.
    canvas::Point anchor;
    canvas::ViewId owner;
    friend bool operator==(const MenuRequest&, const MenuRequest&) = default;
};

// Puts the key chord of every item that has both a shortcut and a command into the view
// tree's menu-shortcut table, descending into fixed submenu lists (a reactive or generated
// submenu is not visited). A chord runs what activating its item runs, and nothing while
// the item is disabled.
void register_menu_item_shortcuts(const MenuItems& items);

// 'A' to 'Z' for the letter keys; none for every other key.
std::optional<char> key_to_char(canvas::KeyCode key);

}  // namespace zelkor::menu
