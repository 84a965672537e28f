#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "game/tessaglobe_app/overlays/overlay_manager.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

// The camera toolbar: two round-cornered buttons floating at the top centre of the board view,
// Home (back to the standard view) and a half turn (to the far side of the sphere). Both start an
// eased move of the orbit camera that the manager's tick advances every frame; the tutorials
// start the same moves, and moves to any orbit position, through the manager.
namespace tessaglobe::app {

using SharedScene = zelkor::base::SharedCell<zelkor::scene3d::SceneGraph>;

// One running move of the orbit camera.
struct CameraAnimation {
    Instant started;
    float from_yaw = 0.0f;
    float from_pitch = 0.0f;
    float from_distance = 0.0f;
    float to_yaw = 0.0f;
    float to_pitch = 0.0f;
    float to_distance = 0.0f;
    // Seconds.
    float duration = 0.0f;
};

// Empty while the camera is at rest. Shared by the manager, the toolbar and the tutorials.
using SharedCameraAnimation = zelkor::base::SharedCell<std::optional<CameraAnimation>>;

enum class ToolbarButton : std::uint8_t { Home, RotateHalfTurn };

// The difference brought into (-π, π], so that a move turns the shorter way.
float wrap_angle(float difference);

// Swings the orbit camera back to yaw 0.6 (the nearer way round), pitch 0.4, distance 3.0 in
// 0.8 s. Any running move is first completed at once; nothing starts without an orbit camera.
void start_home(const SharedScene& scene, const SharedCameraAnimation& animation,
                Instant now = std::chrono::steady_clock::now());
// Swings the orbit camera half a turn further (the yaw keeps growing, it is not wrapped) and
// mirrors its pitch, in 1.0 s.
void start_rotate_180(const SharedScene& scene, const SharedCameraAnimation& animation,
                      Instant now = std::chrono::steady_clock::now());

// Records the two buttons into `bounds` (the toolbar's own coordinates) in their looks.
void record_camera_toolbar(zelkor::canvas::ImmediateRenderer& renderer,
                           const zelkor::canvas::Rect& bounds, std::optional<ToolbarButton> hovered,
                           std::optional<ToolbarButton> pressed);

class CameraToolbarManager;
using SharedCameraToolbar = zelkor::base::SharedCell<CameraToolbarManager>;

class CameraToolbarManager : public OverlayManager {
public:
    CameraToolbarManager(SharedScene scene, SharedViewport viewport);

    SharedScene scene;
    SharedCameraAnimation animation;

    // 92 × 42, centred horizontally 6 pixels below the top of the viewport.
    static zelkor::canvas::Rect toolbar_rect(const zelkor::canvas::Rect& viewport);

    static void init(const SharedCameraToolbar& manager);
    // A move to the orbit position (yaw the nearer way round); without a distance the camera
    // keeps its own.
    void start_orbit_animation(float yaw, float pitch, float duration,
                               std::optional<float> distance,
                               Instant now = std::chrono::steady_clock::now()) const;
    // Once per frame: follows the viewport and advances the running move.
    void tick(Instant now = std::chrono::steady_clock::now());
};

class CameraToolbarView : public zelkor::canvas::View {
public:
    CameraToolbarView(SharedScene scene, SharedCameraAnimation animation);

    std::unique_ptr<zelkor::canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "CameraToolbarView"; }
    bool wants_events() const override { return true; }
    zelkor::canvas::EventConfig event_config() const override;

private:
    SharedScene scene_;
    SharedCameraAnimation animation_;
};

class CameraToolbarViewState : public zelkor::canvas::ViewState {
public:
    CameraToolbarViewState(SharedScene scene, SharedCameraAnimation animation);

    void on_mount(zelkor::canvas::ViewContext&) override {}
    zelkor::canvas::EventResult on_event(const zelkor::canvas::ViewEvent& event,
                                         zelkor::canvas::ViewContext& ctx) override;
    void record_render_ops(zelkor::canvas::PaintContext& paint) override;

    // The button at a point in the toolbar's own coordinates (edges included), if any.
    std::optional<ToolbarButton> button_at(float x, float y) const;
    std::optional<ToolbarButton> hovered() const { return hovered_; }
    std::optional<ToolbarButton> pressed() const { return pressed_; }

private:
    zelkor::canvas::Rect bounds_;
    SharedScene scene_;
    SharedCameraAnimation animation_;
    std::optional<ToolbarButton> hovered_;
    std::optional<ToolbarButton> pressed_;
};

}  // namespace tessaglobe::app
