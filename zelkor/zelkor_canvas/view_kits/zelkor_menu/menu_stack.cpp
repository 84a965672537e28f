/*
 * Keeps the stack of open menu popups in a SharedCell stored as a part of the current UI context,
 * bottom entry first. Every operation looks the cell up again and holds its borrow only for its
 * own body. cascade_close_menu finds the view with a shared borrow, releases it, and only then
 * calls pop_to_depth, which takes a mutable borrow.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"

#include <algorithm>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::menu {

namespace {

// A UI-context part type; it only wraps the shared cell so the context can hold it.
struct MenuStackSlot {
    base::SharedCell<std::vector<MenuStackEntry>> stack;
};

base::SharedCell<std::vector<MenuStackEntry>>& menu_stack() {
    return canvas::ui_context().part<MenuStackSlot>().stack;
}

}  // namespace

std::size_t MenuStack::push(MenuStackEntry entry) {
    auto stack = menu_stack().borrow_mut();
    stack->push_back(entry);
    // Index after the append: pushing onto a two-entry stack returns 2.
    return stack->size() - 1;
}

std::vector<MenuStackEntry> MenuStack::pop_to_depth(std::size_t depth) {
    auto stack = menu_stack().borrow_mut();
    std::vector<MenuStackEntry> removed;
    // When `depth` is already at or above the size, nothing is removed and the result is empty.
    // Depth 1 on three entries removes index 2, then index 1.
    while (stack->size() > depth) {
        removed.push_back(stack->back());
        stack->pop_back();
    }
    return removed;
}

std::vector<MenuStackEntry> MenuStack::clear() {
    auto stack = menu_stack().borrow_mut();
    std::vector<MenuStackEntry> all = std::move(*stack);
    // A moved-from vector is valid but unspecified; clear() makes the stored stack empty for
    // certain.
    stack->clear();
    return all;
}

std::optional<MenuStackEntry> MenuStack::get_entry(canvas::ViewId view_id) {
    auto stack = menu_stack().borrow();
    // Searches from the bottom, so a view listed twice yields its lowest entry.
    const auto it = std::find_if(stack->begin(), stack->end(),
                                 [&](const MenuStackEntry& e) { return e.view_id == view_id; });
    if (it == stack->end()) return std::nullopt;
    return *it;
}

bool MenuStack::remove(canvas::ViewId view_id) {
    auto stack = menu_stack().borrow_mut();
    const auto it = std::find_if(stack->begin(), stack->end(),
                                 [&](const MenuStackEntry& e) { return e.view_id == view_id; });
    if (it == stack->end()) return false;
    // Erasing shifts every entry above down one index.
    stack->erase(it);
    return true;
}

std::vector<MenuStackEntry> MenuStack::entries() {
    return menu_stack().get();
}

std::vector<std::pair<canvas::ViewId, std::optional<std::size_t>>> cascade_close_menu(
    canvas::ViewId view_id) {
    std::optional<std::size_t> depth;
    {
        auto stack = menu_stack().borrow();
        for (std::size_t i = 0; i < stack->size(); ++i) {
            if ((*stack)[i].view_id == view_id) {
                depth = i;
                break;
            }
        }
    }
    if (!depth) return {};
    std::vector<std::pair<canvas::ViewId, std::optional<std::size_t>>> closed;
    // Popping to index i removes that entry too. Closing index 1 of [bar menu, A, B] yields B,
    // then A.
    for (const MenuStackEntry& e : MenuStack::pop_to_depth(*depth)) {
        closed.emplace_back(e.view_id, e.parent_item_index);
    }
    return closed;
}

}  // namespace zelkor::menu
