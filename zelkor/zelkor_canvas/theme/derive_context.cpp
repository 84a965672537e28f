/*
 * Computes the theme colours that the token rules share, each from the context's anchors and
 * knobs. The background's OKLCH is worked out on the first call to background_lch and kept in the
 * context's mutable cache. is_light, text_primary and the status colours all read it through that
 * call. The five status colours share one recipe, which pulls a fixed colour toward the theme's
 * background.
 */
#include "zelkor/zelkor_canvas/theme/derive_context.h"

#include <cmath>

#include "zelkor/zelkor_canvas/draw/color_math.h"

namespace zelkor::canvas {
namespace {

constexpr Color INFO{0.2f, 0.55f, 0.9f, 1.0f};
constexpr Color ERROR{0.9f, 0.35f, 0.1f, 1.0f};
constexpr Color SUCCESS{0.2f, 0.75f, 0.35f, 1.0f};
constexpr Color WARNING{0.95f, 0.75f, 0.1f, 1.0f};
constexpr Color EMERGENCY{0.9f, 0.15f, 0.15f, 1.0f};

}  // namespace

const Oklch& DeriveContext::background_lch() const {
    // Computed once per context; later calls return the stored value.
    if (!background_lch_cache) background_lch_cache = lch_of(anchors.background);
    return *background_lch_cache;
}

Color DeriveContext::surface() const {
    const float contrast = knobs.contrast;
    // At contrast 0.7 a light background darkens by 0.034 and a dark one lightens by 0.044.
    Color c = is_light() ? darken(anchors.background, 0.02f + 0.02f * contrast)
                         : lighten(anchors.background, 0.03f + 0.02f * contrast);
    return with_alpha(c, clamp01(anchors.background.a));
}

Color DeriveContext::border() const {
    // The blend weight is 0.15 + 0.1 × contrast, which is 0.22 at contrast 0.7.
    return blend(anchors.background, anchors.text, 0.15f + 0.1f * knobs.contrast);
}

Color DeriveContext::text_primary() const {
    const float a = clamp01(0.7f + 0.3f * knobs.contrast);
    const Color& text = anchors.text;
    // The text anchor is kept when its OKLCH lightness is more than 0.4 from the background's.
    // Otherwise it is pushed 0.3 further away. The alpha is 0.91 at contrast 0.7.
    if (std::fabs(lch_of(text).l - background_lch().l) > 0.4f) {
        return with_alpha(text, a);
    }
    return with_alpha(is_light() ? darken(text, 0.3f) : lighten(text, 0.3f), a);
}

Color DeriveContext::text_secondary() const {
    Color tp = text_primary();
    // The secondary alpha is 0.7 of the primary's, 0.637 at contrast 0.7.
    return with_alpha(tp, clamp01(0.7f * tp.a));
}

Color DeriveContext::theme_adjust(const Color& color, float amount) const {
    amount = clamp01(amount);
    return is_light() ? darken(color, amount) : lighten(color, amount);
}

namespace {

// A canonical status colour pulled toward the theme: a muted copy of the background (its
// lightness and hue, a fifth of its chroma) mixed toward the canonical colour by contrast,
// then nudged away from the background's lightness.
Color semantic_color(const DeriveContext& ctx, const Color& canonical) {
    const Color& bg = ctx.anchors.background;
    const Oklch& b = ctx.background_lch();
    Color muted = color_from_lch({b.l, 0.2f * b.c, b.h}, bg.a);
    Color mixed = blend(muted, canonical, 0.4f + 0.5f * ctx.knobs.contrast);
    // The final nudge is asymmetric: 0.05 darker on light themes, 0.15 lighter on dark ones.
    return ctx.is_light() ? darken(mixed, 0.05f) : lighten(mixed, 0.15f);
}

}  // namespace

Color DeriveContext::info_color() const {
    return semantic_color(*this, INFO);
}
Color DeriveContext::error_color() const {
    return semantic_color(*this, ERROR);
}
Color DeriveContext::success_color() const {
    return semantic_color(*this, SUCCESS);
}
Color DeriveContext::warning_color() const {
    return semantic_color(*this, WARNING);
}
Color DeriveContext::emergency_color() const {
    return semantic_color(*this, EMERGENCY);
}

Color DeriveContext::system_accent() const {
    // The control accent is used only when both the table pointer and its control_accent entry are
    // set.
    if (system_colors && system_colors->control_accent) return *system_colors->control_accent;
    return anchors.accent;
}

}  // namespace zelkor::canvas
