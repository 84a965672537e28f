#pragma once

#include <cstdint>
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

}  // namespace zelkor::canvas
