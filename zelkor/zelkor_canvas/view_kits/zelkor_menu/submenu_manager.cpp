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
    if (log::enabled(level, HOVER)) {
        log::write(level, fmt::format(f, std::forward<Args>(args)...), HOVER);
    }
}

std::pair<float, float> place(SubmenuPlacement p, canvas::Rect a, float w, float h, float g) {
    switch (p) {
        case SubmenuPlacement::RightStart:
            return {a.x + a.width + g, a.y};
        case SubmenuPlacement::RightEnd:
            return {a.x + a.width + g, a.y + a.height - h};
        case SubmenuPlacement::LeftStart:
            return {a.x - w - g, a.y};
        case SubmenuPlacement::LeftEnd:
            return {a.x - w - g, a.y + a.height - h};
        case SubmenuPlacement::BelowStart:
            return {a.x, a.y + a.height + g};
        case SubmenuPlacement::BelowEnd:
            return {a.x + a.width - w, a.y + a.height + g};
        case SubmenuPlacement::AboveStart:
            return {a.x, a.y - h - g};
        case SubmenuPlacement::AboveEnd:
            return {a.x + a.width - w, a.y - h - g};
    }
    return {a.x, a.y};
}

std::optional<SubmenuPlacement> mirror(SubmenuPlacement p, const SubmenuPositionConfig& c) {
    using P = SubmenuPlacement;
    switch (p) {
        case P::RightStart:
            return c.flip_horizontal ? std::optional(P::LeftStart) : std::nullopt;
        case P::LeftStart:
            return c.flip_horizontal ? std::optional(P::RightStart) : std::nullopt;
        case P::RightEnd:
            return c.flip_horizontal ? std::optional(P::LeftEnd) : std::nullopt;
        case P::LeftEnd:
            return c.flip_horizontal ? std::optional(P::RightEnd) : std::nullopt;
        case P::BelowStart:
            return c.flip_vertical ? std::optional(P::AboveStart) : std::nullopt;
        case P::AboveStart:
            return c.flip_vertical ? std::optional(P::BelowStart) : std::nullopt;
        case P::BelowEnd:
            return c.flip_vertical ? std::optional(P::AboveEnd) : std::nullopt;
        case P::AboveEnd:
            return c.flip_vertical ? std::optional(P::BelowEnd) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::vector<SubmenuPlacement> SubmenuPositionConfig::default_fallbacks() {
    return {SubmenuPlacement::LeftStart, SubmenuPlacement::RightEnd, SubmenuPlacement::LeftEnd};
}

SubmenuManager::SubmenuManager(canvas::ViewId parent_menu_id, MenuItems items)
    : items_(std::move(items)),
      parent_menu_id_(parent_menu_id),
      active_index_(reactive::create_signal<std::optional<std::size_t>>(std::nullopt)) {}

std::optional<canvas::ViewId> SubmenuManager::show_submenu_for_item(std::size_t index,
                                                                    canvas::Rect anchor,
                                                                    canvas::Rect viewport) {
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
    if (current == index) {
        const auto it = submenus_.find(index);
        if (it == submenus_.end()) return std::nullopt;
        return it->second.view_id;
    }
    if (current) {
        hover_log(log::Level::Info, "[SubmenuManager] Switching submenus: hiding {} to show {}",
                  *current, index);
        hide_submenu(*current);
    }

    MenuView menu(item.submenu_source->items());
    const float width = menu.intrinsic_width().get_untracked();
    const float height = menu.intrinsic_height().get_untracked();
    // A chain of popups dismisses as one: the submenu is anchored at the menu it opens from,
    // so a press in any popup of the chain closes none of them.
    std::weak_ptr<SubmenuManager> self = weak_from_this();
    menu.on_unmounted = [self, index](canvas::ViewId gone) {
        const auto manager = self.lock();
        if (manager && manager->forget_submenu(index, gone) && manager->hooks_.forgotten) {
            manager->hooks_.forgotten(index);
        }
    };
    menu.on_return_to_parent = [self, index] {
        const auto manager = self.lock();
        if (manager && manager->hooks_.returned_from) manager->hooks_.returned_from(index);
    };
    const canvas::ViewId id = canvas::create_anchored_overlay_on_layer_in_effect(
        std::move(menu), MENU_LAYER, parent_menu_id_, canvas::DISMISS_CLICK_OUTSIDE);
    hover_log(log::Level::Warn, "[SubmenuManager] Created submenu: view_id={}, is_placeholder={}",
              canvas::debug(id), id == canvas::ViewId::null());

    const auto [x, y] = compute_submenu_position(anchor, viewport, position_config_, width, height);
    hover_log(log::Level::Warn,
              "[SubmenuManager] Setting bounds for view_id={}: x={}, y={}, w={}, h={}",
              canvas::debug(id), base::display(x), base::display(y), base::display(width),
              base::display(height));
    canvas::set_view_bounds_in_effect(id, canvas::Rect{x, y, width, height});

    submenus_[index] = SubmenuEntry{id, {x, y}, true};
    MenuStack::push(MenuStackEntry{id, index, parent_menu_id_});
    active_index_.set(index);
    return id;
}

void SubmenuManager::hide_submenu(std::size_t index) {
    hover_log(log::Level::Info,
              "[SubmenuManager] hide_submenu called for item {} (cascading close)", index);
    const auto it = submenus_.find(index);
    if (it != submenus_.end() && it->second.visible) {
        const canvas::ViewId view = it->second.view_id;
        // Forgotten before the views go, so their unmount finds nothing left to correct.
        submenus_.erase(it);
        const auto closed = cascade_close_menu(view);
        hover_log(log::Level::Info, "[SubmenuManager] Cascading close: {} views to destroy",
                  closed.size());
        for (const auto& [id, parent_index] : closed) canvas::destroy_view_in_effect(id);
    }
    if (active_index_.get_untracked() == index) active_index_.set(std::nullopt);
}

void SubmenuManager::hide_active_submenu() {
    const std::optional<std::size_t> active = active_index_.get_untracked();
    hover_log(log::Level::Info, "[SubmenuManager] hide_active_submenu called, active_idx={}",
              base::debug(active));
    if (active) hide_submenu(*active);
}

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
    if (it == submenus_.end() || !it->second.visible || *active >= items_.size() ||
        !items_[*active].submenu_source) {
        return std::nullopt;
    }
    const auto [w, h] = calculate_submenu_size(items_[*active].submenu_source->items());
    return canvas::Rect{it->second.position.first, it->second.position.second, w, h};
}

std::pair<float, float> calculate_submenu_size(const MenuItems& items) {
    const MenuView menu(items);
    return {menu.intrinsic_width().get_untracked(), menu.intrinsic_height().get_untracked()};
}

std::pair<float, float> compute_submenu_position(canvas::Rect anchor, canvas::Rect viewport,
                                                 const SubmenuPositionConfig& config, float width,
                                                 float height) {
    const float min_x = viewport.x + config.margin;
    const float min_y = viewport.y + config.margin;
    const float max_x = viewport.x + viewport.width - config.margin;
    const float max_y = viewport.y + viewport.height - config.margin;
    const auto fits = [&](std::pair<float, float> p) {
        return p.first >= min_x && p.second >= min_y && p.first + width <= max_x &&
               p.second + height <= max_y;
    };
    const std::pair<float, float> preferred =
        place(config.preferred, anchor, width, height, config.gap);
    if (fits(preferred)) return preferred;
    for (const SubmenuPlacement fallback : config.fallbacks) {
        const auto p = place(fallback, anchor, width, height, config.gap);
        if (fits(p)) return p;
    }
    if (const auto flipped = mirror(config.preferred, config)) {
        const auto p = place(*flipped, anchor, width, height, config.gap);
        if (fits(p)) return p;
    }
    if (!config.clamp) return preferred;
    auto [x, y] = preferred;
    if (x + width > max_x) x = max_x - width;
    if (x < min_x) x = min_x;
    if (y + height > max_y) y = max_y - height;
    if (y < min_y) y = min_y;
    return {x, y};
}

}  // namespace zelkor::menu
