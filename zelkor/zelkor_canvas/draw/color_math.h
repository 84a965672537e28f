#pragma once

#include "zelkor/zelkor_canvas/draw/color.h"

// The colour arithmetic of the framework, in one place: computed in OKLCH so that a step in
// lightness or a mix of two colours looks like the same visual step on every hue. The theme
// engine's operations on `Color` and the renderer's `ColorDerivation` recipes are both written
// with the steps below, so they read colours the same way and agree wherever their amounts
// do.
//
// Reading a colour: sRGB-encoded red, green and blue to OKLab, then to lightness (limited to
// 0..1), chroma and hue in degrees; alpha never enters. A colour whose OKLab a and b are only
// float noise (a grey; chroma below 1e-6) is read with a = b = 0, so its hue is exactly 0.
// Without that the hue of a grey would be whatever the rounding of the matrices gives, and
// saturating or blending a grey would swing through an arbitrary hue.
//
// Writing a colour: back to sRGB without gamut mapping, every channel limited to 0..1. Colours
// pushed past the gamut are cut per channel, which can move the visible hue; that is the
// intended look, not an error. Single precision throughout.
namespace zelkor::canvas {

// OKLab: lightness and the two opponent axes.
struct Oklab {
    float l = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

// OKLCH: lightness, chroma and hue in degrees.
struct Oklch {
    float l = 0.0f;
    float c = 0.0f;
    float h = 0.0f;
};

// The colour's red, green and blue to OKLab, without clamping.
Oklab to_oklab(const Color& color);
// OKLab back to sRGB-encoded channels; not clamped, alpha 1.
Color from_oklab(const Oklab& lab);

// A colour read as described above: L in 0..1, C >= 0, h in 0..360.
Oklch lch_of(const Color& color);
// Back to sRGB with the given alpha; all four channels limited to 0..1.
Color color_from_lch(const Oklch& lch, float alpha);

// The steps, on values already read. Amounts are taken as given: a negative lightening
// darkens and a negative darkening lightens, always staying within 0..1.
namespace lch {

Oklch lighten(Oklch x, float amount);
Oklch darken(Oklch x, float amount);
// Chroma moves toward 0.4 by the amount (down toward it when higher).
Oklch saturate(Oklch x, float amount);
Oklch desaturate(Oklch x, float amount);
Oklch shift_hue(Oklch x, float degrees);
// Lightness and chroma move linearly toward the target, hue along the shorter arc.
Oklch blend(Oklch x, Oklch target, float t);
// The short-way hue difference from one hue to another, in -180..180.
float hue_delta(float from, float to);

}  // namespace lch

// The theme engine's operations: amounts and fractions limited to 0..1 (the hue shift
// excepted); alpha kept unless said otherwise.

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
