#pragma once

#include <algorithm>

// Corner radii of a rounded box, in logical pixels.
namespace zelkor::canvas {

struct CornerRadii {
    float top_left = 0.0f;
    float top_right = 0.0f;
    float bottom_left = 0.0f;
    float bottom_right = 0.0f;

    static constexpr CornerRadii all(float radius) { return {radius, radius, radius, radius}; }

    // The rounded-rectangle fills and strokes take one radius for all four corners: the
    // largest, so that no corner comes out sharper than asked.
    constexpr float largest() const {
        return std::max(std::max(top_left, top_right), std::max(bottom_left, bottom_right));
    }
    constexpr bool any_positive() const {
        return top_left > 0.0f || top_right > 0.0f || bottom_left > 0.0f || bottom_right > 0.0f;
    }

    friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

}  // namespace zelkor::canvas
