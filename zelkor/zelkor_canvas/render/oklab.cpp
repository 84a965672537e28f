/*
 * Converts between sRGB-encoded colours and OKLab. to_oklab linearises each channel, mixes it
 * through one matrix, takes cube roots and mixes again. from_oklab undoes those steps in reverse
 * order. The OKLCH pair switches Lab's a and b to polar chroma and hue in degrees. Nothing is
 * clamped, so colours outside the gamut pass through as out-of-range values.
 */
#include "zelkor/zelkor_canvas/render/oklab.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelkor::canvas {
namespace {

float srgb_to_linear(float x) {
    // The sRGB transfer curve. Inputs at or below 0.04045, negatives included, take the linear
    // segment, so pow never sees a negative base.
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float x) {
    // Inverse curve. Values at or below 0.0031308, negatives included, stay on the linear segment,
    // so out-of-gamut results remain finite.
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

constexpr float DEGREES = 180.0f / std::numbers::pi_v<float>;

}  // namespace

Oklab to_oklab(const Color& color) {
    float r = srgb_to_linear(color.r);
    float g = srgb_to_linear(color.g);
    float b = srgb_to_linear(color.b);
    float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Color from_oklab(const Oklab& lab) {
    float l = lab.l + 0.39633778f * lab.a + 0.21580376f * lab.b;
    float m = lab.l - 0.105561346f * lab.a - 0.06385417f * lab.b;
    float s = lab.l - 0.08948418f * lab.a - 1.2914855f * lab.b;
    // Cubing reverses the cube roots taken in to_oklab.
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    float r = 4.0767417f * l - 3.3077116f * m + 0.23096994f * s;
    float g = -1.268438f * l + 2.6097574f * m - 0.34131938f * s;
    float b = -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s;
    return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), 1.0f};
}

Oklch to_oklch(const Oklab& lab) {
    float h = std::atan2(lab.b, lab.a) * DEGREES;
    // atan2 gives -180..180 degrees. Negative hues are shifted into 0..360, so -90 becomes 270.
    if (h < 0.0f) h += 360.0f;
    return {lab.l, std::sqrt(lab.a * lab.a + lab.b * lab.b), h};
}

Oklab from_oklch(const Oklch& lch) {
    // Negative chroma is treated as grey rather than as a flipped hue.
    float c = std::max(lch.c, 0.0f);
    float h = lch.h / DEGREES;
    return {lch.l, c * std::cos(h), c * std::sin(h)};
}

}  // namespace zelkor::canvas
