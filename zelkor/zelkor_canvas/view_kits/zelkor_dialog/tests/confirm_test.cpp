/*
 * Tests the greedy word wrapper and the confirmation content view. Wrapping is checked for
 * collapsed whitespace, Unicode spaces, a byte-counted limit and words longer than a line. The
 * content's size and drawn lines are checked against fixed numbers under the minimal test theme.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/confirm.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::dialog {
namespace {

using Lines = std::vector<std::string>;

TEST(WordWrap, FillsLinesGreedilyByBytes) {
    std::string thirty;
    // Thirty one-letter words make 59 bytes. At a limit of 45, the first line takes bytes 0 to 44
    // and ends on a letter, and the space at byte 45 is dropped at the break.
    for (int i = 0; i < 30; ++i) thirty += i ? " a" : "a";
    std::string two_byte_word;
    // é takes two bytes in UTF-8, so 44 of them form an 88-byte word that exceeds the limit and
    // gets a line of its own.
    for (int i = 0; i < 44; ++i) two_byte_word += "é";
    const std::string long_word(50, 'x');
    struct Case {
        std::string text;
        Lines lines;
    };
    // Empty and all-whitespace input give one empty line. Runs of tabs, newlines and spaces, as
    // well as no-break, ideographic and line-separator spaces, collapse to single spaces.
    const Case cases[] = {
        {"Are you sure you want to end the game? This cannot be undone.",
         {"Are you sure you want to end the game? This", "cannot be undone."}},
        {"", {""}},
        {" \t\n ", {""}},
        {thirty, {thirty.substr(0, 45), thirty.substr(46)}},  // the limit is inclusive
        {long_word + " b", {long_word, "b"}},
        {"one\t\ttwo\n\nthree   four", {"one two three four"}},
        {"a\u00A0b\u3000c\u2028d", {"a b c d"}},
        {two_byte_word + " z", {two_byte_word, "z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(word_wrap(c.text, 45), c.lines) << c.text;
    EXPECT_EQ(word_wrap(thirty, 45)[0].size(), 45u);
}

TEST(ConfirmDialogContent, SizesFromItsLinesAndDrawsThemOneUnderTheOther) {
    const ConfirmDialogContent empty("");
    // An empty message still wraps to one empty line and measures 53; the two-line message
    // measures 74, so each extra line adds 21, that is 14 × 1.5.
    EXPECT_EQ(empty.intrinsic_height().get(), 53.0f);
    const ConfirmDialogContent content(
        "Are you sure you want to end the game? This cannot be undone.");
    EXPECT_EQ(content.intrinsic_width().get(), 380.0f);
    EXPECT_EQ(content.intrinsic_height().get(), 74.0f);
    EXPECT_EQ(content.type_name(), "zelkor_dialog::confirm::ConfirmDialogContent");
    EXPECT_FALSE(content.wants_events());

    canvas::ViewTree tree;
    canvas::ImmediateRenderer renderer;
    const auto theme = canvas::view_tree::theme::create_minimal_test_theme();
    canvas::PaintContext paint{{0, 0, 380, 74},
                               {0, 0},
                               {380, 74},
                               canvas::ViewId{0, 1},
                               renderer,
                               nullptr,
                               nullptr,
                               theme,
                               tree,
                               800,
                               600,
                               std::nullopt};
    auto state = content.create_state();
    state->record_render_ops(paint);
    ASSERT_EQ(renderer.commands().size(), 2u);
    const auto& second = std::get<canvas::commands::DrawText>(renderer.commands()[1]);
    EXPECT_EQ(second.text, "cannot be undone.");
    EXPECT_EQ(second.x, 16.0f);
    // 37 is 16 plus one line of 21, so the lines stack by the font size times the line height.
    EXPECT_EQ(second.y, 37.0f);
    EXPECT_EQ(second.font_size, 14.0f);
    EXPECT_EQ(second.line_height, 1.5f);
    EXPECT_EQ(second.family, "sans-serif");
    EXPECT_EQ(second.color, (canvas::Color{0.2f, 0.2f, 0.22f, 1.0f}));
    EXPECT_TRUE(state->supported_semops().empty());
}

}  // namespace
}  // namespace zelkor::dialog
