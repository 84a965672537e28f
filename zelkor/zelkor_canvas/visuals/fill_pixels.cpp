/*
 * Turns fills into RGBA pixel buffers: four bytes per pixel (R, G, B, A), rows top to bottom.
 * `sample_gradient` maps a position t in [0, 1] to a colour for each gradient kind, and the
 * gradient generators call it once per pixel. The checkerboard, colour-preview and alpha-gradient
 * generators all go through `fill_checkered`. Each takes a `PixelRegion` whose x and y are in the
 * full image's pixel grid, so a tile's cells and ramp line up with its neighbours. The overloads
 * taking width and height build the region covering the whole image.
 */
#include "zelkor/zelkor_canvas/visuals/fill_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>

#include "zelkor/zelkor_base/hue.h"

namespace zelkor::canvas::fill_pixels {
namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// Stops closer than this make a hard edge: the lower stop's colour, without dividing by ~0.
constexpr float MIN_STOP_SPAN = 0.000001f;

// Negatives and NaN become 0 and values above 1 become 1, so callers may pass a t that falls
// outside the box.
float clamp_unit(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN included
    return t < 1.0f ? t : 1.0f;
}

// Each channel is clamped to [0, 1] and alpha is forced to 1, so HSV and HSL ramps are always
// opaque.
Color clamped(float r, float g, float b) {
    return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f), 1.0f};
}

// HSV is built from chroma = saturation × value, with every channel raised by m = value − chroma.
Color hsv(float hue, float saturation, float value) {
    const float chroma = saturation * value;
    const base::Rgb c = base::hue_chroma(hue, chroma);
    const float m = value - chroma;
    return clamped(c.r + m, c.g + m, c.b + m);
}

Color hsl(float hue, float saturation, float lightness) {
    const base::Rgb c = base::hsl_to_rgb(hue, saturation, lightness);
    return clamped(c.r, c.g, c.b);
}

Color lerp(const Color& lo, const Color& hi, float f) {
    return {lo.r + f * (hi.r - lo.r), lo.g + f * (hi.g - lo.g), lo.b + f * (hi.b - lo.b),
            lo.a + f * (hi.a - lo.a)};
}

// Stops must be sorted by position, because the binary search depends on it. With no stops the
// result is opaque black. With one stop, or t at or beyond either end, the result is that end's
// colour.
Color sample_linear(const std::vector<GradientStop>& stops, float t) {
    if (stops.empty()) return {0.0f, 0.0f, 0.0f, 1.0f};
    if (stops.size() == 1) return stops.front().color;
    if (t <= stops.front().position) return stops.front().color;
    if (t >= stops.back().position) return stops.back().color;
    std::size_t lo = 0;
    std::size_t hi = stops.size() - 1;
    // The search keeps stops[lo].position ≤ t < stops[hi].position. With stops at 0, 0.5 and 1 and
    // t = 0.75: mid = 1 gives lo = 1, hi = 2, span 0.5 and f = 0.5, halfway between the last two
    // colours.
    while (hi - lo > 1) {
        std::size_t mid = (lo + hi) / 2;
        if (t >= stops[mid].position) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    float span = stops[hi].position - stops[lo].position;
    // Stops sharing a position give span 0, so f = 0 returns the lower stop's colour and no
    // division happens.
    float f = std::abs(span) < MIN_STOP_SPAN ? 0.0f : (t - stops[lo].position) / span;
    return lerp(stops[lo].color, stops[hi].color, f);
}

// `index` counts pixels, not bytes, and the buffer must already hold at least index + 1 pixels.
void put(std::vector<std::uint8_t>& pixels, std::size_t index, const Color& c) {
    std::uint8_t* p = pixels.data() + index * 4;
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

// Width is widened to size_t before multiplying, so large images do not wrap the 32-bit product.
std::vector<std::uint8_t> zeroed(std::uint32_t width, std::uint32_t height) {
    return std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0);
}

// The checker pattern only ever shows two kinds of row: those whose cell row is even and those
// whose cell row is odd. Both are built once and copied down the image, so a large pattern
// costs two rows of colour work plus a memory copy per row.
template <typename ColorAt>
std::vector<std::uint8_t> fill_checkered(const PixelRegion& region, std::uint32_t cell,
                                         ColorAt color_at) {
    // A cell size of 0 is treated as 1, which keeps the divisions below defined.
    cell = std::max(cell, 1u);
    std::vector<std::uint8_t> pixels = zeroed(region.width, region.height);
    if (region.width == 0 || region.height == 0) return pixels;
    const std::size_t row_bytes = std::size_t{region.width} * 4;
    std::vector<std::uint8_t> rows[2];
    for (int parity = 0; parity < 2; ++parity) {
        rows[parity] = zeroed(region.width, 1);
        for (std::uint32_t i = 0; i < region.width; ++i) {
            // x is the absolute column, so a tile starting mid-image continues its neighbour's
            // cells.
            std::uint32_t x = region.x + i;
            // Colour B on odd cells (cells along x plus cells along y), A on even ones.
            bool odd = (((x / cell) + static_cast<std::uint32_t>(parity)) & 1u) != 0;
            put(rows[parity], i, color_at(x, odd));
        }
    }
    for (std::uint32_t j = 0; j < region.height; ++j) {
        // Parity comes from the absolute row. With cell 8, region.y 16 and j 3, row 19 is in cell
        // row 2, which is even, so rows[0] is copied.
        const std::vector<std::uint8_t>& row = rows[((region.y + j) / cell) & 1u];
        std::copy_n(row.begin(), row_bytes,
                    pixels.begin() + static_cast<std::ptrdiff_t>(j * row_bytes));
    }
    return pixels;
}

// The checker colour with the colour laid over it by alpha a; opaque.
Color over_checker(const Color& checker, const Color& color, float a) {
    // Standard "over" blending: a = 0 gives the checker colour, a = 1 gives the colour, and the
    // result is always opaque.
    return {checker.r * (1.0f - a) + color.r * a, checker.g * (1.0f - a) + color.g * a,
            checker.b * (1.0f - a) + color.b * a, 1.0f};
}

}  // namespace

// The scaled value is truncated, not rounded: 0.5 becomes 127.5 and then 127.
std::uint8_t to_byte(float channel) {
    float scaled = channel * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // NaN included
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

Color sample_gradient(const Gradient& gradient, float t) {
    // Clamping here means every kind sees t within [0, 1].
    t = clamp_unit(t);
    return std::visit(
        [t](const auto& kind) -> Color {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Gradient::Linear>) {
                return sample_linear(kind.stops, t);
            } else if constexpr (std::is_same_v<K, Gradient::Hue>) {
                // t = 0 and t = 1 both land on the same point of the hue circle, 0 and 360
                // degrees.
                return hsv(t * 360.0f, kind.saturation, kind.value);
            } else if constexpr (std::is_same_v<K, Gradient::Saturation>) {
                return hsv(kind.hue, t, kind.value);
            } else if constexpr (std::is_same_v<K, Gradient::Value>) {
                return hsv(kind.hue, kind.saturation, t);
            } else if constexpr (std::is_same_v<K, Gradient::Lightness>) {
                return hsl(kind.hue, kind.saturation, t);
            } else if constexpr (std::is_same_v<K, Gradient::Channel>) {
                switch (kind.channel) {
                    case GradientChannel::Red:
                        return {t, kind.first_other, kind.second_other, 1.0f};
                    case GradientChannel::Green:
                        return {kind.first_other, t, kind.second_other, 1.0f};
                    // Blue and any other channel value take this branch.
                    default:
                        return {kind.first_other, kind.second_other, t, 1.0f};
                }
            } else {
                // Any remaining kind keeps its colour and uses t as its alpha.
                return {kind.color.r, kind.color.g, kind.color.b, t};
            }
        },
        gradient.kind());
}

std::vector<std::uint8_t> generate_gradient_1d(std::uint32_t n, const Gradient& gradient) {
    std::vector<std::uint8_t> pixels = zeroed(n, 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        // A single pixel samples the middle of the ramp. For n = 3 the samples are t = 0, 0.5 and
        // 1.
        float t = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        put(pixels, i, sample_gradient(gradient, t));
    }
    return pixels;
}

std::vector<std::uint8_t> generate_gradient_2d(std::uint32_t width, std::uint32_t height,
                                               const Gradient& gradient) {
    float cos_theta = 1.0f;
    float sin_theta = 0.0f;
    if (const auto* linear = gradient.as<Gradient::Linear>()) {
        float theta = linear->angle * DEGREES_TO_RADIANS;
        cos_theta = std::cos(theta);
        sin_theta = std::sin(theta);
    }
    // The half-length of the gradient line, in normalised units, is half the box's extent
    // along the direction: 0.5 × (|cos| + |sin|), never below 0.5. Projecting each pixel's
    // offset from the centre onto the direction and dividing by the full length puts the two
    // extreme corners at t = 0 and t = 1 for every angle, the negative directions included.
    float length = std::abs(cos_theta) + std::abs(sin_theta);
    // The sum of |cos| and |sin| is at least 1 for any finite angle, so this guard only catches
    // NaN.
    if (!(length > 0.0f)) length = 1.0f;
    std::vector<std::uint8_t> pixels = zeroed(width, height);
    std::size_t index = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        float yn = height < 2 ? 0.5f : static_cast<float>(y) / static_cast<float>(height - 1);
        for (std::uint32_t x = 0; x < width; ++x) {
            float xn = width < 2 ? 0.5f : static_cast<float>(x) / static_cast<float>(width - 1);
            // At angle 0, t = xn. At 45 degrees, cos = sin ≈ 0.707 and length ≈ 1.414, so pixel
            // (0, 0) gets t = 0.5 − 0.707 / 1.414 = 0.
            float t = 0.5f + ((xn - 0.5f) * cos_theta + (yn - 0.5f) * sin_theta) / length;
            put(pixels, index++, sample_gradient(gradient, t));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> generate_checkerboard(std::uint32_t width, std::uint32_t height,
                                                std::uint32_t cell, Color a, Color b) {
    return generate_checkerboard(PixelRegion{0, 0, width, height}, cell, a, b);
}

std::vector<std::uint8_t> generate_checkerboard(const PixelRegion& region, std::uint32_t cell,
                                                Color a, Color b) {
    return fill_checkered(region, cell,
                          [&](std::uint32_t, bool odd) -> const Color& { return odd ? b : a; });
}

std::vector<std::uint8_t> generate_alpha_composite(std::uint32_t width, std::uint32_t height,
                                                   Color checker_a, Color checker_b,
                                                   std::uint32_t cell, Color color) {
    return generate_alpha_composite(PixelRegion{0, 0, width, height}, checker_a, checker_b, cell,
                                    color);
}

std::vector<std::uint8_t> generate_alpha_composite(const PixelRegion& region, Color checker_a,
                                                   Color checker_b, std::uint32_t cell,
                                                   Color color) {
    // The preview blends by the colour's own alpha, so a fully transparent colour shows the bare
    // checkerboard.
    return fill_checkered(region, cell, [&](std::uint32_t, bool odd) {
        return over_checker(odd ? checker_b : checker_a, color, color.a);
    });
}

std::vector<std::uint8_t> generate_alpha_gradient_2d(std::uint32_t width, std::uint32_t height,
                                                     Color color, std::uint32_t cell,
                                                     Color checker_a, Color checker_b) {
    return generate_alpha_gradient_2d(width, PixelRegion{0, 0, width, height}, color, cell,
                                      checker_a, checker_b);
}

std::vector<std::uint8_t> generate_alpha_gradient_2d(std::uint32_t full_width,
                                                     const PixelRegion& region, Color color,
                                                     std::uint32_t cell, Color checker_a,
                                                     Color checker_b) {
    return fill_checkered(region, cell, [&](std::uint32_t x, bool odd) {
        // Alpha ramps across the whole image width from the absolute column, not across the tile.
        // With full_width 5, column 2 gets alpha 0.5 whichever tile holds it.
        float a =
            full_width < 2 ? 0.5f : static_cast<float>(x) / static_cast<float>(full_width - 1);
        return over_checker(odd ? checker_b : checker_a, color, a);
    });
}

}  // namespace zelkor::canvas::fill_pixels
