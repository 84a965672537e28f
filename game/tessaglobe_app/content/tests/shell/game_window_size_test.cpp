#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tessaglobe_app/content/game_screen.h"
#include "game/tessaglobe_app/content/tests/shell/shell_game.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"

namespace tessaglobe::app::testing {
namespace {

namespace canvas = zelkor::canvas;

bool overlap(const canvas::Rect& a, const canvas::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool inside(const canvas::Rect& inner, const canvas::Rect& outer) {
    return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f &&
           inner.x + inner.width <= outer.x + outer.width + 0.01f &&
           inner.y + inner.height <= outer.y + outer.height + 0.01f;
}

// The box a text command covers as the renderer draws it.
canvas::Rect text_box(const canvas::commands::DrawText& text) {
    canvas::FontAttrs attrs;
    attrs.weight = static_cast<std::uint16_t>(canvas::weight_of_step(text.font_weight));
    const auto layout = canvas::TextMetrics::perform_layout_with_attrs(
        *canvas::SHARED_FONT_SYSTEM(), text.text, std::nullopt, attrs, text.font_size,
        text.line_height);
    return {text.x, text.y, layout.bounds.width, text.font_size * text.line_height};
}

// The board's overlays in the smallest window the game allows: each lies inside the board
// view, and none covers another: the token dock leaves the board-progress and word captions
// free, the statistics, the camera buttons and the score panels stand apart. In a smaller
// window (800 x 600) the dock covers the captions, which is why the window stops there.
class GameWindowSizeTest : public ShellGame {
protected:
    struct Overlays {
        canvas::Rect board;
        canvas::Rect dock;
        canvas::Rect toolbar;
        std::vector<canvas::Rect> score_panels;
        std::vector<std::pair<std::string, canvas::Rect>> texts;
    };

    Overlays frame_at(float width, float height) {
        driver.set_viewport(width, height);
        driver.request_layout();
        content().score_scroll.borrow_mut()->push_message(
            "Game log saved: game_2026-12-15_02-30-00.csv");
        frame();
        frame();
        Overlays out;
        out.board = content().viewport->get();
        out.toolbar = {out.board.x + out.board.width * 0.5f - 46.0f, out.board.y + 6.0f, 92.0f,
                       42.0f};
        for (const auto& command : recorder.commands()) {
            if (const auto* rect = std::get_if<canvas::commands::DrawRect>(&command)) {
                if (rect->width == 648.0f && rect->height == 92.0f) {
                    out.dock = {rect->x, rect->y, rect->width, rect->height};
                }
                if (rect->width == 260.0f) {
                    out.score_panels.push_back({rect->x, rect->y, rect->width, rect->height});
                }
            } else if (const auto* text = std::get_if<canvas::commands::DrawText>(&command)) {
                out.texts.emplace_back(text->text, text_box(*text));
            }
        }
        return out;
    }
    static canvas::Rect text_named(const Overlays& o, std::string_view fragment) {
        for (const auto& [text, box] : o.texts) {
            if (text.find(fragment) != std::string::npos) return box;
        }
        ADD_FAILURE() << "no text with " << fragment;
        return {};
    }
};

TEST_F(GameWindowSizeTest, AtTheMinimumTheOverlaysFitApart) {
    const Overlays o = frame_at(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    ASSERT_GT(o.dock.width, 0.0f);
    ASSERT_FALSE(o.score_panels.empty());
    EXPECT_TRUE(inside(o.dock, o.board));
    EXPECT_TRUE(inside(o.toolbar, o.board));
    const canvas::Rect progress = text_named(o, "empty \u2014");
    const canvas::Rect words = text_named(o, "words");
    const canvas::Rect title = text_named(o, "Lexorb v");
    const canvas::Rect word_time = text_named(o, "0:0");
    for (const canvas::Rect& caption : {progress, words}) {
        EXPECT_TRUE(inside(caption, o.board));
        EXPECT_FALSE(overlap(caption, o.dock));
    }
    // The statistics block, from its title down to the word clock.
    const canvas::Rect stats{title.x, title.y, 200.0f, word_time.y + word_time.height - title.y};
    EXPECT_FALSE(overlap(stats, o.toolbar));
    EXPECT_FALSE(overlap(stats, o.dock));
    for (const canvas::Rect& panel : o.score_panels) {
        EXPECT_TRUE(inside(panel, o.board));
        EXPECT_FALSE(overlap(panel, o.toolbar));
        EXPECT_FALSE(overlap(panel, stats));
    }
    // Every text lies inside the board view or the window's other parts, never across the
    // board's edge.
    for (const auto& [text, box] : o.texts) {
        if (!overlap(box, o.board)) continue;
        EXPECT_TRUE(inside(box, o.board)) << text;
    }
}

TEST_F(GameWindowSizeTest, BelowTheMinimumTheDockWouldCoverTheCaptions) {
    const Overlays o = frame_at(800.0f, 600.0f);
    ASSERT_GT(o.dock.width, 0.0f);
    EXPECT_TRUE(overlap(text_named(o, "empty \u2014"), o.dock) ||
                overlap(text_named(o, "words"), o.dock));
}

}  // namespace
}  // namespace tessaglobe::app::testing
