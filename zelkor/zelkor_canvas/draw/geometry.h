#pragma once

#include <fmt/core.h>

#include <string>
#include <type_traits>

// The one geometry vocabulary of the framework, in logical pixels: layout, clipping, hit
// testing, painting and the renderer all speak it. No invariants: negative or zero extents are
// kept as given, since callers use them as intermediate values.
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

// A rectangle given by its top-left corner and its extent, not by two corners. Placement code
// (menus, view effects) and diagnostic lines use this form.
struct Bounds {
    Point origin;
    Size size;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The same rectangle with flat fields: layout's bounds (relative to the parent's origin), clip
// rectangles and hit-test areas.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static Rect from(Point origin, Size size) {
        return {origin.x, origin.y, size.width, size.height};
    }
    static Rect from(const Bounds& bounds) { return from(bounds.origin, bounds.size); }

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    Bounds bounds() const { return {origin(), size()}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The text forms used in log lines: "Point { x: 10.0, y: 20.5 }", numbers in their shortest
// round-trip form with whole numbers written "10.0".
std::string to_string(const Point& point);
std::string to_string(const Size& size);
std::string to_string(const Bounds& bounds);
// "Rect { x: 0.0, y: 0.0, width: 10.0, height: 5.5 }"
std::string to_string(const Rect& rect);
std::string debug(const Point& point);
std::string debug(const Size& size);
std::string debug(const Bounds& bounds);
std::string debug(const Rect& rect);

}  // namespace zelkor::canvas

// Lets log lines write the records with "{}".
template <typename T>
requires std::is_same_v<T, zelkor::canvas::Point> || std::is_same_v<T, zelkor::canvas::Size> ||
    std::is_same_v<T, zelkor::canvas::Bounds> || std::is_same_v<T, zelkor::canvas::Rect>
struct fmt::formatter<T> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    auto format(const T& value, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", zelkor::canvas::to_string(value));
    }
};
