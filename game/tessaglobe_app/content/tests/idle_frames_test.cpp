#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "game/tessaglobe_app/overlays/hud_overlay.h"
#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

namespace tessaglobe::app::testing {
namespace {

namespace canvas = zelkor::canvas;
namespace base = zelkor::base;
using Clock = std::chrono::steady_clock;

using zelkor::scene3d::RenderProfile;
using zelkor::scene3d::SceneImage;

// The game screen left alone, drawn for real on Mesa's software rasteriser: after its first
// frames it asks for none until something changes, then for as many as the change needs. Under
// both render profiles: the software one draws what moves reduced and asks for one more frame
// when it stops, which draws the board full.
class IdleGameTest : public GameFixture, public ::testing::WithParamInterface<RenderProfile> {
protected:
    IdleGameTest() : GameFixture(START_BOARD_LEVEL, 5) {}

    void SetUp() override {
        // The requests are process-wide: an earlier case's clock must not wake this one.
        (void)base::take_animation_frame_request(Clock::time_point::max());
        // The board view makes its renderer on its first GPU frame and takes the profile then.
        if (const char* old = std::getenv(zelkor::scene3d::RENDER_PROFILE_VARIABLE)) {
            saved_profile_ = old;
        }
        setenv(zelkor::scene3d::RENDER_PROFILE_VARIABLE,
               GetParam() == RenderProfile::Full ? "full" : "software", 1);
        GameFixture::SetUp();
        gl.create(WINDOW_W, WINDOW_H);
        // The fixture's first frames had no GPU; this one draws the board.
        shown = gl.frame(driver);
    }

    // What the shell asks before it draws, input aside: work waiting in the tree, or a frame
    // that an animation asked for or that a clock asked for and is due.
    bool wants_frame() {
        return driver.has_pending_work() || base::take_animation_frame_request(Clock::now());
    }

    // Draws frames for as long as the game wants them; how many, or nothing when it still
    // wanted more after `limit` (a change that never settles).
    std::optional<int> settle(Clock::duration limit = std::chrono::seconds(20)) {
        const auto end = Clock::now() + limit;
        int frames = 0;
        while (wants_frame()) {
            if (Clock::now() > end) return std::nullopt;
            shown = gl.frame(driver);
            ++frames;
        }
        return frames;
    }

    // Mouse events are never chords: each goes on to the tree.
    void route(const canvas::ViewEvent& event) {
        EXPECT_EQ(driver.route_event(event), canvas::EventResult::NotHandled);
    }

    // What the board's 3D renderer did in the last frame.
    zelkor::scene3d::SceneFrameStats board_stats() {
        zelkor::scene3d::SceneFrameStats stats;
        for (const auto& [id, type] : views()) {
            if (type != "SceneGraphView") continue;
            tree.with_view_state(id, [&](canvas::ViewState& state, canvas::ViewContext&) {
                const auto* board = dynamic_cast<zelkor::scene3d::SceneGraphViewState*>(&state);
                if (board && board->renderer()) stats = board->renderer()->last_frame_stats();
            });
        }
        return stats;
    }

    void TearDown() override {
        GameFixture::TearDown();
        if (saved_profile_) {
            setenv(zelkor::scene3d::RENDER_PROFILE_VARIABLE, saved_profile_->c_str(), 1);
        } else {
            unsetenv(zelkor::scene3d::RENDER_PROFILE_VARIABLE);
        }
    }

    // The board's image once the game idles: the full one, under either profile.
    void expect_full_board() {
        const auto stats = board_stats();
        EXPECT_EQ(stats.image, SceneImage::Full);
    }

    GlFrames gl;
    canvas::RgbaImage shown;

private:
    std::optional<std::string> saved_profile_;
};

TEST_P(IdleGameTest, TheIdleGameWantsNoFrameUntilTheClockShowsTheNextSecond) {
    ASSERT_TRUE(settle());
    expect_full_board();
    EXPECT_EQ(gl.device().error_count(), 0u);
    EXPECT_FALSE(driver.has_pending_work());

    // The statistics clock asked for the frame at its next second, and for nothing sooner.
    const std::optional<Clock::time_point> next = base::next_animation_frame_deadline();
    ASSERT_TRUE(next);
    const auto now = Clock::now();
    EXPECT_EQ(*next, next_clock_change(*content().game.borrow(), now));
    EXPECT_GT(*next, now);
    EXPECT_LE(*next - now, std::chrono::seconds(1));
    EXPECT_FALSE(base::take_animation_frame_request(*next - std::chrono::nanoseconds(1)));

    // At that second the frame is due; it is the only one, and it asks for the next second.
    std::this_thread::sleep_until(*next);
    EXPECT_TRUE(wants_frame());
    shown = gl.frame(driver);
    // Nothing on the board changed: its 3D image is the one drawn before.
    EXPECT_TRUE(board_stats().image_reused);
    EXPECT_EQ(settle(), 0);
    // Both clocks start with the game, so they turn over together, a second apart.
    EXPECT_EQ(base::next_animation_frame_deadline(), *next + std::chrono::seconds(1));
}

TEST_P(IdleGameTest, ASelectionThroughTheDriverIsDrawnAndTheGameIdlesAgain) {
    ASSERT_TRUE(settle());
    const auto before = shown;
    const auto chain = visible_chain(3);
    ASSERT_EQ(chain.size(), 3u);

    const canvas::Point first = cell_point(chain.front());
    route(canvas::view_event::MouseMove{first.x, first.y});
    route(canvas::view_event::MouseDown{{canvas::MouseButton::left(), first.x, first.y}});
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const canvas::Point p = cell_point(chain[i]);
        route(canvas::view_event::MouseMove{p.x, p.y});
    }
    const canvas::Point last = cell_point(chain.back());
    route(canvas::view_event::MouseUp{{canvas::MouseButton::left(), last.x, last.y}});
    EXPECT_EQ(content().selection.borrow()->path, chain);
    EXPECT_TRUE(driver.has_pending_work()) << "the selection asked for no frame";

    const std::optional<int> frames = settle();
    ASSERT_TRUE(frames);
    EXPECT_GE(*frames, 1);
    EXPECT_FALSE(driver.has_pending_work());
    expect_full_board();
    GlFrames::keep(shown, "idle_selection.png");
    // The last frame drawn shows the selection: the first tile purple (blue over green) where
    // it was wood (red over blue).
    const auto wood = GlFrames::pixel(before, cell_point(chain[0], 0.4f));
    EXPECT_GT(wood[0], wood[2] + 10);
    const auto tile = GlFrames::pixel(shown, cell_point(chain[0], 0.4f));
    EXPECT_GT(tile[2], tile[1] + 30);
}

TEST_P(IdleGameTest, ACameraMoveDrawsFramesUntilItEndsAndNoneAfter) {
    ASSERT_TRUE(settle());
    constexpr float YAW = 2.0f;
    constexpr float PITCH = -0.3f;
    constexpr float SECONDS = 0.3f;
    const auto started = Clock::now();
    content().camera_toolbar.borrow()->start_orbit_animation(YAW, PITCH, SECONDS, std::nullopt);
    const std::optional<int> frames = settle();
    ASSERT_TRUE(frames);
    // A move of 0.3 s is drawn in several frames, however slow they are, and ends on time.
    EXPECT_GE(*frames, 2);
    EXPECT_GE(Clock::now() - started, std::chrono::duration<float>(SECONDS));
    EXPECT_FALSE(content().camera_toolbar.borrow()->animation.get().has_value());
    const auto scene = content().scene.borrow();
    const auto* orbit = std::get_if<zelkor::scene3d::camera_mode::Orbit>(&scene->camera().mode);
    ASSERT_TRUE(orbit);
    EXPECT_NEAR(std::remainder(orbit->yaw - YAW, 2.0f * 3.14159265f), 0.0f, 1e-4f);
    EXPECT_NEAR(orbit->pitch, PITCH, 1e-4f);
    // The move's frames are reduced under the software profile; the last frame is full.
    expect_full_board();
}

INSTANTIATE_TEST_SUITE_P(Profiles, IdleGameTest,
                         ::testing::Values(RenderProfile::Full, RenderProfile::Software),
                         [](const ::testing::TestParamInfo<RenderProfile>& info) {
                             return std::string(info.param == RenderProfile::Full ? "Full"
                                                                                  : "Software");
                         });

}  // namespace
}  // namespace tessaglobe::app::testing
