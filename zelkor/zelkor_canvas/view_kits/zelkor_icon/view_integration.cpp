/*
 * Creates the icon's paint-only state from the current name and tint, and paints it as one SVG
 * icon command whose side comes from the box.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_icon/view_integration.h"

#include <cmath>

#include "zelkor/zelkor_canvas/view_tree/paint_context.h"

namespace zelkor::icon {

std::unique_ptr<canvas::ViewState> Icon::create_state() const {
    return std::make_unique<IconViewState>(name.get_untracked(), color.get_untracked());
}

void IconViewState::record_render_ops(canvas::PaintContext& paint) {
    const float w = paint.local_bounds.width;
    const float h = paint.local_bounds.height;
    // A 40-by-24 box gives side 24; a NaN width falls back to the height.
    const float side = std::isnan(w) ? h : std::fmin(w, h);
    paint.renderer.draw_svg_icon(name_, tint_, 0.0f, 0.0f, side);
}

}  // namespace zelkor::icon
