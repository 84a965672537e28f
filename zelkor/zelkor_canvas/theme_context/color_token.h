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

    // Lightness changes in HSL; alpha is kept, so a transparent colour stays transparent (a
    // ghost button's hover tint does not turn into an opaque block).
    ColorToken lighten(float amount) const;
    ColorToken darken(float amount) const;

    // The same colour with another alpha.
    ColorToken with_alpha(float alpha) const { return {r, g, b, alpha}; }

    friend bool operator==(const ColorToken&, const ColorToken&) = default;
};

inline constexpr ColorToken TRANSPARENT_TOKEN{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace zelkor::canvas::view_tree::theme
