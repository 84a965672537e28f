#pragma once

#include <optional>

// The services that only macOS offers (window appearance, display bounds by CoreGraphics),
// answered here by SDL where it can and otherwise by fixed fallback values. Callers read them
// once at start-up.
namespace zelkor::canvas::platform {

struct DisplayBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DisplayBounds&, const DisplayBounds&) = default;
};

// The primary display's bounds in points, from SDL; none when SDL has no display.
std::optional<DisplayBounds> main_display_bounds();

// Whether the system asks for a dark appearance. No desktop we run on reports one through
// SDL 2, so the fallback is false (light).
bool system_prefers_dark_appearance();

}  // namespace zelkor::canvas::platform
