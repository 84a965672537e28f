/*
 * Checks the fill_pixels generators, which turn a Gradient or a checker description into Color
 * samples and then into RGBA byte images, four bytes per pixel in rows from the top.
 * sample_gradient is tested alone for every gradient kind. to_byte fixes how each channel becomes
 * a byte, so expected bytes such as 127 follow from truncation rather than rounding. The image
 * tests build on both. The last test requires each region-taking generator to return exactly the
 * bytes of the same window cut from the whole image.
 */
#include "zelkor/zelkor_canvas/visuals/fill_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "command_text.h"

namespace zelkor::canvas {
namespace {

using fill_pixels::PixelRegion;
using test_support::pixel;
using test_support::Rgba;

// Quiet NaN feeds both sample_gradient, where it must behave like t = 0, and to_byte, where it
// must give 0.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
const Color RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color BLACK{0, 0, 0, 1};
const Color WHITE{1, 1, 1, 1};

// A tolerance of 1e-4 per channel absorbs float interpolation error; the label names the failing
// case because one loop runs them all.
void expect_color_near(const Color& actual, const Color& expected, const std::string& label) {
    constexpr float EPS = 1e-4f;
    EXPECT_NEAR(actual.r, expected.r, EPS) << label;
    EXPECT_NEAR(actual.g, expected.g, EPS) << label;
    EXPECT_NEAR(actual.b, expected.b, EPS) << label;
    EXPECT_NEAR(actual.a, expected.a, EPS) << label;
}

// Each row names a gradient, a parameter t and the expected colour; for RED at 0 and BLUE at 1, t
// = 0.5 blends each channel halfway, giving (0.5, 0, 0.5, 1).
TEST(SampleGradient, EveryKindAtItsParameter) {
    struct Case {
        std::string label;
        Gradient gradient;
        float t;
        Color expected;
    };
    const Gradient red_to_blue = Gradient::linear(0, {{RED, 0}, {BLUE, 1}});
    const Gradient three = Gradient::linear(0, {{RED, 0}, {GREEN, 0.5f}, {BLUE, 1}});
    // With stops at 0.2 and 0.8, parameters outside that span take the nearer end stop's colour
    // rather than extrapolating.
    const Gradient inset = Gradient::linear(0, {{RED, 0.2f}, {BLUE, 0.8f}});
    // GREEN and BLUE sit 0.0000005 apart, under the 1e-6 gap, so the case at 0.3000002 yields the
    // lower stop, GREEN, instead of a blend.
    const Gradient hard_edge =
        Gradient::linear(0, {{RED, 0}, {GREEN, 0.3f}, {BLUE, 0.3000005f}, {WHITE, 1}});
    // In these cases the hue, saturation, value and lightness kinds sweep one colour coordinate
    // with t while their fields fix the others; the rows pin hue wrapping at 360 and below 0 (-120
    // lands on blue), and Lightness giving the pure hue at 0.5 and white at 1. Channel kinds put t
    // into the named channel, and Alpha puts t into alpha while keeping its colour's RGB.
    const std::vector<Case> cases = {
        {"two stops, midway", red_to_blue, 0.5f, {0.5f, 0, 0.5f, 1}},
        {"three stops, upper segment", three, 0.75f, {0, 0.5f, 0.5f, 1}},
        {"three stops, on the middle stop", three, 0.5f, GREEN},
        {"before the first stop", inset, 0.1f, RED},
        {"after the last stop", inset, 0.9f, BLUE},
        {"t below 0 is clamped", red_to_blue, -3.0f, RED},
        {"t above 1 is clamped", red_to_blue, 7.0f, BLUE},
        {"NaN t counts as 0", red_to_blue, NaN, RED},
        {"stops closer than 1e-6 give the lower stop", hard_edge, 0.3000002f, GREEN},
        {"single stop", Gradient::linear(0, {{GREEN, 0.4f}}), 0.9f, GREEN},
        {"no stops is opaque black", Gradient::linear(0, {}), 0.5f, BLACK},
        {"hue 0", Gradient::Hue{1, 1}, 0.0f, RED},
        {"hue 120", Gradient::Hue{1, 1}, 1.0f / 3.0f, GREEN},
        {"hue 240", Gradient::Hue{1, 1}, 2.0f / 3.0f, BLUE},
        {"hue 360 wraps to red", Gradient::Hue{1, 1}, 1.0f, RED},
        {"hue 60 at half value", Gradient::Hue{1, 0.5f}, 1.0f / 6.0f, {0.5f, 0.5f, 0, 1}},
        {"saturation 0 is white", Gradient::Saturation{0, 1}, 0.0f, WHITE},
        {"saturation half", Gradient::Saturation{0, 1}, 0.5f, {1, 0.5f, 0.5f, 1}},
        {"negative hue wraps", Gradient::Saturation{-120, 1}, 1.0f, BLUE},
        {"value half of blue", Gradient::Value{240, 1}, 0.5f, {0, 0, 0.5f, 1}},
        {"lightness half is the pure hue", Gradient::Lightness{0, 1}, 0.5f, RED},
        {"lightness quarter", Gradient::Lightness{0, 1}, 0.25f, {0.5f, 0, 0, 1}},
        {"lightness 1 is white", Gradient::Lightness{120, 1}, 1.0f, WHITE},
        {"red channel",
         Gradient::Channel{GradientChannel::Red, 0.2f, 0.4f},
         0.6f,
         {0.6f, 0.2f, 0.4f, 1}},
        {"green channel",
         Gradient::Channel{GradientChannel::Green, 0.2f, 0.4f},
         0.6f,
         {0.2f, 0.6f, 0.4f, 1}},
        {"blue channel",
         Gradient::Channel{GradientChannel::Blue, 0.2f, 0.4f},
         0.6f,
         {0.2f, 0.4f, 0.6f, 1}},
        {"alpha keeps the colour",
         Gradient::Alpha{4, {0.1f, 0.2f, 0.3f, 0.9f}, WHITE, BLACK},
         0.25f,
         {0.1f, 0.2f, 0.3f, 0.25f}},
    };
    for (const Case& c : cases) {
        expect_color_near(fill_pixels::sample_gradient(c.gradient, c.t), c.expected, c.label);
    }
}

// to_byte scales by 255 and truncates: 0.5 gives 127.5, stored as 127, and 0.999 gives 254.7,
// stored as 254; values above 1 clamp to 255, negatives and NaN to 0.
TEST(FillPixels, ChannelBytesAreClampedAndTruncated) {
    EXPECT_EQ(fill_pixels::to_byte(0.5f), 127);
    EXPECT_EQ(fill_pixels::to_byte(0.999f), 254);
    EXPECT_EQ(fill_pixels::to_byte(1.0f), 255);
    EXPECT_EQ(fill_pixels::to_byte(1.5f), 255);
    EXPECT_EQ(fill_pixels::to_byte(-0.2f), 0);
    EXPECT_EQ(fill_pixels::to_byte(NaN), 0);
}

// With n pixels, pixel i samples t = i / (n - 1): for n = 3 that is 0, 0.5 and 1, and the middle
// blend 0.5 becomes byte 127 on red and blue.
TEST(FillPixels, OneDimensionalRampSamplesEndToEnd) {
    const Gradient ramp = Gradient::linear(0, {{RED, 0}, {BLUE, 1}});
    std::vector<std::uint8_t> three = fill_pixels::generate_gradient_1d(3, ramp);
    ASSERT_EQ(three.size(), 12u);
    EXPECT_EQ(pixel(three, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(three, 1), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(pixel(three, 2), (Rgba{0, 0, 255, 255}));
    // A single pixel shows the middle of the ramp.
    std::vector<std::uint8_t> one = fill_pixels::generate_gradient_1d(1, ramp);
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(pixel(one, 0), (Rgba{127, 0, 127, 255}));
    // Zero pixels yield an empty buffer, not an error.
    EXPECT_TRUE(fill_pixels::generate_gradient_1d(0, ramp).empty());
}

// A black-to-white ramp on a 3 × 3 image, read as grey levels in rows top to bottom.
std::vector<int> grey_levels(const Gradient& gradient) {
    // Only the red byte is read, which is enough for a black-to-white ramp whose three channels
    // match; nine pixels cover the whole 3 × 3 image.
    std::vector<std::uint8_t> bytes = fill_pixels::generate_gradient_2d(3, 3, gradient);
    std::vector<int> out;
    for (std::size_t i = 0; i < 9; ++i) out.push_back(pixel(bytes, i).r);
    return out;
}

// The expected levels fix the axis convention: 0 degrees runs left to right, 90 runs top to
// bottom, so y grows downwards, 180 and 270 reverse those, and -90 equals 270. A tolerance of one
// byte allows for rounding in the projection.
TEST(FillPixels, LinearGradientRunsAlongItsAngle) {
    struct Case {
        float angle;
        std::vector<int> expected;
    };
    // The 45-degree values match t = (x + y) / 4: corners 0 and 1, the centre 0.5, and the edge
    // midpoints 0.25 and 0.75, which truncate to 63 and 191.
    const std::vector<Case> cases = {
        {0, {0, 127, 255, 0, 127, 255, 0, 127, 255}},
        {90, {0, 0, 0, 127, 127, 127, 255, 255, 255}},
        {180, {255, 127, 0, 255, 127, 0, 255, 127, 0}},
        {270, {255, 255, 255, 127, 127, 127, 0, 0, 0}},
        {-90, {255, 255, 255, 127, 127, 127, 0, 0, 0}},
        // Diagonals reach both ends at the far corners and pass the middle through the centre.
        {45, {0, 63, 127, 63, 127, 191, 127, 191, 255}},
        {135, {127, 63, 0, 191, 127, 63, 255, 191, 127}},
        {225, {255, 191, 127, 191, 127, 63, 127, 63, 0}},
        {315, {127, 191, 255, 63, 127, 191, 0, 63, 127}},
    };
    for (const Case& c : cases) {
        const Gradient ramp = Gradient::linear(c.angle, {{BLACK, 0}, {WHITE, 1}});
        std::vector<int> levels = grey_levels(ramp);
        ASSERT_EQ(levels.size(), c.expected.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_NEAR(levels[i], c.expected[i], 1) << "angle " << c.angle << ", pixel " << i;
        }
    }
}

// Sweep kinds such as Channel ignore the row and sample t = x / (width - 1), so three columns give
// 0, 127 and 255 in red on each row, and a single column samples t = 0.5.
TEST(FillPixels, SweepKindsRunLeftToRightOnEveryRow) {
    const Gradient sweep = Gradient::Channel{GradientChannel::Red, 0, 0};
    std::vector<std::uint8_t> bytes = fill_pixels::generate_gradient_2d(3, 2, sweep);
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(pixel(bytes, row * 3 + 0), (Rgba{0, 0, 0, 255}));
        EXPECT_EQ(pixel(bytes, row * 3 + 1), (Rgba{127, 0, 0, 255}));
        EXPECT_EQ(pixel(bytes, row * 3 + 2), (Rgba{255, 0, 0, 255}));
    }
    // One pixel shows the middle.
    std::vector<std::uint8_t> dot = fill_pixels::generate_gradient_2d(1, 1, sweep);
    EXPECT_EQ(pixel(dot, 0), (Rgba{127, 0, 0, 255}));
}

// Cell size 0 behaves as 1, so the 2 × 2 board alternates per pixel, with the top-left pixel
// taking colour a.
TEST(FillPixels, CheckerboardStartsWithColourAAndTreatsCellZeroAsOne) {
    std::vector<std::uint8_t> fine = fill_pixels::generate_checkerboard(2, 2, 0, WHITE, BLACK);
    ASSERT_EQ(fine.size(), 16u);
    EXPECT_EQ(pixel(fine, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel(fine, 1), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(fine, 2), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(fine, 3), (Rgba{255, 255, 255, 255}));

    // With cells of 2 on a 4 × 4 image, the 16 pixels read row by row as A A B B twice, then B B A
    // A twice.
    std::vector<std::uint8_t> coarse = fill_pixels::generate_checkerboard(4, 4, 2, RED, BLUE);
    std::string rows;
    for (std::size_t i = 0; i < 16; ++i) rows += pixel(coarse, i).r == 255 ? 'A' : 'B';
    EXPECT_EQ(rows, "AABBAABBBBAABBAA");
}

// Each pixel is the colour composited over its checker cell: over WHITE, half red keeps red at 1
// and gives green and blue 0.5, byte 127; over BLACK it gives red 0.5, byte 127, and 0 elsewhere.
TEST(FillPixels, AlphaImagesLayTheColourOverTheChecker) {
    const Color half_red{1, 0, 0, 0.5f};
    std::vector<std::uint8_t> preview =
        fill_pixels::generate_alpha_composite(2, 1, WHITE, BLACK, 1, half_red);
    EXPECT_EQ(pixel(preview, 0), (Rgba{255, 127, 127, 255}));
    EXPECT_EQ(pixel(preview, 1), (Rgba{127, 0, 0, 255}));

    // The alpha of RED runs from 0 in the left column to 1 in the right over a checker of WHITE on
    // WHITE, so each row goes white, pink (127 in green and blue), then red; a single column sits
    // at alpha 0.5.
    std::vector<std::uint8_t> ramp =
        fill_pixels::generate_alpha_gradient_2d(3, 2, RED, 8, WHITE, WHITE);
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(pixel(ramp, row * 3 + 0), (Rgba{255, 255, 255, 255}));
        EXPECT_EQ(pixel(ramp, row * 3 + 1), (Rgba{255, 127, 127, 255}));
        EXPECT_EQ(pixel(ramp, row * 3 + 2), (Rgba{255, 0, 0, 255}));
    }
    std::vector<std::uint8_t> column =
        fill_pixels::generate_alpha_gradient_2d(1, 1, RED, 8, WHITE, WHITE);
    EXPECT_EQ(pixel(column, 0), (Rgba{255, 127, 127, 255}));
}

// Tiles of a large pattern must join without a seam: a window generated on its own equals the
// same window cut out of the whole image.
TEST(FillPixels, RegionsMatchTheWholePattern) {
    // Odd sizes such as 23 × 17 keep cells of 3 and 7 from dividing the image evenly, so windows
    // start and end inside cells.
    constexpr std::uint32_t W = 23, H = 17;
    const Color half_green{0, 1, 0, 0.4f};
    // cut copies each window row out of the whole image, whose rows are W × 4 bytes apart.
    auto cut = [&](const std::vector<std::uint8_t>& whole, const PixelRegion& r) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
            auto row = whole.begin() + (static_cast<std::ptrdiff_t>(y) * W + r.x) * 4;
            out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(r.width) * 4);
        }
        return out;
    };
    for (std::uint32_t cell : {1u, 3u, 7u}) {
        // The windows cover the whole image, an interior block, the last pixel alone, and a strip
        // from x = 3 to the right edge.
        for (const PixelRegion& r : {PixelRegion{0, 0, W, H}, PixelRegion{5, 4, 9, 6},
                                     PixelRegion{22, 16, 1, 1}, PixelRegion{3, 0, 20, 2}}) {
            SCOPED_TRACE("cell " + std::to_string(cell) + " at " + std::to_string(r.x) + "," +
                         std::to_string(r.y));
            EXPECT_EQ(fill_pixels::generate_checkerboard(r, cell, RED, BLUE),
                      cut(fill_pixels::generate_checkerboard(W, H, cell, RED, BLUE), r));
            EXPECT_EQ(
                fill_pixels::generate_alpha_composite(r, WHITE, BLACK, cell, half_green),
                cut(fill_pixels::generate_alpha_composite(W, H, WHITE, BLACK, cell, half_green),
                    r));
            // The region form of the alpha ramp also takes the full width W, since the ramp's
            // parameter spans the whole image and not just the window.
            EXPECT_EQ(
                fill_pixels::generate_alpha_gradient_2d(W, r, RED, cell, WHITE, BLACK),
                cut(fill_pixels::generate_alpha_gradient_2d(W, H, RED, cell, WHITE, BLACK), r));
        }
    }
}

}  // namespace
}  // namespace zelkor::canvas
