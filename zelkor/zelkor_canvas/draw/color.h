#pragma once

#include <string_view>

// The one colour record of the renderer: what render commands, backgrounds, borders, icons and
// theme tokens carry. Channels are straight (not premultiplied) and meant to lie in 0..1; the
// record itself never clamps, so arithmetic can overshoot and be clamped where it is used.
namespace zelkor::canvas {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // Parses "#RRGGBB" or "#RRGGBBAA" (any number of leading '#', digits in either case). It
    // never fails: a pair that does not read gives 0 (255 for alpha), and text of any other
    // length gives opaque magenta, the colour that makes an unresolved value stand out.
    static Color from_hex(std::string_view text);

    friend bool operator==(const Color&, const Color&) = default;
};

// Opaque magenta: what unusable hex text and unresolvable colour tokens turn into.
inline constexpr Color MISSING_COLOR{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color TRANSPARENT{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace zelkor::canvas
