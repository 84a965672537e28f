/*
 * Turns recorded render commands into one-line texts and image bytes into Rgba values, so tests
 * can compare whole command lists and single pixels with EXPECT_EQ. Floats go through fmt's
 * default formatting, which is shortest round-trip, so 1.0f prints as 1 and NaN as nan. The
 * expected strings in the tests are written in that form.
 */
#pragma once

#include <fmt/core.h>

#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"

// Recorded commands as short texts, so a test can state a whole command list in one table row.
namespace zelkor::canvas::test_support {

inline std::string text(const Color& c) {
    return fmt::format("({},{},{},{})", c.r, c.g, c.b, c.a);
}

inline std::string text(const RenderCommand& command) {
    if (const auto* r = std::get_if<commands::DrawRect>(&command)) {
        return fmt::format("rect {},{} {}x{} {}", r->x, r->y, r->width, r->height, text(r->color));
    }
    if (const auto* r = std::get_if<commands::DrawRoundedRect>(&command)) {
        std::string s =
            fmt::format("rounded {},{} {}x{} r={},{},{},{} fill={}", r->x, r->y, r->width,
                        r->height, r->radius_top_left, r->radius_top_right, r->radius_bottom_left,
                        r->radius_bottom_right, text(r->fill_color));
        // The border suffix is added only when the width is nonzero or the border colour has
        // alpha, so a plain fill prints without it.
        if (r->border_width != 0 || r->border_color.a != 0) {
            s += fmt::format(" border={}/{}", text(r->border_color), r->border_width);
        }
        // The shadow suffix appears as soon as any one shadow field is nonzero. A shadow entry
        // therefore shows all its fields, and a plain fill or border shows none.
        if (r->shadow_color.a != 0 || r->shadow_blur != 0 || r->shadow_spread != 0 ||
            r->shadow_offset_x != 0 || r->shadow_offset_y != 0) {
            s += fmt::format(" shadow={} off={},{} blur={} spread={}", text(r->shadow_color),
                             r->shadow_offset_x, r->shadow_offset_y, r->shadow_blur,
                             r->shadow_spread);
        }
        return s;
    }
    if (const auto* r = std::get_if<commands::DrawImage>(&command)) {
        return fmt::format("image {}x{} at {},{} {}x{}", r->pixel_width, r->pixel_height, r->x,
                           r->y, r->width, r->height);
    }
    if (const auto* r = std::get_if<commands::DrawGlassRect>(&command)) {
        return fmt::format("glass {},{} {}x{} r={},{},{},{} ior={}", r->x, r->y, r->width,
                           r->height, r->radius_top_left, r->radius_top_right,
                           r->radius_bottom_left, r->radius_bottom_right, r->glass.ior);
    }
    // Any other command prints its variant index, so an unexpected command shows up in the failure
    // message instead of being dropped.
    return fmt::format("command #{}", command.index());
}

inline std::vector<std::string> texts(const ImmediateRenderer& renderer) {
    std::vector<std::string> out;
    for (const RenderCommand& c : renderer.commands()) out.push_back(text(c));
    return out;
}

// The RGBA bytes of pixel i of an image.
struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline Rgba pixel(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    // at() throws for a pixel index past the image, which fails the test rather than reading out
    // of bounds.
    return {bytes.at(i * 4), bytes.at(i * 4 + 1), bytes.at(i * 4 + 2), bytes.at(i * 4 + 3)};
}

// gtest finds this by argument-dependent lookup and prints failing pixels as (r,g,b,a).
inline void PrintTo(const Rgba& p, std::ostream* os) {
    *os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

}  // namespace zelkor::canvas::test_support
