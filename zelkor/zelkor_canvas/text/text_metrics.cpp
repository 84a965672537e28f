/*
 * Measures text into shared, read-only TextLayouts and keeps them in a size-limited cache. The
 * cache key is built from the text, the exact bits of size and line-height factor, the width limit
 * rounded to whole pixels, and the font spec's address. measure_text and measure_sized both go
 * through measure_text_with_spec, which shapes only on a miss. measure_run uses the same cache
 * entries and also stores the shaped buffer and a run id, so drawing reuses the buffer measured
 * for layout. Every shaping takes the shared font system's lock, and a guard flag rejects
 * re-entrant use of one measurer's cache.
 */
#include "zelkor/zelkor_canvas/text/text_metrics.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <mutex>
#include <random>

#include "zelkor/zelkor_base/hash.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas {
namespace {

// Starts at 1: new entries carry run_id 0 until a buffer is attached, so 0 never names a real run.
std::atomic<std::uint64_t> NEXT_TEXT_RUN_ID{1};

// Each thread's engine is seeded once from random_device; every TextMetrics draws its own hash
// seed from it.
std::size_t random_seed() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    return static_cast<std::size_t>(engine());
}

// Marks the cache as in use for one measurement: a measurement never calls back into its own
// measurer, and if something did, the map would be changed under its own feet.
class UseGuard {
public:
    explicit UseGuard(bool& flag) : flag_(flag) {
        // Fails if the cache of this measurer is already mid-measurement.
        base::check(!flag_, "TextMetrics layout cache used re-entrantly");
        flag_ = true;
    }
    // Clears the flag on every exit from the measuring method, including an exception thrown by
    // shaping.
    ~UseGuard() { flag_ = false; }
    UseGuard(const UseGuard&) = delete;
    UseGuard& operator=(const UseGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

// Rounds half away from zero and clamps to the uint32 range: 99.6 → 100, 100.5 → 101, −3 → 0, NaN
// → 0, and 1e12 → 4294967295.
std::uint32_t rounded_width_key(float width) {
    if (std::isnan(width)) return 0;
    double rounded = std::round(static_cast<double>(width));  // half away from zero
    if (rounded <= 0.0) return 0;
    if (rounded >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(rounded);
}

std::size_t TextMetrics::KeyHash::operator()(const LayoutKeySpec& key) const {
    std::size_t h = seed;
    zelkor::base::hash_mix(h, std::hash<std::string_view>{}(key.text));
    zelkor::base::hash_mix(h, 0xFF);
    zelkor::base::hash_mix(h, key.font_size_bits);
    zelkor::base::hash_mix(h, key.line_height_bits);
    // The presence flag is mixed before the value, so "no limit" and a limit are hashed
    // differently.
    zelkor::base::hash_mix(h, key.max_width ? 1 : 0);
    if (key.max_width) zelkor::base::hash_mix(h, *key.max_width);
    // The spec is hashed by address, so two spec records with equal fields are separate keys.
    zelkor::base::hash_mix(h, reinterpret_cast<std::uintptr_t>(key.spec));
    return h;
}

// The cache starts with 16 buckets and a per-instance random hash seed, so bucket order differs
// between measurers.
TextMetrics::TextMetrics(std::shared_ptr<SharedFontSystem> fonts)
    : fonts_(std::move(fonts)), cache_(16, KeyHash{random_seed()}) {}

std::shared_ptr<const TextLayout> TextMetrics::measure_text(std::string_view text,
                                                            std::optional<float> width_limit,
                                                            float font_size,
                                                            float line_height) const {
    return measure_text_with_spec(text, width_limit, BODY_FONT_NORMAL(), font_size, line_height);
}

std::shared_ptr<const TextLayout> TextMetrics::measure_sized(
    std::string_view text, const SizedFontSpec& spec, std::optional<float> width_limit) const {
    return measure_text_with_spec(text, width_limit, *spec.spec, spec.size, spec.line_height);
}

namespace {

LayoutKeySpec layout_key(std::string_view text, std::optional<float> width_limit,
                         const FontSpec& spec, float font_size, float line_height) {
    // Sizes are keyed by their bit patterns, so values one ulp apart, or 0.0 and −0.0, are
    // distinct keys.
    return {std::string(text), std::bit_cast<std::uint32_t>(font_size),
            std::bit_cast<std::uint32_t>(line_height),
            width_limit ? std::optional(rounded_width_key(*width_limit)) : std::nullopt, &spec};
}

}  // namespace

// Both callers call this only after find missed, so the emplace always inserts; on an existing key
// it would keep the old entry and drop the given layout.
TextMetrics::Entry& TextMetrics::entry_for(LayoutKeySpec key,
                                           std::shared_ptr<const TextLayout> layout) const {
    if (cache_.size() >= CACHE_LIMIT) {
        // At the limit, the entry that comes first in bucket order is dropped, which is unrelated
        // to age or use. Layouts already handed out stay alive through their shared_ptrs.
        cache_.erase(cache_.begin());
    }
    return cache_.emplace(std::move(key), Entry{std::move(layout), nullptr, 0}).first->second;
}

std::shared_ptr<const TextLayout> TextMetrics::measure_text_with_spec(
    std::string_view text, std::optional<float> width_limit, const FontSpec& spec, float font_size,
    float line_height) const {
    UseGuard guard(in_use_);
    LayoutKeySpec key = layout_key(text, width_limit, spec, font_size, line_height);
    auto found = cache_.find(key);
    if (found != cache_.end()) {
        // A hit returns the stored layout without shaping or touching the font lock.
        return found->second.layout;
    }
    // The limit is passed unrounded: the first request of a rounded width decides the layout
    // that later requests of the same rounded width share.
    auto layout = std::make_shared<const TextLayout>(perform_layout_with_attrs(
        *fonts_, text, width_limit, FontAttrs::from_spec(spec), font_size, line_height));
    entry_for(std::move(key), layout);
    return layout;
}

TextLayout layout_from_buffer(const ShapedBuffer& buffer, std::string_view text, float font_size,
                              float line_height) {
    TextLayout layout;
    layout.text = std::string(text);
    layout.font_size = font_size;
    layout.line_height = line_height;
    // Every glyph gets the full line-box height, for example 16 × 1.2 = 19.2, rather than its own
    // ink height.
    const float glyph_height = font_size * line_height;
    bool first = true;
    for (const ShapedLine& line : buffer.lines) {
        LineInfo info;
        info.first_glyph = layout.glyph_count;
        info.start_byte = line.start_byte;
        info.end_byte = line.end_byte;
        info.y = line.top;
        // A negative line width from the shaper is stored as 0.
        info.width = std::max(line.width, 0.0f);
        info.height = line.height;
        info.baseline = line.baseline;
        info.ascent = line.ascent;
        info.descent = line.descent;
        // The negated comparison also catches NaN metrics, which fall back to 80 % and 20 % of the
        // font size.
        if (!(line.ascent + line.descent > 0.0f)) {
            log::warn("Could not get font metrics from LayoutLine, using fallback ratios");
            info.ascent = 0.8f * font_size;
            info.descent = 0.2f * font_size;
        }
        info.glyphs.reserve(line.glyphs.size());
        for (const ShapedGlyph& g : line.glyphs) {
            GlyphInfo glyph;
            glyph.x = g.x;
            glyph.y = line.top;
            glyph.width = g.advance;
            glyph.height = glyph_height;
            // The glyph count runs on across lines, giving each glyph a layout-wide index and each
            // line its first and end glyph.
            glyph.index = layout.glyph_count++;
            glyph.byte_offset = g.cluster;
            glyph.advance_x = g.x;
            glyph.advance_width = g.advance;
            // Taken from the shaper's line, not from the fallback ascent, so it stays relative to
            // the line top.
            glyph.baseline_offset = line.baseline - line.top;
            info.glyphs.push_back(glyph);
        }
        info.end_glyph = layout.glyph_count;

        if (first) {
            // The first line sets x to 0. Each later line widens the bounds to the widest line and
            // stretches them from the lowest top to the lowest bottom.
            layout.bounds = {0.0f, info.y, info.width, info.height};
            first = false;
        } else {
            float bottom = std::max(layout.bounds.y + layout.bounds.height, info.y + info.height);
            layout.bounds.width = std::max(layout.bounds.width, info.width);
            layout.bounds.y = std::min(layout.bounds.y, info.y);
            layout.bounds.height = bottom - layout.bounds.y;
        }
        layout.lines.push_back(std::move(info));
    }
    return layout;
}

TextLayout TextMetrics::perform_layout_with_attrs(SharedFontSystem& fonts, std::string_view text,
                                                  std::optional<float> width_limit,
                                                  const FontAttrs& attrs, float font_size,
                                                  float line_height) {
    // The lock is held through shaping and layout building, so other measurers sharing these fonts
    // wait.
    std::unique_lock lock(fonts.lock);
    ShapedBuffer buffer =
        fonts.system.shape(text, attrs, font_size, font_size * line_height, width_limit);
    TextLayout layout = layout_from_buffer(buffer, text, font_size, line_height);
    if (text.find("DateRangePicker") != std::string_view::npos) {
        for (const LineInfo& line : layout.lines) {
            log::info(
                "[TextMetrics] text='{}', width={:.1f}, font_size={}, line_height={:.1f}, "
                "attrs={}",
                text, line.width, font_size, font_size * line_height, debug(attrs));
        }
    }
    return layout;
}

MeasuredTextRun TextMetrics::measure_run(std::string_view text, const SizedFontSpec& spec,
                                         std::optional<float> width_limit) const {
    UseGuard guard(in_use_);
    LayoutKeySpec key = layout_key(text, width_limit, *spec.spec, spec.size, spec.line_height);
    auto found = cache_.find(key);
    Entry* entry = found != cache_.end() ? &found->second : nullptr;
    // Shapes when the key is unknown, or when measure_text_with_spec cached a layout but no
    // buffer.
    if (!entry || !entry->buffer) {
        // One shaping gives both the buffer and, when it is not cached yet, the layout.
        std::shared_ptr<const ShapedBuffer> buffer;
        {
            // Locked only for shaping; the lock is released before the layout is built from the
            // buffer.
            std::unique_lock lock(fonts_->lock);
            buffer = std::make_shared<const ShapedBuffer>(
                fonts_->system.shape(text, FontAttrs::from_spec(*spec.spec), spec.size,
                                     spec.size * spec.line_height, width_limit));
        }
        // An existing layout is kept, so its layout and its buffer may come from two separate
        // shapings.
        if (!entry) {
            entry =
                &entry_for(std::move(key), std::make_shared<const TextLayout>(layout_from_buffer(
                                               *buffer, text, spec.size, spec.line_height)));
        }
        entry->buffer = std::move(buffer);
        // Each newly attached buffer takes a new id, so a later run for the same key gets that
        // same id back.
        entry->run_id = NEXT_TEXT_RUN_ID.fetch_add(1, std::memory_order_relaxed);
    }
    MeasuredTextRun run;
    run.layout = entry->layout;
    run.text = std::string(text);
    run.spec = spec.spec;
    run.font_size = spec.size;
    run.line_height = spec.line_height;
    // The run shares the cached buffer pointer, so a renderer records exactly what was measured.
    run.buffer = entry->buffer;
    run.id = entry->run_id;
    return run;
}

float compute_centered_text_baseline(const SizedFontSpec& spec, float box_height) {
    // A new measurer starts with an empty cache, so every call shapes "Ag" again.
    TextMetrics metrics(SHARED_FONT_SYSTEM());
    MeasuredTextRun run = metrics.measure_run("Ag", spec, std::nullopt);
    float ascent = 0.8f * spec.size;
    float descent = 0.2f * spec.size;
    if (!run.layout->lines.empty()) {
        ascent = run.layout->lines.front().ascent;
        descent = run.layout->lines.front().descent;
    }
    // Splits the spare height evenly above and below the glyphs. For example, a 24-px box with
    // ascent 15.5 and descent 3.8636 gives (24 − 19.3636) / 2 + 15.5 = 17.8182.
    return (box_height - (ascent + descent)) * 0.5f + ascent;
}

}  // namespace zelkor::canvas
