/*
 * Theme colour operations in OKLCH: each one reads lightness, chroma and hue through lch_of,
 * changes one of them or mixes two colours, and rebuilds RGB with color_from_lch, which clamps
 * every channel to 0..1. lch_of puts a per-thread table of 64 recent conversions in front of the
 * OKLab conversion. Hues are in degrees; reduce_hue and wrap_hue bring them into 0..360, and
 * hue_delta picks the shorter way round.
 */
#include "zelkor/zelkor_canvas/theme/color_math.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "zelkor/zelkor_canvas/render/oklab.h"

namespace zelkor::canvas {
namespace {

constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr float RADIANS_PER_DEGREE = std::numbers::pi_v<float> / 180.0f;
// Chroma below this counts as grey: a and b are zeroed, so rounding noise gives a grey no hue.
constexpr float ACHROMATIC = 1e-6f;

float reduce_hue(float h) {
    return h - std::floor(h / 360.0f) * 360.0f;
}

float wrap_hue(float h) {
    float r = std::fmod(h, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

// The short-way difference from h1 to h2, in -180..180.
float hue_delta(float h1, float h2) {
    float d = reduce_hue(h2) - reduce_hue(h1);
    // Example: from 350 to 10 the raw difference is -340, which becomes +20.
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d < -180.0f) {
        d += 360.0f;
    }
    return d;
}

Color clamped(Color c) {
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

// The conversion to OKLCH dominates every colour operation, and a resolution keeps converting
// the same few colours (the anchors, fixed canonical colours). A small per-thread table of
// recent conversions, keyed by the exact red, green and blue bits, returns them without
// recomputing; results are bit-identical either way.
struct LchCacheEntry {
    bool used = false;
    std::uint32_t r = 0, g = 0, b = 0;
    ThemeLch lch;
};
constexpr std::size_t LCH_CACHE_SIZE = 64;
thread_local std::array<LchCacheEntry, LCH_CACHE_SIZE> lch_cache;

ThemeLch compute_lch(const Color& color);

}  // namespace

ThemeLch lch_of(const Color& color) {
    const auto r = std::bit_cast<std::uint32_t>(color.r);
    const auto g = std::bit_cast<std::uint32_t>(color.g);
    const auto b = std::bit_cast<std::uint32_t>(color.b);
    std::uint32_t h =
        r * 0x9E3779B1u ^ (g + 0x7F4A7C15u) * 0x85EBCA77u ^ (b + 0x165667B1u) * 0xC2B2AE3Du;
    // Each slot holds one colour, so another colour landing on the same slot replaces it. Keys are
    // exact bits, so 0.0 and -0.0 miss each other.
    LchCacheEntry& entry = lch_cache[(h ^ (h >> 15)) % LCH_CACHE_SIZE];
    if (entry.used && entry.r == r && entry.g == g && entry.b == b) return entry.lch;
    ThemeLch lch = compute_lch(color);
    entry = {true, r, g, b, lch};
    return lch;
}

namespace {

ThemeLch compute_lch(const Color& color) {
    Oklab lab = to_oklab(color);
    float c = std::hypot(lab.a, lab.b);
    if (c < ACHROMATIC) {
        lab.a = 0.0f;
        lab.b = 0.0f;
        c = 0.0f;
    }
    // atan2 of the negated pair plus pi gives the angle in 0..360 with greys at exactly 0.
    float h = (std::atan2(-lab.b, -lab.a) + std::numbers::pi_v<float>)*DEGREES_PER_RADIAN;
    // Lightness is clamped to 0..1, while chroma is left as computed.
    return {clamp01(lab.l), c, h};
}

}  // namespace

Color color_from_lch(const ThemeLch& lch, float alpha) {
    // Negative chroma is read as grey. The final clamp then clips out-of-gamut channels one by
    // one.
    float c = lch.c < 0.0f ? 0.0f : lch.c;
    float h = lch.h * RADIANS_PER_DEGREE;
    Color rgb = from_oklab({lch.l, c * std::cos(h), c * std::sin(h)});
    rgb.a = alpha;
    return clamped(rgb);
}

Color blend(const Color& color, const Color& other, float t) {
    t = clamp01(t);
    ThemeLch a = lch_of(color);
    ThemeLch b = lch_of(other);
    // Example: hues 350 and 10 at t = 0.5 go the short way: 350 + 20 × 0.5 = 360, which wraps to
    // 0.
    float h = wrap_hue(reduce_hue(a.h) + hue_delta(a.h, b.h) * t);
    float a1 = clamp01(color.a);
    float a2 = clamp01(other.a);
    // Alpha blends linearly between the two clamped alphas.
    return color_from_lch({a.l + (b.l - a.l) * t, a.c + (b.c - a.c) * t, h}, a1 + (a2 - a1) * t);
}

Color darken(const Color& color, float amount) {
    ThemeLch x = lch_of(color);
    x.l = x.l * (1.0f - clamp01(amount));
    return color_from_lch(x, color.a);
}

Color lighten(const Color& color, float amount) {
    ThemeLch x = lch_of(color);
    // Example: l = 0.6 with amount 0.5 becomes 0.8; darken would give 0.3.
    x.l = x.l + (1.0f - x.l) * clamp01(amount);
    return color_from_lch(x, color.a);
}

Color saturate(const Color& color, float amount) {
    ThemeLch x = lch_of(color);
    // Chroma moves toward 0.4 by the amount: 0.1 at amount 0.5 becomes 0.25, and chroma above 0.4
    // drops.
    x.c = x.c + clamp01(amount) * (0.4f - x.c);
    return color_from_lch(x, color.a);
}

Color desaturate(const Color& color, float amount) {
    ThemeLch x = lch_of(color);
    x.c = x.c * (1.0f - clamp01(amount));
    return color_from_lch(x, color.a);
}

Color shift_hue(const Color& color, float degrees) {
    ThemeLch x = lch_of(color);
    x.h = wrap_hue(reduce_hue(x.h) + degrees);
    return color_from_lch(x, color.a);
}

Color bend_toward(const Color& color, const Color& target, float amount) {
    ThemeLch x = lch_of(color);
    float d = hue_delta(x.h, lch_of(target).h);
    x.h = wrap_hue(x.h + clamp01(amount) * d);
    return color_from_lch(x, color.a);
}

float luminance(const Color& color) {
    return clamp01(to_oklab(color).l);
}

Color contrast_color(const Color& color) {
    // Opaque black when the colour's OKLab lightness is above 0.5, opaque white otherwise.
    return luminance(color) > 0.5f ? Color{0.0f, 0.0f, 0.0f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace zelkor::canvas
