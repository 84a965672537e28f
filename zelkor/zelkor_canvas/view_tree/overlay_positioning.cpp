/*
 * Picks an overlay's top-left corner beside an anchor rectangle. Candidates are tried in a fixed
 * order: the preferred placement, each fallback, then the preferred one mirrored. The first that
 * lies wholly inside the bounds, shrunk by the margin, wins. When none fits, the preferred spot is
 * returned as it is or clamped. The effect variant uses the root's laid-out bounds.
 */
#include "zelkor/zelkor_canvas/view_tree/overlay_positioning.h"

#include <optional>

#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"

namespace zelkor::canvas {

namespace {

// Start and End align the overlay's start or end edge with the anchor's, and g separates the two
// on the chosen side: BottomEnd with anchor x 100, width 80 and overlay width 120 gives x 60.
Point place(OverlayPlacement p, Rect a, float w, float h, float g) {
    switch (p) {
        case OverlayPlacement::BottomStart:
            return {a.x, a.y + a.height + g};
        case OverlayPlacement::BottomEnd:
            return {a.x + a.width - w, a.y + a.height + g};
        case OverlayPlacement::TopStart:
            return {a.x, a.y - h - g};
        case OverlayPlacement::TopEnd:
            return {a.x + a.width - w, a.y - h - g};
        case OverlayPlacement::RightStart:
            return {a.x + a.width + g, a.y};
        case OverlayPlacement::RightEnd:
            return {a.x + a.width + g, a.y + a.height - h};
        case OverlayPlacement::LeftStart:
            return {a.x - w - g, a.y};
        case OverlayPlacement::LeftEnd:
            return {a.x - w - g, a.y + a.height - h};
    }
    // Reached only for a value outside the enumerators.
    return {a.x, a.y};
}

// Only side placements flip horizontally and only top and bottom ones vertically; a placement with
// no mirror under the enabled flags gives none, and that step is skipped.
std::optional<OverlayPlacement> mirrored(OverlayPlacement p, const OverlayPositionConfig& c) {
    using P = OverlayPlacement;
    if (c.flip_horizontal) {
        switch (p) {
            case P::RightStart:
                return P::LeftStart;
            case P::LeftStart:
                return P::RightStart;
            case P::RightEnd:
                return P::LeftEnd;
            case P::LeftEnd:
                return P::RightEnd;
            default:
                break;
        }
    }
    if (c.flip_vertical) {
        switch (p) {
            case P::BottomStart:
                return P::TopStart;
            case P::TopStart:
                return P::BottomStart;
            case P::BottomEnd:
                return P::TopEnd;
            case P::TopEnd:
                return P::BottomEnd;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

OverlayPositionConfig OverlayPositionConfig::dropdown() {
    using P = OverlayPlacement;
    // Fields in declaration order: gap 4, margin 8, no horizontal flip, vertical flip and clamping
    // on.
    return {P::BottomStart, {P::TopStart, P::BottomEnd, P::TopEnd}, 4.0f, 8.0f, false, true, true};
}

Point compute_overlay_position(Rect anchor, Rect bounds, const OverlayPositionConfig& config,
                               float width, float height) {
    const float min_x = bounds.x + config.margin;
    const float min_y = bounds.y + config.margin;
    const float max_x = bounds.x + bounds.width - config.margin;
    const float max_y = bounds.y + bounds.height - config.margin;
    // The whole rectangle must fit: with bounds (0, 0, 800, 600) and margin 8, a 200-wide overlay
    // at x 600 fails, since its right edge 800 passes 792.
    const auto fits = [&](Point p) {
        return p.x >= min_x && p.y >= min_y && p.x + width <= max_x && p.y + height <= max_y;
    };
    const auto preferred = place(config.preferred, anchor, width, height, config.gap);
    if (fits(preferred)) return preferred;
    for (OverlayPlacement fallback : config.fallbacks) {
        const auto p = place(fallback, anchor, width, height, config.gap);
        if (fits(p)) return p;
    }
    if (auto flip = mirrored(config.preferred, config)) {
        const auto p = place(*flip, anchor, width, height, config.gap);
        if (fits(p)) return p;
    }
    if (!config.clamp_to_bounds) return preferred;
    // The far edges are clamped first and the near edges last, so an overlay larger than the space
    // ends flush with the near margin: width 900 with max_x 792 gives x -108, then 8.
    auto [x, y] = preferred;
    if (x + width > max_x) x = max_x - width;
    if (y + height > max_y) y = max_y - height;
    if (x < min_x) x = min_x;
    if (y < min_y) y = min_y;
    return {x, y};
}

std::optional<Rect> compute_overlay_position_in_effect(Rect anchor,
                                                       const OverlayPositionConfig& config,
                                                       float width, float height,
                                                       std::source_location where) {
    // Without root bounds there is no position at all, rather than a position in empty bounds.
    const std::optional<Rect> root = get_root_bounds_in_effect(where);
    if (!root) return std::nullopt;
    const Point at = compute_overlay_position(anchor, *root, config, width, height);
    return Rect{at.x, at.y, width, height};
}

}  // namespace zelkor::canvas
