/*
 * Converts logical clip rectangles into physical scissor rectangles and intersects rectangles in
 * logical pixels. clip_to_scissor rounds the origin and extent through to_physical, intersects
 * them with the enclosing scissor using 64-bit sums so right and bottom edges cannot wrap, then
 * clamps the result to the surface. intersect does the same intersection in floats for clips kept
 * in logical pixels. to_i32_saturating turns scaled logical bounds into signed pixel coordinates.
 */
#include "zelkor/zelkor_canvas/draw_gpu/clip_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelkor::canvas {

// Multiplies in double and then rounds, so 10.25 at scale 2 gives 20.5, which rounds to 21. The
// `!(value > 0.0)` test sends NaN, zero and negative values to 0. Values at or past UINT32_MAX
// saturate before the cast, because converting an out-of-range double to an unsigned integer is
// undefined.
std::uint32_t to_physical(float logical, float dpi_scale) {
    const double value = std::round(static_cast<double>(logical) * dpi_scale);
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

gpu::ScissorRect clip_to_scissor(const Rect& clip, float dpi_scale,
                                 const gpu::ScissorRect* enclosing, std::uint32_t surface_width,
                                 std::uint32_t surface_height) {
    // Origin and extent are rounded separately, so the physical right edge is the rounded x plus
    // the rounded width, not the rounded logical right edge.
    std::uint32_t x = to_physical(clip.x, dpi_scale);
    std::uint32_t y = to_physical(clip.y, dpi_scale);
    std::uint32_t width = to_physical(clip.width, dpi_scale);
    std::uint32_t height = to_physical(clip.height, dpi_scale);
    auto saturating_add = [](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
    };
    // Example at scale 1.5: clip x 10, width 100 becomes x 15, width 150. An enclosing scissor at
    // x 20, width 50 gives x 20 and right = min(165, 70) = 70, so width is 50. Rectangles that do
    // not overlap give width 0.
    if (enclosing) {
        const std::uint32_t new_x = std::max(x, enclosing->x);
        const std::uint32_t new_y = std::max(y, enclosing->y);
        const std::uint32_t right =
            std::min(saturating_add(x, width), saturating_add(enclosing->x, enclosing->width));
        const std::uint32_t bottom =
            std::min(saturating_add(y, height), saturating_add(enclosing->y, enclosing->height));
        width = right > new_x ? right - new_x : 0;
        height = bottom > new_y ? bottom - new_y : 0;
        x = new_x;
        y = new_y;
    }
    // Clamping the origin first keeps `surface_width - x` from underflowing. Continuing the
    // example on a surface 60 wide, x stays 20 and width becomes min(50, 40) = 40.
    x = std::min(x, surface_width);
    width = std::min(width, surface_width - x);
    y = std::min(y, surface_height);
    height = std::min(height, surface_height - y);
    return {x, y, width, height};
}

Rect intersect(const Rect& inner, const Rect& outer) {
    // std::fmax/fmin return the other operand when one is NaN: the enclosing value wins.
    const float left = std::fmax(inner.x, outer.x);
    // When the rectangles do not overlap, width or height comes out negative. A NaN extent can
    // also come through. The `> 0.0f` tests turn both cases into 0, while left and top keep the
    // intersected origin.
    const float top = std::fmax(inner.y, outer.y);
    const float right = std::fmin(inner.x + inner.width, outer.x + outer.width);
    const float bottom = std::fmin(inner.y + inner.height, outer.y + outer.height);
    const float width = right - left;
    const float height = bottom - top;
    return {left, top, width > 0.0f ? width : 0.0f, height > 0.0f ? height : 0.0f};
}

// The literal 2147483647.0f rounds to 2^31 as a float, so the first bound catches every value
// whose truncation would not fit. -2^31 is exact and does fit. Values in between truncate toward
// zero, so -3.7 gives -3.
std::int32_t to_i32_saturating(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace zelkor::canvas
