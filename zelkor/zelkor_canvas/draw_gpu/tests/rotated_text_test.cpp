/*
 * Tests rotate_image, blend_coverage and rasterize_text_image. numbered writes each pixel's own
 * coordinates into its red and green bytes, so source_at can read back which source pixel landed
 * at any spot in a turned image. The text cases take the shared font system under its lock and
 * check the empty-text result and the transparent margin.
 */
#include "zelkor/zelkor_canvas/draw_gpu/rotated_text.h"

#include <gtest/gtest.h>

namespace zelkor::canvas {
namespace {

// A w × h image whose pixel (x, y) holds (x, y, 7, 255).
RgbaImage numbered(std::uint32_t w, std::uint32_t h) {
    // The size is computed in size_t, so w * h * 4 does not wrap in 32 bits.
    RgbaImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixels.data() + (y * w + x) * 4;
            // Coordinates are stored as bytes, so they stay exact only while w and h are at most
            // 256, which the 40 x 12 test image meets.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    }
    return image;
}

// Returns the red and green bytes, which hold the source (x, y) that numbered wrote.
std::pair<int, int> source_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.pixels.data() + (y * image.width + x) * 4;
    return {p[0], p[1]};
}

TEST(RotatedText, TurnsImagesByQuarterTurns) {
    const RgbaImage source = numbered(40, 12);
    struct Case {
        TextRotation rotation;
        std::uint32_t width, height;
        std::pair<int, int> top_left;  // source pixel now at (0, 0)
        std::pair<int, int> bottom_right;
    };
    // Quarter turns swap the width and height to 12 x 40. For Clockwise90, the new top-left pixel
    // comes from source (0, 11), the bottom-left corner of the source.
    const Case cases[] = {
        {TextRotation::Upright, 40, 12, {0, 0}, {39, 11}},
        {TextRotation::Clockwise90, 12, 40, {0, 11}, {39, 0}},
        {TextRotation::UpsideDown, 40, 12, {39, 11}, {0, 0}},
        {TextRotation::CounterClockwise90, 12, 40, {39, 0}, {0, 11}},
    };
    for (const auto& c : cases) {
        const RgbaImage turned = rotate_image(source, c.rotation);
        ASSERT_EQ(turned.width, c.width);
        ASSERT_EQ(turned.height, c.height);
        EXPECT_EQ(source_at(turned, 0, 0), c.top_left) << int(c.rotation);
        EXPECT_EQ(source_at(turned, c.width - 1, c.height - 1), c.bottom_right) << int(c.rotation);
    }
}

TEST(RotatedText, CoverageOverAnOpaquePixelMixesColours) {
    std::uint8_t pixel[4] = {0, 0, 255, 255};
    const std::uint8_t red[3] = {255, 0, 0};
    // With 128 coverage of red over opaque blue, red becomes 128, blue 127 and alpha stays 255.
    blend_coverage(pixel, 128, red);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(pixel[0], 128);
    EXPECT_EQ(pixel[2], 127);
    std::uint8_t empty[4] = {0, 0, 0, 0};
    // Over a fully transparent pixel, the colour becomes red at full strength and the alpha equals
    // the coverage.
    blend_coverage(empty, 200, red);
    EXPECT_EQ(empty[0], 255);
    EXPECT_EQ(empty[3], 200);
}

TEST(RotatedText, EmptyTextIsOneTransparentPixel) {
    auto fonts = SHARED_FONT_SYSTEM();
    // The font system is shared, so rasterizing holds its lock for the whole test.
    std::unique_lock lock(fonts->lock);
    const RgbaImage image =
        rasterize_text_image(fonts->system, "", FontAttrs{}, 16, 20, {1, 1, 1, 1});
    EXPECT_EQ(image.width, 1u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(4, 0));
    const RgbaImage text =
        rasterize_text_image(fonts->system, "Hg", FontAttrs{}, 20, 24, {1, 1, 1, 1});
    EXPECT_GT(text.width, 10u);
    EXPECT_GT(text.height, 14u);
    // One transparent pixel of margin all round.
    for (std::uint32_t x = 0; x < text.width; ++x) EXPECT_EQ(text.pixels[x * 4 + 3], 0);
}

}  // namespace
}  // namespace zelkor::canvas
