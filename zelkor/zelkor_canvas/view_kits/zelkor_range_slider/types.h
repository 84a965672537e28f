#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"

// The look of a range slider and its tick marks, and how dragging snaps to them.
namespace zelkor::range_slider {

using canvas::Color;

// Where tick marks are. Interval ticks stand at every multiple of the interval inside the
// range; custom ticks at the listed values that lie inside it.
struct TickPlacement {
    enum class Kind : std::uint8_t { None = 0, Interval = 1, Custom = 2 };

    Kind kind = Kind::None;
    float interval = 0.0f;
    std::vector<float> values;

    static TickPlacement none() { return {}; }
    static TickPlacement every(float interval) { return {Kind::Interval, interval, {}}; }
    static TickPlacement custom(std::vector<float> values) {
        return {Kind::Custom, 0.0f, std::move(values)};
    }

    // At most this many interval ticks: a tiny interval over a wide range would otherwise make
    // millions of marks no one can tell apart.
    static constexpr std::size_t MAX_INTERVAL_TICKS = 1000;

    // The tick values in [min, max], in order. Interval ticks are k × interval, so no error
    // accumulates along the range and the tick at the far end is not lost to rounding.
    std::vector<float> tick_positions(float min, float max) const;

    friend bool operator==(const TickPlacement&, const TickPlacement&) = default;
};

struct TickSnap {
    enum class Kind : std::uint8_t { None = 0, Nearest = 1, WithinDistance = 2 };

    Kind kind = Kind::None;
    float distance = 0.0f;  // value units, for WithinDistance

    static TickSnap none() { return {}; }
    static TickSnap nearest() { return {Kind::Nearest, 0.0f}; }
    static TickSnap within(float distance) { return {Kind::WithinDistance, distance}; }

    friend bool operator==(const TickSnap&, const TickSnap&) = default;
};

enum class TickPosition : std::uint8_t { Above = 0, Below = 1, Both = 2 };

struct TickConfig {
    TickPlacement placement;
    TickSnap snap;
    Color color{0.5f, 0.5f, 0.5f, 1.0f};
    float tick_width = 1.0f;
    float tick_length = 6.0f;
    TickPosition position = TickPosition::Below;

    friend bool operator==(const TickConfig&, const TickConfig&) = default;
};

// The whole track in one colour, or a filled part from the left end to the thumb centre over
// the track colour.
struct TrackFill {
    enum class Kind : std::uint8_t { Solid = 0, Progress = 1 };

    Kind kind = Kind::Solid;
    Color color{0.9f, 0.9f, 0.9f, 1.0f};  // Solid: the track; Progress: the filled part
    Color track{0.9f, 0.9f, 0.9f, 1.0f};  // Progress: the track underneath

    static TrackFill solid(Color color) { return {Kind::Solid, color, color}; }
    static TrackFill progress(Color filled, Color track) { return {Kind::Progress, filled, track}; }

    friend bool operator==(const TrackFill&, const TrackFill&) = default;
};

// A filled thumb without border, or a transparent one with a border.
struct ThumbFill {
    enum class Kind : std::uint8_t { Solid = 0, Outline = 1 };

    Kind kind = Kind::Solid;
    Color color{0.3f, 0.5f, 0.8f, 1.0f};
    float border_width = 0.0f;

    static ThumbFill solid(Color color) { return {Kind::Solid, color, 0.0f}; }
    static ThumbFill outline(float border_width, Color color) {
        return {Kind::Outline, color, border_width};
    }

    friend bool operator==(const ThumbFill&, const ThumbFill&) = default;
};

struct CornerRadiusSpec {
    enum class Kind : std::uint8_t { Pixels = 0, Round = 1, Fraction = 2 };

    Kind kind = Kind::Round;
    float value = 0.0f;

    static CornerRadiusSpec pixels(float radius) { return {Kind::Pixels, radius}; }
    static CornerRadiusSpec round() { return {Kind::Round, 0.0f}; }
    // A share of the thumb size, clamped to [0, 0.5].
    static CornerRadiusSpec fraction(float share) { return {Kind::Fraction, share}; }

    float resolve(float thumb_size) const;

    friend bool operator==(const CornerRadiusSpec&, const CornerRadiusSpec&) = default;
};

}  // namespace zelkor::range_slider
