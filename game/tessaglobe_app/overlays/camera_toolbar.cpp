/*
 * Draws a two-button camera toolbar over the board view and drives smooth orbit-camera moves. Each
 * starter (home, half turn, orbit) first jumps any running move to its end pose, then reads the
 * orbit pose and stores a CameraAnimation in the shared animation cell. CameraToolbarManager::tick
 * then eases the camera from that record every frame and empties the cell when the move ends. The
 * view state tracks hover and press, captures the mouse on press, and starts a move only when the
 * release lands on the pressed button. With a non-orbit camera the starters do nothing, and a
 * stored move never writes the pose but still ends when its time is up.
 */
#include "game/tessaglobe_app/overlays/camera_toolbar.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace tessaglobe::app {

namespace canvas = zelkor::canvas;
namespace ve = canvas::view_event;
using zelkor::scene3d::camera_mode::Orbit;

namespace {

constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;

// 92 is two 42-pixel buttons with an 8-pixel gap: the second button starts at 42 + 8 = 50 and ends
// at 50 + 42 = 92.
constexpr float TOOLBAR_WIDTH = 92.0f;
constexpr float TOOLBAR_HEIGHT = 42.0f;
// The toolbar floats at the top centre of the board view, 6 pixels below its top edge, over the
// sphere itself: the statistics sit in the top-left corner, the score panels in the top-right
// one and the dock at the bottom, so the middle of the top edge is free of the other overlays
// at every window size the game allows.
constexpr float TOOLBAR_TOP = 6.0f;
constexpr float BUTTON_SIZE = 42.0f;
constexpr float SECOND_BUTTON_X = 50.0f;

// The home pose, reached in 0.8 seconds.
constexpr float HOME_YAW = 0.6f;
constexpr float HOME_PITCH = 0.4f;
constexpr float HOME_DISTANCE = 3.0f;
constexpr float HOME_SECONDS = 0.8f;
constexpr float HALF_TURN_SECONDS = 1.0f;

struct OrbitPose {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;
};

// Returns nullopt when the camera is not in orbit mode. The scene borrow ends on return.
std::optional<OrbitPose> orbit_pose(const SharedScene& scene) {
    auto graph = scene.borrow();
    const auto* orbit = std::get_if<Orbit>(&graph->camera().mode);
    if (!orbit) return std::nullopt;
    return OrbitPose{orbit->yaw, orbit->pitch, orbit->distance};
}

// Leaves a camera that is not in orbit mode untouched.
void set_orbit_pose(const SharedScene& scene, const OrbitPose& pose) {
    auto graph = scene.borrow_mut();
    if (auto* orbit = std::get_if<Orbit>(&graph->camera_mut().mode)) {
        orbit->yaw = pose.yaw;
        orbit->pitch = pose.pitch;
        orbit->distance = pose.distance;
    }
}

// Steps 1 to 4 shared by the starters: a running move is completed at once, then the camera's
// pose is read; none without an orbit camera.
std::optional<OrbitPose> settle_running_move(const SharedScene& scene,
                                             const SharedCameraAnimation& animation) {
    // The cell is emptied and the running move is applied at its end pose. A new move therefore
    // starts from where the old one was heading, not from a point part-way through.
    std::optional<CameraAnimation> running = std::exchange(*animation.borrow_mut(), std::nullopt);
    if (running) {
        set_orbit_pose(scene, {running->to_yaw, running->to_pitch, running->to_distance});
    }
    return orbit_pose(scene);
}

void store_move(const SharedCameraAnimation& animation, const OrbitPose& from, const OrbitPose& to,
                float duration, Instant now) {
    // Replaces whatever move the cell held.
    animation.set(CameraAnimation{.started = now,
                                  .from_yaw = from.yaw,
                                  .from_pitch = from.pitch,
                                  .from_distance = from.distance,
                                  .to_yaw = to.yaw,
                                  .to_pitch = to.pitch,
                                  .to_distance = to.distance,
                                  .duration = duration});
    // A move started between frames (a tutorial's) must not wait for the next input to begin.
    zelkor::base::request_animation_frame();
}

}  // namespace

// Brings an angle difference into (-PI, PI]. For example, 4.0 becomes 4.0 - 6.283 = -2.283, and
// -PI becomes PI. The loops also handle differences of several turns.
float wrap_angle(float difference) {
    while (difference > PI) difference -= TWO_PI;
    while (difference <= -PI) difference += TWO_PI;
    return difference;
}

void start_home(const SharedScene& scene, const SharedCameraAnimation& animation, Instant now) {
    const std::optional<OrbitPose> from = settle_running_move(scene, animation);
    if (!from) return;
    // The yaw goes to the home yaw by the shorter way round, never more than half a turn. For
    // example, from yaw 7.0: 0.6 - 7.0 = -6.4 wraps to -0.117, so the target is 6.883, which is
    // 0.6 plus one full turn.
    const OrbitPose to{from->yaw + wrap_angle(HOME_YAW - from->yaw), HOME_PITCH, HOME_DISTANCE};
    store_move(animation, *from, to, HOME_SECONDS, now);
}

void start_rotate_180(const SharedScene& scene, const SharedCameraAnimation& animation,
                      Instant now) {
    const std::optional<OrbitPose> from = settle_running_move(scene, animation);
    if (!from) return;
    // The yaw gains exactly PI without wrapping, the pitch is mirrored (0.4 becomes -0.4) and the
    // distance is kept.
    const OrbitPose to{from->yaw + PI, -from->pitch, from->distance};
    store_move(animation, *from, to, HALF_TURN_SECONDS, now);
}

void record_camera_toolbar(canvas::ImmediateRenderer& renderer, const canvas::Rect& bounds,
                           std::optional<ToolbarButton> hovered,
                           std::optional<ToolbarButton> pressed) {
    struct Button {
        ToolbarButton which;
        float x;
        std::string_view icon;
    };
    const Button buttons[] = {
        {ToolbarButton::Home, bounds.x, "heroicons-outline:home"},
        {ToolbarButton::RotateHalfTurn, bounds.x + SECOND_BUTTON_X, "heroicons-outline:arrow-path"},
    };
    // A pressed button takes precedence over a hovered one. Otherwise the button is drawn at the
    // resting background 0.3 and grey 0.6.
    for (const Button& button : buttons) {
        float background = 0.3f;
        float grey = 0.6f;
        if (pressed == button.which) {
            background = 0.6f;
            grey = 1.0f;
        } else if (hovered == button.which) {
            background = 0.45f;
            grey = 0.85f;
        }
        renderer.draw_rect_with_shadow({0.1f, 0.1f, 0.12f, background}, canvas::TRANSPARENT,
                                       canvas::TRANSPARENT, button.x, bounds.y, BUTTON_SIZE,
                                       BUTTON_SIZE, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        // The 22-pixel icon inset by 10 on each side centres it in the 42-pixel button.
        renderer.draw_svg_icon(button.icon, {grey, grey, grey, 0.9f}, button.x + 10.0f,
                               bounds.y + 10.0f, 22.0f);
    }
}

CameraToolbarManager::CameraToolbarManager(SharedScene scene_handle, SharedViewport viewport)
    : OverlayManager(std::move(viewport)), scene(std::move(scene_handle)) {}

canvas::Rect CameraToolbarManager::toolbar_rect(const canvas::Rect& viewport) {
    // Centres the toolbar horizontally. For a viewport at x 0 and width 1000, the toolbar spans x
    // 454 to 546.
    return {viewport.x + viewport.width * 0.5f - TOOLBAR_WIDTH / 2.0f, viewport.y + TOOLBAR_TOP,
            TOOLBAR_WIDTH, TOOLBAR_HEIGHT};
}

void CameraToolbarManager::init(const SharedCameraToolbar& manager) {
    auto m = manager.borrow();
    install_overlay_effect(*m, {.layer = BOARD_OVERLAY_LAYER,
                                .mouse = MouseTransparency::HitTestable,
                                .bounds = &CameraToolbarManager::toolbar_rect,
                                .make_view = [manager]() -> std::unique_ptr<canvas::View> {
                                    // The view is built from the manager's own scene and animation
                                    // handles, so the view and tick work on the same animation
                                    // cell.
                                    auto toolbar = manager.borrow();
                                    return std::make_unique<CameraToolbarView>(toolbar->scene,
                                                                               toolbar->animation);
                                }});
}

void CameraToolbarManager::start_orbit_animation(float yaw, float pitch, float duration,
                                                 std::optional<float> distance, Instant now) const {
    const std::optional<OrbitPose> from = settle_running_move(scene, animation);
    if (!from) return;
    // The yaw takes the shorter way to the requested yaw. A missing distance keeps the current
    // one.
    const OrbitPose to{from->yaw + wrap_angle(yaw - from->yaw), pitch,
                       distance.value_or(from->distance)};
    store_move(animation, *from, to, duration, now);
}

void CameraToolbarManager::tick(Instant now) {
    // The toolbar's rect is noted on every tick, even when no move is running.
    note_rect(toolbar_rect(current_viewport()));
    const std::optional<CameraAnimation> move = animation.get();
    if (!move) return;
    const float elapsed =
        now <= move->started ? 0.0f : std::chrono::duration<float>(now - move->started).count();
    // A move of no length would divide 0 by 0 on its first tick; it ends there instead, as
    // does any normalised time that is not below 1.
    const float t = move->duration > 0.0f ? elapsed / move->duration : 1.0f;
    const float tc = t < 1.0f ? t : 1.0f;
    if (orbit_pose(scene)) {
        const float s = std::clamp(tc, 0.0f, 1.0f);
        // Smoothstep easing. For example, with duration 0.8 and elapsed 0.4: t = 0.5 and e = 0.25
        // × (3 - 1) = 0.5. At t = 0.25, e = 0.15625.
        const float e = s * s * (3.0f - 2.0f * s);
        set_orbit_pose(scene,
                       {move->from_yaw + (move->to_yaw - move->from_yaw) * e,
                        move->from_pitch + (move->to_pitch - move->from_pitch) * e,
                        move->from_distance + (move->to_distance - move->from_distance) * e});
    }
    // A finished move empties the cell. An unfinished one asks for the next frame, so the move
    // keeps advancing without any input.
    if (tc >= 1.0f) {
        animation.set(std::nullopt);
    } else {
        zelkor::base::request_animation_frame();
    }
}

CameraToolbarView::CameraToolbarView(SharedScene scene, SharedCameraAnimation animation)
    : scene_(std::move(scene)), animation_(std::move(animation)) {}

std::unique_ptr<canvas::ViewState> CameraToolbarView::create_state() const {
    // The state receives the same scene and animation handles as the view.
    return std::make_unique<CameraToolbarViewState>(scene_, animation_);
}

canvas::EventConfig CameraToolbarView::event_config() const {
    canvas::EventConfig config;
    // Mouse buttons and hover are the only events the view asks for.
    config.mask.mouse = true;
    config.mask.hover = true;
    return config;
}

CameraToolbarViewState::CameraToolbarViewState(SharedScene scene, SharedCameraAnimation animation)
    : scene_(std::move(scene)), animation_(std::move(animation)) {}

std::optional<ToolbarButton> CameraToolbarViewState::button_at(float x, float y) const {
    // Hit-tests against the bounds saved by the last paint, with inclusive edges. A point in the
    // 8-pixel gap between the buttons hits neither.
    if (y < bounds_.y || y > bounds_.y + BUTTON_SIZE) return std::nullopt;
    if (x >= bounds_.x && x <= bounds_.x + BUTTON_SIZE) return ToolbarButton::Home;
    if (x >= bounds_.x + SECOND_BUTTON_X && x <= bounds_.x + SECOND_BUTTON_X + BUTTON_SIZE) {
        return ToolbarButton::RotateHalfTurn;
    }
    return std::nullopt;
}

canvas::EventResult CameraToolbarViewState::on_event(const canvas::ViewEvent& event,
                                                     canvas::ViewContext& ctx) {
    using canvas::EventResult;
    if (const auto* move = std::get_if<ve::MouseMove>(&event)) {
        const std::optional<ToolbarButton> over = button_at(move->x, move->y);
        if (over != hovered_) {
            hovered_ = over;
            zelkor::base::request_global_repaint();
        }
        // A move over a button, or any move while a press is held, counts as handled, so the view
        // keeps receiving moves during a drag. A repaint is requested only when the hovered button
        // changes.
        return (!over && !pressed_) ? EventResult::NotHandled : EventResult::Handled;
    }
    if (const auto* down = std::get_if<ve::MouseDown>(&event)) {
        if (down->button != canvas::MouseButton::left()) return EventResult::NotHandled;
        const std::optional<ToolbarButton> over = button_at(down->x, down->y);
        if (!over) return EventResult::NotHandled;
        pressed_ = over;
        // Capturing the mouse means the release reaches this view even when it happens outside the
        // toolbar.
        ctx.tree.capture_mouse(ctx.view_id);
        zelkor::base::request_global_repaint();
        return EventResult::Handled;
    }
    if (const auto* up = std::get_if<ve::MouseUp>(&event)) {
        if (up->button != canvas::MouseButton::left() || !pressed_) return EventResult::NotHandled;
        // Any left release clears the press and the capture.
        const ToolbarButton released = *std::exchange(pressed_, std::nullopt);
        ctx.tree.release_mouse();
        zelkor::base::request_global_repaint();
        // The move starts only when the release lands on the button that was pressed, so dragging
        // off a button cancels it.
        if (button_at(up->x, up->y) == released) {
            if (released == ToolbarButton::Home) {
                start_home(scene_, animation_);
            } else {
                start_rotate_180(scene_, animation_);
            }
        }
        return EventResult::Handled;
    }
    return EventResult::NotHandled;
}

void CameraToolbarViewState::record_render_ops(canvas::PaintContext& paint) {
    // Keeps the painted bounds for button_at, so hit tests use the same rectangle as the last
    // drawing.
    bounds_ = paint.local_bounds;
    record_camera_toolbar(paint.renderer, bounds_, hovered_, pressed_);
}

}  // namespace tessaglobe::app
