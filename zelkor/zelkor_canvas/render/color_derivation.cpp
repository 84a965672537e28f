/*
 * Derives a colour from a base colour by moving it into OKLCH, applying each operation in list
 * order to a working lightness, chroma, hue and alpha, then converting back to sRGB. start seeds
 * the working values and clamps lightness and alpha, apply changes them one operation at a time,
 * and build clamps every output channel to 0..1 only at the end. Chroma, hue and alpha may leave
 * their ranges between operations.
 */
#include "zelkor/zelkor_canvas/render/color_derivation.h"

#include <algorithm>
#include <cmath>

#include "zelkor/zelkor_canvas/render/oklab.h"

namespace zelkor::canvas {
namespace {

struct Working {
    float l;
    float c;
    float h;
    float alpha;
};

Working start(const Color& color) {
    Oklch lch = to_oklch(to_oklab(color));
    return {std::clamp(lch.l, 0.0f, 1.0f), lch.c, lch.h, std::clamp(color.a, 0.0f, 1.0f)};
}

void apply(Working& w, const ColorOp& op) {
    float r = op.amount;
    switch (op.kind) {
        case ColorOpKind::Lighten: {
            // A positive amount moves lightness that fraction of the way to 1, and a negative one
            // scales it down. For l 0.5 and r 0.2, d is 0.5 and l becomes 0.6. For r -0.5, d is l
            // and l becomes 0.25.
            float d = r >= 0.0f ? 1.0f - w.l : w.l;
            w.l = std::clamp(w.l + std::max(d, 0.0f) * r, 0.0f, 1.0f);
            break;
        }
        case ColorOpKind::Darken: {
            float d = r <= 0.0f ? 1.0f - w.l : w.l;
            w.l = std::clamp(w.l - std::max(d, 0.0f) * r, 0.0f, 1.0f);
            break;
        }
        case ColorOpKind::Saturate:
            // Moves chroma toward 0.4 by the fraction r, so r 1 lands on 0.4 whatever the start.
            w.c = w.c + (0.4f - w.c) * r;
            break;
        case ColorOpKind::Desaturate:
            w.c = w.c * (1.0f - r);
            break;
        case ColorOpKind::ShiftHue:
            w.h = w.h + r;
            break;
        case ColorOpKind::WithAlpha:
            w.alpha = r;
            break;
        case ColorOpKind::Blend: {
            float t = std::clamp(r, 0.0f, 1.0f);
            // The blended colour goes through start, so its lightness and alpha are clamped before
            // mixing.
            Working other = start(op.color);
            w.alpha += (other.alpha - w.alpha) * t;
            w.c += (std::max(other.c, 0.0f) - w.c) * t;
            w.l += (other.l - w.l) * t;
            // Turn the short way round the hue circle.
            float delta = other.h - w.h;
            // Folds delta into (-180, 180]. For w.h 10 and other.h 350, delta 340 gives ceil(0.44)
            // = 1, so delta becomes -20.
            delta -= std::ceil((delta + 180.0f) / 360.0f - 1.0f) * 360.0f;
            w.h += delta * t;
            break;
        }
    }
}

}  // namespace

Color ColorDerivation::build() const {
    Working w = start(base);
    for (const ColorOp& op : ops) {
        apply(w, op);
    }
    Color out = from_oklab(from_oklch({w.l, w.c, w.h}));
    return {std::clamp(out.r, 0.0f, 1.0f), std::clamp(out.g, 0.0f, 1.0f),
            std::clamp(out.b, 0.0f, 1.0f), std::clamp(w.alpha, 0.0f, 1.0f)};
}

}  // namespace zelkor::canvas
