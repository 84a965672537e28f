#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/hover_intent.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_parent.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_manager.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/types.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/ids.h"

// The popup menu: one list of items as a floating panel of rows. It keeps the keyboard
// selection, moves it with the arrow, Home and End keys, activates with Enter or Space,
// closes with Escape and opens submenus after a hover delay or at once from the keyboard.
// Every bar menu and every submenu is one.
namespace zelkor::menu {

// The overlay layer of popup menus: above ordinary overlays, below the input indicators.
inline constexpr canvas::Layer MENU_LAYER = static_cast<canvas::Layer>(200);

struct SubmenuRequest {
    std::size_t item_index = 0;
    friend bool operator==(const SubmenuRequest&, const SubmenuRequest&) = default;
};

struct MenuShadow {
    Color color{0.0f, 0.0f, 0.0f, 0.0f};
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float blur = 0.0f;
    float spread = 0.0f;
};

class MenuView : public canvas::View {
public:
    explicit MenuView(MenuItems items);

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuView"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override;
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;
    bool allows_overflow() const override { return true; }
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;

    MenuItems items;
    reactive::MaybeRwSignal<std::optional<std::size_t>> selected_index;
    std::shared_ptr<canvas::TextMetrics> text_metrics;
    std::optional<MenuBoundaryHandler> boundary_handler;
    MenuViewThemeTokens view_tokens;
    Color border_color;
    float border_width = 1.0f;
    float corner_radius = 10.0f;
    MenuShadow shadow;
    canvas::Padding padding{6.0f, 0.0f, 6.0f, 0.0f};
    float min_width = 150.0f;
    float max_width = 400.0f;
    // Told the popup's id when it leaves the tree, by whatever road; the submenu manager that
    // opened it uses this to keep its record true.
    std::function<void(canvas::ViewId)> on_unmounted;
    // Set on a submenu: Left hands the keyboard back to the menu it was opened from.
    std::function<void()> on_return_to_parent;
};

class MenuViewState : public canvas::ViewState {
public:
    struct Core;

    explicit MenuViewState(const MenuView& view);
    ~MenuViewState() override;

    void on_mount(canvas::ViewContext& ctx) override;
    void on_unmount(canvas::ViewContext& ctx) override;
    EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    void select_first();
    void select_last();
    void select_next();
    void select_previous();
    void activate_selected();
    void handle_left_arrow();
    void handle_right_arrow();
    void close(MenuBoundaryEvent::CloseFlag flag);
    void open_submenu_for_item(std::size_t index);
    void close_submenu();
    void tick_hover_intent();

    // For the menu's owner and for tests.
    std::optional<std::size_t> selected() const;
    std::vector<canvas::ViewId> child_ids() const;
    canvas::Rect paint_bounds() const;
    std::shared_ptr<SubmenuManager> submenu_manager() const;
    const reactive::RwSignal<std::optional<SubmenuRequest>>& submenu_request() const;
    HoverIntentManager::State hover_state() const;
    const ReactiveColumnWidths& column_widths() const;
    // The effects this popup made and still holds; all disposed when it leaves the tree.
    std::size_t live_effect_count() const;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace zelkor::menu
