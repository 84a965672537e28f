/*
 * Tests `GlyphAtlas` on a headless GPU context: growth when every glyph is still in use, eviction
 * of glyphs unused since the last `trim`, and caching of empty and oversized glyphs. Glyph texels
 * equal their id, so reading the atlas texture back shows whether each slot holds the right glyph.
 */
#include "zelkor/zelkor_canvas/draw_gpu/glyph_atlas.h"

#include <gtest/gtest.h>

#include <set>

#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"

namespace zelkor::canvas {
namespace {

GlyphKey key(std::uint32_t id) {
    return {{0, 400}, id, 0x41800000u};
}

// A solid square glyph whose coverage byte is its id.
std::optional<GlyphBitmap> square(std::uint32_t id, std::uint32_t side) {
    // The coverage byte is the id cut to eight bits; the ids used here stay below 256.
    return GlyphBitmap{1, static_cast<std::int32_t>(side), side, side,
                       std::vector<std::uint8_t>(side * side, static_cast<std::uint8_t>(id))};
}

class Atlas : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs if no context can be created.
        auto created = gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
    }

    // Every prepared glyph's pixels are where its slot says.
    void expect_slots_hold_their_glyphs(GlyphAtlas& atlas, const std::set<std::uint32_t>& ids) {
        // Checking a slot's first and last texel shows both where it starts and how far it
        // reaches.
        auto image = gpu::read_texture(*context->device(), *atlas.view()->texture());
        for (std::uint32_t id : ids) {
            const AtlasSlot* slot = atlas.slot(key(id));
            ASSERT_NE(slot, nullptr) << id;
            EXPECT_EQ(*image.texel(slot->x, slot->y), id);
            EXPECT_EQ(*image.texel(slot->x + slot->width - 1, slot->y + slot->height - 1), id);
        }
    }

    std::unique_ptr<gpu::HeadlessContext> context;
};

TEST_F(Atlas, GrowsWhenFullOfGlyphsInUse) {
    // The atlas starts 32 texels wide, too small for forty 9-pixel glyphs with gutters.
    GlyphAtlas atlas(context->device(), 32);
    std::set<std::uint32_t> ids;
    int rasterised = 0;
    for (std::uint32_t id = 1; id <= 40; ++id) {
        ASSERT_TRUE(atlas.prepare(key(id), [&] {
            ++rasterised;
            return square(id, 9);
        }));
        ids.insert(id);
    }
    // Growth with no evictions shows that no glyph was dropped, since none was released by a
    // `trim`.
    EXPECT_GT(atlas.size(), 32u);
    EXPECT_EQ(atlas.evictions(), 0u);
    expect_slots_hold_their_glyphs(atlas, ids);
    // A second request is a hit: nothing is rasterised again.
    atlas.prepare(key(7), [&] {
        ++rasterised;
        return square(7, 9);
    });
    EXPECT_EQ(rasterised, 40);
    EXPECT_EQ(context->device()->error_count(), 0u);
}

TEST_F(Atlas, EvictsGlyphsUnusedSinceTheLastTrimBeforeGrowing) {
    GlyphAtlas atlas(context->device(), 32);
    // Frame 1 fills the atlas (nine 9-pixel glyphs with gutters fit in 32 x 32).
    for (std::uint32_t id = 1; id <= 9; ++id) atlas.prepare(key(id), [&] { return square(id, 9); });
    ASSERT_EQ(atlas.size(), 32u);
    // `trim` starts a new period of use, so glyphs not prepared after it can be evicted.
    atlas.trim();
    // Frame 2 uses two old glyphs and needs room for new ones.
    atlas.prepare(key(1), [] { return square(1, 9); });
    atlas.prepare(key(2), [] { return square(2, 9); });
    for (std::uint32_t id = 20; id <= 23; ++id)
        atlas.prepare(key(id), [&] { return square(id, 9); });
    EXPECT_EQ(atlas.size(), 32u);
    // The seven glyphs 3 to 9, unused since the trim, were evicted, and the atlas did not grow.
    EXPECT_EQ(atlas.evictions(), 7u);
    EXPECT_EQ(atlas.slot(key(5)), nullptr);
    expect_slots_hold_their_glyphs(atlas, {1, 2, 20, 21, 22, 23});
}

TEST_F(Atlas, EmptyGlyphsAreRememberedAndTooLargeOnesRefused) {
    GlyphAtlas atlas(context->device(), 32);
    int calls = 0;
    EXPECT_TRUE(atlas.prepare(key(1), [&] {
        ++calls;
        return std::optional<GlyphBitmap>{};
    }));
    // The second request is a hit on the remembered empty glyph, so the rasteriser runs only once.
    EXPECT_TRUE(atlas.prepare(key(1), [&] {
        ++calls;
        return std::optional<GlyphBitmap>{};
    }));
    EXPECT_EQ(calls, 1);
    // An empty glyph keeps a slot of width 0.
    EXPECT_EQ(atlas.slot(key(1))->width, 0u);
    // A 5000-pixel glyph cannot fit, so `prepare` returns false and no slot is recorded.
    EXPECT_FALSE(atlas.prepare(key(2), [] { return square(2, 5000); }));
    EXPECT_EQ(atlas.slot(key(2)), nullptr);
}

}  // namespace
}  // namespace zelkor::canvas
