/*
 * Checks what Background::paint records into an ImmediateRenderer for each background kind,
 * comparing whole command lists as short texts and, for generated images, the pixel bytes
 * themselves. Table rows pair a background, a box and corner radii with the commands expected.
 * Further tests cover the current transform, the direction of axis-aligned ramps, requires_texture
 * and deep copies. They also check how large patterns are cut into tiles of at most 256 pixels a
 * side. The stitched tiles are compared byte for byte with the fill_pixels generators run over the
 * whole box, so the painter and those generators must agree pixel for pixel.
 */
#include "zelkor/zelkor_canvas/visuals/background.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "command_text.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/visuals/fill_pixels.h"

namespace zelkor::canvas {
namespace {

using test_support::pixel;
using test_support::Rgba;
using test_support::texts;
using Strings = std::vector<std::string>;

// Where NaN appears, the expected texts show which way the painter sends it: a NaN alpha is still
// painted, and a NaN angle gives a full-size 2D image.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color BLACK{0, 0, 0, 1};
const Color WHITE{1, 1, 1, 1};
// Red with alpha exactly 0, so a skipped command shows that alpha alone decides it, not the
// colour.
const Color CLEAR{1, 0, 0, 0};
const Color HALF_WHITE{1, 1, 1, 0.5f};

// Black at 0 to white at 1, so each pixel's red byte is its ramp position: 0 at t = 0 and 255 at t
// = 1. The direction test reads this back.
Background ramp(float angle) {
    return Background::gradient(Gradient::linear(angle, {{BLACK, 0}, {WHITE, 1}}));
}

// Both at() and std::get throw when command i is missing or is not an image, so a wrong command
// list fails the test instead of reading the wrong command.
const commands::DrawImage& image_at(const ImmediateRenderer& r, std::size_t i) {
    return std::get<commands::DrawImage>(r.commands().at(i));
}

TEST(BackgroundPaint, EachKindRecordsItsCommands) {
    struct Case {
        std::string label;
        Background background;
        Bounds bounds;
        CornerRadii radii;
        Strings expected;
    };
    // box is 100 × 50 at (10, 20); tall is 300 pixels high, so a vertical ramp runs past the
    // 256-pixel cap.
    const Bounds box{{10, 20}, {100, 50}};
    const Bounds tall{{0, 0}, {30, 300}};
    // A non-default ior shows that the glass parameters reach the recorded command.
    GlassParams glass;
    glass.ior = 1.25f;
    // The rows pin down the painter's sizing rules. A horizontal ramp becomes an n × 1 row and a
    // vertical one a 1 × n column, with n capped at 256: 1000 wide gives 256x1 and 300 tall gives
    // 1x256. In both cases the image is stretched over the whole bounds, and 89.995 degrees still
    // counts as vertical. Any other angle gives a 2D image capped in width, so 300 × 100 gives
    // 256x100. A fractional size truncates to whole pixels but is drawn at the exact bounds, and
    // zero width becomes one stretched pixel. Solids take the largest radius for every corner,
    // while glass keeps all four radii and turns negative ones into 0.
    const std::vector<Case> cases = {
        {"none", Background::none(), box, {}, {}},
        {"solid", Background::solid(RED), box, {}, {"rect 10,20 100x50 (1,0,0,1)"}},
        {"solid, alpha exactly 0", Background::solid(CLEAR), box, {}, {}},
        {"solid, NaN alpha is painted",
         Background::solid({1, 0, 0, NaN}),
         box,
         {},
         {"rect 10,20 100x50 (1,0,0,nan)"}},
        {"solid with radii takes the largest",
         Background::solid(RED),
         box,
         {0, 4, 0, 8},
         {"rounded 10,20 100x50 r=8,8,8,8 fill=(1,0,0,1)"}},
        {"linear 0: one row", ramp(0), box, {}, {"image 100x1 at 10,20 100x50"}},
        {"linear 0 on a wide box: row capped at 256",
         ramp(0),
         {{0, 0}, {1000, 10}},
         {},
         {"image 256x1 at 0,0 1000x10"}},
        {"linear 180: one row", ramp(180), box, {}, {"image 100x1 at 10,20 100x50"}},
        {"linear 90: one column", ramp(90), tall, {}, {"image 1x256 at 0,0 30x300"}},
        {"linear 270: one column", ramp(270), box, {}, {"image 1x50 at 10,20 100x50"}},
        {"linear within 0.01 of a quarter turn",
         ramp(89.995f),
         box,
         {},
         {"image 1x50 at 10,20 100x50"}},
        {"linear -90 is 270", ramp(-90), box, {}, {"image 1x50 at 10,20 100x50"}},
        {"linear 45: capped 2D image",
         ramp(45),
         {{0, 0}, {300, 100}},
         {},
         {"image 256x100 at 0,0 300x100"}},
        {"non-finite angle: 2D image of the first stop",
         ramp(NaN),
         box,
         {},
         {"image 100x50 at 10,20 100x50"}},
        {"hue sweep: one row",
         Background::gradient(Gradient::Hue{1, 1}),
         box,
         {},
         {"image 100x1 at 10,20 100x50"}},
        {"alpha gradient: full size",
         Background::gradient(Gradient::Alpha{4, RED, WHITE, BLACK}),
         box,
         {},
         {"image 100x50 at 10,20 100x50"}},
        {"checkerboard",
         Background::checkerboard(WHITE, BLACK, 8),
         box,
         {0, 0, 0, 5},
         {"image 100x50 at 10,20 100x50"}},
        {"alpha composite",
         Background::alpha_composite(HALF_WHITE, WHITE, BLACK, 8),
         box,
         {},
         {"image 100x50 at 10,20 100x50"}},
        {"1 x 1 box", ramp(0), {{0, 0}, {1, 1}}, {}, {"image 1x1 at 0,0 1x1"}},
        {"fractional size truncates but covers the bounds",
         Background::checkerboard(WHITE, BLACK, 8),
         {{0, 0}, {10.7f, 2.5f}},
         {},
         {"image 10x2 at 0,0 10.7x2.5"}},
        {"zero width is one stretched pixel",
         Background::checkerboard(WHITE, BLACK, 8),
         {{0, 0}, {0, 3}},
         {},
         {"image 1x3 at 0,0 0x3"}},
        {"nested: base then overlay, both rounded",
         Background::nested(Background::solid(BLUE), HALF_WHITE),
         box,
         CornerRadii::all(6),
         {"rounded 10,20 100x50 r=6,6,6,6 fill=(0,0,1,1)",
          "rounded 10,20 100x50 r=6,6,6,6 fill=(1,1,1,0.5)"}},
        {"nested: image base and square overlay",
         Background::nested(Background::checkerboard(WHITE, BLACK, 4), HALF_WHITE),
         box,
         {},
         {"image 100x50 at 10,20 100x50", "rect 10,20 100x50 (1,1,1,0.5)"}},
        {"nested: transparent overlay is skipped",
         Background::nested(ramp(0), CLEAR),
         box,
         {},
         {"image 100x1 at 10,20 100x50"}},
        {"nested: transparent base, overlay still painted",
         Background::nested(Background::solid(CLEAR), HALF_WHITE),
         box,
         {},
         {"rect 10,20 100x50 (1,1,1,0.5)"}},
        {"glass keeps the four radii",
         Background::glass(glass),
         box,
         {1, 2, 3, 4},
         {"glass 10,20 100x50 r=1,2,3,4 ior=1.25"}},
        {"glass without a positive radius is square",
         Background::glass(glass),
         box,
         {-1, 0, -2, 0},
         {"glass 10,20 100x50 r=0,0,0,0 ior=1.25"}},
    };
    // A fresh renderer per case keeps earlier cases' commands out of the comparison.
    for (const Case& c : cases) {
        ImmediateRenderer renderer;
        c.background.paint(renderer, c.bounds, c.radii);
        EXPECT_EQ(texts(renderer), c.expected) << c.label;
    }
}

TEST(BackgroundPaint, RecordsUnderTheCurrentTransform) {
    ImmediateRenderer renderer;
    // Every recorded position shifts by (5, 7): bounds at (1, 2) come out at (6, 9) for both the
    // rectangle and the ramp image, while sizes stay the same.
    renderer.push_transform(5, 7);
    Background::solid(RED).paint(renderer, {{1, 2}, {10, 10}}, {});
    ramp(0).paint(renderer, {{1, 2}, {10, 10}}, {});
    EXPECT_EQ(texts(renderer), (Strings{"rect 6,9 10x10 (1,0,0,1)", "image 10x1 at 6,9 10x10"}));
}

// The first pixel of the recorded image shows where the ramp starts.
TEST(BackgroundPaint, AxisAlignedRampsFollowTheirDirection) {
    struct Case {
        float angle;
        std::uint32_t pixel_width, pixel_height;
        int first, last;  // grey level of the first and last pixel of the image
    };
    // On the 5 × 4 box, horizontal angles give a 5 × 1 row and vertical ones a 1 × 4 column. 360
    // behaves as 0 and −180 as 180, and the 180 and 270 ramps start white.
    const std::vector<Case> cases = {
        {0, 5, 1, 0, 255},   {90, 1, 4, 0, 255},  {180, 5, 1, 255, 0},
        {270, 1, 4, 255, 0}, {360, 5, 1, 0, 255}, {-180, 5, 1, 255, 0},
    };
    for (const Case& c : cases) {
        ImmediateRenderer renderer;
        ramp(c.angle).paint(renderer, {{0, 0}, {5, 4}}, {});
        ASSERT_EQ(renderer.commands().size(), 1u);
        const commands::DrawImage& image = image_at(renderer, 0);
        EXPECT_EQ(image.pixel_width, c.pixel_width) << c.angle;
        EXPECT_EQ(image.pixel_height, c.pixel_height) << c.angle;
        std::size_t n = image.pixels.size() / 4;
        EXPECT_EQ(pixel(image.pixels, 0).r, c.first) << c.angle;
        EXPECT_EQ(pixel(image.pixels, n - 1).r, c.last) << c.angle;
        // Ascending ramps must rise at every pixel, while descending ones must never rise.
        for (std::size_t i = 1; i < n; ++i) {
            int step = pixel(image.pixels, i).r - pixel(image.pixels, i - 1).r;
            EXPECT_EQ(step > 0, c.last > c.first) << c.angle << " pixel " << i;
        }
    }
}

TEST(BackgroundPaint, SinglePixelGradientSamplesTheMiddle) {
    ImmediateRenderer renderer;
    Background::gradient(Gradient::linear(0, {{RED, 0}, {BLUE, 1}}))
        .paint(renderer, {{0, 0}, {1, 1}}, {});
    // A 1 × 1 box samples t = 0.5. Halfway from red to blue is 0.5 red and 0.5 blue, and 0.5 × 255
    // = 127.5 truncates to 127, with alpha 255.
    EXPECT_EQ(pixel(image_at(renderer, 0).pixels, 0), (Rgba{127, 0, 127, 255}));
}

TEST(BackgroundPaint, RequiresTextureLooksAtTheInnermostBase) {
    struct Case {
        std::string label;
        Background background;
        bool expected;
    };
    // Only kinds that the painter draws as generated images need a texture. A nested background
    // answers for its innermost base, so the two-level nest over a solid is false whatever its
    // overlays are.
    const std::vector<Case> cases = {
        {"none", Background::none(), false},
        {"solid", Background::solid(RED), false},
        {"gradient", ramp(30), true},
        {"checkerboard", Background::checkerboard(WHITE, BLACK, 2), true},
        {"alpha composite", Background::alpha_composite(RED, WHITE, BLACK, 2), true},
        {"glass", Background::glass({}), false},
        {"nested gradient", Background::nested(ramp(0), HALF_WHITE), true},
        {"doubly nested solid",
         Background::nested(Background::nested(Background::solid(RED), CLEAR), HALF_WHITE), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.background.requires_texture(), c.expected) << c.label;
}

TEST(BackgroundPaint, CopiesAreDeep) {
    auto build = [] {
        return Background::nested(Background::nested(Background::gradient(Gradient::linear(
                                                         45, {{RED, 0}, {BLUE, 0.5f}, {WHITE, 1}})),
                                                     HALF_WHITE),
                                  CLEAR);
    };
    // Held in an optional so reset() can destroy the original. The copy must still equal a fresh
    // build, which shows that it owns its nested bases.
    std::optional<Background> original = build();
    Background copy = *original;
    const auto* outer_original = original->as<Background::Nested>();
    const auto* outer_copy = copy.as<Background::Nested>();
    ASSERT_NE(outer_original, nullptr);
    ASSERT_NE(outer_copy, nullptr);
    // Different addresses show that the copy's nested base is a separate object, not one shared
    // with the original.
    EXPECT_NE(&outer_original->base(), &outer_copy->base());
    original.reset();
    EXPECT_EQ(copy, build());
    // innermost() follows both Nested levels down to the gradient, and all three stops survive the
    // copy.
    EXPECT_EQ(copy.innermost()
                  .as<Background::GradientFill>()
                  ->gradient.as<Gradient::Linear>()
                  ->stops.size(),
              3u);

    // Assigning a value its own base is safe: the base is copied before the old one goes.
    Background self = build();
    // Copied out first so the result of the self-assignment below has something independent to be
    // compared with.
    Background inner = self.as<Background::Nested>()->base();
    self = self.as<Background::Nested>()->base();
    EXPECT_EQ(self, inner);
    // == compares contents, including the contents inside a nested base.
    EXPECT_NE(Background::solid(RED), Background::solid(BLUE));
    EXPECT_NE(Background::nested(Background::solid(RED), CLEAR),
              Background::nested(Background::solid(BLUE), CLEAR));
}

// ---- Generated images over large boxes ----

// Puts the recorded tiles back together into one image of the box's pixel grid.
std::vector<std::uint8_t> stitch(const ImmediateRenderer& renderer, const Bounds& bounds,
                                 std::uint32_t w, std::uint32_t h) {
    // Zero-filled, so any pixel no tile covers stays 0 and makes the byte comparison fail.
    std::vector<std::uint8_t> out(std::size_t{w} * h * 4, 0);
    for (const RenderCommand& command : renderer.commands()) {
        const auto& image = std::get<commands::DrawImage>(command);
        // Tile offset inside the box: with the box origin at (3, 4), the tile at x = 259 lands at
        // column 256.
        auto x0 = static_cast<std::uint32_t>(image.x - bounds.origin.x);
        auto y0 = static_cast<std::uint32_t>(image.y - bounds.origin.y);
        // Every tile is at most 256 a side and is drawn at one screen unit per pixel.
        EXPECT_LE(image.pixel_width, 256u);
        EXPECT_LE(image.pixel_height, 256u);
        EXPECT_EQ(image.width, static_cast<float>(image.pixel_width));
        EXPECT_EQ(image.height, static_cast<float>(image.pixel_height));
        // Copied row by row, because a tile row is pixel_width × 4 bytes while an output row is w
        // × 4.
        for (std::uint32_t y = 0; y < image.pixel_height; ++y) {
            std::copy_n(image.pixels.begin() + std::size_t{y} * image.pixel_width * 4,
                        image.pixel_width * 4, out.begin() + ((std::size_t{y0} + y) * w + x0) * 4);
        }
    }
    return out;
}

TEST(BackgroundPaint, LargePatternsAreTiledWithoutSeams) {
    // 600 = 256 + 256 + 88 columns and 300 = 256 + 44 rows, which gives the six tiles listed below
    // in row-major order.
    const Bounds bounds{{3, 4}, {600, 300}};
    const Color half_red{1, 0, 0, 0.5f};
    struct Case {
        std::string label;
        Background background;
        std::vector<std::uint8_t> whole;
    };
    const std::vector<Case> cases = {
        {"checkerboard", Background::checkerboard(RED, BLUE, 7),
         fill_pixels::generate_checkerboard(600, 300, 7, RED, BLUE)},
        {"alpha composite", Background::alpha_composite(half_red, WHITE, BLACK, 5),
         fill_pixels::generate_alpha_composite(600, 300, WHITE, BLACK, 5, half_red)},
        {"alpha gradient", Background::gradient(Gradient::Alpha{6, RED, WHITE, BLACK}),
         fill_pixels::generate_alpha_gradient_2d(600, 300, RED, 6, WHITE, BLACK)},
    };
    for (const Case& c : cases) {
        ImmediateRenderer renderer;
        c.background.paint(renderer, bounds, {});
        EXPECT_EQ(texts(renderer),
                  (Strings{"image 256x256 at 3,4 256x256", "image 256x256 at 259,4 256x256",
                           "image 88x256 at 515,4 88x256", "image 256x44 at 3,260 256x44",
                           "image 256x44 at 259,260 256x44", "image 88x44 at 515,260 88x44"}))
            << c.label;
        // Cells of 7, 5 and 6 pixels don't divide 256, so an exact match shows that each tile
        // continues the pattern from its window rather than restarting at its corner.
        EXPECT_TRUE(stitch(renderer, bounds, 600, 300) == c.whole) << c.label;
    }
}

TEST(BackgroundPaint, OnlyTheVisiblePartOfAHugeBoxIsGenerated) {
    ImmediateRenderer renderer;
    renderer.push_transform(50, 40);
    renderer.queue_push_clip(0, 0, 300, 200);
    // Commands already recorded, such as the clip, are counted here so they can be dropped from
    // the comparison.
    std::size_t before = renderer.commands().size();
    // A scrolled checkerboard far larger than the screen.
    Background::checkerboard(RED, BLUE, 8).paint(renderer, {{-1000, -2000}, {100000, 100000}}, {});
    // Only the 300 × 200 visible part is generated, as a 256-wide tile plus a 44-wide tile at the
    // transformed position (50, 40).
    std::vector<std::string> recorded = texts(renderer);
    recorded.erase(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(recorded,
              (Strings{"image 256x200 at 50,40 256x200", "image 44x200 at 306,40 44x200"}));
    // The tiles keep the pattern's phase: box pixel (1000, 2000) is cell (125, 250), odd.
    const auto& first = image_at(renderer, before);
    // The next cell along the row, box pixel (1008, 2000), is cell (126, 250), which is even and
    // so red.
    EXPECT_EQ(pixel(first.pixels, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(first.pixels, 8), (Rgba{255, 0, 0, 255}));
}

TEST(BackgroundPaint, ClippedAwayPatternsRecordNothing) {
    ImmediateRenderer renderer;
    renderer.queue_push_clip(0, 0, 100, 100);
    std::size_t before = renderer.commands().size();
    // The first box starts at x = 200, past the clip's 100-wide area. The second starts at y =
    // 100, exactly where the clip ends, so neither overlaps it.
    Background::alpha_composite(RED, WHITE, BLACK, 4).paint(renderer, {{200, 0}, {50, 50}}, {});
    Background::checkerboard(RED, BLUE, 4).paint(renderer, {{0, 100}, {50, 50}}, {});
    EXPECT_EQ(renderer.commands().size(), before);
}

TEST(BackgroundPaint, WithoutAClipOnlyTheFrameAreaIsGenerated) {
    ImmediateRenderer renderer;
    // Left of the frame's origin nothing can be seen.
    Background::checkerboard(RED, BLUE, 4).paint(renderer, {{-500, 0}, {600, 10}}, {});
    // The box spans x −500 to 100, and only the part from 0 to 100 is generated, as one 100 × 10
    // image at x = 0.
    EXPECT_EQ(texts(renderer), (Strings{"image 100x10 at 0,0 100x10"}));

    ImmediateRenderer wide;
    // The box is only two pixels tall, so every tile sits in one row and the summed widths count
    // the generated columns.
    Background::checkerboard(RED, BLUE, 4).paint(wide, {{0, 0}, {1e7f, 2}}, {});
    std::size_t generated = 0;
    for (const RenderCommand& c : wide.commands()) {
        generated += std::get<commands::DrawImage>(c).pixel_width;
    }
    EXPECT_GT(generated, 2560u);  // past the largest window
    EXPECT_LE(generated, 8192u);  // but nowhere near the box's 10 million columns
}

}  // namespace
}  // namespace zelkor::canvas
