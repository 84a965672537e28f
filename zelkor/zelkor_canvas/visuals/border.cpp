#include "zelkor/zelkor_canvas/visuals/border.h"

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"

namespace zelkor::canvas {

void Border::paint(ImmediateRenderer& renderer, const Bounds& bounds,
                   const CornerRadii& radii) const {
    if (!stroke || stroke->color.a == 0.0f || stroke->width <= 0.0f) return;
    // Every style is drawn as a solid stroke: the rounded-rectangle pipeline has no dashes.
    float r = radii.largest();
    renderer.draw_rect_with_custom_corners(TRANSPARENT, stroke->color, TRANSPARENT, bounds.origin.x,
                                           bounds.origin.y, bounds.size.width, bounds.size.height,
                                           r, r, r, r, stroke->width, 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace zelkor::canvas
