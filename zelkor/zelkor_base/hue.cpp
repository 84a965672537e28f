/*
 * Maps hue and chroma to RGB through six 60-degree sectors, each placing chroma and a secondary
 * value on two channels. HSL adds the lightness offset to all three.
 */
#include "zelkor/zelkor_base/hue.h"

#include <cmath>

namespace zelkor::base {

namespace {

float wrap_hue(float hue) {
    if (!std::isfinite(hue)) return 0.0f;
    float h = std::fmod(hue, 360.0f);
    if (h < 0.0f) h += 360.0f;
    return h;
}

}  // namespace

Rgb hue_chroma(float hue, float chroma) {
    const float sector = wrap_hue(hue) / 60.0f;
    // `second` rises and falls across each pair of sectors: hue 90 at chroma 1 gives sector 1.5
    // and second 0.5.
    const float second = chroma * (1.0f - std::abs(std::fmod(sector, 2.0f) - 1.0f));
    switch (static_cast<int>(sector)) {
        case 0:
            return {chroma, second, 0.0f};
        case 1:
            return {second, chroma, 0.0f};
        case 2:
            return {0.0f, chroma, second};
        case 3:
            return {0.0f, second, chroma};
        case 4:
            return {second, 0.0f, chroma};
        default:
            return {chroma, 0.0f, second};
    }
}

Rgb hsl_to_rgb(float hue, float saturation, float lightness) {
    const float chroma = (1.0f - std::abs(2.0f * lightness - 1.0f)) * saturation;
    const Rgb c = hue_chroma(hue, chroma);
    // Lightness 0.5 at saturation 1 gives chroma 1 and m 0, the pure hue.
    const float m = lightness - chroma / 2.0f;
    return {c.r + m, c.g + m, c.b + m};
}

}  // namespace zelkor::base
