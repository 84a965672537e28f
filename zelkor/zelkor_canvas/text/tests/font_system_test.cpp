#include "zelkor/zelkor_canvas/text/font_system.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace zelkor::canvas {
namespace {

class FontSystemTest : public ::testing::Test {
protected:
    std::shared_ptr<SharedFontSystem> shared = SHARED_FONT_SYSTEM();
    std::unique_lock<std::shared_mutex> lock{shared->lock};
    FontSystem& fonts = shared->system;
};

TEST_F(FontSystemTest, LoadsTheSixEmbeddedFontsInOrder) {
    ASSERT_EQ(fonts.face_count(), 6u);
    EXPECT_EQ(fonts.face_family(0), "Inter");
    for (std::uint16_t face = 1; face <= 4; ++face) EXPECT_EQ(fonts.face_family(face), "Geist");
    EXPECT_EQ(fonts.face_family(5), "JetBrains Mono");
    EXPECT_EQ(SHARED_FONT_SYSTEM(), shared);
}

TEST_F(FontSystemTest, FamiliesAndWeightsResolveLikeCss) {
    struct Case {
        std::string family;
        std::uint16_t weight;
        FontFaceRef want;
    };
    const Case cases[] = {
        {"Inter", 300, {0, 300}},       // the variable axis gives every weight
        {"inter", 700, {0, 700}},       // names compare without case
        {"sans-serif", 500, {0, 500}},  // generic sans-serif is Inter
        {"", 400, {0, 400}},
        {"Helvetica", 400, {0, 400}},  // unknown families fall back to sans-serif
        {"system-ui", 600, {0, 600}},
        {"monospace", 400, {5, 400}},
        {"JetBrains Mono", 700, {5, 400}},  // the static face stands in for every weight
        {"Geist", 400, {1, 400}},
        {"Geist", 500, {2, 500}},
        {"Geist", 600, {3, 600}},
        {"Geist", 700, {4, 700}},
        {"Geist", 300, {1, 400}},  // lighter than any face: the lightest
        {"Geist", 450, {2, 500}},  // 400..500 look upward to 500 first
        {"Geist", 800, {4, 700}},
        {"Geist", 650, {4, 700}},  // above 500 look upward first
    };
    for (const Case& c : cases) {
        FontFaceRef got = fonts.resolve(c.family, c.weight);
        EXPECT_EQ(got, c.want) << c.family << " " << c.weight << " got face " << got.face
                               << " weight " << got.weight;
    }
    // The name stored in the Inter file finds it too, whatever it is.
    EXPECT_EQ(fonts.resolve(fonts.face_stored_family(0), 400).face, 0);
}

// Geist has no ⌘ ⌃ ⌥ ⎋ ⌫ ✓: each falls back to Inter on its own, while the letters around it
// stay in Geist.
TEST_F(FontSystemTest, MissingGlyphsFallBackPerGlyphToInter) {
    ShapedBuffer buffer = fonts.shape("\u2318K \u2303\u2325\u238B\u232B\u2713 A",
                                      FontAttrs{"Geist", 600}, 16, 20, std::nullopt);
    ASSERT_EQ(buffer.lines.size(), 1u);
    const auto& glyphs = buffer.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), 10u);
    for (std::size_t i : {0u, 3u, 4u, 5u, 6u, 7u}) {
        EXPECT_EQ(glyphs[i].font.face, 0) << i;
        EXPECT_NE(glyphs[i].glyph_id, 0u) << i;
        EXPECT_EQ(glyphs[i].font.weight, 600) << i;
    }
    for (std::size_t i : {1u, 2u, 8u, 9u}) EXPECT_EQ(glyphs[i].font.face, 3) << i;
    // Pens run on across the fallback runs.
    for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GT(glyphs[i].x, glyphs[i - 1].x);
}

// The shaper's offsets are in font units like its advances: a mark placed over its base must
// land over the base, not at the pen after it.
TEST_F(FontSystemTest, ShaperOffsetsAreScaledToPixels) {
    ShapedBuffer buffer = fonts.shape("q\u0301", FontAttrs{"Geist", 400}, 100, 120, std::nullopt);
    const auto& glyphs = buffer.lines.at(0).glyphs;
    ASSERT_EQ(glyphs.size(), 2u);
    const float base_advance = glyphs[0].advance;
    EXPECT_EQ(glyphs[1].advance, 0.0f);
    EXPECT_GT(glyphs[1].x, 0.0f);
    EXPECT_LT(glyphs[1].x, base_advance * 0.6f);
    EXPECT_GT(glyphs[1].y_offset, -1.0f);
}

TEST_F(FontSystemTest, RasterisesGlyphsWithFreeType) {
    ShapedBuffer buffer = fonts.shape("A ", FontAttrs{"Inter", 700}, 32, 40, std::nullopt);
    const auto& glyphs = buffer.lines.at(0).glyphs;
    auto image = fonts.rasterize_glyph(glyphs[0].font, glyphs[0].glyph_id, 32);
    ASSERT_TRUE(image.has_value());
    EXPECT_GT(image->width, 10u);
    EXPECT_GT(image->height, 15u);
    EXPECT_EQ(image->coverage.size(), std::size_t{image->width} * image->height);
    EXPECT_GT(image->top, 15);
    // A space has no image.
    EXPECT_FALSE(fonts.rasterize_glyph(glyphs[1].font, glyphs[1].glyph_id, 32).has_value());
    // Heavier weights cover more pixels.
    auto light = fonts.rasterize_glyph({0, 300}, glyphs[0].glyph_id, 32);
    auto sum = [](const GlyphImage& g) {
        long total = 0;
        for (auto c : g.coverage) total += c;
        return total;
    };
    ASSERT_TRUE(light.has_value());
    EXPECT_GT(sum(*image), sum(*light));
}

}  // namespace
}  // namespace zelkor::canvas
