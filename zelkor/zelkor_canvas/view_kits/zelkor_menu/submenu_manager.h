#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/overlay_positioning.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/signal.h"

// Creates, places, tracks and destroys the submenu popups of one popup menu. A submenu is a
// popup menu of its own, so chains of any depth work the same way; every submenu is also on
// the menu stack, which is how a chain closes from any level.
namespace zelkor::menu {

// Where a submenu goes: right of its row and level with it; else left, or right with the
// bottoms aligned, or left so; else flipped; else clamped into the window less 8 pixels.
// The view tree's overlay placement applies it, the same rule as every other overlay's.
canvas::OverlayPositionConfig submenu_position_config();

struct SubmenuEntry {
    canvas::ViewId view_id;
    std::pair<float, float> position;
    bool visible = true;
};

class SubmenuManager : public std::enable_shared_from_this<SubmenuManager> {
public:
    // What the parent menu does when one of its submenus asks; set by the parent popup.
    struct ParentHooks {
        // The keyboard went back from the submenu of this item (Left): close it, focus back.
        std::function<void(std::size_t)> returned_from;
        // The submenu of this item left the tree without the parent asking.
        std::function<void(std::size_t)> forgotten;
    };

    SubmenuManager(canvas::ViewId parent_menu_id, MenuItems items);

    void set_parent_hooks(ParentHooks hooks) { hooks_ = std::move(hooks); }

    // Only inside a structural effect: shows the submenu of an item beside `anchor`, within
    // the window, hiding another item's submenu first. The submenu's view, or none (also
    // before the window's first layout).
    std::optional<canvas::ViewId> show_submenu_for_item(std::size_t index, canvas::Rect anchor);
    // Only inside a structural effect: closes the item's submenu and every menu opened from it.
    void hide_submenu(std::size_t index);
    void hide_active_submenu();
    // The item's submenu left the tree by another road (a click outside, the tree's own
    // dismissal): forget it, so that what the manager believes open stays true.
    // Whether an entry was dropped.
    bool forget_submenu(std::size_t index, canvas::ViewId view_id);

    bool is_submenu_visible(std::size_t index) const;
    std::optional<canvas::ViewId> active_submenu_view_id() const;
    std::optional<canvas::Rect> active_submenu_bounds() const;

    const reactive::RwSignal<std::optional<std::size_t>>& active_index() const {
        return active_index_;
    }
    const canvas::OverlayPositionConfig& position_config() const { return position_config_; }
    canvas::ViewId parent_menu_id() const { return parent_menu_id_; }

private:
    MenuItems items_;
    canvas::OverlayPositionConfig position_config_ = submenu_position_config();
    canvas::ViewId parent_menu_id_;
    reactive::RwSignal<std::optional<std::size_t>> active_index_;
    std::map<std::size_t, SubmenuEntry> submenus_;
    ParentHooks hooks_;
};

// The size a popup menu over these items takes.
std::pair<float, float> calculate_submenu_size(const MenuItems& items);

}  // namespace zelkor::menu
