/*
 * Opens, places, tracks and closes the submenu popups of one menu. Showing checks the item,
 * measures a MenuView of its submenu items, places it with the overlay rules, creates it as an
 * anchored overlay on the menu layer, then records it in the map, on the menu stack and in the
 * active-index signal. At most one submenu is active; showing another hides the current chain
 * first. Each popup's unmount and return callbacks reach the manager through a weak pointer and
 * forward to the parent's hooks. Show and hide call the tree's in-effect functions, so they run
 * inside a structural effect.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_manager.h"

#include <cmath>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"

namespace zelkor::menu {

namespace {

constexpr std::string_view HOVER = "menu::hover";

template <typename... Args>
void hover_log(log::Level level, fmt::format_string<Args...> f, Args&&... args) {
    // The message is formatted only when this level is enabled for the hover target, so disabled
    // logging builds no strings.
    if (log::enabled(level, HOVER)) {
        log::write(level, fmt::format(f, std::forward<Args>(args)...), HOVER);
    }
}

}  // namespace

canvas::OverlayPositionConfig submenu_position_config() {
    using P = canvas::OverlayPlacement;
    // Right of the row with top edges level is tried first, then the fallbacks in this order, then
    // flipping and clamping.
    return {.preferred = P::RightStart,
            .fallbacks = {P::LeftStart, P::RightEnd, P::LeftEnd},
            .gap = 2.0f,
            .margin = 8.0f,
            .flip_horizontal = true,
            .flip_vertical = true,
            .clamp_to_bounds = true};
}

SubmenuManager::SubmenuManager(canvas::ViewId parent_menu_id, MenuItems items)
    : items_(std::move(items)),
      parent_menu_id_(parent_menu_id),
      active_index_(reactive::create_signal<std::optional<std::size_t>>(std::nullopt)) {}

std::optional<canvas::ViewId> SubmenuManager::show_submenu_for_item(std::size_t index,
                                                                    canvas::Rect anchor) {
    // Out-of-range indexes and items with no submenu source are logged and refused, leaving the
    // open submenus as they are.
    if (index >= items_.size()) {
        hover_log(log::Level::Warn, "[SubmenuManager] No item at index {} (have {} items)", index,
                  items_.size());
        return std::nullopt;
    }
    const MenuItem& item = items_[index];
    if (!item.submenu_source) {
        hover_log(log::Level::Warn, "[SubmenuManager] Item {} ('{}') has no submenu_source", index,
                  item.label.get_untracked());
        return std::nullopt;
    }
    const std::optional<std::size_t> current = active_index_.get_untracked();
    hover_log(log::Level::Info,
              "[SubmenuManager] show_submenu_for_item: current_active={}, requesting item_index={}",
              base::debug(current), index);
    // Asking again for the active item creates nothing: its existing view is returned, or none if
    // its entry is gone.
    if (current == index) {
        const auto it = submenus_.find(index);
        if (it == submenus_.end()) return std::nullopt;
        return it->second.view_id;
    }
    // Switching items hides the old chain before the new one is built.
    if (current) {
        hover_log(log::Level::Info, "[SubmenuManager] Switching submenus: hiding {} to show {}",
                  *current, index);
        hide_submenu(*current);
    }

    // The view is built first to be measured; its intrinsic size gives both the placement and the
    // bounds, then it is moved into the overlay.
    MenuView menu(item.submenu_source->items());
    const float width = menu.intrinsic_width().get_untracked();
    const float height = menu.intrinsic_height().get_untracked();
    const std::optional<canvas::Rect> placed =
        canvas::compute_overlay_position_in_effect(anchor, position_config_, width, height);
    // Placement fails before the window has bounds; nothing is created then, though a previously
    // active submenu has already been hidden.
    if (!placed) {
        hover_log(log::Level::Warn, "[SubmenuManager] No window bounds yet for item {}", index);
        return std::nullopt;
    }
    // A chain of popups dismisses as one: the submenu is anchored at the menu it opens from,
    // so a press in any popup of the chain closes none of them.
    std::weak_ptr<SubmenuManager> self = weak_from_this();
    menu.on_unmounted = [self, index](canvas::ViewId gone) {
        const auto manager = self.lock();
        // forget_submenu succeeds only while the entry still holds this view, so a popup closed
        // through hide_submenu, whose entry is erased first, or one replaced by a newer popup for
        // the same index, does not fire the forgotten hook.
        if (manager && manager->forget_submenu(index, gone) && manager->hooks_.forgotten) {
            manager->hooks_.forgotten(index);
        }
    };
    menu.on_return_to_parent = [self, index] {
        const auto manager = self.lock();
        if (manager && manager->hooks_.returned_from) manager->hooks_.returned_from(index);
    };
    // Anchored to the parent menu and dismissed by a click outside it.
    const canvas::ViewId id = canvas::create_anchored_overlay_on_layer_in_effect(
        std::move(menu), MENU_LAYER, parent_menu_id_, canvas::DISMISS_CLICK_OUTSIDE);
    hover_log(log::Level::Warn, "[SubmenuManager] Created submenu: view_id={}, is_placeholder={}",
              canvas::debug(id), id == canvas::ViewId::null());

    const auto [x, y] = std::pair{placed->x, placed->y};
    hover_log(log::Level::Warn,
              "[SubmenuManager] Setting bounds for view_id={}: x={}, y={}, w={}, h={}",
              canvas::debug(id), base::display(x), base::display(y), base::display(width),
              base::display(height));
    // Placed at (210, 40) with a 180 by 96 menu, the bounds become Rect{210, 40, 180, 96}.
    canvas::set_view_bounds_in_effect(id, canvas::Rect{x, y, width, height});

    // A re-show of the same index overwrites its entry; the stack entry records the parent menu so
    // the chain can be closed from any level.
    submenus_[index] = SubmenuEntry{id, {x, y}, true};
    MenuStack::push(MenuStackEntry{id, index, parent_menu_id_});
    active_index_.set(index);
    return id;
}

void SubmenuManager::hide_submenu(std::size_t index) {
    hover_log(log::Level::Info,
              "[SubmenuManager] hide_submenu called for item {} (cascading close)", index);
    const auto it = submenus_.find(index);
    // Erasing before the cascade means the popup's own unmount finds no entry, so forget_submenu
    // returns false and the forgotten hook stays silent.
    if (it != submenus_.end() && it->second.visible) {
        const canvas::ViewId view = it->second.view_id;
        // Forgotten before the views go, so their unmount finds nothing left to correct.
        submenus_.erase(it);
        const auto closed = cascade_close_menu(view);
        hover_log(log::Level::Info, "[SubmenuManager] Cascading close: {} views to destroy",
                  closed.size());
        for (const auto& [id, parent_index] : closed) canvas::destroy_view_in_effect(id);
    }
    // Cleared even when no visible entry existed, so after this call the active index no longer
    // names this item.
    if (active_index_.get_untracked() == index) active_index_.set(std::nullopt);
}

void SubmenuManager::hide_active_submenu() {
    const std::optional<std::size_t> active = active_index_.get_untracked();
    hover_log(log::Level::Info, "[SubmenuManager] hide_active_submenu called, active_idx={}",
              base::debug(active));
    if (active) hide_submenu(*active);
}

// Reached from a popup's unmount: drops the entry only if it still holds this view, takes the view
// off the menu stack and clears the active index when it named this item.
bool SubmenuManager::forget_submenu(std::size_t index, canvas::ViewId view_id) {
    const auto it = submenus_.find(index);
    if (it == submenus_.end() || it->second.view_id != view_id) return false;
    submenus_.erase(it);
    MenuStack::remove(view_id);
    if (active_index_.get_untracked() == index) active_index_.set(std::nullopt);
    return true;
}

bool SubmenuManager::is_submenu_visible(std::size_t index) const {
    const auto it = submenus_.find(index);
    return it != submenus_.end() && it->second.visible;
}

std::optional<canvas::ViewId> SubmenuManager::active_submenu_view_id() const {
    const std::optional<std::size_t> active = active_index_.get_untracked();
    if (!active) return std::nullopt;
    const auto it = submenus_.find(*active);
    if (it == submenus_.end()) return std::nullopt;
    return it->second.view_id;
}

std::optional<canvas::Rect> SubmenuManager::active_submenu_bounds() const {
    const std::optional<std::size_t> active = active_index_.get_untracked();
    if (!active) return std::nullopt;
    const auto it = submenus_.find(*active);
    // Bounds exist only for a visible active entry whose item still has a submenu source; the size
    // is measured again from the items, not stored.
    if (it == submenus_.end() || !it->second.visible || *active >= items_.size() ||
        !items_[*active].submenu_source) {
        return std::nullopt;
    }
    const auto [w, h] = calculate_submenu_size(items_[*active].submenu_source->items());
    return canvas::Rect{it->second.position.first, it->second.position.second, w, h};
}

// Builds a temporary MenuView and reads its intrinsic size untracked, the same measurement
// show_submenu_for_item places submenus by.
std::pair<float, float> calculate_submenu_size(const MenuItems& items) {
    const MenuView menu(items);
    return {menu.intrinsic_width().get_untracked(), menu.intrinsic_height().get_untracked()};
}

}  // namespace zelkor::menu
