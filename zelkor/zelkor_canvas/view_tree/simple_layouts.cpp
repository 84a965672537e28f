/*
 * Three layout algorithms, each reading the constraints from the context and reporting a size
 * through set_size. One sizes the view to its stored width and height, one stretches the first
 * visible child over the view, and one takes the size its constraints allow and leaves the
 * children alone.
 */
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"

#include <algorithm>
#include <cmath>

#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {

namespace {

// A maximum counts as definite only when it is finite and below UNBOUNDED_THRESHOLD, so a huge
// finite limit is treated as unbounded.
bool is_definite(float max) {
    return std::isfinite(max) && max < UNBOUNDED_THRESHOLD;
}

}  // namespace

void ContentSizedLayout::compute_layout(LayoutContext& ctx) {
    const Constraints& c = ctx.constraints;
    ctx.set_size(clamp_into(width, c.min_width, c.max_width),
                 clamp_into(height, c.min_height, c.max_height));
}

void ManualLayout::compute_layout(LayoutContext& ctx) {
    const Constraints& c = ctx.constraints;
    // Prefers a finite maximum and falls back to the minimum, so an infinite max gives the min.
    // Unlike is_definite, a finite max above UNBOUNDED_THRESHOLD is still taken here.
    ctx.set_size(std::isfinite(c.max_width) ? c.max_width : c.min_width,
                 std::isfinite(c.max_height) ? c.max_height : c.min_height);
}

void SingleChildLayout::compute_layout(LayoutContext& ctx) {
    const std::vector<ViewId> children = ctx.visible_children();
    const std::optional<ViewId> child =
        children.empty() ? std::nullopt : std::optional<ViewId>(children.front());
    const Constraints c = ctx.constraints;
    const std::pair space{AvailableSpace::from_max(c.max_width),
                          AvailableSpace::from_max(c.max_height)};

    float width = 0.0f;
    // A definite max fills the space. Otherwise the child is measured against that dimension's
    // available space, and with no child the size is 0. When both dimensions are indefinite, the
    // child is measured twice.
    if (is_definite(c.max_width)) {
        width = c.max_width;
    } else if (child) {
        width = ctx.measure_child_with_space(*child, c, space).width;
    }
    float height = 0.0f;
    if (is_definite(c.max_height)) {
        height = c.max_height;
    } else if (child) {
        height = ctx.measure_child_with_space(*child, c, space).height;
    }
    ctx.set_size(width, height);
    if (child) {
        // The child is forced to exactly the view's size and placed at its origin.
        ctx.set_child_constraints(*child, Constraints::tight(width, height));
        ctx.set_child_bounds(*child, Rect{0.0f, 0.0f, width, height});
    }
}

}  // namespace zelkor::canvas
