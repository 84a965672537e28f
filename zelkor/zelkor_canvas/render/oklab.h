#pragma once

#include "zelkor/zelkor_canvas/render/color.h"

// Conversion between sRGB colours and the perceptual OKLab space (and its polar form OKLCH),
// where equal steps of lightness or chroma look like equal steps to the eye.
namespace zelkor::canvas {

struct Oklab {
    float l = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

// OKLCH: lightness, chroma and hue in degrees (0..360).
struct Oklch {
    float l = 0.0f;
    float c = 0.0f;
    float h = 0.0f;
};

// The colour's red, green and blue (sRGB-encoded) to OKLab, without clamping; alpha is ignored.
Oklab to_oklab(const Color& color);
// OKLab back to sRGB-encoded channels; the result is not clamped, alpha is 1.
Color from_oklab(const Oklab& lab);

Oklch to_oklch(const Oklab& lab);
Oklab from_oklch(const Oklch& lch);

}  // namespace zelkor::canvas
