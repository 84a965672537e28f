/*
 * Tests the HUD overlay: `format_clock`, `HudFigures::read` from the game and the board, the text
 * layout and alphas from `record_hud`, `next_clock_change` and the frames it asks for, and
 * `HudManager` ticks and live painting in an overlay rig. Most tests draw into a fixed 800 by 500
 * surface through `draw` and look up text commands by their string.
 */
#include "game/tessaglobe_app/overlays/hud_overlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>

#include "game/tessaglobe_app/overlays/tests/overlay_fixture.h"

namespace tessaglobe::app {
namespace {

namespace canvas = zelkor::canvas;
using canvas::commands::DrawText;
using testing::recorded;
using testing::text_command;

constexpr canvas::Rect AREA{0.0f, 0.0f, 800.0f, 500.0f};

// Records the HUD for fixed figures on an 800 by 500 surface and hands back the commands, so each
// test checks only the recorded output.
std::vector<canvas::RenderCommand> draw(const HudFigures& figures,
                                        const canvas::Rect& area = AREA) {
    canvas::ImmediateRenderer renderer;
    record_hud(renderer, area, figures, 800, 500);
    return renderer.take_commands();
}

// Below an hour the clock shows M:SS, from 3600 s on H:MM:SS; hours are not padded, so 36000 shows
// 10:00:00.
TEST(HudOverlayTest, ClockShowsMinutesUnderAnHourAndHoursFromThenOn) {
    struct Case {
        std::uint64_t seconds;
        const char* shown;
    };
    for (const Case& c : {Case{0, "0:00"}, Case{61, "1:01"}, Case{3599, "59:59"},
                          Case{3600, "1:00:00"}, Case{3661, "1:01:01"}, Case{36000, "10:00:00"}}) {
        EXPECT_EQ(format_clock(c.seconds), c.shown) << c.seconds;
    }
}

TEST(HudOverlayTest, FiguresComeFromTheGameAndTheBoard) {
    testing::RulesFixture rules;
    const Instant start = rules.game.borrow()->started_at;
    {
        auto game = rules.game.borrow_mut();
        game->score = 42;
        game->coins = 480;
        game->words_played = 2;
        game->spent_since_last_play = 3;
        game->last_play_at = start + std::chrono::seconds(50);
    }
    {
        auto world = rules.world.borrow_mut();
        world->set_letter(0, TilePayload::letter(U'A'));
        world->set_letter(1, TilePayload::letter(U'B'));
        // The play must be accepted before it is applied; locking tile 0 gives one locked cell.
        ASSERT_FALSE(world->play_refusal(std::vector<std::size_t>{0}).has_value());
        world->apply_play(std::vector<std::size_t>{0});
    }
    const HudFigures f = HudFigures::read(*rules.game.borrow(), *rules.world.borrow(),
                                          start + std::chrono::milliseconds(125'900));
    EXPECT_EQ(f.score, 42u);
    EXPECT_EQ(f.coins, 480u);
    EXPECT_EQ(f.words, 2u);
    EXPECT_EQ(f.cost, 3u);
    // Whole seconds: the clocks do not round up.
    EXPECT_EQ(f.game_seconds, 125u);
    EXPECT_EQ(f.word_seconds, 75u);
    // The board has 42 cells: one locked, one holding B, and the other 40 empty.
    EXPECT_EQ(f.cells, 42u);
    EXPECT_EQ(f.locked, 1u);
    EXPECT_EQ(f.empty, 40u);
}

TEST(HudOverlayTest, BlocksStackFromTheTopLeftWithLabelsCentredOnTheirValues) {
    HudFigures f;
    f.score = 1234;
    f.coins = 500;
    f.game_seconds = 3661;
    f.word_seconds = 5;
    // The area is offset by (100, 50), so the 16-pixel margin puts the first line at X = 116, Y =
    // 66; labels sit 12 to the right and values 70 to the right of X.
    const auto commands = draw(f, {100.0f, 50.0f, 800.0f, 500.0f});
    struct Case {
        const char* text;
        float x, y, size, alpha;
        std::uint8_t weight;
    };
    // X = 116; Y0 = 66, Y1 = 97.2, Y2 = 120.4, Y3 = 158, Y4 = 186, Y5 = 226, Y6 = 249.2,
    // Y7 = 277.2.
    const Case cases[] = {
        {"Lexorb v0.1.5", 116.0f, 66.0f, 16.0f, 0.25f, 3},
        {"game", 116.0f, 97.2f, 16.0f, 0.9f, 4},
        {"score", 128.0f, 128.8f, 14.0f, 0.45f, 1},
        {"1234", 186.0f, 120.4f, 28.0f, 0.95f, 4},
        {"coins", 128.0f, 161.6f, 14.0f, 0.45f, 1},
        {"500", 186.0f, 158.0f, 20.0f, 0.85f, 4},
        {"1:01:01", 186.0f, 186.0f, 20.0f, 0.7f, 4},
        {"word", 116.0f, 226.0f, 16.0f, 0.9f, 4},
        {"cost", 128.0f, 252.8f, 14.0f, 0.45f, 1},
        {"0:05", 186.0f, 277.2f, 20.0f, 0.7f, 4},
    };
    for (const Case& c : cases) {
        const auto t = text_command(commands, c.text);
        if (!t) continue;
        EXPECT_NEAR(t->x, c.x, 1e-3f) << c.text;
        EXPECT_NEAR(t->y, c.y, 1e-3f) << c.text;
        EXPECT_EQ(t->font_size, c.size) << c.text;
        EXPECT_EQ(t->font_weight, c.weight) << c.text;
        EXPECT_EQ(t->family, "sans-serif") << c.text;
        EXPECT_EQ(t->color, (canvas::Color{1.0f, 1.0f, 1.0f, c.alpha})) << c.text;
    }
    // Two "time" labels, one per block.
    int time_labels = 0;
    // The label is counted rather than looked up, because the text lookup returns a single
    // command.
    for (const DrawText& t : recorded<DrawText>(commands)) time_labels += t.text == "time";
    EXPECT_EQ(time_labels, 2);
    // Text only: the HUD has no panel.
    EXPECT_EQ(recorded<DrawText>(commands).size(), commands.size());
}

// A cost of zero is shown as a dim "0" at alpha 0.4; a positive cost is shown negated ("-3") at
// 0.85.
TEST(HudOverlayTest, CostRowIsDimAtZeroAndBrightWhenCoinsWereSpent) {
    HudFigures f;
    f.score = 9;
    f.coins = 500;
    const auto none = text_command(draw(f), "0");
    f.cost = 3;
    const auto spent = text_command(draw(f), "-3");
    ASSERT_TRUE(none && spent);
    EXPECT_FLOAT_EQ(none->color.a, 0.4f);
    EXPECT_FLOAT_EQ(spent->color.a, 0.85f);
}

// In these cases the progress line names the locked count when there are locked cells and the
// empty count otherwise; 12/492 shows as 2%, 123/492 as 25%, and zero cells as 0%.
TEST(HudOverlayTest, FooterLinesShowBoardProgressAndWordStatistics) {
    struct Case {
        std::size_t cells, locked, empty;
        std::uint32_t words, score;
        const char* progress;
        std::vector<const char*> stats;  // top to bottom
    };
    const Case cases[] = {
        {492, 0, 0, 0, 0, "0 empty \u2014 0%", {"0 words"}},
        {492, 12, 0, 1, 17, "12 locked \u2014 2%", {"1 word", "avg 17.0pts"}},
        {492, 0, 123, 2, 25, "123 empty \u2014 25%", {"2 words", "avg 12.5pts"}},
        {0, 0, 0, 0, 0, "0 empty \u2014 0%", {"0 words"}},
    };
    for (const Case& c : cases) {
        HudFigures f;
        f.cells = c.cells;
        f.locked = c.locked;
        f.empty = c.empty;
        f.words = c.words;
        f.score = c.score;
        const auto commands = draw(f);
        // Bottom line baseline: surface height minus the 16 margin minus one 16.8 line.
        const float bottom = 500.0f - 16.0f - 16.8f;
        const auto progress = text_command(commands, c.progress);
        ASSERT_TRUE(progress) << c.progress;
        EXPECT_FLOAT_EQ(progress->x, 16.0f);
        EXPECT_FLOAT_EQ(progress->y, bottom);
        EXPECT_FLOAT_EQ(progress->color.a, 0.6f);
        for (std::size_t i = 0; i < c.stats.size(); ++i) {
            const auto line = text_command(commands, c.stats[i]);
            ASSERT_TRUE(line) << c.stats[i];
            // The stats column starts 140 in from the right margin, 800 - 16 - 140 = 644, and
            // stacks upward by a 16.8 line plus a 2 gap.
            EXPECT_FLOAT_EQ(line->x, 800.0f - 16.0f - 140.0f);
            const float from_bottom = static_cast<float>(c.stats.size() - 1 - i);
            EXPECT_NEAR(line->y, bottom - from_bottom * (16.8f + 2.0f), 1e-3f) << c.stats[i];
            EXPECT_FLOAT_EQ(line->color.a, 0.5f);
        }
        // Fourteen texts are always drawn; "avg" appears only once there are words, e.g. 17 / 1 =
        // 17.0 and 25 / 2 = 12.5.
        EXPECT_EQ(recorded<DrawText>(commands).size(), 14u + c.stats.size()) << c.progress;
    }
}

// The game clock ticks at whole seconds after the start, the word clock at whole seconds after the
// last play; e.g. with the last play at 1.7 s and now at 2.1 s the word clock changes at 2.7,
// before the game clock at 3.0.
TEST(HudOverlayTest, TheNextClockChangeIsTheEarlierOfTheTwoClocksNextSecond) {
    using std::chrono::milliseconds;
    const Instant t0 = std::chrono::steady_clock::now();
    struct Case {
        const char* name;
        milliseconds started;    // the game, after t0
        milliseconds last_play;  // the last word, after t0
        milliseconds now;
        milliseconds next;
    };
    const Case cases[] = {
        {"at the start", milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(1000)},
        {"within a second", milliseconds(0), milliseconds(0), milliseconds(250),
         milliseconds(1000)},
        {"on a second", milliseconds(0), milliseconds(0), milliseconds(3000), milliseconds(4000)},
        {"the word clock first", milliseconds(0), milliseconds(1700), milliseconds(2100),
         milliseconds(2700)},
        {"the game clock first", milliseconds(0), milliseconds(1700), milliseconds(2800),
         milliseconds(3000)},
        {"a start still to come", milliseconds(500), milliseconds(500), milliseconds(0),
         milliseconds(1500)},
    };
    for (const Case& c : cases) {
        GameState game(t0 + c.started);
        game.last_play_at = t0 + c.last_play;
        EXPECT_EQ(next_clock_change(game, t0 + c.now), t0 + c.next) << c.name;
        // Nothing the clocks show changes before that instant, and something at it.
        const auto shown = [&](Instant at) {
            const HudFigures f = HudFigures::read(game, WorldState(0), at);
            return std::pair(f.game_seconds, f.word_seconds);
        };
        // One nanosecond before the deadline the shown pair equals the pair at `now`, and at the
        // deadline it differs.
        EXPECT_EQ(shown(t0 + c.next - std::chrono::nanoseconds(1)), shown(t0 + c.now)) << c.name;
        EXPECT_NE(shown(t0 + c.next), shown(t0 + c.now)) << c.name;
    }
}

// The overlay alone: each frame asks for the frame at the clocks' next second, and for none at
// once; that frame is not due a moment before.
TEST(HudOverlayTest, APaintedHudAsksForTheFrameAtItsNextSecond) {
    testing::OverlayRig rig;
    rig.with_scroll = rig.with_dock = rig.with_toolbar = false;
    rig.mount();
    rig.frame();
    (void)testing::take_frame_requests();
    const Instant before = std::chrono::steady_clock::now();
    rig.frame();
    const Instant after = std::chrono::steady_clock::now();
    const std::optional<Instant> deadline = zelkor::base::next_animation_frame_deadline();
    ASSERT_TRUE(deadline);
    const GameState game = *rig.rules.game.borrow();
    // The deadline was computed at some moment during the frame, so it must lie between the values
    // for just before and just after.
    EXPECT_GE(*deadline, next_clock_change(game, before));
    EXPECT_LE(*deadline, next_clock_change(game, after));
    // The request is not due a nanosecond early, is due at the deadline, and no immediate frame
    // was asked for.
    EXPECT_FALSE(
        zelkor::base::take_animation_frame_request(*deadline - std::chrono::nanoseconds(1)));
    EXPECT_TRUE(zelkor::base::take_animation_frame_request(*deadline));
    EXPECT_FALSE(testing::take_frame_requests().now);
}

TEST(HudOverlayTest, TickFollowsTheViewportAndAsksForNoFrame) {
    testing::install_bridge();
    testing::RulesFixture rules;
    auto viewport = std::make_shared<zelkor::base::SharedCell<canvas::Rect>>();
    HudManager hud(rules.game, rules.world, viewport);
    zelkor::base::take_global_repaint_request();
    (void)testing::take_frame_requests();
    // An unchanged viewport leaves `version` at 0 and asks for neither a repaint nor a frame.
    hud.tick();
    EXPECT_EQ(hud.version.get_untracked(), 0u);
    EXPECT_FALSE(zelkor::base::take_global_repaint_request());
    const testing::FrameRequests asked = testing::take_frame_requests();
    EXPECT_FALSE(asked.now);
    EXPECT_FALSE(asked.at);
    viewport->set({10.0f, 20.0f, 300.0f, 200.0f});
    // Two ticks after one viewport change bump `version` only once, and `last_rect` follows the
    // viewport.
    hud.tick();
    hud.tick();
    EXPECT_EQ(hud.version.get_untracked(), 1u);
    EXPECT_EQ(hud.last_rect, viewport->get());
}

TEST(HudOverlayTest, OverlayDrawsTheLiveGameEveryFrame) {
    testing::OverlayRig rig;
    rig.with_scroll = rig.with_dock = rig.with_toolbar = false;
    rig.mount();
    rig.frame();
    rig.frame();
    rig.rules.game.borrow_mut()->score = 77;
    // No version bump: the view state reads the game state while painting.
    const auto& commands = rig.frame();
    const auto score = text_command(commands, "77");
    ASSERT_TRUE(score);
    // Drawn at the board view's place, not the window's corner.
    EXPECT_FLOAT_EQ(score->x, testing::SIDE_PANEL_WIDTH + 16.0f + 70.0f);
}

}  // namespace
}  // namespace tessaglobe::app
