#pragma once

// Hue-based colour models (HSL and HSV) in plain channel values, shared by the theme's colour
// tokens and the background fills. Hues are degrees and wrap; a hue that is not finite counts
// as 0. Results are not clamped.
namespace zelkor::base {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// The channels of a hue at the given chroma, before the lightness or value offset is added.
Rgb hue_chroma(float hue, float chroma);

Rgb hsl_to_rgb(float hue, float saturation, float lightness);

}  // namespace zelkor::base
