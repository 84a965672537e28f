#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "game/tessaglobe_app/overlays/camera_toolbar.h"
#include "game/tessaglobe_app/overlays/hud_overlay.h"
#include "game/tessaglobe_app/overlays/score_scroll.h"
#include "game/tessaglobe_app/overlays/token_dock.h"
#include "game/tessaglobe_app/rules/tests/rules_fixture.h"
#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_scene3d/view/scene_graph_view.h"

// The game's arrangement of the four overlays, in small: a window whose left side is a fixed
// panel and whose right side is the board's scene view, which publishes its bounds to the
// shared viewport cell and ticks the four managers before it renders, as the game's frame
// tick does.
namespace tessaglobe::app::testing {

inline constexpr float SIDE_PANEL_WIDTH = 120.0f;

struct OverlayRig {
    RulesFixture rules;
    SharedScene scene{std::in_place};
    SharedViewport viewport = std::make_shared<zelkor::base::SharedCell<zelkor::canvas::Rect>>();
    SharedInventory inventory{TokenInventory::new_for_lock_down()};
    SharedGlow glow{GlowAnimator{}};
    SharedHud hud{std::in_place, rules.game, rules.world, viewport};
    SharedScoreScroll scroll{std::in_place, viewport};
    SharedTokenDock dock{std::in_place, inventory, glow, viewport};
    SharedCameraToolbar toolbar{std::in_place, scene, viewport};

    zelkor::canvas::ViewTree tree;
    zelkor::canvas::FrameDriver driver{tree};
    zelkor::canvas::ImmediateRenderer recorder;
    zelkor::canvas::ViewId board_view;
    float width = 800.0f;
    float height = 500.0f;
    // Which managers the board view ticks; a test of one overlay alone leaves the others out.
    bool with_hud = true;
    bool with_scroll = true;
    bool with_dock = true;
    bool with_toolbar = true;

    OverlayRig() {
        zelkor::canvas::view_tree::theme::set_view_tree_theme(
            zelkor::canvas::view_tree::theme::create_minimal_test_theme());
    }

    // Builds the window and initialises the chosen managers, as the game screen does.
    void mount() {
        namespace canvas = zelkor::canvas;
        const canvas::ViewId root = tree.create_view(
            std::make_unique<canvas::DUDContainerView>(canvas::DUDContainerView::row(0.0f)));
        const canvas::ViewId side = tree.create_view(std::make_unique<canvas::DUDContainerView>(
            canvas::DUDContainerView::column(0.0f).with_intrinsic_width(SIDE_PANEL_WIDTH)));
        board_view = tree.create_view(std::make_unique<zelkor::scene3d::SceneGraphView>(
            zelkor::scene3d::SceneGraphView(scene, true, false)
                .with_viewport_absolute_bounds(viewport)
                .with_on_before_render([this](const zelkor::scene3d::SharedScene&) { tick(); })));
        tree.add_child(root, side);
        tree.add_child(root, board_view);
        tree.set_root(root);
        tree.mount_all();
        if (with_hud) HudManager::init(hud);
        if (with_scroll) ScoreScrollManager::init(scroll);
        if (with_dock) TokenDockManager::init(dock);
        if (with_toolbar) CameraToolbarManager::init(toolbar);
    }

    // The managers' part of the game's frame tick, in its order.
    void tick() {
        if (with_hud) hud.borrow_mut()->tick();
        if (with_scroll) scroll.borrow_mut()->tick();
        if (with_dock) dock.borrow_mut()->tick();
        if (with_toolbar) toolbar.borrow_mut()->tick();
    }

    // One frame without a GPU; answers the recorded commands.
    const std::vector<zelkor::canvas::RenderCommand>& frame() {
        recorder.take_commands();
        driver.set_viewport(width, height);
        driver.run_frame(recorder, static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height));
        return recorder.commands();
    }

    std::optional<zelkor::canvas::ViewId> overlay_of(const OverlayManager& manager) const {
        return manager.overlay.get();
    }
    template <typename M>
    std::optional<zelkor::canvas::ViewId> overlay_of(const zelkor::base::SharedCell<M>& manager) {
        return manager.borrow()->overlay.get();
    }
};

// A manager used without a tree still writes its version signal, whose updates the bridge's
// hooks receive.
inline void install_bridge() {
    zelkor::canvas::initialize_reactive_bridge();
}

// The frames asked for so far, taken so that the next reading starts afresh: one at once (an
// animation that runs) and the instant of a timed one (a clock's next second).
struct FrameRequests {
    bool now = false;
    std::optional<Instant> at;
};
inline FrameRequests take_frame_requests() {
    FrameRequests taken;
    taken.at = zelkor::base::next_animation_frame_deadline();
    // At the clock's earliest instant no timed request is due: only one for a frame at once
    // answers; the latest instant then clears the timed one.
    taken.now = zelkor::base::take_animation_frame_request(Instant::min());
    (void)zelkor::base::take_animation_frame_request(Instant::max());
    return taken;
}

// The recorded commands of one kind, in recording order.
template <typename Command>
std::vector<Command> recorded(const std::vector<zelkor::canvas::RenderCommand>& commands) {
    std::vector<Command> out;
    for (const auto& command : commands) {
        if (const auto* c = std::get_if<Command>(&command)) out.push_back(*c);
    }
    return out;
}

// The text command that shows exactly `text`; fails the test when there is none.
inline std::optional<zelkor::canvas::commands::DrawText> text_command(
    const std::vector<zelkor::canvas::RenderCommand>& commands, std::string_view text) {
    for (const auto& t : recorded<zelkor::canvas::commands::DrawText>(commands)) {
        if (t.text == text) return t;
    }
    ADD_FAILURE() << "no text \"" << text << "\" was recorded";
    return std::nullopt;
}

}  // namespace tessaglobe::app::testing
