/*
 * Provides a gtest fixture that runs a real view tree under a frame driver, on a clock the test
 * moves by hand, with a mouse-taking background view as the root for popups to float over. SetUp
 * resets the process-wide menu state (theme, menu stack, queued commands, light-dismiss signal,
 * shortcut registry), points the menu clock at the fixture's `now`, mounts the root and runs a
 * first frame. TearDown undoes the clock, the dismiss callback and the stack. Each input helper
 * routes its events or schedules work and then calls frame(), so it returns with the tree settled
 * and that frame's render commands in `recorded`. in_structural_flush runs test code inside a
 * structural effect, which is where open_popup creates its overlay.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/hover_intent.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_commands.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::menu::testing {

using namespace std::chrono_literals;
using canvas::KeyCode;
using canvas::Rect;
using canvas::ViewId;

// The window behind the popups: fills the viewport, takes nothing.
class BackgroundState : public canvas::PaintOnlyState {
public:
    // Records no render ops, so the background adds nothing to what a frame leaves in `recorded`.
    void record_render_ops(canvas::PaintContext&) override {}
};
struct BackgroundView : canvas::View {
    std::unique_ptr<canvas::ViewState> create_state() const override {
        return std::make_unique<BackgroundState>();
    }
    std::string_view type_name() const override { return "Background"; }
    // Only the mouse mask is set, so pointer events that miss every popup still land on a view in
    // the tree.
    canvas::EventConfig event_config() const override {
        canvas::EventConfig c;
        c.mask.mouse = true;
        return c;
    }
};

// A view tree driven frame by frame on a hand-moved clock, painting into a recording renderer.
class MenuHarness : public ::testing::Test {
protected:
    // The same size goes to set_viewport and to every run_frame, so layout and rendering agree.
    static constexpr float WIDTH = 900.0f;
    static constexpr float HEIGHT = 600.0f;

    void SetUp() override {
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
        // These registries outlive a single test, so each one is cleared before the new tree is
        // built.
        MenuStack::clear();
        drain_commands();
        detail::reset_light_dismiss_signal();
        canvas::clear_menu_shortcuts();
        // Menu timing reads the fixture's `now`, so it moves only when frame() is given an
        // advance.
        set_menu_clock([this] { return now; });
        root = tree.create_view(std::make_unique<BackgroundView>());
        tree.set_root(root);
        tree.mount_all();
        // One effect, keyed on job_trigger, runs the pending job; std::exchange empties `job`
        // before calling it, so a rerun with no new job does nothing and a job that schedules
        // another keeps it.
        job_effect = reactive::create_structural_effect_with_deps({job_trigger.id()}, [this] {
            if (job) std::exchange(job, {})();
        });
        driver.set_viewport(WIDTH, HEIGHT);
        driver.request_layout();
        // Lays out the root once before any test acts.
        frame();
    }

    void TearDown() override {
        // The effect captures `this`, so it is disposed before the fixture goes away.
        reactive::dispose_effect(job_effect);
        set_menu_clock({});
        // Drops any click-outside callback registered during the test so it cannot reach a later
        // test's tree.
        canvas::register_click_outside_dismiss_callback(nullptr);
        MenuStack::clear();
    }

    // One frame; its recording stays in `recorded`.
    void frame(std::chrono::milliseconds advance = 0ms) {
        // The clock moves before the frame runs, so the frame sees the new time; a zero advance
        // runs another frame at the same instant.
        now += advance;
        // A fresh renderer each frame keeps `recorded` to this frame's commands alone.
        canvas::ImmediateRenderer renderer;
        driver.run_frame(renderer, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
        recorded = renderer.take_commands();
    }

    // Opens a popup over `items` at (x, y) as an owner would: an overlay dismissed by a click
    // outside, at its intrinsic size, on the menu stack and focused.
    ViewId open_popup(MenuItems items, float x = 40.0f, float y = 30.0f, bool focus = true) {
        // Shared so the lambda, copied into the job, can write the overlay's id back for the
        // caller once the flush has run.
        auto id = std::make_shared<ViewId>(ViewId::null());
        auto view = std::make_shared<MenuView>(std::move(items));
        in_structural_flush([=] {
            // Untracked reads keep the job effect from subscribing to the menu's size signals.
            const float w = view->intrinsic_width().get_untracked();
            const float h = view->intrinsic_height().get_untracked();
            *id = canvas::create_overlay_on_layer_in_effect(std::move(*view), MENU_LAYER,
                                                            canvas::DISMISS_CLICK_OUTSIDE);
            canvas::set_view_bounds_in_effect(*id, Rect{x, y, w, h});
            MenuStack::push(MenuStackEntry{*id, std::nullopt, std::nullopt});
            if (focus) canvas::set_focus_in_effect(*id);
        });
        // A second frame, after the one in_structural_flush runs, lets layout and paint settle on
        // the new overlay.
        frame();
        return *id;
    }

    // Runs `work` as an owner's structural effect would, in the next frame's structural flush.
    // One effect serves every call, so a test's own effects do not pile up.
    void in_structural_flush(std::function<void()> work) {
        job = std::move(work);
        // Bumping the trigger is what reruns the effect; storing `job` alone would not run it.
        job_trigger.set(job_trigger.get_untracked() + 1);
        frame();
    }

    MenuViewState& menu(ViewId id) {
        MenuViewState* found = nullptr;
        tree.with_view_state(
            id, [&](canvas::ViewState& s, canvas::ViewContext&) { found = s.as<MenuViewState>(); });
        EXPECT_NE(found, nullptr) << "no popup " << canvas::debug(id);
        return *found;
    }

    std::optional<Rect> bounds(ViewId id) { return tree.get_bounds(id); }
    std::optional<canvas::AbsoluteViewInfo> absolute(ViewId id) {
        return tree.get_absolute_view_info(id);
    }

    void key(KeyCode code) {
        driver.route_event(canvas::view_event::KeyDown{{code}});
        frame();
    }
    void move_to(float x, float y) {
        driver.route_event(canvas::view_event::MouseMove{x, y});
        frame();
    }
    void click_at(float x, float y) {
        driver.route_event(canvas::view_event::MouseMove{x, y});
        driver.route_event(canvas::view_event::MouseDown{{canvas::MouseButton::left(), x, y}});
        driver.route_event(canvas::view_event::MouseUp{{canvas::MouseButton::left(), x, y}});
        frame();
    }
    // The centre of a popup's row, in window coordinates.
    std::pair<float, float> row_centre(ViewId popup, std::size_t index) {
        // at() throws when the popup has no row at `index`. For a row at (40, 30), 200 wide and 24
        // high, the centre is (140, 42).
        const ViewId row = menu(popup).child_ids().at(index);
        const auto info = absolute(row);
        EXPECT_TRUE(info);
        return {info->x + info->width / 2.0f, info->y + info->height / 2.0f};
    }
    // The popups open now, oldest first.
    std::vector<ViewId> popups() const {
        std::vector<ViewId> out;
        // Floating views come from every layer; the type check drops overlays that are not menus.
        for (const auto& [id, layer] : tree.get_floating_views()) {
            if (tree.get_view(id) && tree.get_view(id)->type_name() == "MenuView")
                out.push_back(id);
        }
        return out;
    }
    // The texts of a row's leaves, in order.
    std::vector<std::string> row_texts(ViewId row) {
        std::vector<std::string> out;
        // Depth-first, with children pushed in reverse so they pop in order, which yields the
        // texts left to right.
        std::vector<ViewId> stack{row};
        while (!stack.empty()) {
            const ViewId at = stack.back();
            stack.pop_back();
            if (const auto* text = tree.get_view(at)->as<label::LabelView>()) {
                out.push_back(text->text.get_untracked());
            }
            const auto& kids = tree.children(at);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        }
        return out;
    }

    // Time moves only through frame(), so a run repeats exactly.
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    canvas::ViewTree tree;
    // The driver reads the same `now` as the menu clock, so view-tree and menu timing stay in
    // step.
    canvas::FrameDriver driver{tree, [this] { return now; }};
    ViewId root;
    std::vector<canvas::RenderCommand> recorded;
    std::function<void()> job;
    // Only the change matters: each in_structural_flush adds one.
    reactive::RwSignal<int> job_trigger = reactive::create_signal(0);
    reactive::EffectId job_effect;
};

}  // namespace zelkor::menu::testing
