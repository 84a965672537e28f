#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/dropdown_button.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/hover_intent.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_commands.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::menu::testing {

using namespace std::chrono_literals;
using canvas::KeyCode;
using canvas::Rect;
using canvas::ViewId;

// A window with a menu bar along its top and, below it, a row that may hold a stand-alone
// dropdown, driven frame by frame through the frame driver on a hand-moved clock. No theme id
// is current; the tree's small test theme and its canvas theme are installed.
class BarHarness : public ::testing::Test {
protected:
    static constexpr float WIDTH = 900.0f;
    static constexpr float HEIGHT = 600.0f;

    void SetUp() override {
        canvas::clear_current_theme_id();
        canvas::clear_current_theme_snapshot();
        const auto context = canvas::view_tree::theme::create_minimal_test_theme();
        canvas::view_tree::theme::set_view_tree_theme(context);
        canvas::theme::init_theme_system(canvas::theme::from_view_tree_context(context));
        reset_menu_state();
        set_menu_clock([this] { return now; });
    }

    void TearDown() override {
        set_menu_clock({});
        if (window_fill) reactive::dispose_effect(window_fill->effect_id());
        canvas::register_click_outside_dismiss_callback(nullptr);
        MenuStack::clear();
        close_active_standalone_dropdown();
    }

    static void reset_menu_state() {
        MenuStack::clear();
        drain_commands();
        detail::reset_light_dismiss_signal();
        canvas::clear_menu_shortcuts();
        close_active_standalone_dropdown();
    }

    // The usual bar: three menus of plain actions that count their runs.
    MenuBarView three_menus() {
        return MenuBarViewBuilder()
            .menu("&Game", actions({"New", "Open", "Save"}))
            .menu("&Edit", actions({"Undo", "Redo"}))
            .menu("&Theme", actions({"Light", "Dark"}))
            .build();
    }

    MenuItems actions(std::vector<std::string> labels) {
        MenuItems items;
        for (std::string& label : labels) {
            const std::string name = label;
            items.push_back(MenuItem::action(std::move(label)).on_activate([this, name] {
                ran.push_back(name);
            }));
        }
        return items;
    }

    // Mounts the window (the bar, then a row of the dropdowns) and runs two frames (titles are
    // created in the first, painted in the second); returns the bar's id.
    ViewId show(MenuBarView bar, std::vector<DropdownButton> dropdowns = {}) {
        canvas::FlexLayout column;
        column.direction = canvas::FlexDirection::Column;
        column.align_items = canvas::AlignItems::Stretch;
        canvas::DUDContainerView window(canvas::DUDLayout::flex(column));
        // The window's fill follows the installed theme, as an application's does.
        window_fill = reactive::suspend_effect([] {
            return canvas::view_tree::theme::view_tree_theme_token([](const auto& theme) {
                const auto c = theme.semantic.background;
                return canvas::Background::solid(canvas::Color{c.r, c.g, c.b, c.a});
            });
        });
        (void)std::move(window).with_background(*window_fill);
        (void)std::move(window).with_child(std::move(bar));
        canvas::FlexLayout row;
        row.padding = {20, 20, 20, 20};
        row.gap = 20;
        row.align_items = canvas::AlignItems::Start;
        row.justify_content = static_cast<canvas::JustifyContent>(6);  // no lone-item fill
        canvas::DUDContainerView content(canvas::DUDLayout::flex(row));
        content.padding = row.padding;
        for (DropdownButton& d : dropdowns) (void)std::move(content).with_child(std::move(d));
        for (auto& view : extra_content) (void)std::move(content).with_child(std::move(view));
        extra_content.clear();
        (void)std::move(window).with_child(std::move(content));
        root = tree.create_view(std::make_unique<canvas::DUDContainerView>(std::move(window)));
        tree.set_root(root);
        driver.set_viewport(WIDTH, HEIGHT);
        tree.mount_all();
        frame();
        frame();
        bar_id = tree.children(root).at(0);
        content_id = tree.children(root).at(1);
        return bar_id;
    }

    void frame(std::chrono::milliseconds advance = 0ms) {
        now += advance;
        canvas::ImmediateRenderer renderer;
        driver.run_frame(renderer, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
        recorded = renderer.take_commands();
    }

    MenuBarViewState& bar() { return state<MenuBarViewState>(bar_id); }

    template <typename S>
    S& state(ViewId id) {
        S* found = nullptr;
        tree.with_view_state(
            id, [&](canvas::ViewState& s, canvas::ViewContext&) { found = dynamic_cast<S*>(&s); });
        EXPECT_NE(found, nullptr) << "no state of that kind at " << canvas::debug(id);
        return *found;
    }

    // The title buttons' own views, in title order.
    std::vector<ViewId> titles() { return bar().title_ids(); }
    // The centre of a view in window coordinates.
    std::pair<float, float> centre(ViewId id) {
        const auto info = tree.get_absolute_view_info(id);
        EXPECT_TRUE(info) << canvas::debug(id);
        if (!info) return {0.0f, 0.0f};
        return {info->x + info->width / 2.0f, info->y + info->height / 2.0f};
    }
    std::pair<float, float> title_centre(std::size_t i) { return centre(titles().at(i)); }

    // Events go through the frame driver as the window's would; `frame` runs the flushes.
    void move_to(float x, float y) { driver.route_event(canvas::view_event::MouseMove{x, y}); }
    void press(float x, float y) {
        move_to(x, y);
        driver.route_event(canvas::view_event::MouseDown{{canvas::MouseButton::left(), x, y}});
    }
    void release(float x, float y) {
        driver.route_event(canvas::view_event::MouseUp{{canvas::MouseButton::left(), x, y}});
    }
    // A click with a frame after the press and after the release, as a person's click has.
    void click_at(float x, float y) {
        press(x, y);
        frame();
        release(x, y);
        frame();
        frame();
    }
    void click_title(std::size_t i) {
        const auto [x, y] = title_centre(i);
        click_at(x, y);
    }
    void key(KeyCode code, bool alt = false, bool cmd = false, bool shift = false) {
        canvas::view_event::KeyDown down;
        down.key = code;
        down.alt = alt;
        down.cmd = cmd;
        down.shift = shift;
        driver.route_event(down);
        canvas::view_event::KeyUp up;
        up.key = code;
        up.alt = alt;
        up.cmd = cmd;
        up.shift = shift;
        driver.route_event(up);
        frame();
        frame();
    }
    void hover(float x, float y) {
        move_to(x, y);
        frame();
        frame();
    }

    // The popup menus open now, oldest first.
    std::vector<ViewId> popups() const {
        std::vector<ViewId> out;
        for (const auto& [id, layer] : tree.get_floating_views()) {
            if (tree.get_view(id) && tree.get_view(id)->type_name() == "MenuView")
                out.push_back(id);
        }
        return out;
    }
    // The labels of the open popup's rows, to tell which menu it is.
    std::size_t popup_rows(ViewId popup) { return state<MenuViewState>(popup).child_ids().size(); }
    // Which title shows its pressed look: the coordinator's active button.
    std::optional<ViewId> pressed_title() { return bar().coordinator()->active_button(); }

    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree, [this] { return now; }};
    ViewId root;
    ViewId bar_id;
    ViewId content_id;
    std::vector<canvas::RenderCommand> recorded;
    std::vector<std::string> ran;
    std::optional<reactive::Memo<canvas::Background>> window_fill;
    // Views that `show` puts in the content row after the dropdowns.
    std::vector<std::unique_ptr<canvas::View>> extra_content;
};

}  // namespace zelkor::menu::testing
