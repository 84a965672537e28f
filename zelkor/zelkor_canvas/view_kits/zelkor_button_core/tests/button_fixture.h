#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas::button_testing {

// No current theme id or snapshot, the tree's small test theme, and the canvas theme made
// from it: what a process that never chose a theme has.
inline void use_no_theme() {
    clear_current_theme_id();
    clear_current_theme_snapshot();
    const auto context = view_tree::theme::create_minimal_test_theme();
    view_tree::theme::set_view_tree_theme(context);
    theme::init_theme_system(theme::from_view_tree_context(context));
}

// Makes the built-in pack current everywhere an application would: the theme id, the token
// snapshot, the view-tree theme and the canvas theme.
inline void use_pack(std::string_view id) {
    register_theme(std::make_unique<themes::LightTheme>());
    register_theme(std::make_unique<themes::DarkTheme>());
    register_theme(std::make_unique<themes::DeepPurpleTheme>());
    std::optional<tintora::TintoraTheme> pack = tintora::create_theme(id);
    ASSERT_TRUE(pack) << id;
    set_current_theme_id(id);
    tintora::set_current_tintora_theme(*pack);
    const auto context = pack->to_theme_context();
    view_tree::theme::set_view_tree_theme(context);
    theme::init_theme_system(theme::from_view_tree_context(context));
}

// A window of buttons in one row (top-aligned, each at its intrinsic size, 10 px apart, 10 px
// from the window's top-left corner), driven frame by frame through the headless frame driver
// on a clock that only moves when a test moves it.
class ButtonTree : public ::testing::Test {
protected:
    static constexpr float WIDTH = 800.0f;
    static constexpr float HEIGHT = 200.0f;

    void SetUp() override { use_no_theme(); }

    // Builds and mounts the row and runs the first frame; the ids are the buttons' in order.
    std::vector<ViewId> show(std::vector<ButtonView> buttons) {
        FlexLayout flex;
        flex.padding = {10, 10, 10, 10};
        flex.gap = 10;
        flex.align_items = AlignItems::Start;
        DUDContainerView row(DUDLayout::flex(flex));
        row.padding = flex.padding;  // the container's padding is the one the layout uses
        for (ButtonView& b : buttons) (void)std::move(row).with_child(std::move(b));
        root = tree.create_view(std::make_unique<DUDContainerView>(std::move(row)));
        tree.set_root(root);
        driver.set_viewport(WIDTH, HEIGHT);
        tree.mount_all();
        frame();
        return tree.children(root);
    }

    void frame() {
        renderer.commands().clear();
        driver.run_frame(renderer, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
    }

    ButtonState& state(ViewId id) {
        ButtonState* found = nullptr;
        tree.with_view_state(id, [&](ViewState& s, ViewContext&) { found = s.as<ButtonState>(); });
        EXPECT_NE(found, nullptr);
        return *found;
    }
    Rect bounds(ViewId id) { return *tree.get_bounds(id); }

    // Pointer input in window coordinates, as the platform delivers it.
    // Buttons carry the pointer's last position, as the platform's do.
    void move_to(float x, float y) {
        pointer = {x, y};
        driver.deliver_to_tree(view_event::MouseMove{x, y});
    }
    void move_into(ViewId id) {
        auto info = *tree.get_absolute_view_info(id);
        move_to(info.x + info.width / 2, info.y + info.height / 2);
    }
    void press(MouseButton button = MouseButton::left()) {
        driver.deliver_to_tree(view_event::MouseDown{{button, pointer.x, pointer.y}});
    }
    void release(MouseButton button = MouseButton::left()) {
        driver.deliver_to_tree(view_event::MouseUp{{button, pointer.x, pointer.y}});
    }
    void key_down(KeyCode key) { driver.deliver_to_tree(view_event::KeyDown{{key}}); }
    void key_up(KeyCode key) { driver.deliver_to_tree(view_event::KeyUp{{key}}); }

    ViewTree tree;
    Point pointer;
    FrameDriver driver{tree, [this] { return now; }};
    std::chrono::steady_clock::time_point now{};
    ImmediateRenderer renderer;
    ViewId root;
};

}  // namespace zelkor::canvas::button_testing
