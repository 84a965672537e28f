#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The view tree's colour record: four components nominally in 0..1.
namespace zelkor::canvas::view_tree::theme {

struct ColorToken {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // "#RRGGBB" or "#RRGGBBAA" (any number of leading '#'); malformed text is an error value
    // such as "Invalid hex color: FFF" or "Invalid red component: GG".
    static std::expected<ColorToken, std::string> from_hex(std::string_view text);

    // Lightness changes in HSL. The result is always opaque: the input alpha is dropped, which
    // the derived control colours rely on (a ghost button's hover is an opaque grey).
    ColorToken lighten(float amount) const;
    ColorToken darken(float amount) const;

    // The same colour with another alpha.
    ColorToken with_alpha(float alpha) const { return {r, g, b, alpha}; }

    friend bool operator==(const ColorToken&, const ColorToken&) = default;
};

// Reads two bytes of hex colour text as one channel, the way a standard unsigned base-16 parse
// does: one leading '+' is accepted ("+F" is 15), a '-' or any byte that is not an ASCII hex
// digit is not. Both colour records read their hex text through it, so they agree on every
// pair. `pair` must hold two bytes.
std::optional<unsigned> read_hex_pair(std::string_view pair);

inline constexpr ColorToken TRANSPARENT_TOKEN{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace zelkor::canvas::view_tree::theme
