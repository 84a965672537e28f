#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"

// What of a frame differs from the frame drawn before it into the same surface, so that the
// renderer redraws only that part and keeps the rest of the surface: a window whose clock
// ticks once a second redraws the clock, not the screen.
//
// A pixel's colour follows only from the commands that may touch it, in their order, under
// their clips. When the two frames hold the same commands except some drawing commands (same
// kinds in the same order, the same clips and layers), every pixel outside the changed
// commands' reach, old and new, is the same in both; texture views count as changed when
// their texture's content changed. Glass panels sample their surroundings: a frame with glass
// is redrawn whole.
namespace zelkor::canvas {

struct FrameDamage {
    enum class Kind : std::uint8_t { Nothing, Area, Everything };
    Kind kind = Kind::Everything;
    // For Area: where the changed commands may draw, logical pixels, clipped to the surface.
    Rect area;
};

// `before` and `now` are the two frames' commands; `*_views` the content versions of each
// frame's texture views, by index (see gpu::Texture::content_version); `surface` the surface
// in logical pixels.
FrameDamage frame_damage(const std::vector<RenderCommand>& before,
                         std::span<const std::uint64_t> before_views,
                         const std::vector<RenderCommand>& now,
                         std::span<const std::uint64_t> now_views, const Rect& surface);

}  // namespace zelkor::canvas
