/*
 * Tests the camera toolbar: the angle wrap, the home and half-turn moves that start into
 * `manager.animation` and are advanced by `manager.tick`, the buttons drawn by
 * `record_camera_toolbar`, and pointer input through a mounted overlay rig. `ToolbarTest` builds a
 * scene, a viewport and a manager per test and checks poses and frame requests after chosen tick
 * times. `ToolbarInputTest` mounts only the toolbar, finds its view by id and drives moves and
 * clicks through the tree.
 */
#include "game/tessaglobe_app/overlays/camera_toolbar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <variant>

#include "game/tessaglobe_app/overlays/tests/overlay_fixture.h"

namespace tessaglobe::app {
namespace {

namespace canvas = zelkor::canvas;
using canvas::commands::DrawRoundedRect;
using canvas::commands::DrawSvgIcon;
using testing::recorded;
using zelkor::scene3d::camera_mode::Free;
using zelkor::scene3d::camera_mode::Orbit;

constexpr float PI = std::numbers::pi_v<float>;
// Taken once; every tick time in these tests is an offset from it, so results do not depend on
// when the test runs.
const Instant T0 = std::chrono::steady_clock::now();

// Turns a second count into a steady-clock duration; `duration_cast` truncates toward zero, e.g.
// at(0.4) is T0 plus 400 ms in the clock's own ticks.
Instant at(double seconds) {
    return T0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds));
}

// `std::get` throws `std::bad_variant_access` when the camera is not in Orbit mode, so call this
// only while the camera orbits.
Orbit orbit(const SharedScene& scene) {
    return std::get<Orbit>(scene.borrow()->camera().mode);
}

// Sets the orbit pose directly, with no animation; like `orbit`, it throws when the camera is not
// orbiting.
void place(const SharedScene& scene, float yaw, float pitch, float distance) {
    auto& o = std::get<Orbit>(scene.borrow_mut()->camera_mut().mode);
    o.yaw = yaw;
    o.pitch = pitch;
    o.distance = distance;
}

struct ToolbarTest : ::testing::Test {
    // Installs the testing bridge before each test; the frame-request checks read back through
    // `testing::take_frame_requests`.
    void SetUp() override { testing::install_bridge(); }

    // Declared before `manager`, so the scene and the viewport are built before the manager that
    // is given them.
    SharedScene scene{std::in_place};
    SharedViewport viewport = std::make_shared<zelkor::base::SharedCell<canvas::Rect>>();
    CameraToolbarManager manager{scene, viewport};
};

// Expected range is (-π, π]: -π maps to +π, 4 maps to 4 - 2π ≈ -2.283, and -20 gains three whole
// turns to about -1.150.
TEST(CameraToolbarWrap, DifferencesLandInTheHalfOpenHalfTurn) {
    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{-0.1f, -0.1f}, Case{3.1415927f, 3.1415927f},
                          Case{-3.1415927f, 3.1415927f}, Case{4.0f, 4.0f - 6.2831855f},
                          Case{-20.0f, -20.0f + 3.0f * 6.2831855f}}) {
        EXPECT_NEAR(wrap_angle(c.in), c.out, 1e-5f) << c.in;
    }
}

TEST_F(ToolbarTest, HomeTurnsTheShorterWayAndKeepsWholeTurns) {
    // Three whole turns plus 0.7: home's yaw of 0.6 is reached by going back 0.1, and the three
    // turns stay in the target.
    const float turns = 2.0f * PI * 3.0f;
    place(scene, 0.6f + turns + 0.1f, -0.2f, 7.0f);
    start_home(scene, manager.animation, T0);
    const CameraAnimation move = *manager.animation.get();
    EXPECT_NEAR(move.to_yaw - move.from_yaw, -0.1f, 1e-4f);
    EXPECT_NEAR(move.to_yaw, 0.6f + turns, 1e-4f);
    EXPECT_FLOAT_EQ(move.to_pitch, 0.4f);
    EXPECT_FLOAT_EQ(move.to_distance, 3.0f);
    EXPECT_FLOAT_EQ(move.duration, 0.8f);
    EXPECT_FLOAT_EQ(move.from_distance, 7.0f);

    // The start asks for a frame, each tick of the running move for the next one; halfway in
    // time is halfway on the smoothstep curve; the end sits exactly on the target and asks for
    // no further frame.
    EXPECT_TRUE(testing::take_frame_requests().now);
    // 0.4 s of a 0.8 s move is t = 0.5, and smoothstep(0.5) = 0.5: distance goes 7 → 5 of 7 → 3,
    // and pitch goes -0.2 → 0.1 of -0.2 → 0.4.
    manager.tick(at(0.4));
    EXPECT_NEAR(orbit(scene).distance, 5.0f, 1e-4f);
    EXPECT_NEAR(orbit(scene).pitch, 0.1f, 1e-4f);
    EXPECT_TRUE(testing::take_frame_requests().now);
    manager.tick(at(0.8));
    EXPECT_FLOAT_EQ(orbit(scene).yaw, move.to_yaw);
    EXPECT_FLOAT_EQ(orbit(scene).pitch, 0.4f);
    EXPECT_FLOAT_EQ(orbit(scene).distance, 3.0f);
    EXPECT_FALSE(manager.animation.get().has_value());
    EXPECT_FALSE(testing::take_frame_requests().now);
}

TEST_F(ToolbarTest, ASecondHalfTurnFinishesTheFirstAndTurnsOnFromThere) {
    place(scene, 0.0f, 0.3f, 4.0f);
    start_rotate_180(scene, manager.animation, T0);
    // Leaves the first move a quarter of the way in, so the second start has to snap rather than
    // start from the current pose.
    manager.tick(at(0.25));
    start_rotate_180(scene, manager.animation, at(0.3));
    // Snapped to the first target: yaw π, pitch mirrored.
    const CameraAnimation second = *manager.animation.get();
    EXPECT_FLOAT_EQ(second.from_yaw, PI);
    EXPECT_FLOAT_EQ(second.from_pitch, -0.3f);
    // The yaw is not wrapped: it grows by π every time.
    EXPECT_FLOAT_EQ(second.to_yaw, 2.0f * PI);
    EXPECT_FLOAT_EQ(second.to_pitch, 0.3f);
    EXPECT_FLOAT_EQ(second.to_distance, 4.0f);
    EXPECT_FLOAT_EQ(second.duration, 1.0f);
    // 0.3 s start plus the 1.0 s duration: this tick is the end of the second move.
    manager.tick(at(1.3));
    EXPECT_FLOAT_EQ(orbit(scene).yaw, 2.0f * PI);
}

TEST_F(ToolbarTest, OrbitMovesTakeTheGivenPoseAndAMoveOfNoLengthEndsAtOnce) {
    place(scene, 0.2f, 0.1f, 4.0f);
    // Target yaw is about 3.383; the raw step from 0.2 is 3.183, more than π, so it wraps to 3.183
    // - 2π = -3.1 and lands at 0.2 - 3.1 = -2.9.
    manager.start_orbit_animation(-2.9f + 2.0f * PI, 0.5f, 0.0f, std::nullopt, T0);
    // On the tick at the very instant it started: no 0 / 0, the camera lands on the target,
    // reached the nearer way round (backwards from 0.2 to -2.9, not forwards to 2π - 2.9).
    manager.tick(T0);
    const Orbit o = orbit(scene);
    EXPECT_NEAR(o.yaw, -2.9f, 1e-5f);
    EXPECT_FLOAT_EQ(o.pitch, 0.5f);
    EXPECT_FLOAT_EQ(o.distance, 4.0f);
    EXPECT_FALSE(manager.animation.get().has_value());

    // From yaw -2.9 the step to 0 is 2.9, below π, so no whole turn is added; the given distance 9
    // replaces the kept one.
    manager.start_orbit_animation(0.0f, 0.0f, 2.0f, 9.0f, T0);
    EXPECT_FLOAT_EQ(manager.animation.get()->to_distance, 9.0f);
    EXPECT_NEAR(manager.animation.get()->to_yaw, 0.0f, 1e-5f);
}

TEST_F(ToolbarTest, WithoutAnOrbitCameraNothingMoves) {
    place(scene, 1.0f, 0.2f, 4.0f);
    start_home(scene, manager.animation, T0);
    // The camera becomes a free camera while the move runs: the move still ends on time.
    scene.borrow_mut()->camera_mut().mode = Free{};
    manager.tick(at(0.4));
    EXPECT_TRUE(manager.animation.get().has_value());
    manager.tick(at(0.8));
    EXPECT_FALSE(manager.animation.get().has_value());
    EXPECT_TRUE(std::holds_alternative<Free>(scene.borrow()->camera().mode));
    // With the camera free, neither start creates an animation, which the last check confirms for
    // both.
    start_rotate_180(scene, manager.animation, at(1.0));
    manager.start_orbit_animation(1.0f, 0.0f, 1.0f, std::nullopt, at(1.0));
    EXPECT_FALSE(manager.animation.get().has_value());
}

TEST(CameraToolbarLooks, ButtonsShowIdleHoveredAndPressed) {
    struct Case {
        std::optional<ToolbarButton> hovered, pressed;
        float home_alpha, home_grey, turn_alpha, turn_grey;
    };
    // Each button is styled alone: idle back alpha 0.3 with grey 0.6, hovered 0.45/0.85, pressed
    // 0.6/1.0; pressed still shows when the pointer is elsewhere.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0.3f, 0.6f, 0.3f, 0.6f},
        {ToolbarButton::Home, std::nullopt, 0.45f, 0.85f, 0.3f, 0.6f},
        {ToolbarButton::Home, ToolbarButton::RotateHalfTurn, 0.45f, 0.85f, 0.6f, 1.0f},
        {std::nullopt, ToolbarButton::Home, 0.6f, 1.0f, 0.3f, 0.6f},
    };
    for (const Case& c : cases) {
        canvas::ImmediateRenderer renderer;
        record_camera_toolbar(renderer, {0.0f, 0.0f, 92.0f, 42.0f}, c.hovered, c.pressed);
        const auto backs = recorded<DrawRoundedRect>(renderer.commands());
        const auto icons = recorded<DrawSvgIcon>(renderer.commands());
        ASSERT_EQ(backs.size(), 2u);
        ASSERT_EQ(icons.size(), 2u);
        EXPECT_FLOAT_EQ(backs[0].fill_color.a, c.home_alpha);
        EXPECT_FLOAT_EQ(backs[1].fill_color.a, c.turn_alpha);
        EXPECT_EQ(icons[0].color, (canvas::Color{c.home_grey, c.home_grey, c.home_grey, 0.9f}));
        EXPECT_EQ(icons[1].color, (canvas::Color{c.turn_grey, c.turn_grey, c.turn_grey, 0.9f}));
    }
    canvas::ImmediateRenderer renderer;
    record_camera_toolbar(renderer, {0.0f, 0.0f, 92.0f, 42.0f}, std::nullopt, std::nullopt);
    const auto backs = recorded<DrawRoundedRect>(renderer.commands());
    const auto icons = recorded<DrawSvgIcon>(renderer.commands());
    // In a 92 by 42 bar, two 42-wide buttons sit 8 apart, so the second starts at 50; its 22-pixel
    // icon is centred at 50 + 10 = 60, y = 10.
    EXPECT_EQ(backs[1].x, 50.0f);
    EXPECT_EQ(backs[1].width, 42.0f);
    EXPECT_EQ(backs[1].radius_top_left, 8.0f);
    EXPECT_EQ(backs[1].border_width, 0.0f);
    EXPECT_EQ(icons[0].name, "heroicons-outline:home");
    EXPECT_EQ(icons[1].name, "heroicons-outline:arrow-path");
    EXPECT_EQ(icons[1].x, 60.0f);
    EXPECT_EQ(icons[1].y, 10.0f);
    EXPECT_EQ(icons[1].size, 22.0f);
}

// The toolbar in a window, driven by real pointer input through the tree.
struct ToolbarInputTest : ::testing::Test {
    void SetUp() override {
        // Only the toolbar is mounted, so the pointer reaches no other overlay.
        rig.with_hud = rig.with_scroll = rig.with_dock = false;
        rig.mount();
        rig.frame();
        rig.frame();
        // Id and bounds are read only after two frames have run.
        id = *rig.overlay_of(rig.toolbar);
        bar = *rig.tree.get_bounds(id);
    }

    CameraToolbarViewState& state() {
        CameraToolbarViewState* out = nullptr;
        rig.tree.with_view_state(id, [&](canvas::ViewState& s, canvas::ViewContext&) {
            out = s.as<CameraToolbarViewState>();
        });
        return *out;
    }
    // Button centres in window coordinates: 21 is half of 42, and the second button's centre is 50
    // + 21 = 71.
    std::pair<float, float> home() const { return {bar.x + 21.0f, bar.y + 21.0f}; }
    std::pair<float, float> turn() const { return {bar.x + 71.0f, bar.y + 21.0f}; }
    void move(std::pair<float, float> p) { rig.tree.handle_mouse_move(p.first, p.second); }
    // At the pointer's position, as the platform sends it.
    void button(bool down, canvas::MouseButton which = canvas::MouseButton::left()) {
        const auto [x, y] = rig.tree.mouse_position();
        rig.tree.handle_mouse_input(down, which, x, y, false, false, false, false);
    }
    std::optional<CameraAnimation> animation() { return rig.toolbar.borrow()->animation.get(); }

    testing::OverlayRig rig;
    canvas::ViewId id;
    canvas::Rect bar;
};

// A duration of 1.0 marks the half-turn move; home lasts 0.8.
TEST_F(ToolbarInputTest, AClickOnAButtonStartsItsMove) {
    move(turn());
    EXPECT_EQ(state().hovered(), ToolbarButton::RotateHalfTurn);
    button(true);
    EXPECT_EQ(state().pressed(), ToolbarButton::RotateHalfTurn);
    EXPECT_EQ(rig.tree.mouse_capture(), id);
    button(false);
    EXPECT_FALSE(state().pressed());
    EXPECT_FALSE(rig.tree.mouse_capture());
    ASSERT_TRUE(animation());
    EXPECT_FLOAT_EQ(animation()->duration, 1.0f);
}

// A move starts only when the release lands on the button that was pressed; leaving it and coming
// back before release still counts.
TEST_F(ToolbarInputTest, ReleasingOverAnotherButtonStartsNothingAndBackOverTheSameDoes) {
    move(home());
    button(true);
    move(turn());
    // The press holds the capture while the pointer wanders.
    EXPECT_EQ(state().pressed(), ToolbarButton::Home);
    button(false);
    EXPECT_FALSE(animation());

    move(home());
    button(true);
    move(turn());
    move(home());
    button(false);
    ASSERT_TRUE(animation());
    EXPECT_FLOAT_EQ(animation()->duration, 0.8f);
}

// A right press neither presses a button nor takes the capture, so it passes on to whatever lies
// under the toolbar.
TEST_F(ToolbarInputTest, OtherButtonsAndTheGapPassOn) {
    move(turn());
    button(true, canvas::MouseButton::right());
    EXPECT_FALSE(state().pressed());
    EXPECT_NE(rig.tree.mouse_capture(), std::optional<canvas::ViewId>(id));
    button(false, canvas::MouseButton::right());
    // Between the two buttons lies no button.
    EXPECT_FALSE(state().button_at(46.0f, 21.0f));
    // `button_at` uses bar-local coordinates; x = 42 and y = 42 still hit home, so edges count,
    // and y = 42.5 is below the bar.
    EXPECT_EQ(state().button_at(42.0f, 42.0f), ToolbarButton::Home);
    EXPECT_EQ(state().button_at(50.0f, 0.0f), ToolbarButton::RotateHalfTurn);
    EXPECT_FALSE(state().button_at(50.0f, 42.5f));
    EXPECT_FALSE(animation());
}

}  // namespace
}  // namespace tessaglobe::app
