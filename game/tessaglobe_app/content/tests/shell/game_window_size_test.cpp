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

// The game from the smallest window it allows up to a full-HD one: every view lies inside the
// window, each of the board's overlays inside the board view, and none covers another: the
// token dock leaves the board-progress and word captions free, the statistics, the camera
// buttons and the score panels stand apart. The camera buttons float at the top centre, over
// the board itself. A narrower window lets the dock cover the captions, a shorter one lets the
// statistics reach into the dock, which is why the window stops there.
class GameWindowSizeTest : public ShellGame {
protected:
    struct Overlays {
        canvas::Rect board;
        canvas::Rect dock;
        canvas::Rect toolbar;
        std::vector<canvas::Rect> score_panels;
        std::vector<std::pair<std::string, canvas::Rect>> texts;
        // The window's views that do not lie whole inside it.
        std::vector<std::string> cut_off;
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
        out.toolbar = *tree.get_bounds(*content().camera_toolbar.borrow()->overlay.get());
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
        for (canvas::ViewId id : views_under(tree, root)) {
            if (!inside(bounds(id), {0.0f, 0.0f, width, height})) {
                out.cut_off.emplace_back(tree.get_view(id)->type_name());
            }
        }
        return out;
    }
    // The box of the text holding `fragment`; `occurrence` 1 is the second such text.
    static canvas::Rect text_named(const Overlays& o, std::string_view fragment,
                                   std::size_t occurrence = 0) {
        for (const auto& [text, box] : o.texts) {
            if (text.find(fragment) != std::string::npos && occurrence-- == 0) return box;
        }
        ADD_FAILURE() << "no text with " << fragment;
        return {};
    }
    // The statistics block, 200 wide from its title down to the word clock: the second clock,
    // below the game's own (both read 0:00 in a game just begun).
    static canvas::Rect statistics(const Overlays& o) {
        const canvas::Rect title = text_named(o, "Lexorb v");
        const canvas::Rect word_time = text_named(o, "0:0", 1);
        return {title.x, title.y, 200.0f, word_time.y + word_time.height - title.y};
    }
};

TEST_F(GameWindowSizeTest, FromTheMinimumUpTheOverlaysFitApart) {
    constexpr auto MIN_W = static_cast<float>(MIN_WINDOW_WIDTH);
    constexpr auto MIN_H = static_cast<float>(MIN_WINDOW_HEIGHT);
    for (const auto& [width, height] :
         {std::pair{MIN_W, MIN_H}, std::pair{MIN_W, 1080.0f}, std::pair{1500.0f, 900.0f},
          std::pair{1920.0f, MIN_H}, std::pair{1920.0f, 1080.0f}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Overlays o = frame_at(width, height);
        EXPECT_TRUE(o.cut_off.empty()) << o.cut_off.front();
        ASSERT_GT(o.dock.width, 0.0f);
        ASSERT_FALSE(o.score_panels.empty());
        EXPECT_TRUE(inside(o.dock, o.board));
        EXPECT_EQ(o.toolbar, (canvas::Rect{o.board.x + o.board.width / 2.0f - 46.0f,
                                           o.board.y + 6.0f, 92.0f, 42.0f}));
        EXPECT_TRUE(inside(o.toolbar, o.board));
        EXPECT_FALSE(overlap(o.toolbar, o.dock));
        const canvas::Rect progress = text_named(o, "empty \u2014");
        const canvas::Rect words = text_named(o, "words");
        for (const canvas::Rect& caption : {progress, words}) {
            EXPECT_TRUE(inside(caption, o.board));
            EXPECT_FALSE(overlap(caption, o.dock));
            EXPECT_FALSE(overlap(caption, o.toolbar));
        }
        const canvas::Rect stats = statistics(o);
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
}

TEST_F(GameWindowSizeTest, BelowTheMinimumTheDockWouldCoverTheCaptions) {
    for (const auto& [width, height] :
         {std::pair{800.0f, 600.0f}, std::pair{static_cast<float>(MIN_WINDOW_WIDTH) - 30.0f,
                                               static_cast<float>(MIN_WINDOW_HEIGHT)}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Overlays o = frame_at(width, height);
        ASSERT_GT(o.dock.width, 0.0f);
        EXPECT_TRUE(overlap(text_named(o, "empty \u2014"), o.dock) ||
                    overlap(text_named(o, "words"), o.dock));
    }
}

// The height is the least that keeps the statistics, down to the word clock, above the dock:
// a pixel less and they reach into it.
TEST_F(GameWindowSizeTest, BelowTheMinimumHeightTheStatisticsWouldReachTheDock) {
    const Overlays o = frame_at(static_cast<float>(MIN_WINDOW_WIDTH),
                                static_cast<float>(MIN_WINDOW_HEIGHT) - 1.0f);
    ASSERT_GT(o.dock.width, 0.0f);
    EXPECT_TRUE(o.cut_off.empty()) << o.cut_off.front();
    EXPECT_TRUE(overlap(statistics(o), o.dock));
}

// A chain wider than the board in letters: the word under the board gives way (it ends in
// "…"), not the window: the Actions column stays 200 wide at the window's right edge with every
// button whole, and the board and its overlays keep their place.
class LongWordLayout : public ShellGame {
protected:
    LongWordLayout() : ShellGame(6) {}
};

TEST_F(LongWordLayout, AWordWiderThanTheBoardLeavesTheActionsColumnInTheWindow) {
    const canvas::Rect board_before = content().viewport->get();
    const auto outer = *tree.parent(*tree.parent(board_view()));
    const auto column = tree.children(outer).back();
    const canvas::Rect column_before = bounds(column);
    ASSERT_EQ(column_before.width, 200.0f);
    ASSERT_LE(column_before.x + column_before.width, WIDTH);

    const std::vector<std::size_t> chain = visible_chain(content(), 30);
    ASSERT_GE(chain.size(), 20u);
    {
        auto world = content().world.borrow_mut();
        for (std::size_t cell : chain) world->set_letter(cell, TilePayload::letter(U'W'));
    }
    route_drag(chain);
    frame();
    ASSERT_EQ(ui().word.get(), std::string(chain.size(), 'W'));
    const auto word_label = tree.children(tree.children(*tree.parent(board_view()))[1])[0];
    ASSERT_GT(tree.get_view(word_label)->intrinsic_width().get_untracked(), board_before.width);

    EXPECT_EQ(bounds(column), column_before);
    for (canvas::ViewId id : actions_column()) {
        EXPECT_TRUE(inside(bounds(id), bounds(column))) << tree.get_view(id)->type_name();
    }
    EXPECT_EQ(content().viewport->get(), board_before);
    EXPECT_TRUE(inside(bounds(word_label), bounds(outer)));
    // The word is drawn shortened, ending in "…", within the row.
    bool drawn = false;
    for (const auto& command : recorder.commands()) {
        const auto* run = std::get_if<canvas::commands::DrawTextRun>(&command);
        if (!run || !run->buffer || !run->buffer->text.starts_with("WW")) continue;
        drawn = true;
        const canvas::ShapedBuffer& shaped = *run->buffer;
        EXPECT_TRUE(shaped.text.ends_with("\u2026")) << shaped.text;
        ASSERT_EQ(shaped.lines.size(), 1u) << shaped.text;
        const canvas::Rect label = bounds(word_label);
        EXPECT_GE(run->x, label.x) << shaped.text;
        EXPECT_LE(run->x + shaped.lines[0].width, label.x + label.width) << shaped.text;
    }
    EXPECT_TRUE(drawn);
    EXPECT_LE(bounds(word_label).x + bounds(word_label).width, column_before.x + 0.01f);

    // Back to three letters, back to the same layout.
    route_drag({chain[0], chain[1], chain[2]});
    frame();
    EXPECT_EQ(bounds(column), column_before);
    EXPECT_EQ(content().viewport->get(), board_before);
}

}  // namespace
}  // namespace tessaglobe::app::testing
