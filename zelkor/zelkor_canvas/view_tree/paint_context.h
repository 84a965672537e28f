#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

namespace zelkor::canvas {

namespace gpu {
class Device;
class Queue;
}  // namespace gpu

class ViewTree;

// What a view state records its drawing with, one per view per frame. The renderer's current
// transform already maps the view's local coordinates to the window.
struct PaintContext {
    Rect local_bounds;        // (0, 0, width, height): draw here
    Point absolute_position;  // the view's origin in window logical pixels
    Size size;
    ViewId view_id;
    ImmediateRenderer& renderer;
    gpu::Device* device = nullptr;  // for views that render offscreen themselves
    const gpu::Queue* queue = nullptr;
    // The view's effective theme; lent for the duration of the recording.
    const view_tree::theme::ThemeContext& theme;
    const ViewTree& tree;
    std::uint32_t surface_width = 0;  // physical pixels
    std::uint32_t surface_height = 0;
    // The renderer's clip in local coordinates; none when no clip is active.
    std::optional<Rect> visible_rect;
};

}  // namespace zelkor::canvas
