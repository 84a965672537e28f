#pragma once

#include "zelkor/zelkor_canvas/render/color.h"

// Colour arithmetic of the theme engine, computed in OKLCH so that a step in lightness or a
// mix of two colours looks like the same visual step on every hue.
//
// All operations read sRGB-encoded colours, limit their amount or fraction to 0..1 (the hue
// shift excepted), work on lightness, chroma and hue, convert back without gamut mapping and
// limit every channel of the result to 0..1. Colours pushed past the sRGB gamut are cut per
// channel, which can move the visible hue; that is the intended look, not an error.
//
// Single-precision throughout. One deliberate choice: a colour whose OKLab a and b are only
// float noise (a grey; chroma below 1e-6) is read with a = b = 0, so its hue is exactly 0.
// Without it the hue of a grey would be whatever the rounding of the matrices gives, and
// blending a grey toward a vivid colour would swing through an arbitrary hue.
namespace zelkor::canvas {

// OKLCH of a colour as the theme engine uses it: L limited to 0..1, C >= 0, h in degrees.
struct ThemeLch {
    float l = 0.0f;
    float c = 0.0f;
    float h = 0.0f;
};

ThemeLch lch_of(const Color& color);
// Back to sRGB with the given alpha; all four channels limited to 0..1.
Color color_from_lch(const ThemeLch& lch, float alpha);

// Mix toward `other` by `t`: lightness, chroma and alpha linearly, hue along the shorter arc.
Color blend(const Color& color, const Color& other, float t);
// L * (1 - amount).
Color darken(const Color& color, float amount);
// L + (1 - L) * amount.
Color lighten(const Color& color, float amount);
// Chroma moves toward 0.4 (down toward it when higher).
Color saturate(const Color& color, float amount);
// C * (1 - amount); 1 gives the grey of the same lightness.
Color desaturate(const Color& color, float amount);
// Turns the hue by any number of degrees.
Color shift_hue(const Color& color, float degrees);
// Only the hue moves, the short way toward the target's hue.
Color bend_toward(const Color& color, const Color& target, float amount);
// The OKLab lightness limited to 0..1 (perceptual, not the web's relative luminance).
float luminance(const Color& color);
// Opaque black on a colour lighter than 0.5, otherwise opaque white.
Color contrast_color(const Color& color);

// The red, green and blue of a colour with another alpha (not limited).
inline Color with_alpha(const Color& color, float alpha) {
    return {color.r, color.g, color.b, alpha};
}

inline float clamp01(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

}  // namespace zelkor::canvas
