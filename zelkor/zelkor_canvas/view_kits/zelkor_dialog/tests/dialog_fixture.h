/*
 * Provides a fixture that sets the minimal theme, builds a flex row of four momentary buttons as
 * the root, and advances it frame by frame through the frame driver. Input goes through the driver
 * to the tree as synthesized mouse and key events. Helpers find the floating dialog views, their
 * bounds and their ancestry. Every window button click bumps window_clicks, so tests can tell
 * whether input got past a dialog.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/helpers.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::dialog::testing {

using canvas::Rect;
using canvas::ViewId;

// A 1500 × 900 window holding a row of push buttons, driven frame by frame through the
// headless frame driver, with dialogs opened over it.
class DialogTree : public ::testing::Test {
protected:
    static constexpr float WIDTH = 1500.0f;
    static constexpr float HEIGHT = 900.0f;

    void SetUp() override {
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
        canvas::FlexLayout flex;
        flex.padding = {10, 10, 10, 10};
        flex.gap = 10;
        flex.align_items = canvas::AlignItems::Start;
        canvas::DUDContainerView row(canvas::DUDLayout::flex(flex));
        for (const char* name : {"New game", "Shuffle", "Hint", "Quit"}) {
            (void)std::move(row).with_child(
                canvas::MomentaryButtonBuilder(name).on_click([this] { ++window_clicks; }).build());
        }
        root = tree.create_view(std::make_unique<canvas::DUDContainerView>(std::move(row)));
        tree.set_root(root);
        // The viewport is set before mounting and the first frame, so the initial layout uses the
        // 1500 × 900 window.
        driver.set_viewport(WIDTH, HEIGHT);
        tree.mount_all();
        // Lays out and paints once, so every test starts with bounds already computed.
        frame();
    }

    void frame() {
        // The renderer is cleared first, so it holds only the latest frame's commands.
        renderer.commands().clear();
        driver.run_frame(renderer, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
    }

    // The dialog's views, found in the tree: the backdrop and the panel are the floating
    // views, the panel's children the content and the buttons in creation order.
    std::vector<ViewId> floating() const {
        std::vector<ViewId> out;
        for (const auto& [id, layer] : tree.get_floating_views()) out.push_back(id);
        return out;
    }
    Rect bounds(ViewId id) const { return *tree.get_bounds(id); }

    void move_to(float x, float y) { driver.deliver_to_tree(canvas::view_event::MouseMove{x, y}); }
    // Moving first puts the hover at the point before the press, as a real pointer would.
    void click_at(float x, float y) {
        move_to(x, y);
        driver.deliver_to_tree(canvas::view_event::MouseDown{{canvas::MouseButton::left(), x, y}});
        driver.deliver_to_tree(canvas::view_event::MouseUp{{canvas::MouseButton::left(), x, y}});
    }
    void click(ViewId id) {
        const auto info = *tree.get_absolute_view_info(id);
        // Presses at the centre of the view's absolute rectangle.
        click_at(info.x + info.width / 2, info.y + info.height / 2);
    }
    void key(canvas::KeyCode code) {
        driver.deliver_to_tree(canvas::view_event::KeyDown{{code}});
        driver.deliver_to_tree(canvas::view_event::KeyUp{{code}});
    }

    // Whether `id` is `ancestor` or lies inside it.
    bool inside(ViewId id, ViewId ancestor) const {
        // Walks up the parent chain and stops once parent returns no value, which happens past the
        // root.
        for (std::optional<ViewId> at = id; at; at = tree.parent(*at)) {
            if (*at == ancestor) return true;
        }
        return false;
    }

    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree};
    canvas::ImmediateRenderer renderer;
    ViewId root;
    int window_clicks = 0;
};

}  // namespace zelkor::dialog::testing
