#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/layout.h"

// Where an overlay goes next to its anchor: a preferred side, fallbacks, flipping and, when
// nothing fits, clamping into the available bounds. Logical pixels.
namespace zelkor::canvas {

enum class OverlayPlacement : std::uint8_t {
    BottomStart,
    BottomEnd,
    TopStart,
    TopEnd,
    RightStart,
    RightEnd,
    LeftStart,
    LeftEnd,
};

struct OverlayPositionConfig {
    OverlayPlacement preferred = OverlayPlacement::BottomStart;
    std::vector<OverlayPlacement> fallbacks;
    float gap = 0.0f;
    float margin = 0.0f;
    bool flip_horizontal = false;
    bool flip_vertical = false;
    bool clamp_to_bounds = false;

    // Below the anchor, aligned to its left edge; above it when there is no room below.
    static OverlayPositionConfig dropdown();
};

// The top-left corner of an overlay of this size next to the anchor, inside the bounds.
Point compute_overlay_position(Rect anchor, Rect bounds, const OverlayPositionConfig& config,
                               float width, float height);

// The same placement inside the root's laid-out bounds, as a rectangle of the given size; none
// before the first layout. Only inside a scoped flush, like the other effect queries.
std::optional<Rect> compute_overlay_position_in_effect(
    Rect anchor, const OverlayPositionConfig& config, float width, float height,
    std::source_location where = std::source_location::current());

}  // namespace zelkor::canvas
