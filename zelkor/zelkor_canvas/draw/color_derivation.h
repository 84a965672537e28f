#pragma once

#include <cstdint>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"

// A recipe that turns a base colour into a related one (lighter, darker, more or less
// saturated, hue-shifted, another alpha, blended toward a second colour). The steps work in
// OKLCH so that "lighten by 0.05" looks the same on every hue.
namespace zelkor::canvas {

enum class ColorOpKind : std::uint32_t {
    Lighten,
    Darken,
    Saturate,
    Desaturate,
    ShiftHue,
    WithAlpha,
    Blend,
};

struct ColorOp {
    ColorOpKind kind = ColorOpKind::Lighten;
    float amount = 0.0f;
    Color color;  // the blend target; unused by the other kinds
};

struct ColorDerivation {
    Color base;
    std::vector<ColorOp> ops;

    explicit ColorDerivation(Color base_color) : base(base_color) {}

    // Chained builders, applied in the order they are called.
    ColorDerivation lighten(float amount) const { return with({ColorOpKind::Lighten, amount, {}}); }
    ColorDerivation darken(float amount) const { return with({ColorOpKind::Darken, amount, {}}); }
    ColorDerivation saturate(float amount) const {
        return with({ColorOpKind::Saturate, amount, {}});
    }
    ColorDerivation desaturate(float amount) const {
        return with({ColorOpKind::Desaturate, amount, {}});
    }
    ColorDerivation shift_hue(float degrees) const {
        return with({ColorOpKind::ShiftHue, degrees, {}});
    }
    ColorDerivation with_alpha(float alpha) const {
        return with({ColorOpKind::WithAlpha, alpha, {}});
    }
    ColorDerivation blend(Color other, float amount) const {
        return with({ColorOpKind::Blend, amount, other});
    }

    // The derived colour, every channel clamped to 0..1.
    Color build() const;

private:
    ColorDerivation with(ColorOp op) const {
        ColorDerivation next = *this;
        next.ops.push_back(op);
        return next;
    }
};

}  // namespace zelkor::canvas
