/*
 * Replays the recorded steps in call order on the OKLCH reading of the base colour. Alpha is
 * tracked on the side, and the result is converted back to sRGB only once at the end.
 */
#include "zelkor/zelkor_canvas/draw/color_derivation.h"

#include <algorithm>

#include "zelkor/zelkor_canvas/draw/color_math.h"

namespace zelkor::canvas {

Color ColorDerivation::build() const {
    Oklch x = lch_of(base);
    // The starting alpha is clamped. WithAlpha then sets the raw amount, and color_from_lch clamps
    // the final value.
    float alpha = std::clamp(base.a, 0.0f, 1.0f);
    for (const ColorOp& op : ops) {
        switch (op.kind) {
            // Amounts reach the lch steps unclamped, so a negative lighten darkens.
            case ColorOpKind::Lighten:
                x = lch::lighten(x, op.amount);
                break;
            case ColorOpKind::Darken:
                x = lch::darken(x, op.amount);
                break;
            case ColorOpKind::Saturate:
                x = lch::saturate(x, op.amount);
                break;
            case ColorOpKind::Desaturate:
                x = lch::desaturate(x, op.amount);
                break;
            case ColorOpKind::ShiftHue:
                x = lch::shift_hue(x, op.amount);
                break;
            case ColorOpKind::WithAlpha:
                alpha = op.amount;
                break;
            // Alpha moves linearly. For example, alpha 1 toward a target alpha of 0 with t 0.25
            // gives 0.75.
            case ColorOpKind::Blend: {
                const float t = std::clamp(op.amount, 0.0f, 1.0f);
                alpha += (std::clamp(op.color.a, 0.0f, 1.0f) - alpha) * t;
                x = lch::blend(x, lch_of(op.color), t);
                break;
            }
        }
    }
    return color_from_lch(x, alpha);
}

}  // namespace zelkor::canvas
