#pragma once

namespace zelkor::canvas {

// One entry of the recording transform stack: positions map to (offset + p × scale), lengths
// to length × scale. The scale is uniform and no operation changes an entry's scale.
struct CoordinateTransform {
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float scale = 1.0f;

    friend bool operator==(const CoordinateTransform&, const CoordinateTransform&) = default;
};

}  // namespace zelkor::canvas
