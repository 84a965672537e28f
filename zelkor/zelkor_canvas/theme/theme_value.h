#pragma once

#include <cstdint>
#include <optional>

#include "zelkor/zelkor_canvas/draw/color.h"

// What a token derivation returns: one colour, or one number of a named kind.
namespace zelkor::canvas {

enum class ThemeValueKind : std::uint8_t {
    Color,
    Width,
    Radius,
    Spacing,
    Size,
    Opacity,
    Padding,
    Margin,
};

struct ThemeValue {
    ThemeValueKind kind = ThemeValueKind::Color;
    Color color;          // the payload of a Color value
    float number = 0.0f;  // the payload of every other kind

    static ThemeValue of_color(Color c) { return {ThemeValueKind::Color, c, 0.0f}; }
    static ThemeValue of(ThemeValueKind kind, float n) { return {kind, Color{}, n}; }

    bool is_color() const { return kind == ThemeValueKind::Color; }
    // A consumer that wants a colour accepts only a Color value.
    std::optional<Color> as_color() const {
        if (is_color()) return color;
        return std::nullopt;
    }
    // A consumer that wants a number accepts any of the numeric kinds.
    std::optional<float> as_number() const {
        if (is_color()) return std::nullopt;
        return number;
    }

    friend bool operator==(const ThemeValue& x, const ThemeValue& y) {
        return x.kind == y.kind && (x.is_color() ? x.color == y.color : x.number == y.number);
    }
};

}  // namespace zelkor::canvas
