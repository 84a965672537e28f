#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A measured layout: what views lay themselves out with. Shared and never changed after it was
// made. Lengths are logical pixels.
namespace zelkor::canvas {

struct GlyphInfo {
    // Sum of the advances before the glyph on its line plus the shaper's offset, in pixels.
    float x = 0.0f;
    float y = 0.0f;  // the line top
    float width = 0.0f;
    float height = 0.0f;  // font size × line-height factor
    std::uint64_t index = 0;
    std::uint64_t byte_offset = 0;  // start of the glyph's cluster in its paragraph
    float advance_x = 0.0f;
    float advance_width = 0.0f;
    float baseline_offset = 0.0f;  // the line's baseline minus the line top
};

// One visual line.
struct LineInfo {
    std::vector<GlyphInfo> glyphs;
    std::size_t first_glyph = 0;
    std::size_t end_glyph = 0;  // exclusive
    std::size_t start_byte = 0;
    std::size_t end_byte = 0;
    float x = 0.0f;
    float y = 0.0f;  // the line top
    float width = 0.0f;
    float height = 0.0f;
    float baseline = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
};

struct LayoutBounds {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct TextLayout {
    std::string text;
    std::vector<LineInfo> lines;
    LayoutBounds bounds;
    std::uint64_t glyph_count = 0;
    float font_size = 0.0f;
    float line_height = 0.0f;  // the factor as requested
};

}  // namespace zelkor::canvas
