#pragma once

#include <cstdint>
#include <optional>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/visuals/corner_radii.h"

namespace zelkor::canvas {

class ImmediateRenderer;

// How a border's line is meant to look. Painting draws every border as a solid stroke, so no
// other kind is offered yet.
enum class BorderStyle : std::uint8_t {
    Solid = 0,
};

struct BorderStroke {
    Color color;
    float width = 1.0f;  // logical pixels
    BorderStyle style = BorderStyle::Solid;
    friend bool operator==(const BorderStroke&, const BorderStroke&) = default;
};

// A container outline: absent (the default, paints nothing) or a stroke.
struct Border {
    std::optional<BorderStroke> stroke;

    static Border none() { return {}; }
    static Border solid(Color color, float width) {
        return Border{BorderStroke{color, width, BorderStyle::Solid}};
    }

    bool is_present() const { return stroke.has_value(); }

    // Records one rounded rectangle over the bounds with a transparent fill and the stroke,
    // using the largest radius at every corner. Records nothing when the border is absent,
    // fully transparent (alpha exactly 0) or has no positive width.
    void paint(ImmediateRenderer& renderer, const Bounds& bounds, const CornerRadii& radii) const;

    friend bool operator==(const Border&, const Border&) = default;
};

}  // namespace zelkor::canvas
