/*
 * Converts sRGB to OKLab to OKLCH and back. lch_of goes through a small per-thread cache. The lch
 * steps change lightness, chroma or hue on values already read. The Color-level wrappers clamp
 * their amounts, read the colour, apply one step and write it back through color_from_lch, which
 * clamps every channel.
 */
#include "zelkor/zelkor_canvas/draw/color_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zelkor::canvas {
namespace {

constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr float RADIANS_PER_DEGREE = std::numbers::pi_v<float> / 180.0f;
// Chroma below this is treated as grey.
constexpr float ACHROMATIC = 1e-6f;

// Uses a linear segment near black and a 2.4 power above it.
float srgb_to_linear(float x) {
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float x) {
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

// floor keeps the result in 0..360 for negative input too: -30 gives 330 and 725 gives 5.
float reduce_hue(float h) {
    return h - std::floor(h / 360.0f) * 360.0f;
}

// fmod keeps the sign of its input, so a negative remainder is moved up by 360.
float wrap_hue(float h) {
    float r = std::fmod(h, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

Oklch compute_lch(const Color& color) {
    Oklab lab = to_oklab(color);
    float c = std::hypot(lab.a, lab.b);
    if (c < ACHROMATIC) {
        lab.a = 0.0f;
        lab.b = 0.0f;
        c = 0.0f;
    }
    // atan2 of the negated pair plus pi gives the angle in 0..360 with greys at exactly 0.
    float h = (std::atan2(-lab.b, -lab.a) + std::numbers::pi_v<float>)*DEGREES_PER_RADIAN;
    // Only lightness is clamped; chroma and hue come straight from a and b.
    return {clamp01(lab.l), c, h};
}

// The conversion to OKLCH dominates every colour operation, and a theme resolution keeps
// converting the same few colours (the anchors, fixed canonical colours). A small per-thread
// table of recent conversions, keyed by the exact red, green and blue bits, returns them
// without recomputing; results are bit-identical either way.
struct LchCacheEntry {
    bool used = false;
    std::uint32_t r = 0, g = 0, b = 0;
    Oklch lch;
};
// The table has 64 slots, one per hash index, so a new colour whose hash lands in a taken slot
// evicts the colour stored there.
constexpr std::size_t LCH_CACHE_SIZE = 64;
thread_local std::array<LchCacheEntry, LCH_CACHE_SIZE> lch_cache;

}  // namespace

// Linearises each channel, mixes the three, takes cube roots, then mixes again into L, a and b.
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

// Reverses to_oklab, with cubes in place of cube roots. Out-of-gamut values can come out negative;
// these take the linear branch of linear_to_srgb, so pow never sees a negative.
Color from_oklab(const Oklab& lab) {
    float l = lab.l + 0.39633778f * lab.a + 0.21580376f * lab.b;
    float m = lab.l - 0.105561346f * lab.a - 0.06385417f * lab.b;
    float s = lab.l - 0.08948418f * lab.a - 1.2914855f * lab.b;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    float r = 4.0767417f * l - 3.3077116f * m + 0.23096994f * s;
    float g = -1.268438f * l + 2.6097574f * m - 0.34131938f * s;
    float b = -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s;
    return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), 1.0f};
}

// The key is the exact float bits, so 0.0 and -0.0 fill separate slots. Alpha is not part of the
// key because it never affects the reading.
Oklch lch_of(const Color& color) {
    const auto r = std::bit_cast<std::uint32_t>(color.r);
    const auto g = std::bit_cast<std::uint32_t>(color.g);
    const auto b = std::bit_cast<std::uint32_t>(color.b);
    std::uint32_t h =
        r * 0x9E3779B1u ^ (g + 0x7F4A7C15u) * 0x85EBCA77u ^ (b + 0x165667B1u) * 0xC2B2AE3Du;
    LchCacheEntry& entry = lch_cache[(h ^ (h >> 15)) % LCH_CACHE_SIZE];
    // The used flag stops an unfilled slot from matching a colour whose bits are all zero.
    if (entry.used && entry.r == r && entry.g == g && entry.b == b) return entry.lch;
    Oklch lch = compute_lch(color);
    entry = {true, r, g, b, lch};
    return lch;
}

Color color_from_lch(const Oklch& lch, float alpha) {
    // Negative chroma, which a desaturate step with an amount above 1 can produce, is read as
    // grey.
    float c = lch.c < 0.0f ? 0.0f : lch.c;
    float h = lch.h * RADIANS_PER_DEGREE;
    Color rgb = from_oklab({lch.l, c * std::cos(h), c * std::sin(h)});
    return {clamp01(rgb.r), clamp01(rgb.g), clamp01(rgb.b), clamp01(alpha)};
}

namespace lch {

// Room is the distance to 1 when lightening and L itself when the amount is negative. L 0.6 with
// 0.5 gives 0.8; with -0.5 it gives 0.3.
Oklch lighten(Oklch x, float amount) {
    const float room = amount >= 0.0f ? 1.0f - x.l : x.l;
    x.l = std::clamp(x.l + std::max(room, 0.0f) * amount, 0.0f, 1.0f);
    return x;
}

// This mirrors lighten. L 0.6 with 0.5 gives 0.3; with -0.5 it gives 0.8.
Oklch darken(Oklch x, float amount) {
    const float room = amount <= 0.0f ? 1.0f - x.l : x.l;
    x.l = std::clamp(x.l - std::max(room, 0.0f) * amount, 0.0f, 1.0f);
    return x;
}

Oklch saturate(Oklch x, float amount) {
    // This is not clamped. c 0.1 with 0.5 gives 0.25, and c 0.5 gives 0.45.
    x.c = x.c + (0.4f - x.c) * amount;
    return x;
}

Oklch desaturate(Oklch x, float amount) {
    x.c = x.c * (1.0f - amount);
    return x;
}

Oklch shift_hue(Oklch x, float degrees) {
    x.h = wrap_hue(reduce_hue(x.h) + degrees);
    return x;
}

// Turns a long-way difference into the short way. From 350 to 10, the raw -340 becomes +20.
float hue_delta(float from, float to) {
    float d = reduce_hue(to) - reduce_hue(from);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d < -180.0f) {
        d += 360.0f;
    }
    return d;
}

Oklch blend(Oklch x, Oklch target, float t) {
    t = clamp01(t);
    // From 350 toward 10 at t 0.5, this gives 350 + 10, which wraps to 0.
    const float h = wrap_hue(reduce_hue(x.h) + hue_delta(x.h, target.h) * t);
    return {x.l + (target.l - x.l) * t, x.c + (std::max(target.c, 0.0f) - x.c) * t, h};
}

}  // namespace lch

// Alpha is blended linearly between the two clamped alphas.
Color blend(const Color& color, const Color& other, float t) {
    t = clamp01(t);
    const float a1 = clamp01(color.a);
    const float a2 = clamp01(other.a);
    return color_from_lch(lch::blend(lch_of(color), lch_of(other), t), a1 + (a2 - a1) * t);
}

Color darken(const Color& color, float amount) {
    // The amount is clamped here, unlike in ColorDerivation; alpha passes through and is clamped
    // on write.
    return color_from_lch(lch::darken(lch_of(color), clamp01(amount)), color.a);
}

Color lighten(const Color& color, float amount) {
    return color_from_lch(lch::lighten(lch_of(color), clamp01(amount)), color.a);
}

Color saturate(const Color& color, float amount) {
    return color_from_lch(lch::saturate(lch_of(color), clamp01(amount)), color.a);
}

Color desaturate(const Color& color, float amount) {
    return color_from_lch(lch::desaturate(lch_of(color), clamp01(amount)), color.a);
}

Color shift_hue(const Color& color, float degrees) {
    return color_from_lch(lch::shift_hue(lch_of(color), degrees), color.a);
}

Color bend_toward(const Color& color, const Color& target, float amount) {
    Oklch x = lch_of(color);
    // x.h is not reduced first; wrap_hue brings the sum back into 0..360.
    x.h = wrap_hue(x.h + clamp01(amount) * lch::hue_delta(x.h, lch_of(target).h));
    return color_from_lch(x, color.a);
}

float luminance(const Color& color) {
    return clamp01(to_oklab(color).l);
}

Color contrast_color(const Color& color) {
    // A lightness of exactly 0.5 gets white.
    return luminance(color) > 0.5f ? Color{0.0f, 0.0f, 0.0f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace zelkor::canvas
