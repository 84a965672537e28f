#include "zelkor/zelkor_canvas/visuals/container_visuals.h"

#include <cmath>
#include <variant>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"

namespace zelkor::canvas {
namespace {

bool casts_shadow(const theme::ShadowToken& shadow) {
    // A shadow with neither blur nor spread sits exactly under the box and cannot be seen.
    return shadow.color.a > 0.0f &&
           (shadow.blur > 0.0f || (!std::isnan(shadow.spread) && shadow.spread != 0.0f));
}

// Whether the innermost background paints nothing, so that the whole stack (overlays too)
// is left out: an empty container stays empty whatever tint is laid over it.
bool paints_nothing(const Background& background) {
    const Background::Kind& kind = background.innermost().kind();
    if (std::holds_alternative<Background::None>(kind)) return true;
    if (const auto* solid = std::get_if<Background::Solid>(&kind)) return solid->color.a == 0.0f;
    if (const auto* preview = std::get_if<Background::AlphaComposite>(&kind)) {
        return preview->color.a == 0.0f;
    }
    return false;
}

}  // namespace

void render_container_visuals(ImmediateRenderer& renderer, const Bounds& local_bounds,
                              const reactive::MaybeRwSignal<Background>& background,
                              const reactive::MaybeRwSignal<Border>& border,
                              const reactive::MaybeRwSignal<CornerRadii>& corner_radii,
                              std::span<const theme::ShadowToken> shadows) {
    // All three are read before anything is recorded, so a signal-held value subscribes the
    // painting view even when nothing ends up drawn.
    Background fill = background.get();
    Border outline = border.get();
    CornerRadii radii = corner_radii.get();

    const auto& [x, y] = local_bounds.origin;
    const auto& [w, h] = local_bounds.size;
    float r = radii.largest();
    for (const theme::ShadowToken& shadow : shadows) {
        if (!casts_shadow(shadow)) continue;
        renderer.draw_rect_with_custom_corners(TRANSPARENT, TRANSPARENT, shadow.color, x, y, w, h,
                                               r, r, r, r, 0.0f, shadow.offset_x, shadow.offset_y,
                                               shadow.blur, shadow.spread);
    }

    if (!paints_nothing(fill)) fill.paint(renderer, local_bounds, radii);

    if (outline.stroke && outline.stroke->width > 0.0f && outline.stroke->color.a > 0.0f) {
        outline.paint(renderer, local_bounds, radii);
    }
}

}  // namespace zelkor::canvas
