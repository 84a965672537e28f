#pragma once

#include <cstdint>

#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/gpu/gpu_types.h"

// The arithmetic of execution-time clipping: logical clip rectangles become physical scissor
// rectangles, nested clips intersect, and everything is clamped to the surface.
namespace zelkor::canvas {

// Rounds half away from zero into 0..UINT32_MAX (negative and NaN give 0).
std::uint32_t to_physical(float logical, float dpi_scale);

// The scissor for a clip: converted to physical pixels, intersected with the enclosing scissor
// (when there is one), clamped to the surface. The result may be empty.
gpu::ScissorRect clip_to_scissor(const Rect& clip, float dpi_scale,
                                 const gpu::ScissorRect* enclosing, std::uint32_t surface_width,
                                 std::uint32_t surface_height);

// Intersection in logical pixels; a NaN bound takes the enclosing value, a negative or NaN
// extent becomes 0.
Rect intersect(const Rect& inner, const Rect& outer);

// Converts toward zero to a signed 32-bit value, saturating, NaN to 0.
std::int32_t to_i32_saturating(float value);

}  // namespace zelkor::canvas
