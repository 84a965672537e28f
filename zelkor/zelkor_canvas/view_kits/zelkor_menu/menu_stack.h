#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// The open popup menus of this UI thread and how they nest: the menu opened from the bar at
// the bottom, every submenu above the menu it was opened from. The stack holds view ids only;
// the view tree owns the popups.
namespace zelkor::menu {

struct MenuStackEntry {
    canvas::ViewId view_id;
    // The item of the parent menu whose submenu this is; none for a menu opened from the bar.
    std::optional<std::size_t> parent_item_index;
    std::optional<canvas::ViewId> parent_menu_id;
    friend bool operator==(const MenuStackEntry&, const MenuStackEntry&) = default;
};

// Every operation works on the calling thread's stack and borrows it only for its own span,
// so none of them may be called from inside another.
struct MenuStack {
    // The new entry's index.
    static std::size_t push(MenuStackEntry entry);
    // Removes entries from the top until `depth` remain; the removed ones, top first.
    static std::vector<MenuStackEntry> pop_to_depth(std::size_t depth);
    // Every entry, bottom first.
    static std::vector<MenuStackEntry> clear();
    // The lowest entry of the view.
    static std::optional<MenuStackEntry> get_entry(canvas::ViewId view_id);
    // Removes the lowest entry of the view without touching the others; whether one was there.
    // For a popup that left the tree by another road than a cascade close.
    static bool remove(canvas::ViewId view_id);
    static std::vector<MenuStackEntry> entries();
};

// The menu of `view_id` and every menu above it as (view, parent item index), deepest first,
// removed from the stack. Empty, and nothing changed, when the view is not on the stack.
std::vector<std::pair<canvas::ViewId, std::optional<std::size_t>>> cascade_close_menu(
    canvas::ViewId view_id);

}  // namespace zelkor::menu
