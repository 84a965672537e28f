#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/measured_text_run.h"
#include "zelkor/zelkor_canvas/text/text_layout.h"

// Text measurement with exactly the fonts, shaping and line metrics the renderer draws with,
// so that a label's laid-out width, its baseline and the drawn glyphs agree.
namespace zelkor::canvas {

// The layout cache key. Floats compare by bit pattern (13.0 and 13.000001 are two keys); the
// width limit is rounded to whole pixels so that small jitter still hits; the font spec is keyed by
// its address, which the standard specs keep for the whole process.
struct LayoutKeySpec {
    std::string text;
    std::uint32_t font_size_bits = 0;
    std::uint32_t line_height_bits = 0;
    std::optional<std::uint32_t> max_width;
    const FontSpec* spec = nullptr;

    friend bool operator==(const LayoutKeySpec&, const LayoutKeySpec&) = default;
};

// The width limit as the key holds it: rounded half away from zero, saturated to the u32
// range, NaN as 0.
std::uint32_t rounded_width_key(float width);

class TextMetrics {
public:
    static constexpr std::size_t CACHE_LIMIT = 1000;

    explicit TextMetrics(std::shared_ptr<SharedFontSystem> fonts);
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    // Measures with BODY_FONT_NORMAL.
    std::shared_ptr<const TextLayout> measure_text(std::string_view text,
                                                   std::optional<float> width_limit,
                                                   float font_size, float line_height) const;
    std::shared_ptr<const TextLayout> measure_sized(std::string_view text,
                                                    const SizedFontSpec& spec,
                                                    std::optional<float> width_limit) const;
    // Through the layout cache: a hit returns the cached layout and shapes nothing.
    std::shared_ptr<const TextLayout> measure_text_with_spec(std::string_view text,
                                                             std::optional<float> width_limit,
                                                             const FontSpec& spec, float font_size,
                                                             float line_height) const;
    // A run for drawing: the cached layout plus a shaped buffer of the same text. The buffer is
    // cached with the layout, so measuring the same run again (every frame, for a label)
    // shapes nothing and returns the same run, id included.
    MeasuredTextRun measure_run(std::string_view text, const SizedFontSpec& spec,
                                std::optional<float> width_limit) const;

    // Computes a layout without the cache; takes the font system's write lock.
    static TextLayout perform_layout_with_attrs(SharedFontSystem& fonts, std::string_view text,
                                                std::optional<float> width_limit,
                                                const FontAttrs& attrs, float font_size,
                                                float line_height);

    std::size_t cache_size() const { return cache_.size(); }
    const std::shared_ptr<SharedFontSystem>& font_system() const { return fonts_; }

private:
    struct KeyHash {
        std::size_t seed;
        std::size_t operator()(const LayoutKeySpec& key) const;
    };

    std::shared_ptr<SharedFontSystem> fonts_;
    // A layout, and once the text was measured as a run, the run's shaped buffer and id.
    struct Entry {
        std::shared_ptr<const TextLayout> layout;
        std::shared_ptr<const ShapedBuffer> buffer;
        std::uint64_t run_id = 0;
    };
    Entry& entry_for(LayoutKeySpec key, std::shared_ptr<const TextLayout> layout) const;

    mutable std::unordered_map<LayoutKeySpec, Entry, KeyHash> cache_;
    mutable bool in_use_ = false;
};

// The layout of a shaped buffer as views see it.
TextLayout layout_from_buffer(const ShapedBuffer& buffer, std::string_view text, float font_size,
                              float line_height);

// The baseline offset from a box's top that centres one line of the font spec's text in the box.
float compute_centered_text_baseline(const SizedFontSpec& spec, float box_height);

}  // namespace zelkor::canvas
