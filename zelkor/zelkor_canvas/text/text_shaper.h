#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

namespace zelkor::canvas {

class FontSystem;
struct FontAttrs;

// Shapes text with HarfBuzz and lays it out in visual lines. The caller holds the font system's
// write lock. Lengths are pixels at font_size; line_height_px is the height of every line.
ShapedBuffer shape_text(FontSystem& fonts, std::string_view text, const FontAttrs& attrs,
                        float font_size, float line_height_px, std::optional<float> width_limit);

// How many texts shape_text has shaped in this process: a diagnostic counter for checking that
// repainting an unchanged screen shapes nothing.
std::uint64_t shaped_text_count();

}  // namespace zelkor::canvas
