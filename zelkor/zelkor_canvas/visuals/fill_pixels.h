#pragma once

#include <cstdint>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/visuals/gradient.h"

// CPU generators of the pixel images that gradients and colour previews are drawn from.
// Every image is RGBA, 8 bits per channel, four bytes per pixel, rows top to bottom; a channel
// byte is the channel value × 255 clamped to 0..255 and truncated.
namespace zelkor::canvas::fill_pixels {

// A window into a pattern's pixel grid: pixels x .. x + width − 1 and y .. y + height − 1 of
// the whole pattern. Large boxes are generated one window at a time, so the pattern keeps its
// phase across tiles.
struct PixelRegion {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelRegion&, const PixelRegion&) = default;
};

// A channel value as a byte: clamped to 0..1 (NaN as 0), × 255, truncated.
std::uint8_t to_byte(float channel);

// The gradient's colour at t; t is clamped to 0..1 first (NaN counts as 0).
Color sample_gradient(const Gradient& gradient, float t);

// n × 1 pixels; pixel i samples t = i / (n − 1), and a single pixel samples t = 0.5. The same
// bytes make a 1 × n column.
std::vector<std::uint8_t> generate_gradient_1d(std::uint32_t n, const Gradient& gradient);

// width × height pixels. A linear gradient runs along its angle across the box: each pixel's
// normalised position (x / (width − 1), y / (height − 1), 0.5 on an axis of one pixel) is
// projected onto the line through the box centre in the gradient's direction, scaled so that
// the two farthest corners get t = 0 and t = 1. Other kinds run left to right.
std::vector<std::uint8_t> generate_gradient_2d(std::uint32_t width, std::uint32_t height,
                                               const Gradient& gradient);

// Cells of `cell` pixels (0 counts as 1); the top-left cell is colour A, colours alternate
// along rows and columns.
std::vector<std::uint8_t> generate_checkerboard(std::uint32_t width, std::uint32_t height,
                                                std::uint32_t cell, Color a, Color b);
std::vector<std::uint8_t> generate_checkerboard(const PixelRegion& region, std::uint32_t cell,
                                                Color a, Color b);

// The colour laid over the checkerboard by its own alpha; opaque result.
std::vector<std::uint8_t> generate_alpha_composite(std::uint32_t width, std::uint32_t height,
                                                   Color checker_a, Color checker_b,
                                                   std::uint32_t cell, Color color);
std::vector<std::uint8_t> generate_alpha_composite(const PixelRegion& region, Color checker_a,
                                                   Color checker_b, std::uint32_t cell,
                                                   Color color);

// The colour laid over the checkerboard with an alpha that rises from 0 at the left column to
// 1 at the right (0.5 for a single column); opaque result.
std::vector<std::uint8_t> generate_alpha_gradient_2d(std::uint32_t width, std::uint32_t height,
                                                     Color color, std::uint32_t cell,
                                                     Color checker_a, Color checker_b);
// The window `region` of a `full_width` wide alpha gradient.
std::vector<std::uint8_t> generate_alpha_gradient_2d(std::uint32_t full_width,
                                                     const PixelRegion& region, Color color,
                                                     std::uint32_t cell, Color checker_a,
                                                     Color checker_b);

}  // namespace zelkor::canvas::fill_pixels
