#pragma once

#include <fmt/core.h>

#include <string>
#include <type_traits>

// Plain 2D geometry in logical pixels. No invariants: negative or zero extents are kept as
// given, since callers use them as intermediate values.
namespace zelkor::canvas {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle given by its top-left corner and its extent, not by two corners.
struct Bounds {
    Point origin;
    Size size;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The text forms used in log lines: "Point { x: 10.0, y: 20.5 }", numbers in their shortest
// round-trip form with whole numbers written "10.0".
std::string to_string(const Point& point);
std::string to_string(const Size& size);
std::string to_string(const Bounds& bounds);

}  // namespace zelkor::canvas

// Lets log lines write the records with "{}".
template <typename T>
requires std::is_same_v<T, zelkor::canvas::Point> || std::is_same_v<T, zelkor::canvas::Size> ||
    std::is_same_v<T, zelkor::canvas::Bounds>
struct fmt::formatter<T> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    auto format(const T& value, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", zelkor::canvas::to_string(value));
    }
};
