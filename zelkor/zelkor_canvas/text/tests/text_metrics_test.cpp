/*
 * Tests TextMetrics, the cached measurer that turns text, a font spec, a size and a line-height
 * factor into a shared TextLayout, along with the helpers around it. The tests cover line geometry
 * and glyph records, fixed figures for the embedded fonts, greedy wrapping, paragraphs, cache keys
 * and eviction, and runs that pair a layout with its shaped buffer. Later tests cover the
 * centred-baseline helper, ZoomedBufferCache's zoom steps, and the lazy selection cache policy.
 */
#include "zelkor/zelkor_canvas/text/text_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "zelkor/zelkor_canvas/text/text_cache_policy.h"
#include "zelkor/zelkor_canvas/text/text_shaper.h"
#include "zelkor/zelkor_canvas/text/zoomed_buffer_cache.h"

namespace zelkor::canvas {
namespace {

// Used to check that NaN inputs map to 0 in rounded_width_key and zoom_step, not to an undefined
// cast.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const std::string PARAGRAPH =
    "The quick brown fox jumps over the lazy dog while seven wizards quietly hex a jovial "
    "juggler; pack my box with five dozen liquor jugs and watch the sphinx of black quartz "
    "judge every vow.";

class TextMetricsTest : public ::testing::Test {
protected:
    // Each test gets a fresh measurer, so its cache starts empty and cache_size() counts only that
    // test's own misses.
    TextMetrics metrics{SHARED_FONT_SYSTEM()};
};

TEST_F(TextMetricsTest, OneLineHasTheLineHeightAndAStableWidth) {
    auto layout = metrics.measure_text("Hello world", std::nullopt, 16, 1.2f);
    ASSERT_EQ(layout->lines.size(), 1u);
    const LineInfo& line = layout->lines[0];
    EXPECT_EQ(layout->glyph_count, 11u);
    // One unwrapped line is font size times factor tall: 16 × 1.2 = 19.2.
    EXPECT_FLOAT_EQ(layout->bounds.height, 16 * 1.2f);
    EXPECT_EQ(layout->bounds.x, 0.0f);
    EXPECT_EQ(layout->bounds.y, 0.0f);
    EXPECT_GT(layout->bounds.width, 60.0f);
    EXPECT_LT(layout->bounds.width, 110.0f);
    EXPECT_EQ(line.width, layout->bounds.width);
    // The line box is centred on the font's ascent and descent.
    EXPECT_NEAR(line.baseline, (line.height - (line.ascent + line.descent)) / 2 + line.ascent,
                1e-4);
    EXPECT_GT(line.ascent, 10.0f);
    EXPECT_GT(line.descent, 2.0f);
    EXPECT_EQ(line.start_byte, 0u);
    EXPECT_EQ(line.end_byte, 11u);
    // Glyph records: the pen runs on, each glyph is its advance wide and a line tall.
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
        const GlyphInfo& g = line.glyphs[i];
        EXPECT_EQ(g.index, i);
        // Every character here is one ASCII byte, so glyph i starts at byte i of its paragraph.
        EXPECT_EQ(g.byte_offset, i);
        EXPECT_FLOAT_EQ(g.height, 16 * 1.2f);
        // layout_from_buffer copies the shaper's x into both x and advance_x, and its advance into
        // both width and advance_width, so each pair must match exactly.
        EXPECT_EQ(g.advance_x, g.x);
        EXPECT_EQ(g.advance_width, g.width);
        EXPECT_FLOAT_EQ(g.baseline_offset, line.baseline);
        if (i > 0) {
            // Glyphs sit edge to edge, so each x is the previous glyph's x plus its advance.
            EXPECT_FLOAT_EQ(g.x, line.glyphs[i - 1].x + line.glyphs[i - 1].width);
        }
    }
    // Another measurer over the same fonts measures the same: no state leaks between them.
    TextMetrics other(SHARED_FONT_SYSTEM());
    // Compares exact floats: shaping the same text with the same fonts must give bit-identical
    // widths.
    EXPECT_EQ(other.measure_text("Hello world", std::nullopt, 16, 1.2f)->bounds.width,
              layout->bounds.width);
}

// Only the embedded fonts are ever used, so these figures hold on every machine; a change means
// the fonts, the shaping or the metrics changed, and every label in the program moves.
TEST_F(TextMetricsTest, TheEmbeddedFontsMeasureTheSameEverywhere) {
    // A spec built locally has its own address, and that address is part of the cache key.
    static const FontSpec MONO{FontSpecFamily::Monospace, FontSpecWeight::Normal};
    struct Case {
        std::string text;
        const FontSpec* spec;
        float size;
        float line_height;
        float width;
        float ascent;
        float baseline;
    };
    // A value of -1 skips that check. Worked baseline: at 16 with a 1.2 factor the line is 19.2
    // tall, and ascent 15.5 with baseline 15.4182 gives a descent of about 3.8636. The same font
    // at a 1.5 factor is 24 tall, so (24 − 19.3636) / 2 + 15.5 = 17.8182, matching the "Ag" row.
    const Case cases[] = {
        {"Hello world", &BODY_FONT_NORMAL(), 16, 1.2f, 84.7273f, 15.5f, 15.4182f},
        {"Hello world", &BODY_FONT_BOLD(), 16, 1.2f, 87.9943f, 15.5f, 15.4182f},
        {"File  Edit", &UI_FONT_SEMIBOLD(), 18, 1.5f, 73.152f, -1, -1},
        {"abc", &MONO, 13, 1.5f, 23.4f, 13.26f, 14.43f},
        {"Ag", &BODY_FONT_NORMAL(), 16, 1.5f, -1, 15.5f, 17.8182f},
    };
    for (const Case& c : cases) {
        auto layout =
            metrics.measure_text_with_spec(c.text, std::nullopt, *c.spec, c.size, c.line_height);
        // at() rather than [] so an empty layout fails the test instead of reading out of bounds.
        const LineInfo& line = layout->lines.at(0);
        if (c.width >= 0) {
            EXPECT_NEAR(layout->bounds.width, c.width, 1e-3) << c.text;
        }
        if (c.ascent >= 0) {
            EXPECT_NEAR(line.ascent, c.ascent, 1e-3) << c.text;
        }
        if (c.baseline >= 0) {
            EXPECT_NEAR(line.baseline, c.baseline, 1e-3) << c.text;
        }
    }
}

TEST_F(TextMetricsTest, WidthsFollowSizeWeightAndFamily) {
    float w16 = metrics.measure_text("Lexorb", std::nullopt, 16, 1.2f)->bounds.width;
    float w32 = metrics.measure_text("Lexorb", std::nullopt, 32, 1.2f)->bounds.width;
    EXPECT_NEAR(w32, 2 * w16, 1e-3);  // unhinted metrics scale linearly
    float bold = metrics.measure_text_with_spec("Lexorb", std::nullopt, BODY_FONT_BOLD(), 16, 1.2f)
                     ->bounds.width;
    float light =
        metrics.measure_text_with_spec("Lexorb", std::nullopt, BODY_FONT_LIGHT(), 16, 1.2f)
            ->bounds.width;
    EXPECT_GT(bold, w16);
    EXPECT_LT(light, w16);
    float geist =
        metrics.measure_text_with_spec("Lexorb", std::nullopt, UI_FONT_NORMAL(), 16, 1.2f)
            ->bounds.width;
    // Only inequality is checked: the UI family must measure differently from the body family at
    // the same size.
    EXPECT_NE(geist, w16);
}

TEST_F(TextMetricsTest, WrapsGreedilyAtTheWidthLimit) {
    // Each line is 14 × 1.5 = 21 tall, so line i's top is at 21·i.
    auto layout = metrics.measure_text(PARAGRAPH, 200.0f, 14, 1.5f);
    ASSERT_GT(layout->lines.size(), 3u);
    std::string rebuilt;
    std::size_t glyphs = 0;
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
        const LineInfo& line = layout->lines[i];
        EXPECT_LE(line.width, 200.0f + 1e-3f) << i;
        EXPECT_FLOAT_EQ(line.y, i * 14 * 1.5f);
        // Glyph indices run on across lines: each line starts where the previous one ended.
        EXPECT_EQ(line.first_glyph, glyphs);
        glyphs = line.end_glyph;
        // No line ends in the space it wrapped at, and no line starts with one.
        std::string text = PARAGRAPH.substr(line.start_byte, line.end_byte - line.start_byte);
        EXPECT_NE(text.back(), ' ');
        EXPECT_NE(text.front(), ' ');
        if (i + 1 < layout->lines.size()) {
            // Greedy: the next line's first word would not have fitted.
            const LineInfo& next = layout->lines[i + 1];
            std::string first_word = PARAGRAPH.substr(next.start_byte);
            first_word = first_word.substr(0, first_word.find(' '));
            // Re-measures the line plus a space and the next word without a limit; if that still
            // fitted in 200, the wrap was not greedy.
            float word =
                metrics.measure_text(text + " " + first_word, std::nullopt, 14, 1.5f)->bounds.width;
            EXPECT_GT(word, 200.0f) << text << " | " << first_word;
        }
        // Joining the lines with single spaces rebuilds the paragraph only because it has single
        // spaces and the wrapped space is dropped from both lines.
        rebuilt += (rebuilt.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(rebuilt, PARAGRAPH);
    EXPECT_EQ(layout->glyph_count, glyphs);
    // Lines stack with no gaps, so the height is the line count times 21.
    EXPECT_FLOAT_EQ(layout->bounds.height, layout->lines.size() * 14 * 1.5f);
}

TEST_F(TextMetricsTest, AWordWiderThanTheLimitBreaksBetweenGlyphs) {
    auto layout = metrics.measure_text("Supercalifragilistic", 40.0f, 16, 1.2f);
    // A 20-letter word at 40 px must be split into several lines, each one non-empty and within
    // the limit.
    ASSERT_GT(layout->lines.size(), 2u);
    for (const LineInfo& line : layout->lines) {
        EXPECT_FALSE(line.glyphs.empty());
        EXPECT_LE(line.width, 40.0f + 1e-3f);
    }
    // A limit narrower than any glyph still puts one glyph on each line.
    auto narrow = metrics.measure_text("abc", 1.0f, 16, 1.2f);
    // Even at 1 px every glyph is placed, one per line, so no glyph is lost: 3 letters give 3
    // lines.
    EXPECT_EQ(narrow->lines.size(), 3u);
}

TEST_F(TextMetricsTest, ParagraphsAndEmptyText) {
    auto empty = metrics.measure_text("", std::nullopt, 16, 1.2f);
    // Empty text yields no lines at all, not one empty line, so bounds stay zero.
    EXPECT_TRUE(empty->lines.empty());
    EXPECT_EQ(empty->bounds.width, 0.0f);
    EXPECT_EQ(empty->bounds.height, 0.0f);
    EXPECT_EQ(empty->glyph_count, 0u);

    // "ab", an empty paragraph and "cd" at 10 × 2.0 give three 20-px lines, 60 in total.
    auto layout = metrics.measure_text("ab\n\ncd", std::nullopt, 10, 2.0f);
    ASSERT_EQ(layout->lines.size(), 3u);
    const LineInfo& blank = layout->lines[1];
    EXPECT_TRUE(blank.glyphs.empty());
    EXPECT_EQ(blank.width, 0.0f);
    EXPECT_EQ(blank.start_byte, 0u);
    EXPECT_EQ(blank.end_byte, 0u);
    // The newline makes no glyph, so the blank line sits between glyph 2 (after "a", "b") and
    // glyph 2.
    EXPECT_EQ(blank.first_glyph, 2u);
    EXPECT_EQ(blank.end_glyph, 2u);
    // Byte offsets count within each paragraph.
    EXPECT_EQ(layout->lines[2].start_byte, 0u);
    EXPECT_EQ(layout->lines[2].glyphs[1].byte_offset, 1u);
    // Index is global across the layout ("a" 0, "b" 1, "c" 2, "d" 3) while byte_offset counts
    // within the paragraph "cd".
    EXPECT_EQ(layout->lines[2].glyphs[1].index, 3u);
    EXPECT_FLOAT_EQ(layout->bounds.height, 60.0f);
}

TEST_F(TextMetricsTest, TheCacheSharesLayoutsByKey) {
    auto a = metrics.measure_text("Play", std::nullopt, 13, 1.2f);
    // A hit returns the same shared_ptr, so pointer equality proves the layout was cached.
    EXPECT_EQ(metrics.measure_text("Play", std::nullopt, 13, 1.2f), a);
    EXPECT_EQ(metrics.cache_size(), 1u);
    // One ulp above 13: the size key is its bit pattern, so even this difference makes a new
    // entry.
    float next_size = std::nextafter(13.0f, 14.0f);
    EXPECT_NE(metrics.measure_text("Play", std::nullopt, next_size, 1.2f), a);
    // The same fields under another spec record are another entry.
    EXPECT_NE(metrics.measure_text_with_spec("Play", std::nullopt, BODY_FONT_MEDIUM(), 13, 1.2f),
              a);

    // Widths are keyed by their rounded whole pixel: 99.6 and 100.4 both round to 100 and share an
    // entry, while 100.5 rounds to 101.
    auto w100 = metrics.measure_text("Play the word", 99.6f, 13, 1.2f);
    EXPECT_EQ(metrics.measure_text("Play the word", 100.4f, 13, 1.2f), w100);
    EXPECT_NE(metrics.measure_text("Play the word", 100.5f, 13, 1.2f), w100);
    // No limit and a limit are distinct keys even for text that would fit on one line.
    EXPECT_NE(metrics.measure_text("Play the word", std::nullopt, 13, 1.2f), w100);
}

TEST(RoundedWidthKey, RoundsHalfAwayAndSaturates) {
    EXPECT_EQ(rounded_width_key(99.6f), 100u);
    EXPECT_EQ(rounded_width_key(100.4f), 100u);
    EXPECT_EQ(rounded_width_key(100.5f), 101u);
    EXPECT_EQ(rounded_width_key(-3.0f), 0u);
    EXPECT_EQ(rounded_width_key(NaN), 0u);
    // Anything at or above the largest 32-bit value saturates to it instead of overflowing the
    // cast.
    EXPECT_EQ(rounded_width_key(1e12f), 4294967295u);
}

TEST_F(TextMetricsTest, TheCacheEvictsOneEntryPerMissAtItsLimit) {
    // The names "0" to "999" fill the cache to exactly 1000 entries.
    for (int i = 0; i < 1000; ++i) {
        metrics.measure_text(std::to_string(i), std::nullopt, 12, 1.2f);
    }
    EXPECT_EQ(metrics.cache_size(), 1000u);
    // A hit does not grow the cache and takes the layout before any eviction.
    auto kept = metrics.measure_text("0", std::nullopt, 12, 1.2f);
    // A miss at the limit evicts one entry before inserting, so the size stays at 1000.
    metrics.measure_text("one more", std::nullopt, 12, 1.2f);
    EXPECT_EQ(metrics.cache_size(), 1000u);
    // A layout handed out stays valid after its entry is evicted.
    EXPECT_EQ(kept->text, "0");
}

TEST_F(TextMetricsTest, MeasuredRunsShareTheCachedLayout) {
    SizedFontSpec spec{&UI_FONT_SEMIBOLD(), 18, 1.5f};
    // The shaping counter is global, so the test measures its growth from here rather than its
    // absolute value.
    const std::uint64_t before = shaped_text_count();
    const auto shaped = [&] { return shaped_text_count() - before; };
    MeasuredTextRun first = metrics.measure_run("File  Edit", spec, std::nullopt);
    EXPECT_EQ(shaped(), 1u);  // one shaping gives the buffer and the layout
    MeasuredTextRun second = metrics.measure_run("File  Edit", spec, std::nullopt);
    EXPECT_EQ(shaped(), 1u);  // measuring the run again shapes nothing
    EXPECT_EQ(first.layout, second.layout);
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_GT(first.id, 0u);
    EXPECT_EQ(second.id, first.id);
    // A text measured for layout first is shaped once more when it is first drawn, then never.
    metrics.measure_sized("Edit", spec, std::nullopt);
    // measure_sized cached only a layout, so measure_run must shape once more to get a buffer, and
    // that buffer gets a fresh id.
    EXPECT_NE(metrics.measure_run("Edit", spec, std::nullopt).id, first.id);
    metrics.measure_run("Edit", spec, std::nullopt);
    // Shapings so far: one for "File  Edit", one for "Edit" by measure_sized, and one for the
    // "Edit" buffer.
    EXPECT_EQ(shaped(), 3u);
    EXPECT_EQ(first.spec, &UI_FONT_SEMIBOLD());
    ASSERT_EQ(first.buffer->lines.size(), 1u);
    EXPECT_EQ(first.buffer->lines[0].width, first.layout->bounds.width);
    // The layout cached by measure_run is the one measure_sized later returns for the same key.
    EXPECT_EQ(metrics.measure_sized("File  Edit", spec, std::nullopt), first.layout);
}

TEST_F(TextMetricsTest, CentredBaselineSplitsTheSpareHeight) {
    SizedFontSpec spec{&BODY_FONT_NORMAL(), 16, 1.5f};
    auto layout = metrics.measure_sized("Ag", spec, std::nullopt);
    float a = layout->lines[0].ascent;
    float d = layout->lines[0].descent;
    // A box exactly ascent + descent tall puts the baseline at the ascent. 10 px more adds 5 above
    // it, and a box shorter than the glyphs pushes the baseline above the ascent.
    EXPECT_FLOAT_EQ(compute_centered_text_baseline(spec, a + d), a);
    EXPECT_FLOAT_EQ(compute_centered_text_baseline(spec, a + d + 10), a + 5);
    EXPECT_LT(compute_centered_text_baseline(spec, a + d - 4), a);
}

TEST(ZoomedBufferCache, ReshapesOncePerTwentiethOfZoom) {
    // Zoom is counted in twentieths and rounded: 1.02 × 20 = 20.4 gives 20 and 1.03 × 20 = 20.6
    // gives 21. Negatives round away from zero, NaN gives 0, and overflow saturates at the 32-bit
    // maximum.
    EXPECT_EQ(ZoomedBufferCache::zoom_step(1.0f), 20);
    EXPECT_EQ(ZoomedBufferCache::zoom_step(1.02f), 20);
    EXPECT_EQ(ZoomedBufferCache::zoom_step(1.03f), 21);
    EXPECT_EQ(ZoomedBufferCache::zoom_step(-1.03f), -21);
    EXPECT_EQ(ZoomedBufferCache::zoom_step(NaN), 0);
    EXPECT_EQ(ZoomedBufferCache::zoom_step(1e30f), std::numeric_limits<std::int32_t>::max());

    auto fonts = SHARED_FONT_SYSTEM();
    TextMetrics metrics(fonts);
    MeasuredTextRun run = metrics.measure_run("Zoom", {&BODY_FONT_NORMAL(), 10, 1.2f}, 20.0f);
    ZoomedBufferCache cache;
    // The font system is locked by hand here because get_or_reshape is given fonts->system to
    // shape with.
    std::unique_lock lock(fonts->lock);
    auto at1 = cache.get_or_reshape(run, fonts->system, 1.0f);
    EXPECT_EQ(cache.get_or_reshape(run, fonts->system, 1.02f), at1);
    auto at2 = cache.get_or_reshape(run, fonts->system, 2.0f);
    EXPECT_NE(at2, at1);
    EXPECT_EQ(cache.size(), 2u);
    // At zoom 2 a size-10 run is reshaped at 20, and its line height of 10 × 1.2 × 2 = 24 is
    // stored as an absolute value. The run's 20 px width limit is not carried into the zoomed
    // buffer.
    EXPECT_FLOAT_EQ(at2->font_size, 20.0f);
    EXPECT_FLOAT_EQ(at2->line_height, 24.0f);
    EXPECT_FALSE(at2->width_limit.has_value());
    EXPECT_NEAR(at2->lines[0].width, 2 * at1->lines[0].width, 1e-3);
}

TEST(LazySelectionCachePolicy, KeepsWhileInUseAndEvictsAfterIdleness) {
    LazySelectionCachePolicy policy;
    struct Case {
        std::uint64_t idle;
        bool interacting;
        bool selecting;
        bool cache;
        bool evict;
    };
    // The policy evicts only when idle strictly exceeds 30000 ms, so 30000 keeps and 30001 evicts.
    // Interacting or selecting keeps the layout however long the idleness.
    const Case cases[] = {
        {30000, false, false, false, false}, {30001, false, false, false, true},
        {999999, true, false, true, false},  {999999, false, true, true, false},
        {0, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Fields in order: idle ms, reserved, text length 10, interacting, selecting.
        LayoutCacheContext context{c.idle, 0, 10, c.interacting, c.selecting};
        EXPECT_EQ(policy.should_cache(context), c.cache) << c.idle;
        EXPECT_EQ(policy.should_evict(context), c.evict) << c.idle;
    }
    EXPECT_EQ(policy.cache_size_limit(), 1u);
}

}  // namespace
}  // namespace zelkor::canvas
