#pragma once

#include "zelkor/zelkor_canvas/draw/color.h"

// The plain values that steer a theme: four anchor colours and six macro knobs, copied out of
// their signals at one moment.
namespace zelkor::canvas {

struct AnchorSnapshot {
    Color background;
    Color text;
    Color accent;
    Color highlight;

    friend bool operator==(const AnchorSnapshot&, const AnchorSnapshot&) = default;
};

// Knob ranges as the editor sets them: warmth -1..1, the others 0..1. Snapshots store any
// value; the formulas that need a range limit it themselves.
struct KnobSnapshot {
    float contrast = 0.7f;
    float energy = 0.5f;
    float warmth = 0.0f;
    float density = 0.5f;
    float formality = 0.5f;
    float depth = 0.5f;

    friend bool operator==(const KnobSnapshot&, const KnobSnapshot&) = default;
};

}  // namespace zelkor::canvas
