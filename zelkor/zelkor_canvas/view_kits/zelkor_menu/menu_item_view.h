#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/types.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/ids.h"

// One row of a popup menu: check column, icon column, label, a flexible gap, the shortcut and
// a submenu arrow. The row highlights itself while it is its menu's selection, turns the
// pointer entering it into that selection and a click into the item's activation, or, on a
// submenu row, into opening its submenu.
namespace zelkor::menu {

struct MenuItemVisualState {
    bool checked = false;
    bool has_submenu = false;
    friend bool operator==(const MenuItemVisualState&, const MenuItemVisualState&) = default;
};

class MenuItemView : public canvas::View {
public:
    explicit MenuItemView(reactive::MaybeReadSignal<std::string> label);

    MenuItemView with_shortcut(std::optional<KeyboardShortcut> shortcut) &&;
    MenuItemView with_submenu() &&;
    MenuItemView parent_selected_index(
        reactive::MaybeRwSignal<std::optional<std::size_t>> selected) &&;
    MenuItemView with_command(std::optional<MenuCommand> command) &&;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuItemView"; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return tokens.row_height; }
    float flex_shrink() const override { return 0.0f; }
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;

    reactive::MaybeReadSignal<std::string> label;
    reactive::MaybeReadSignal<MenuItemIcon> icon{MenuItemIcon{}};
    reactive::MaybeRwSignal<std::optional<std::size_t>> selected_index{
        std::optional<std::size_t>()};
    MenuItemKind kind = MenuItemKind::Action;
    std::optional<MenuCommand> command;
    ReactiveColumnWidths column_widths;
    reactive::MaybeReadSignal<std::optional<KeyboardShortcut>> shortcut{
        std::optional<KeyboardShortcut>()};
    reactive::MaybeRwSignal<MenuItemVisualState> visual_state;
    reactive::MaybeReadSignal<bool> enabled{true};
    std::optional<reactive::MaybeRwSignal<bool>> checked;
    std::size_t index = 0;
    std::size_t radio_value = std::numeric_limits<std::size_t>::max();
    MenuItemThemeTokens tokens;
    std::optional<reactive::RwSignal<std::size_t>> radio_group;
    // Opens the row's submenu at once; a click on a submenu row calls it.
    std::function<void()> open_submenu;
};

class MenuItemViewState : public canvas::ViewState {
public:
    explicit MenuItemViewState(const MenuItemView& view);

    void on_mount(canvas::ViewContext& ctx) override;
    void on_unmount(canvas::ViewContext& ctx) override;
    EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    const std::vector<canvas::ViewId>& child_ids() const { return *child_ids_; }

private:
    // What a click does: select, choose the radio value, close every menu, run the command.
    void activate();

    MenuItemView view_;
    canvas::ViewId view_id_;
    std::shared_ptr<std::vector<canvas::ViewId>> child_ids_ =
        std::make_shared<std::vector<canvas::ViewId>>();
    // The five colours, each following `enabled` when that is a signal.
    std::optional<reactive::MaybeReadSignal<canvas::Color>> text_color_, check_color_, icon_color_,
        shortcut_color_, arrow_color_;
    // Disposed on unmount, so a closed menu leaves no effect behind.
    std::vector<reactive::EffectId> effects_;
    std::shared_ptr<std::vector<reactive::EffectId>> build_effects_;
};

// A separator row: a thin line across the menu, inset at both ends.
class MenuSeparatorView : public canvas::View {
public:
    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuSeparatorView"; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return height; }
    float flex_shrink() const override { return 0.0f; }
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;

    canvas::Color color{0.85f, 0.85f, 0.85f, 1.0f};
    float height = 9.0f;
    float thickness = 1.0f;
    float inset = 16.0f;
};

class MenuSeparatorState : public canvas::PaintOnlyState {
public:
    explicit MenuSeparatorState(const MenuSeparatorView& view) : view_(view) {}
    void record_render_ops(canvas::PaintContext& paint) override;

private:
    MenuSeparatorView view_;
};

// The highlight colour as the renderer takes it: sRGB-encoded components made linear.
canvas::Color srgb_to_linear(canvas::Color color);

}  // namespace zelkor::menu
