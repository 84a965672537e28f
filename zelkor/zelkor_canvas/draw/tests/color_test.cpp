/*
 * Tests hex colour parsing, the ColorDerivation builder and the text forms of geometry types. The
 * hex cases show that parsing works per two-character pair. A pair that does not read gives 0 for
 * a colour channel and leaves alpha at 1, while the other pairs still count. An input whose digit
 * count is neither 6 nor 8 gives MISSING_COLOR. The derivation tests check that a build with no
 * operations comes back within 1e-4, and that each operation moves the colour in its expected
 * direction.
 */
#include "zelkor/zelkor_canvas/draw/color.h"

#include <gtest/gtest.h>

#include <string>

#include "zelkor/zelkor_canvas/draw/color_derivation.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"

namespace zelkor::canvas {
namespace {

// The label names the failing input, and the tolerance allows only float rounding.
void expect_color(const Color& got, const Color& want, const std::string& label) {
    EXPECT_NEAR(got.r, want.r, 1e-5) << label;
    EXPECT_NEAR(got.g, want.g, 1e-5) << label;
    EXPECT_NEAR(got.b, want.b, 1e-5) << label;
    EXPECT_NEAR(got.a, want.a, 1e-5) << label;
}

TEST(ColorFromHex, ReadsPairsAndFallsBackPerPair) {
    struct Case {
        std::string text;
        Color want;
    };
    // Leading '#' characters are skipped, so "##FF0000" is red. Eight digits add alpha: 0x80 gives
    // 128/255. "#112233ZZ" keeps 17/255, 34/255 and 51/255 with alpha 1. "+F" reads as 15 but "-F"
    // reads as 0. Three or seven digits, an empty string and "#" all give MISSING_COLOR.
    const Case cases[] = {
        {"#FF0000", {1, 0, 0, 1}},
        {"FF0000", {1, 0, 0, 1}},
        {"##FF0000", {1, 0, 0, 1}},
        {"#ff000080", {1, 0, 0, 128.0f / 255.0f}},
        {"#0066cc", Color::from_hex("#0066CC")},
        {"#GG0000", {0, 0, 0, 1}},
        {"#112233ZZ", {17.0f / 255, 34.0f / 255, 51.0f / 255, 1}},
        {"#+F0000", {15.0f / 255, 0, 0, 1}},
        {"#-F0000", {0, 0, 0, 1}},
        {"#FFF", MISSING_COLOR},
        {"#", MISSING_COLOR},
        {"", MISSING_COLOR},
        {"#1234567", MISSING_COLOR},
        // Six bytes holding a two-byte character: the pairs that split it do not read.
        {"\xC3\xA9"
         "1122",
         {0, 17.0f / 255, 34.0f / 255, 1}},
        {"112233\xC3\xA9", {17.0f / 255, 34.0f / 255, 51.0f / 255, 1}},
    };
    for (const Case& c : cases) {
        // The input text is printed with any mismatch.
        expect_color(Color::from_hex(c.text), c.want, c.text);
    }
}

// Alpha is held to 1e-6 while the colour channels get 1e-4 for the trip through Oklab and back.
TEST(ColorDerivation, WithoutOperationsRoundTripsThroughOklab) {
    const Color colors[] = {{0.2f, 0.4f, 0.6f, 0.5f},
                            {1, 1, 1, 1},
                            {0.071f, 0.071f, 0.071f, 1},
                            {0.957f, 0.263f, 0.212f, 1}};
    for (const Color& c : colors) {
        Color out = ColorDerivation(c).build();
        EXPECT_NEAR(out.r, c.r, 1e-4);
        EXPECT_NEAR(out.g, c.g, 1e-4);
        EXPECT_NEAR(out.b, c.b, 1e-4);
        EXPECT_NEAR(out.a, c.a, 1e-6);
    }
}

TEST(ColorDerivation, OperationsMoveTheColourTheExpectedWay) {
    Color white{1, 1, 1, 1};
    Color darker = ColorDerivation(white).darken(0.25f).build();
    EXPECT_LT(darker.r, 1.0f);
    EXPECT_NEAR(darker.r, darker.g, 1e-3);  // a grey stays grey
    Color bg{0.071f, 0.071f, 0.071f, 1};
    Color lighter = ColorDerivation(bg).lighten(0.05f).build();
    EXPECT_GT(lighter.r, bg.r);
    // with_alpha limits its argument to the range 0 to 1, so 1.5 gives 1 and -2 gives 0.
    EXPECT_FLOAT_EQ(ColorDerivation(bg).with_alpha(1.5f).build().a, 1.0f);
    EXPECT_FLOAT_EQ(ColorDerivation(bg).with_alpha(-2.0f).build().a, 0.0f);
    // Blending all the way lands on the other colour.
    Color red{1, 0, 0, 1};
    Color blue{0, 0, 1, 0.5f};
    // The blend amount is limited to 1, so 7 lands on blue too. Blue's alpha of 0.5 is reached as
    // well, so alpha blends along with the colour.
    expect_color(ColorDerivation(red).blend(blue, 1.0f).build(), blue, "blend 1");
    expect_color(ColorDerivation(red).blend(blue, 7.0f).build(), blue, "blend clamps");
    // Desaturating fully leaves a grey.
    Color grey = ColorDerivation(red).desaturate(1.0f).build();
    EXPECT_NEAR(grey.r, grey.g, 1e-3);
    EXPECT_NEAR(grey.g, grey.b, 1e-3);
    // A full turn of hue changes nothing.
    expect_color(ColorDerivation(red).shift_hue(360.0f).build(), ColorDerivation(red).build(),
                 "hue 360");
}

TEST(Geometry, TextFormsNameEveryField) {
    // Floats always show at least one decimal (3 prints as "3.0"), and nested types print in full.
    // fmt::format yields the same form as to_string.
    EXPECT_EQ(to_string(Size{3, 4}), "Size { width: 3.0, height: 4.0 }");
    EXPECT_EQ(to_string(Bounds{{10, 20.5f}, {100, 40}}),
              "Bounds { origin: Point { x: 10.0, y: 20.5 }, size: Size { width: 100.0, height: "
              "40.0 } }");
    EXPECT_EQ(fmt::format("{}", Point{-1.25f, 0.1f}), "Point { x: -1.25, y: 0.1 }");
}

}  // namespace
}  // namespace zelkor::canvas
