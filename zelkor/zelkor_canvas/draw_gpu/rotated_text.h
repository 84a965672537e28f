#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"
#include "zelkor/zelkor_canvas/text/font_system.h"

// CPU rasterisation of text that is drawn turned by quarter turns, which the glyph atlas
// cannot do: the text becomes an RGBA image once, which is then turned and uploaded.
namespace zelkor::canvas {

// Straight (not premultiplied) RGBA, rows top-down.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Shapes the text at `font_size` physical pixels and draws its glyphs in the colour, with one
// transparent pixel of margin on each side; at most 4096 pixels a side. Text without any glyph
// image gives a 1 × 1 transparent image. The caller holds the font system's write lock.
RgbaImage rasterize_text_image(FontSystem& fonts, std::string_view text, const FontAttrs& attrs,
                               float font_size, float line_height_px, Color color);

// Puts one coverage value of the text colour over a destination pixel.
void blend_coverage(std::uint8_t* destination, std::uint8_t coverage,
                    const std::uint8_t text_color[3]);

// Turns an image: Clockwise90 and CounterClockwise90 swap width and height.
RgbaImage rotate_image(const RgbaImage& image, TextRotation rotation);

}  // namespace zelkor::canvas
