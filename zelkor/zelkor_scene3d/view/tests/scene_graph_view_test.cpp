/*
 * Drives a `SceneGraphView` as the root of a `ViewTree` painted by a `FrameDriver` on a headless
 * GPU device, as the shell would run it. The fixture builds a minimal theme, the device, the 2D
 * frame renderer and a W by H target texture that each `frame()` reads back as RGBA. Its helpers
 * feed the tree presses, moves, releases, key pairs and wheel steps. The cases cover compositing
 * under a 2D overlay, orbit and zoom limits, application drags, Home and Z, clicks and panning,
 * reduced frames under the software profile, and sub-pixel layouts.
 */
#include "zelkor/zelkor_scene3d/view/scene_graph_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/reduced_image.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"
#include "zelkor/zelkor_scene3d/renderer/tests/test_scene.h"

namespace zelkor::scene3d {
namespace {

using canvas::KeyCode;
using canvas::MouseButton;
namespace ve = canvas::view_event;

// Viewport and target size in logical pixels, equal to physical ones here.
constexpr float W = 200.0f;
constexpr float H = 150.0f;

// A flat rectangle drawn by the 2D renderer, floated above the scene.
std::unique_ptr<canvas::View> make_patch() {
    // A solid yellow rectangle over whatever bounds it is given, used to show that 2D views draw
    // on top of the scene.
    return std::make_unique<canvas::PaintView>("Patch", [](canvas::PaintContext& paint) {
        paint.renderer.draw_rect(canvas::Color{1.0f, 1.0f, 0.0f, 1.0f}, 0, 0, paint.size.width,
                                 paint.size.height);
    });
}

// `std::get` throws when the camera is not an orbit, so a case that expects an orbit fails there
// instead of reading the wrong mode.
camera_mode::Orbit orbit_of(const SharedScene& scene) {
    return std::get<camera_mode::Orbit>(scene.borrow()->camera().mode);
}

class SceneGraphViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
        auto created = canvas::gpu::HeadlessContext::create();
        // Stops the setup with the creation error when no headless device can be made.
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        device = context->device();
        gpu_renderer = canvas::make_gpu_frame_renderer(device, canvas::gpu::Surface::FORMAT);
        // Render attachment so the frame renderer can draw into it; copy source so
        // `read_back_rgba` can read it.
        surface = device->create_texture(
            {.label = "Test Surface",
             .size = {static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H), 1},
             .format = canvas::gpu::Surface::FORMAT,
             .usage = canvas::gpu::TextureUsage::RENDER_ATTACHMENT |
                      canvas::gpu::TextureUsage::COPY_SRC});
    }

    // The view becomes the root, is mounted and painted once. That paint gives the state a
    // renderer and a `last_size_` before any event arrives, which picking needs. The focus then
    // lets key events reach it. The returned reference is owned by the tree.
    SceneGraphViewState& mount(SceneGraphView view) {
        id = tree.create_view(std::make_unique<SceneGraphView>(std::move(view)));
        tree.set_root(id);
        tree.mount_all();
        frame();
        SceneGraphViewState* out = nullptr;
        tree.with_view_state(id, [&](canvas::ViewState& s, canvas::ViewContext&) {
            out = s.as<SceneGraphViewState>();
        });
        tree.set_focus(id);
        return *out;
    }

    // One frame as the shell runs it: the tree painted with a GPU, then the 2D renderer.
    canvas::RgbaImage frame() {
        const auto w = static_cast<std::uint32_t>(W);
        const auto h = static_cast<std::uint32_t>(H);
        driver.set_viewport(W, H);
        gpu_renderer->update_surface_size(w, h);
        gpu_renderer->set_logical_viewport_size(W, H);
        driver.begin_frame();
        driver.drain();
        driver.layout();
        driver.paint(gpu_renderer->recorder(), w, h, device.get(), &device->queue());
        auto encoder = device->create_command_encoder("Test Frame");
        gpu_renderer->render_frame(encoder, surface);
        device->queue().submit(encoder);
        driver.end_frame();
        return canvas::read_back_rgba(*device, *surface);
    }

    // The pointer moves first so the press lands on the view under it; the four false values are
    // shift, ctrl, alt and cmd.
    void press(float x, float y, MouseButton button = MouseButton::left()) {
        tree.handle_mouse_move(x, y);
        tree.handle_mouse_input(true, button, x, y, false, false, false, false);
    }
    void move(float x, float y) { tree.handle_mouse_move(x, y); }
    // Where the pointer is, as the platform sends it.
    void release(MouseButton button = MouseButton::left()) {
        const auto [x, y] = tree.mouse_position();
        tree.handle_mouse_input(false, button, x, y, false, false, false, false);
    }
    // Sends a key-down and its key-up, so a key like Space is held only between the two.
    void key(KeyCode code, bool cmd = false) {
        ve::KeyDown down;
        down.key = code;
        down.cmd = cmd;
        tree.dispatch_event(down);
        ve::KeyUp up;
        up.key = code;
        up.cmd = cmd;
        tree.dispatch_event(up);
    }
    // Delivered through the driver, which routes it to the tree.
    void wheel(float delta_y) { driver.deliver_to_tree(ve::MouseWheel{0.0f, delta_y}); }

    std::unique_ptr<canvas::gpu::HeadlessContext> context;
    std::shared_ptr<canvas::gpu::Device> device;
    std::unique_ptr<canvas::FrameRenderer> gpu_renderer;
    std::shared_ptr<canvas::gpu::Texture> surface;
    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree};
    canvas::ViewId id;
    SharedScene scene{std::in_place, testing::make_test_scene().scene};
};

// The before-render count is 2: one paint in `mount` and one here. The root view sits at the
// origin, so its absolute bounds equal the viewport.
TEST_F(SceneGraphViewTest, SceneIsCompositedUnderTwoDimensionalViews) {
    auto bounds = std::make_shared<base::SharedCell<canvas::Rect>>();
    int before_render = 0;
    SceneGraphViewState& state = mount(SceneGraphView(scene, false, false)
                                           .with_viewport_absolute_bounds(bounds)
                                           .with_on_before_render([&](const SharedScene& shared) {
                                               // The scene is not borrowed here: the callback may
                                               // change it.
                                               shared.borrow_mut()->settings.exposure = 1.0f;
                                               ++before_render;
                                           }));
    const auto patch = tree.create_overlay_view(make_patch());
    tree.set_view_bounds(patch, {10, 10, 20, 20});
    const canvas::RgbaImage image = frame();
    EXPECT_EQ(before_render, 2);
    ASSERT_TRUE(state.renderer());
    EXPECT_EQ(state.renderer()->width(), 200u);
    EXPECT_EQ(bounds->get(), (canvas::Rect{0, 0, W, H}));
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        // Rows of four bytes per pixel; only red, green and blue are compared.
        const std::uint8_t* p = image.pixels.data() + (y * image.width + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The patch on top, the scene's background beside it, the lit plane in the middle.
    EXPECT_EQ(pixel(15, 15), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(pixel(40, 4), (std::array<int, 3>{13, 13, 20}));
    EXPECT_GT(pixel(100, 120)[0], 60);
    EXPECT_EQ(device->error_count(), 0u);
}

// The callback declines, so the left drag orbits. 100 pixels right lower the yaw by exactly 1.0;
// 500 pixels down would add 5 radians of pitch, which the clamp stops at `PITCH_LIMIT`.
TEST_F(SceneGraphViewTest, DragsOrbitAndClampWheelZoomsWithinItsFloor) {
    mount(SceneGraphView(scene, true, false)
              .with_min_distance(1.25f)
              .with_on_mouse_event([](const MouseEvent&) { return MouseResponse::Declined; }));
    const float yaw = orbit_of(scene).yaw;
    press(50, 50);
    move(150, 50);
    EXPECT_NEAR(orbit_of(scene).yaw, yaw - 1.0f, 1e-5f);
    move(150, 550);
    EXPECT_FLOAT_EQ(orbit_of(scene).pitch, PITCH_LIMIT);
    release();
    EXPECT_FALSE(tree.mouse_capture());

    // A fresh orbit at distance 3: wheel 10 gives 3 × 0.9 = 2.7. Wheel 50 halves the distance each
    // time until the 1.25 floor. Wheel -50 multiplies it by 1.5 until 80, which is 0.8 times the
    // test camera's far plane.
    scene.borrow_mut()->camera_mut().mode = camera_mode::Orbit{.distance = 3.0f, .target = {}};
    wheel(10);
    EXPECT_NEAR(orbit_of(scene).distance, 2.7f, 1e-5f);
    for (int i = 0; i < 100; ++i) wheel(50);
    EXPECT_FLOAT_EQ(orbit_of(scene).distance, 1.25f);
    for (int i = 0; i < 400; ++i) wheel(-50);
    EXPECT_FLOAT_EQ(orbit_of(scene).distance, 80.0f);
    // The new camera shows up in the next frame without errors.
    frame();
    EXPECT_EQ(device->error_count(), 0u);
}

// The callback takes the press, so the camera must not move. The three events must arrive in
// order.
TEST_F(SceneGraphViewTest, TakenPressesDragTheApplicationNotTheCamera) {
    std::vector<MouseEvent> seen;
    mount(SceneGraphView(scene, true, false).with_on_mouse_event([&](const MouseEvent& e) {
        seen.push_back(e);
        return MouseResponse::Taken;
    }));
    const auto before = orbit_of(scene);
    tree.handle_mouse_move(20, 30);
    // A ctrl press sent directly: the move that follows must carry ctrl too, although the move
    // itself has no modifiers.
    tree.handle_mouse_input(true, MouseButton::left(), 20, 30, false, true, false, false);
    move(90, 40);
    release();
    EXPECT_EQ(orbit_of(scene).yaw, before.yaw);
    ASSERT_EQ(seen.size(), 3u);
    const auto& p = std::get<scene_mouse::Press>(seen[0]);
    EXPECT_EQ(p.x, 20.0f);
    // The width offered is the last painted size, here the whole viewport.
    EXPECT_EQ(p.width, W);
    EXPECT_TRUE(p.ctrl);
    const auto& m = std::get<scene_mouse::Move>(seen[1]);
    EXPECT_EQ(m.x, 90.0f);
    EXPECT_TRUE(m.ctrl);
    EXPECT_TRUE(std::holds_alternative<scene_mouse::Release>(seen[2]));
    EXPECT_FALSE(tree.mouse_capture());
}

// Home and plain Z are taken by the view; only the key callback's keys are recorded.
TEST_F(SceneGraphViewTest, HomeFramesTheSceneAndZCyclesTheDebugMode) {
    std::vector<KeyCode> forwarded;
    auto published = reactive::create_signal<std::size_t>(99);
    mount(SceneGraphView(scene, false, false)
              .with_debug_mode_signal(published)
              .with_on_key_event([&](KeyCode k, bool, bool, bool, bool) {
                  forwarded.push_back(k);
                  return KeyResponse::Used;
              }));
    {
        // Only the cube is left, scaled to 2 by 4 by 2 at the origin: largest side 4, so Home sets
        // distance 6 around a centre at height 0.
        auto s = scene.borrow_mut();
        s->remove_node(1);  // the plane
        s->remove_node(3);  // the sphere
        s->node(2).scale = {2.0f, 4.0f, 2.0f};
        s->node(2).position = {0.0f, 0.0f, 0.0f};
    }
    key(KeyCode::Home);
    const auto framed = orbit_of(scene);
    EXPECT_NEAR(framed.distance, 6.0f, 1e-5f);
    EXPECT_FLOAT_EQ(framed.yaw, 0.6f);
    EXPECT_FLOAT_EQ(framed.pitch, 0.5f);
    EXPECT_NEAR(framed.target.y, 0.0f, 1e-6f);

    // Five presses go through every mode once and return to Normal; `flush_sync` settles reactive
    // updates before each read.
    const std::size_t expected[] = {1, 0, 3, 4, 2};
    for (std::size_t expect : expected) {
        key(KeyCode::KeyZ);
        reactive::flush_sync();
        EXPECT_EQ(published.get_untracked(), expect);
    }
    EXPECT_EQ(scene.borrow()->settings.render_debug_mode, RenderDebugMode::Normal);
    // Z with cmd is not the cycle key and is forwarded. Space is taken by the view and not
    // forwarded. A is forwarded.
    key(KeyCode::KeyZ, true);
    key(KeyCode::Space);
    key(KeyCode::KeyA);
    EXPECT_EQ(forwarded, (std::vector<KeyCode>{KeyCode::KeyZ, KeyCode::KeyA}));
}

// Panning is on and no mouse callback is set. The first press moves 2 pixels per axis and counts
// as a click on the cube. The second moves exactly `CLICK_SLOP` and does not.
TEST_F(SceneGraphViewTest, ClicksReportThePickedNodeAndPanNeedsItsSwitch) {
    std::vector<std::optional<PickHit>> clicks;
    mount(SceneGraphView(scene, false, true).with_on_node_click([&](std::optional<PickHit> hit) {
        clicks.push_back(hit);
    }));
    // The cube sits in the middle of the view.
    press(100, 70);
    move(102, 72);
    release();
    ASSERT_EQ(clicks.size(), 1u);
    ASSERT_TRUE(clicks[0]);
    press(100, 70);
    move(103, 70);
    release();
    EXPECT_EQ(clicks.size(), 1u);

    // Space + left drag pans the orbit target; right drag too.
    const Vec3 target = orbit_of(scene).target;
    // `key` sends Space's key-up too, leaving it released; the lone key-down after it keeps Space
    // held for the drag.
    key(KeyCode::Space);
    ve::KeyDown space;
    space.key = KeyCode::Space;
    tree.dispatch_event(space);
    press(100, 70);
    move(150, 70);
    release();
    EXPECT_NE(orbit_of(scene).target, target);
}

// Sets the render profile variable for one case and puts back what was there.
class ProfileVariable {
public:
    explicit ProfileVariable(const char* value) {
        if (const char* old = std::getenv(RENDER_PROFILE_VARIABLE)) old_ = old;
        setenv(RENDER_PROFILE_VARIABLE, value, 1);
    }
    ~ProfileVariable() {
        if (old_) {
            setenv(RENDER_PROFILE_VARIABLE, old_->c_str(), 1);
        } else {
            unsetenv(RENDER_PROFILE_VARIABLE);
        }
    }
    ProfileVariable(const ProfileVariable&) = delete;
    ProfileVariable& operator=(const ProfileVariable&) = delete;

private:
    std::optional<std::string> old_;
};

// With the software profile a frame that shows motion is reduced and asks for the next frame,
// which draws the still scene full; a frame painted while a capture is pending is full, and a
// capture asked for after a reduced frame was painted waits for the next frame.
TEST_F(SceneGraphViewTest, ReducedFramesAskForTheStillFrameAndCapturesGetTheFullImage) {
    (void)base::take_animation_frame_request(base::AnimationClock::time_point::max());
    // Set before `mount`, since the renderer is created in the first paint and takes its profile
    // then.
    const ProfileVariable software("software");
    SceneGraphViewState& state = mount(SceneGraphView(scene, false, false));
    const auto image = [&] { return state.renderer()->last_frame_stats().image; };
    const auto turn = [&] {
        std::get<camera_mode::Orbit>(scene.borrow_mut()->camera_mut().mode).yaw += 0.1f;
    };
    ASSERT_EQ(state.renderer()->profile(), RenderProfile::Software);
    // The first frame is reduced and asks for another.
    EXPECT_EQ(image(), SceneImage::Reduced);
    EXPECT_TRUE(canvas::frame_has_reduced_image());
    // Taking the request also clears it, so the next check sees only new requests.
    EXPECT_TRUE(base::take_animation_frame_request());
    frame();
    EXPECT_EQ(image(), SceneImage::Full);
    EXPECT_FALSE(canvas::frame_has_reduced_image());
    EXPECT_FALSE(base::take_animation_frame_request());

    // A pending screenshot (queued by a click or a tutorial step before the frame) or a
    // capture painting its own frame gets the full image of a moving scene.
    std::vector<std::string> taken;
    canvas::FrameDriver::Hooks hooks;
    // Records the path of each screenshot action and reports the action done; other actions are
    // left undone.
    hooks.capture = [&](canvas::FrameDriver&, const canvas::StableAction& action,
                        const canvas::CaptureFunction&) {
        const auto* shot = std::get_if<canvas::StableAction::Screenshot>(&action.kind);
        if (shot) taken.push_back(shot->output_path);
        return shot != nullptr;
    };
    driver.set_hooks(hooks);
    const auto screenshot = [](const char* path) {
        return canvas::StableAction{canvas::StableAction::Screenshot{std::nullopt, path, {}}};
    };
    // The turn alone would make the next frame reduced; the queued screenshot makes the capture
    // pending, so it is drawn full.
    turn();
    canvas::queue_stable_action(screenshot("before.png"));
    frame();
    EXPECT_EQ(image(), SceneImage::Full);
    driver.run_stable_actions();
    EXPECT_EQ(taken, std::vector<std::string>{"before.png"});
    turn();
    {
        // A capture painting its own frame also gets the full image while this object lives.
        const canvas::CapturePainting painting;
        frame();
        EXPECT_EQ(image(), SceneImage::Full);
    }

    // Queued after a reduced frame was painted (as a SemOp does): the frame is not taken, the
    // next one is drawn full and taken.
    turn();
    frame();
    ASSERT_EQ(image(), SceneImage::Reduced);
    // Queued after the reduced frame: running the actions takes nothing and leaves the screenshot
    // pending until a full frame is painted.
    canvas::queue_stable_action(screenshot("after.png"));
    driver.run_stable_actions();
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(canvas::has_pending_stable_actions());
    frame();
    EXPECT_EQ(image(), SceneImage::Full);
    driver.run_stable_actions();
    EXPECT_EQ(taken, (std::vector<std::string>{"before.png", "after.png"}));
    EXPECT_FALSE(canvas::has_pending_stable_actions());
    (void)base::take_animation_frame_request(base::AnimationClock::time_point::max());
    EXPECT_EQ(device->error_count(), 0u);
}

// While a drag on the view holds, a frame whose scene stands still keeps the reduced image and
// asks for no further frame: its full redraw (a second or more on the software rasteriser)
// stalled the drag each time the pointer rested. The release asks for the still frame, which
// is drawn full. Both drags: the camera's orbit, and the application's (the game's tile
// selection, whose moves change the scene's highlights).
TEST_F(SceneGraphViewTest, AHeldDragKeepsTheReducedImageUntilItsRelease) {
    // The loop runs the same checks for an orbit drag (callback declines) and an application drag
    // (callback takes). Only the application drag's moves reach the callback, which turns the
    // camera the way the game's own moves change the scene.
    const ProfileVariable software("software");
    const auto no_request = [] {
        return !base::take_animation_frame_request(base::AnimationClock::time_point::max());
    };
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "application drag" : "orbit");
        SceneGraphViewState& state =
            mount(SceneGraphView(scene, true, false).with_on_mouse_event([&](const MouseEvent& e) {
                if (std::holds_alternative<scene_mouse::Move>(e)) {
                    std::get<camera_mode::Orbit>(scene.borrow_mut()->camera_mut().mode).yaw += 0.1f;
                }
                return taken ? MouseResponse::Taken : MouseResponse::Declined;
            }));
        const auto image = [&] { return state.renderer()->last_frame_stats().image; };
        const auto reused = [&] { return state.renderer()->last_frame_stats().image_reused; };
        // The frame after `mount`'s reduced first frame is full, and any pending request is
        // cleared.
        frame();
        ASSERT_EQ(image(), SceneImage::Full);
        (void)no_request();

        // The drag moves the scene, so the frame is reduced, but a held drag asks for no further
        // frame.
        press(50, 50);
        move(80, 60);
        frame();
        EXPECT_EQ(image(), SceneImage::Reduced);
        EXPECT_TRUE(no_request());
        // The pointer rests: the reduced image stays, and nothing asks for a frame.
        for (int still = 0; still < 2; ++still) {
            frame();
            EXPECT_EQ(image(), SceneImage::Reduced);
            // With the scene unchanged the renderer shows the same reduced image again instead of
            // redrawing.
            EXPECT_TRUE(reused());
            EXPECT_TRUE(no_request());
        }
        EXPECT_TRUE(canvas::frame_has_reduced_image());
        move(120, 70);
        frame();
        EXPECT_EQ(image(), SceneImage::Reduced);
        EXPECT_FALSE(reused());

        // The release asks for the still frame, which the next paint draws full.
        release();
        EXPECT_FALSE(no_request());
        frame();
        EXPECT_EQ(image(), SceneImage::Full);
        EXPECT_FALSE(reused());
        EXPECT_FALSE(canvas::frame_has_reduced_image());
        EXPECT_TRUE(no_request());
    }
    EXPECT_EQ(device->error_count(), 0u);
}

// A hand-made paint context 0.4 by 0 logical pixels: the texture is clamped to one pixel wide,
// while `last_size` keeps the unrounded size.
TEST_F(SceneGraphViewTest, TinyLayoutsRenderOnePixel) {
    SceneGraphViewState& state = mount(SceneGraphView(scene, false, false));
    canvas::ImmediateRenderer recorder;
    const auto theme = canvas::view_tree::theme::view_tree_theme().get_untracked();
    canvas::PaintContext paint{canvas::Rect{0, 0, 0.4f, 0},
                               {0.0f, 0.0f},
                               {0.4f, 0.0f},
                               id,
                               recorder,
                               device.get(),
                               &device->queue(),
                               theme,
                               tree,
                               0,
                               0,
                               std::nullopt};
    state.record_render_ops(paint);
    EXPECT_EQ(state.renderer()->color_texture()->width(), 1u);
    EXPECT_EQ(state.last_size(), (std::pair<float, float>{0.4f, 0.0f}));
    // One texture view is recorded for the 2D renderer even at this size.
    ASSERT_EQ(recorder.frame_texture_views().size(), 1u);
}

}  // namespace
}  // namespace zelkor::scene3d
