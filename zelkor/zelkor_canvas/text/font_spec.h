#pragma once

#include <cstdint>

#include "zelkor/zelkor_canvas/text/font_config.h"

// Widgets name their fonts by a small fixed set of specs instead of family strings. The
// standard specs are process-wide constants with one stable address each: the layout cache
// keys on that address, so two specs with the same fields are still two cache identities.
namespace zelkor::canvas {

enum class FontSpecFamily : std::uint8_t {
    Geist = 0,
    Inter = 1,
    JetBrainsMono = 2,
    SansSerif = 3,
    Monospace = 4
};

enum class FontSpecWeight : std::uint8_t {
    Light = 0,
    Normal = 1,
    Medium = 2,
    SemiBold = 3,
    Bold = 4
};

struct FontSpec {
    FontSpecFamily family = FontSpecFamily::Inter;
    FontSpecWeight weight = FontSpecWeight::Normal;

    // The shaping weight: the weight's index is its weight step.
    constexpr std::uint16_t css_weight() const {
        return weight_of_step(static_cast<unsigned>(weight));
    }
};

// The standard specs (built once, from any thread).
const FontSpec& BODY_FONT_LIGHT();
const FontSpec& BODY_FONT_NORMAL();
const FontSpec& BODY_FONT_MEDIUM();
const FontSpec& BODY_FONT_SEMIBOLD();
const FontSpec& BODY_FONT_BOLD();
const FontSpec& UI_FONT_NORMAL();
const FontSpec& UI_FONT_SEMIBOLD();

// A token of the theme's type scale; member n is the n-th of the seven typography sizes of the
// current canvas theme (12, 14, 16, 18, 20, 24, 30 in the structural defaults). The canvas
// theme resolves it (draw/typography.h): text itself knows no theme.
enum class TypographySize : std::uint8_t { Xs, Sm, Base, Lg, Xl, Xxl, Xxxl };

// A spec with a size (logical pixels) and a line-height factor (line height = size × factor).
struct SizedFontSpec {
    const FontSpec* spec = nullptr;
    float size = 16.0f;
    float line_height = 1.5f;
};

}  // namespace zelkor::canvas
