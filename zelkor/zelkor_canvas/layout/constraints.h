#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "zelkor/zelkor_canvas/draw/geometry.h"

// The limits a parent imposes on a child and the space it offers, in logical pixels with 32-bit
// floats.
namespace zelkor::canvas {

// The marker of an unbounded maximum. Sizes drift through arithmetic (paddings are added and
// subtracted), so anything at or above UNBOUNDED_THRESHOLD counts as the marker.
inline constexpr float MAX_CONTENT = 1000000.0f;
inline constexpr float UNBOUNDED_THRESHOLD = 900000.0f;

// True for a size or maximum that stands for "no limit": the marker, anything above the
// threshold, infinity and NaN.
inline bool is_unbounded(float value) {
    return !std::isfinite(value) || value >= UNBOUNDED_THRESHOLD;
}

// Clamps into [min, max]; a NaN intermediate takes the nearer bound (NaN below gives min, a NaN
// after that gives max).
inline float clamp_into(float value, float min, float max) {
    const float v = std::isnan(value) ? min : (value < min ? min : value);
    return std::isnan(v) ? max : (max < v ? max : v);
}

struct Constraints {
    float min_width = 0.0f;
    float max_width = 0.0f;
    float min_height = 0.0f;
    float max_height = 0.0f;

    static Constraints tight(float width, float height) { return {width, width, height, height}; }
    bool width_is_tight() const { return min_width == max_width; }
    bool height_is_tight() const { return min_height == max_height; }

    friend bool operator==(const Constraints&, const Constraints&) = default;
};

std::string debug(const Constraints& constraints);

// The space offered to a view along one axis. The value of a non-definite space means nothing.
struct AvailableSpace {
    enum class Kind : std::uint32_t { Definite = 0, MinContent = 1, MaxContent = 2 };

    Kind kind = Kind::MaxContent;
    float value = 0.0f;

    static AvailableSpace definite(float value) { return {Kind::Definite, value}; }
    static AvailableSpace min_content() { return {Kind::MinContent, 0.0f}; }
    static AvailableSpace max_content() { return {Kind::MaxContent, 0.0f}; }

    // How a constraint maximum is offered: an unbounded one as max-content, any other as
    // definite space of that size.
    static AvailableSpace from_max(float max) {
        return is_unbounded(max) ? max_content() : definite(max);
    }

    bool is_definite() const { return kind == Kind::Definite; }

    // Same kind, and for definite space the same value: max-content spaces all match.
    bool matches(const AvailableSpace& other) const {
        return kind == other.kind && (kind != Kind::Definite || value == other.value);
    }
};

// One remembered measurement of a view within a layout pass.
struct MeasurementCacheEntry {
    AvailableSpace available_width;
    AvailableSpace available_height;
    Constraints constraints;
    Size size;
};

}  // namespace zelkor::canvas
