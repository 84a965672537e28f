#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"

// Colour ramps that fill a box: a linear ramp through colour stops, or one of the sweeps that
// colour pickers show along a slider track (hue, saturation, value, lightness, one RGB channel,
// alpha over a checkerboard). Every kind maps a parameter t in 0..1 to a colour; how t runs
// across the box is up to the painter.
namespace zelkor::canvas {

struct GradientStop {
    Color color;
    float position = 0.0f;  // 0..1 along the ramp; stops are expected in ascending order
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Which RGB channel a channel sweep varies.
enum class GradientChannel : std::uint8_t {
    Red = 0,
    Green = 1,
    Blue = 2,
};

class Gradient {
public:
    // Angle 0 runs left to right, 90 top to bottom, 180 right to left, 270 bottom to top.
    struct Linear {
        float angle = 0.0f;  // degrees
        std::vector<GradientStop> stops;
        friend bool operator==(const Linear&, const Linear&) = default;
    };
    // HSV with hue t × 360.
    struct Hue {
        float saturation = 1.0f;
        float value = 1.0f;
        friend bool operator==(const Hue&, const Hue&) = default;
    };
    // HSV with saturation t.
    struct Saturation {
        float hue = 0.0f;  // degrees
        float value = 1.0f;
        friend bool operator==(const Saturation&, const Saturation&) = default;
    };
    // HSV with value t.
    struct Value {
        float hue = 0.0f;
        float saturation = 1.0f;
        friend bool operator==(const Value&, const Value&) = default;
    };
    // HSL with lightness t.
    struct Lightness {
        float hue = 0.0f;
        float saturation = 1.0f;
        friend bool operator==(const Lightness&, const Lightness&) = default;
    };
    // The chosen channel is t; the other two keep their values, given in red-green-blue order
    // (for a green sweep: red, then blue).
    struct Channel {
        GradientChannel channel = GradientChannel::Red;
        float first_other = 0.0f;
        float second_other = 0.0f;
        friend bool operator==(const Channel&, const Channel&) = default;
    };
    // The colour's red, green and blue with alpha t, previewed over a checkerboard.
    struct Alpha {
        std::uint32_t cell_size = 8;  // checker cell, pixels
        Color color;                  // its alpha is not used
        Color checker_a{1.0f, 1.0f, 1.0f, 1.0f};
        Color checker_b{0.8f, 0.8f, 0.8f, 1.0f};
        friend bool operator==(const Alpha&, const Alpha&) = default;
    };

    using Kind = std::variant<Linear, Hue, Saturation, Value, Lightness, Channel, Alpha>;

    Gradient() = default;
    // Every kind is a gradient: `Gradient g = Gradient::Hue{1, 1};`.
    template <typename K>
    requires std::is_constructible_v<Kind, K&&> Gradient(K&& kind)  // NOLINT
        : kind_(std::forward<K>(kind)) {}

    static Gradient linear(float angle, std::vector<GradientStop> stops) {
        return Linear{angle, std::move(stops)};
    }

    const Kind& kind() const { return kind_; }
    template <typename K>
    const K* as() const {
        return std::get_if<K>(&kind_);
    }

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    Kind kind_;
};

}  // namespace zelkor::canvas
