#include "game/tessaglobe_app/overlays/score_scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_app/overlays/tests/overlay_fixture.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"

namespace tessaglobe::app {
namespace {

namespace canvas = zelkor::canvas;
using canvas::commands::DrawRect;
using canvas::commands::DrawText;
using std::chrono::milliseconds;
using testing::recorded;
using words::PropertyHit;
using words::ScoreBreakdown;
using words::WordProperty;

const Instant T0 = std::chrono::steady_clock::now();

Instant at(double seconds) {
    return T0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds));
}

std::vector<std::string> texts(const std::vector<ScoreScrollEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.text);
    return out;
}

ScoreScrollManager make_manager() {
    testing::install_bridge();
    return ScoreScrollManager(std::make_shared<zelkor::base::SharedCell<canvas::Rect>>());
}

TEST(ScoreScrollTest, NewestFirstAndNeverMoreThanThree) {
    ScoreScrollManager scroll = make_manager();
    for (const char* m : {"one", "two", "three", "four"}) scroll.push_message(m, T0);
    EXPECT_EQ(texts(*scroll.entries.borrow()), (std::vector<std::string>{"four", "three", "two"}));
    EXPECT_EQ(scroll.version.get_untracked(), 4u);
    scroll.clear();
    EXPECT_TRUE(scroll.entries.borrow()->empty());
    EXPECT_EQ(scroll.version.get_untracked(), 5u);
    scroll.push_message("again", T0);
    EXPECT_EQ(texts(*scroll.entries.borrow()), (std::vector<std::string>{"again"}));
}

TEST(ScoreScrollTest, BreakdownLinesNameEachBonusTheLengthAndTheCost) {
    ScoreBreakdown b;
    b.word = "JAZZ";
    b.total = 61;
    b.hits = {PropertyHit{WordProperty::HighValue, 0, 1.0, 3, 3},
              PropertyHit{WordProperty::DoubleUp, 2, 2.0, 3, 6}};
    b.length_multiplier = 1.25;
    ScoreScrollManager scroll = make_manager();
    scroll.push_breakdown(b, 7, T0);
    const ScoreScrollEntry entry = scroll.entries.borrow()->front();
    EXPECT_EQ(entry.text, "JAZZ \u2014 61pts");
    const std::vector<ScoreScrollDetail> expected = {
        {"+3 HighValue", {1.0f, 0.85f, 0.3f, 1.0f}},
        {"+6 DoubleUp 2.0x!", {0.4f, 0.8f, 0.7f, 1.0f}},
        {"length 1.25x", {0.8f, 0.8f, 0.8f, 1.0f}},
        {"-7C cost", {0.9f, 0.45f, 0.4f, 1.0f}},
    };
    EXPECT_EQ(entry.details, expected);

    // A plain word without bonus, length or cost is a headline alone.
    ScoreBreakdown plain;
    plain.word = "CAT";
    plain.total = 5;
    EXPECT_TRUE(breakdown_details(plain, 0).empty());
}

TEST(ScoreScrollTest, PanelsHoldThenFadeByPosition) {
    struct Case {
        std::size_t position;
        float age;
        float alpha;
    };
    const Case cases[] = {
        {1, 0.0f, 0.9f}, {1, 2.99f, 0.9f}, {1, 3.0f, 0.9f},  {1, 4.0f, 0.45f},  {1, 4.9f, 0.045f},
        {1, 5.0f, 0.0f}, {2, 1.99f, 0.9f}, {2, 3.0f, 0.45f}, {3, 3.5f, 0.225f}, {3, 4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(score_scroll_alpha(c.position, c.age), c.alpha, 1e-5f)
            << c.position << " at " << c.age;
    }
}

TEST(ScoreScrollTest, TickDropsEntriesFourSecondsOld) {
    testing::install_bridge();
    auto viewport = std::make_shared<zelkor::base::SharedCell<canvas::Rect>>();
    ScoreScrollManager scroll(viewport);
    scroll.push_message("old", at(0.0));
    scroll.push_message("new", at(1.0));
    const std::uint64_t pushed = scroll.version.get_untracked();
    scroll.tick(at(3.999));
    EXPECT_EQ(scroll.entries.borrow()->size(), 2u);
    EXPECT_EQ(scroll.version.get_untracked(), pushed);

    scroll.tick(at(4.0));
    EXPECT_EQ(texts(*scroll.entries.borrow()), (std::vector<std::string>{"new"}));
    EXPECT_EQ(scroll.version.get_untracked(), pushed + 1);

    // A moved viewport and a drop in the same tick bump once.
    viewport->set({0.0f, 0.0f, 640.0f, 480.0f});
    scroll.tick(at(5.0));
    EXPECT_TRUE(scroll.entries.borrow()->empty());
    EXPECT_EQ(scroll.version.get_untracked(), pushed + 2);
}

// Frames come while a panel fades; while all stand still, one comes when the first starts to
// fade (the newest at three seconds, the older ones at two); none once all are gone.
TEST(ScoreScrollTest, TickAsksForFramesWhileAPanelFadesAndOnceWhenOneStarts) {
    testing::install_bridge();
    ScoreScrollManager scroll(std::make_shared<zelkor::base::SharedCell<canvas::Rect>>());
    struct Case {
        double now;
        bool every_frame;
        std::optional<double> at;
    };
    const std::vector<Case> cases = {
        {0.0, false, std::nullopt},  {0.5, false, 3.0},           {1.5, false, 2.0},
        {2.0, true, std::nullopt},   {3.999, true, std::nullopt}, {4.0, true, std::nullopt},
        {4.999, true, std::nullopt}, {5.0, false, std::nullopt},
    };
    (void)testing::take_frame_requests();
    for (const Case& c : cases) {
        // The older panel comes at 0 s, the newer at 1 s. Alone, the older would fade from
        // 3 s; under the newer it fades from 2 s, the newer from 4 s; each leaves at four
        // seconds old.
        if (c.now == 0.5) scroll.push_message("old", at(0.0));
        if (c.now == 1.5) scroll.push_message("new", at(1.0));
        scroll.tick(at(c.now));
        const testing::FrameRequests asked = testing::take_frame_requests();
        EXPECT_EQ(asked.now, c.every_frame) << c.now;
        ASSERT_EQ(asked.at.has_value(), c.at.has_value()) << c.now;
        if (c.at) {
            EXPECT_LE(*asked.at - at(*c.at), std::chrono::microseconds(1)) << c.now;
            EXPECT_GE(*asked.at - at(*c.at), -std::chrono::microseconds(1)) << c.now;
        }
    }
}

TEST(ScoreScrollTest, PanelsStackDownTheTopRightCorner) {
    ScoreBreakdown b;
    b.word = "QUIZ";
    b.total = 31;
    b.hits = {PropertyHit{WordProperty::HighValue, 0, 1.0, 3, 3}};
    ScoreScrollManager scroll = make_manager();
    scroll.push_message("Swapped ends (-2C)", at(0.0));
    scroll.push_breakdown(b, 0, at(1.0));
    canvas::ImmediateRenderer renderer;
    const canvas::Rect area{100.0f, 50.0f, 800.0f, 500.0f};
    PanelTextWrapper wrapper;
    record_score_scroll(renderer, area, *scroll.entries.borrow(), at(3.0), 800, 500, wrapper);
    const auto& commands = renderer.commands();

    const float px = 100.0f + 800.0f - 16.0f - 260.0f;
    const auto rects = recorded<DrawRect>(commands);
    ASSERT_EQ(rects.size(), 3u);  // two panels, one bonus square
    // The newest (a word with one line) on top: 12 + 19.2 + 15.6 + 4 tall, still at full alpha.
    EXPECT_FLOAT_EQ(rects[0].x, px);
    EXPECT_FLOAT_EQ(rects[0].y, 66.0f);
    EXPECT_FLOAT_EQ(rects[0].width, 260.0f);
    EXPECT_NEAR(rects[0].height, 50.8f, 1e-4f);
    EXPECT_EQ(rects[0].color, (canvas::Color{0.1f, 0.1f, 0.12f, 0.45f}));
    // Its bonus square, centred on the first detail line.
    EXPECT_FLOAT_EQ(rects[1].x, px + 18.0f);
    EXPECT_NEAR(rects[1].y, 66.0f + 6.0f + 19.2f + 4.0f + 4.8f, 1e-4f);
    EXPECT_EQ(rects[1].color, (canvas::Color{1.0f, 0.85f, 0.3f, 0.9f}));
    // The older plain message below it, 8 pixels apart, at the plain height, already fading
    // (3 s old in second place).
    EXPECT_NEAR(rects[2].y, 66.0f + 50.8f + 8.0f, 1e-4f);
    EXPECT_NEAR(rects[2].height, 31.2f, 1e-4f);
    EXPECT_NEAR(rects[2].color.a, 0.45f * 0.5f, 1e-5f);

    const auto lines = recorded<DrawText>(commands);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "QUIZ \u2014 31pts");
    EXPECT_EQ(lines[0].font_size, 16.0f);
    EXPECT_EQ(lines[0].font_weight, 4);
    EXPECT_FLOAT_EQ(lines[0].x, px + 10.0f);
    EXPECT_FLOAT_EQ(lines[0].y, 72.0f);
    EXPECT_EQ(lines[1].text, "+3 HighValue");
    EXPECT_EQ(lines[1].font_size, 13.0f);
    EXPECT_FLOAT_EQ(lines[1].x, px + 30.0f);
    EXPECT_NEAR(lines[1].color.r, 1.0f, 1e-6f);
    EXPECT_NEAR(lines[1].color.g, 0.3f + 0.7f * 0.85f, 1e-6f);
    EXPECT_NEAR(lines[1].color.a, 0.9f * 0.85f, 1e-6f);
    EXPECT_EQ(lines[2].text, "Swapped ends (-2C)");
}

TEST(ScoreScrollTest, FadedOutPanelsLeaveNoGap) {
    ScoreScrollManager scroll = make_manager();
    scroll.push_message("oldest", at(0.0));
    scroll.push_message("middle", at(0.5));
    scroll.push_message("newest", at(1.0));
    canvas::ImmediateRenderer renderer;
    // At 4.6 s the two older panels (positions 2 and 3) have faded out; the newest is drawn
    // where the first panel goes.
    PanelTextWrapper wrapper;
    record_score_scroll(renderer, {0.0f, 0.0f, 800.0f, 500.0f}, *scroll.entries.borrow(), at(4.6),
                        800, 500, wrapper);
    const auto lines = recorded<DrawText>(renderer.commands());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "newest");
    EXPECT_FLOAT_EQ(lines[0].y, 22.0f);

    canvas::ImmediateRenderer empty;
    record_score_scroll(empty, {0.0f, 0.0f, 800.0f, 500.0f}, {}, at(0.0), 800, 500, wrapper);
    EXPECT_TRUE(empty.commands().empty());
}

// The width of a text as the renderer draws it.
float drawn_width(const DrawText& text) {
    canvas::FontAttrs attrs;
    attrs.weight = static_cast<std::uint16_t>(canvas::weight_of_step(text.font_weight));
    return canvas::TextMetrics::perform_layout_with_attrs(*canvas::SHARED_FONT_SYSTEM(), text.text,
                                                          std::nullopt, attrs, text.font_size,
                                                          text.line_height)
        .bounds.width;
}

// Messages longer than a panel wrap inside it, whole: at spaces, and inside a word (a file
// name) only where the word alone is wider than the panel. The panel grows to hold the lines.
TEST(ScoreScrollTest, LongMessagesWrapInsideTheirPanel) {
    struct Case {
        std::string text;
        std::vector<ScoreScrollDetail> details;
        std::size_t min_lines;  // headline and detail lines drawn
    };
    const std::vector<Case> cases = {
        {"Game Over \u2014 1234pts, 56 words, 28% locked", {}, 2},
        {"Game log saved: game_2026-12-15_02-30-00.csv", {}, 2},
        {"Screenshot saved",
         {{"in ~/Documents/Lexorb/screenshots/with/a/folder/name_longer_than_any_panel", {}}},
         3},
        {"short", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScoreScrollManager scroll = make_manager();
        scroll.push_message(c.text, c.details, T0);
        canvas::ImmediateRenderer renderer;
        PanelTextWrapper wrapper;
        const canvas::Rect area{0.0f, 0.0f, 900.0f, 500.0f};
        record_score_scroll(renderer, area, *scroll.entries.borrow(), at(0.5), 900, 500, wrapper);
        const float px = 900.0f - 16.0f - 260.0f;
        const auto lines = recorded<DrawText>(renderer.commands());
        ASSERT_GE(lines.size(), c.min_lines);
        std::string headline;
        std::string details;
        float bottom = 0.0f;
        for (const DrawText& line : lines) {
            // Every line starts and ends inside the panel, 10 px clear of its right edge.
            EXPECT_GE(line.x, px);
            EXPECT_LE(line.x + drawn_width(line), px + 250.0f + 0.5f) << line.text;
            (line.font_size == 16.0f ? headline : details) += line.text;
            bottom = std::max(bottom, line.y + line.font_size * 1.2f);
        }
        // Nothing lost: the lines put back together give the message (the wrapped spaces
        // aside).
        const auto without_spaces = [](std::string s) {
            std::erase(s, ' ');
            return s;
        };
        EXPECT_EQ(without_spaces(headline), without_spaces(c.text));
        if (!c.details.empty()) {
            EXPECT_EQ(without_spaces(details), without_spaces(c.details[0].text));
        }
        const auto panel = recorded<DrawRect>(renderer.commands()).at(0);
        EXPECT_LE(bottom, panel.y + panel.height + 0.01f);
        if (c.min_lines == 1) {
            EXPECT_NEAR(panel.height, 31.2f, 1e-4f);
        }
    }
}

// The result of an ended game and the saved log's panel with its folder line fade and leave as
// every panel does: from the age their place gives them, until the tick at which they are four
// seconds old; and three newer panels push the oldest of them out at once.
TEST(ScoreScrollTest, TheResultAndTheSavedLogFadeAndLeaveLikeAnyPanel) {
    ScoreScrollManager scroll = make_manager();
    scroll.push_message("Game Over", at(0.0));
    scroll.push_message("Game log saved", {{"in ~/Documents/Lexorb", {0.75f, 0.75f, 0.75f, 1.0f}}},
                        at(0.0));
    struct Case {
        double now;
        float log_alpha;  // 0: not drawn
        float result_alpha;
    };
    const std::vector<Case> cases = {
        {0.0, 0.9f, 0.9f},     {1.99, 0.9f, 0.9f},          {2.5, 0.9f, 0.675f}, {3.0, 0.9f, 0.45f},
        {3.5, 0.675f, 0.225f}, {3.999, 0.45045f, 0.00045f}, {4.0, 0.0f, 0.0f},   {60.0, 0.0f, 0.0f},
    };
    PanelTextWrapper wrapper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        scroll.tick(at(c.now));
        const std::vector<std::string> shown =
            c.log_alpha > 0.0f ? std::vector<std::string>{"Game log saved", "Game Over"}
                               : std::vector<std::string>{};
        EXPECT_EQ(texts(*scroll.entries.borrow()), shown);
        canvas::ImmediateRenderer renderer;
        record_score_scroll(renderer, {0.0f, 0.0f, 800.0f, 500.0f}, *scroll.entries.borrow(),
                            at(c.now), 800, 500, wrapper);
        const auto lines = recorded<DrawText>(renderer.commands());
        if (c.log_alpha == 0.0f) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].text, "Game log saved");
        EXPECT_NEAR(lines[0].color.a, c.log_alpha, 1e-4f);
        EXPECT_EQ(lines[1].text, "in ~/Documents/Lexorb");
        EXPECT_NEAR(lines[1].color.a, c.log_alpha * 0.85f, 1e-4f);
        EXPECT_EQ(lines[2].text, "Game Over");
        EXPECT_NEAR(lines[2].color.a, c.result_alpha, 1e-4f);
    }

    scroll.push_message("Game Over", at(100.0));
    for (const char* m : {"one", "two"}) scroll.push_message(m, at(100.5));
    EXPECT_EQ(texts(*scroll.entries.borrow()),
              (std::vector<std::string>{"two", "one", "Game Over"}));
    scroll.push_message("three", at(101.0));
    EXPECT_EQ(texts(*scroll.entries.borrow()), (std::vector<std::string>{"three", "two", "one"}));
}

TEST(ScoreScrollTest, TheSavedFolderLineNamesTheFolderFromHome) {
    const testing::TempFolder home;
    const char* before = std::getenv("HOME");
    const std::optional<std::string> old =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("HOME", home.path().c_str(), 1);
    const std::filesystem::path base = home.path();
    struct Case {
        std::filesystem::path file;
        std::string line;
    };
    for (const Case& c : {
             Case{base / "Documents" / "Lexorb" / "game_1.csv", "in ~/Documents/Lexorb"},
             Case{base / "a.png", "in ~"},
             Case{"/elsewhere/b.png", "in /elsewhere"},
         }) {
        EXPECT_EQ(saved_folder_detail(c.file).text, c.line);
    }
    if (old) {
        ::setenv("HOME", old->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

TEST(ScoreScrollTest, OverlayShowsAPushFromTheNextFrameOn) {
    testing::OverlayRig rig;
    rig.with_hud = rig.with_dock = rig.with_toolbar = false;
    rig.mount();
    rig.frame();
    rig.frame();
    EXPECT_TRUE(recorded<DrawText>(rig.frame()).empty());
    rig.scroll.borrow_mut()->push_message("Token earned: ATM!");
    const auto lines = recorded<DrawText>(rig.frame());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Token earned: ATM!");
    EXPECT_FLOAT_EQ(lines[0].x, 800.0f - 16.0f - 260.0f + 10.0f);
}

}  // namespace
}  // namespace tessaglobe::app
