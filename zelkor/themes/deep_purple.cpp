/*
 * Defines the deep purple theme pack: a manifest, four anchor colours, six knob values and a
 * derive hook that answers a few tokens itself. derive sends ids to one of two free functions by
 * prefix: one covers the primary button's idle colours, the other the glass panel tokens. Each
 * function compares the whole id and returns nullopt for anything else, which hands the token back
 * to the general derivation. The free functions keep no state and read only the knobs in the
 * DeriveContext they are given, so a context with other knobs changes their output.
 */
#include "zelkor/themes/deep_purple.h"

#include <algorithm>
#include <cmath>

#include "zelkor/zelkor_canvas/draw/color_math.h"

namespace zelkor::themes {

using canvas::Color;
using canvas::ThemeValue;
using K = canvas::ThemeValueKind;

canvas::ThemeManifest DeepPurpleTheme::manifest() const {
    // The third argument marks the pack as dark; the pack test expects is_dark to be true.
    canvas::ThemeManifest m = canvas::ThemeManifest::make("deep_purple", "Deep Purple", true);
    m.description = "A rich, vibrant purple theme with glowing accents";
    return std::move(m).with_tags({"dark", "purple", "vibrant", "artistic"});
}

std::optional<ThemeValue> DeepPurpleTheme::derive(std::string_view token,
                                                  const canvas::DeriveContext& ctx) const {
    // A button id that the button function declines falls through. It cannot match the glass
    // prefix, so it ends as nullopt.
    if (token.starts_with("components.button")) {
        if (auto v = deep_purple::button::derive(token, ctx)) return v;
    }
    if (token.starts_with("surfaces.glass")) return deep_purple::glass::derive(token, ctx);
    return std::nullopt;
}

canvas::AnchorSnapshot DeepPurpleTheme::anchors() const {
    return {{0.12f, 0.10f, 0.18f, 1.0f},
            {0.95f, 0.93f, 0.98f, 1.0f},
            {0.58f, 0.34f, 0.86f, 1.0f},
            {0.40f, 0.25f, 0.70f, 1.0f}};
}

canvas::KnobSnapshot DeepPurpleTheme::knobs() const {
    // In the order the tests read them: contrast 0.85, energy 0.75, warmth −0.15, formality 0.4 in
    // fifth place and depth 0.7 in sixth.
    return {0.85f, 0.75f, -0.15f, 0.5f, 0.4f, 0.7f};
}

namespace deep_purple::button {

std::optional<ThemeValue> derive(std::string_view token, const canvas::DeriveContext& ctx) {
    const canvas::KnobSnapshot& k = ctx.knobs;
    // With this pack's knobs: blend by contrast 0.85, desaturate by (1 − 0.75) × 0.6 = 0.15,
    // saturate by 0.75 × 0.15 = 0.1125, then shift the hue by −0.15 × 15 = −2.25.
    if (token == "components.button.primary.bg:idle") {
        Color c = canvas::blend(Color::from_hex("#6b3fa0"), Color::from_hex("#1a0533"), k.contrast);
        c = canvas::desaturate(c, (1.0f - k.energy) * 0.6f);
        c = canvas::saturate(c, k.energy * 0.15f);
        return ThemeValue::of_color(canvas::shift_hue(c, k.warmth * 15.0f));
    }
    if (token == "components.button.primary.text:idle") {
        Color c = canvas::blend(Color::from_hex("#d0ccd4"), Color::from_hex("#c5b8d9"), k.energy);
        c = canvas::shift_hue(c, k.warmth * 15.0f);
        return ThemeValue::of_color(canvas::blend(c, Color::from_hex("#ffffff"), k.contrast));
    }
    return std::nullopt;
}

}  // namespace deep_purple::button

namespace deep_purple::glass {

std::optional<ThemeValue> derive(std::string_view token, const canvas::DeriveContext& ctx) {
    const canvas::KnobSnapshot& k = ctx.knobs;
    const float w = k.warmth;
    // With this pack's knobs (depth 0.7, energy 0.75): ior 0.7 × 0.4 + 1.3 = 1.58, depth 62, blur
    // radius 18.75 and chromatic aberration 0.225.
    if (token == "surfaces.glass.panel.ior")
        return ThemeValue::of(K::Opacity, k.depth * 0.4f + 1.3f);
    if (token == "surfaces.glass.panel.depth") {
        return ThemeValue::of(K::Spacing, k.depth * 60.0f + 20.0f);
    }
    // Warmth raises red and lowers blue, while green drops with |warmth| in either direction. The
    // alpha is fixed at 0.08, and clamp01 only bites on blue once warmth falls below about −0.67.
    if (token == "surfaces.glass.panel.tint_color") {
        return ThemeValue::of_color({canvas::clamp01(0.7f + 0.2f * w),
                                     canvas::clamp01(0.5f - 0.1f * std::fabs(w)),
                                     canvas::clamp01(0.9f - 0.15f * w), 0.08f});
    }
    if (token == "surfaces.glass.panel.blur_radius") {
        return ThemeValue::of(K::Spacing, 30.0f - 15.0f * k.energy);
    }
    if (token == "surfaces.glass.panel.fresnel_intensity") {
        return ThemeValue::of(K::Opacity, k.energy * 0.25f + 0.15f);
    }
    if (token == "surfaces.glass.panel.refraction_strength") {
        return ThemeValue::of(K::Opacity, k.contrast * 0.25f + 0.15f);
    }
    if (token == "surfaces.glass.panel.max_overlap_opacity") {
        return ThemeValue::of(K::Opacity, k.formality * 0.25f + 0.7f);
    }
    if (token == "surfaces.glass.panel.chromatic_aberration") {
        return ThemeValue::of(K::Opacity, k.energy * 0.3f);
    }
    return std::nullopt;
}

}  // namespace deep_purple::glass

}  // namespace zelkor::themes
