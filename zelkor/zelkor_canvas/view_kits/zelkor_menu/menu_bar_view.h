#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_parent.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_session.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/types.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/signal.h"

// The application's menu bar, drawn by the framework: one title button per menu, one popup
// menu at a time under the chosen title, access keys with Alt, Left and Right between menus,
// Escape. The coordinator is the one owner of the session: every road that opens, moves or
// closes a menu goes through it, and the bar's own signals and its menu request follow it.
namespace zelkor::menu {

struct MenuBarMetrics {
    float height = 24.0f;
    float min_title_width = 40.0f;
    float title_padding = 8.0f;
    float title_gap = 2.0f;
    canvas::Padding padding{2.0f, 8.0f, 2.0f, 8.0f};
};

class MenuBarView;

class MenuBarViewBuilder {
public:
    // Appends a title (with its '&' marker) and the items of its menu.
    MenuBarViewBuilder menu(std::string title, MenuItems items) &&;
    // Opens the menu of this index by itself at the first paint.
    MenuBarViewBuilder auto_open(std::size_t index) &&;
    // A flexible spacer in front of this title pushes it and the following ones to the right.
    MenuBarViewBuilder spacer_before(std::size_t index) &&;
    // Replaces the text shown on the last title's button.
    MenuBarViewBuilder title_label(reactive::MaybeReadSignal<std::string> label) &&;
    // An icon on the last title's button.
    MenuBarViewBuilder title_icon(std::string icon) &&;
    MenuBarViewBuilder theme_tokens(MenuBarThemeTokens tokens) &&;
    MenuBarViewBuilder metrics(MenuBarMetrics metrics) &&;
    MenuBarViewBuilder show_border(bool show) &&;

    // Replaces the process's menu shortcuts with those of these menus and makes the view.
    MenuBarView build() &&;

private:
    std::optional<std::size_t> auto_open_;
    std::optional<std::size_t> spacer_before_;
    std::vector<std::string> titles_;
    std::vector<std::optional<reactive::MaybeReadSignal<std::string>>> title_labels_;
    std::vector<std::optional<std::string>> title_icons_;
    std::vector<MenuItems> menus_;
    std::optional<MenuBarThemeTokens> theme_tokens_;
    MenuBarMetrics metrics_;
    bool show_border_ = true;
};

class MenuBarView : public canvas::View {
public:
    // One title per menu, the current theme's colours, the default metrics.
    static MenuBarView with_menus(std::vector<std::string> titles, std::vector<MenuItems> menus);

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuBarView"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return 800.0f; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;

    std::optional<std::size_t> auto_open;
    std::optional<std::size_t> spacer_before;
    std::vector<std::string> titles;
    std::vector<std::optional<reactive::MaybeReadSignal<std::string>>> title_labels;
    std::vector<std::optional<std::string>> title_icons;
    std::vector<MenuItems> menus;
    MenuBarThemeTokens theme_tokens;
    MenuBarMetrics metrics;
    bool show_border = true;
};

class MenuBarViewState : public canvas::ViewState {
public:
    struct Core;

    explicit MenuBarViewState(const MenuBarView& view);
    ~MenuBarViewState() override;

    void on_mount(canvas::ViewContext& ctx) override;
    void on_unmount(canvas::ViewContext& ctx) override;
    EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    void start_session(std::size_t index);
    void dismiss_session();
    void navigate_next();
    void navigate_previous();
    bool handle_mnemonic(char32_t character);

    // For the application and for tests.
    const std::vector<std::string>& display_titles() const;
    const std::map<char32_t, std::size_t>& mnemonics() const;
    std::shared_ptr<MenuBarCoordinator> coordinator() const;
    std::optional<std::size_t> open_index() const;
    bool session_active() const;
    std::optional<MenuRequest> menu_request() const;
    std::optional<canvas::ViewId> open_popup() const;
    std::vector<canvas::ViewId> title_ids() const;
    std::vector<float> title_positions() const;
    std::vector<float> title_widths() const;
    canvas::Color background_color() const;
    canvas::Color border_color() const;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace zelkor::menu
