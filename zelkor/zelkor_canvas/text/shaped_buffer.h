#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Text shaped and laid out into visual lines: what the glyph renderer draws. All lengths are
// pixels at the buffer's font size (logical pixels for measurement; the renderer shapes at
// physical sizes where it needs to).
namespace zelkor::canvas {

// A face of the font system at one weight: variable faces are instanced at the weight.
struct FontFaceRef {
    std::uint16_t face = 0;  // index in the font system's face list (FontSystem::face_count)
    std::uint16_t weight = 400;
    friend bool operator==(const FontFaceRef&, const FontFaceRef&) = default;
};

struct ShapedGlyph {
    FontFaceRef font;
    std::uint32_t glyph_id = 0;
    // Pen position plus the shaper's offset, from the line's left edge.
    float x = 0.0f;
    // Vertical shaper offset, positive up (draw at baseline − y_offset).
    float y_offset = 0.0f;
    float advance = 0.0f;
    // Byte offset of the glyph's cluster within its paragraph.
    std::size_t cluster = 0;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    std::size_t paragraph = 0;        // index of the paragraph (text split at '\n')
    std::size_t paragraph_start = 0;  // byte offset of that paragraph in the whole text
    // Byte range of the line's clusters within its paragraph; 0 and 0 for a line without glyphs.
    std::size_t start_byte = 0;
    std::size_t end_byte = 0;
    float top = 0.0f;
    float baseline = 0.0f;  // y of the baseline, from the buffer's top
    float height = 0.0f;    // the line height in pixels
    float width = 0.0f;     // greatest glyph right edge
    // Ascent and descent of the paragraph's first line's primary face, pixels.
    float ascent = 0.0f;
    float descent = 0.0f;
};

struct ShapedBuffer {
    std::string text;
    float font_size = 0.0f;
    float line_height = 0.0f;  // pixels
    std::optional<float> width_limit;
    std::vector<ShapedLine> lines;
};

}  // namespace zelkor::canvas
