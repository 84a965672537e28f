/*
 * Parses hex colour text and changes lightness through HSL. A colour is clamped to 0..1 and
 * converted to hue, saturation and lightness. Its lightness is moved, and the shared hsl_to_rgb
 * converts it back, with alpha passed through untouched.
 */
#include "zelkor/zelkor_canvas/theme_context/color_token.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "zelkor/zelkor_base/hex.h"
#include "zelkor/zelkor_base/hue.h"

namespace zelkor::canvas::view_tree::theme {
namespace {

// The two bytes of a pair for the error text; bytes that are not ASCII are shown escaped so
// that the message stays valid text.
std::string shown(std::string_view pair) {
    std::string out;
    for (char c : pair) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += fmt::format("\\x{:02X}", byte);
        }
    }
    return out;
}

// NaN is mapped to 0 before clamping, since std::clamp would hand a NaN back unchanged.
float clamp_unit(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

struct Hsl {
    float h;  // degrees
    float s;
    float l;
};

Hsl to_hsl(float r, float g, float b) {
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    float l = (max + min) / 2.0f;
    // A grey has no hue or saturation; returning early also avoids dividing by d = 0.
    if (max == min) return {0.0f, 0.0f, l};
    float d = max - min;
    float s = (max + min) <= 1.0f ? d / (max + min) : d / (2.0f - max - min);
    float h;
    if (max == r) {
        // Adding 6 when g < b keeps this sector's hue non-negative, so degrees land in 0..360.
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    } else if (max == g) {
        h = (b - r) / d + 2.0f;
    } else {
        h = (r - g) / d + 4.0f;
    }
    return {h * 60.0f, s, l};
}

ColorToken from_hsl(const Hsl& hsl, float alpha) {
    const base::Rgb c = base::hsl_to_rgb(hsl.h, hsl.s, hsl.l);
    return {clamp_unit(c.r), clamp_unit(c.g), clamp_unit(c.b), alpha};
}

}  // namespace

// Strips every leading '#', so "##FFFFFF" parses, and error texts show the text without them.
std::expected<ColorToken, std::string> ColorToken::from_hex(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Lengths count bytes, so six bytes of non-ASCII text pass this check and fail in the pair
    // loop instead.
    if (text.size() != 6 && text.size() != 8) {
        return std::unexpected("Invalid hex color: " + shown(text));
    }
    static constexpr const char* NAMES[] = {"red", "green", "blue", "alpha"};
    float channels[4] = {0, 0, 0, 1};
    // Three pairs for six digits, four for eight; alpha stays 1 when absent, and NAMES[i] names
    // the pair that failed.
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        std::string_view pair = text.substr(i * 2, 2);
        auto value = base::read_hex_pair(pair);
        if (!value) {
            return std::unexpected(fmt::format("Invalid {} component: {}", NAMES[i], shown(pair)));
        }
        channels[i] = static_cast<float>(*value) / 255.0f;
    }
    return ColorToken{channels[0], channels[1], channels[2], channels[3]};
}

ColorToken ColorToken::lighten(float amount) const {
    Hsl hsl = to_hsl(clamp_unit(r), clamp_unit(g), clamp_unit(b));
    // Positive amounts move lightness that fraction of the way to 1, negative ones that fraction
    // toward 0: l = 0.4 with 0.5 gives 0.7, with −0.5 gives 0.2.
    float l = amount >= 0.0f ? hsl.l + (1.0f - hsl.l) * amount : hsl.l + hsl.l * amount;
    hsl.l = clamp_unit(l);
    return from_hsl(hsl, a);
}

ColorToken ColorToken::darken(float amount) const {
    Hsl hsl = to_hsl(clamp_unit(r), clamp_unit(g), clamp_unit(b));
    // The mirror of lighten, so darken(−x) equals lighten(x); an amount of 0 leaves lightness as
    // it was.
    float l = amount > 0.0f ? hsl.l - hsl.l * amount : hsl.l - (1.0f - hsl.l) * amount;
    hsl.l = clamp_unit(l);
    return from_hsl(hsl, a);
}

}  // namespace zelkor::canvas::view_tree::theme
