// Every token id that the tables of the general derivation list, resolved through each built-in
// pack, against values computed here from the formulas (within one 8-bit step).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"

namespace zelkor::themes {
namespace {

using namespace canvas;  // NOLINT: colour operations by name, as the formulas write them
using K = ThemeValueKind;

// The inputs of one pack and the context operations, written out from their formulas.
struct Spec {
    // The pack's anchor colours, as theme->anchors() returns them. The formulas read background,
    // text, accent and highlight; the last one only bends the primary button's hover and pressed
    // colours.
    AnchorSnapshot a;
    // The pack's knobs, as theme->knobs() returns them. Contrast, energy, warmth, depth, formality
    // and density each feed some rows below, so a pack whose knobs lie outside 0 to 1 exercises
    // the clamp01 calls.
    KnobSnapshot k;

    // These shorthands return the anchors unchanged, so the rows can be written the way the
    // derivation formulas name their inputs.
    Color bg() const { return a.background; }
    Color text() const { return a.text; }
    Color accent() const { return a.accent; }
    // A pack counts as light when the Oklch lightness of its background exceeds 0.5; exactly 0.5
    // counts as dark. Almost every light/dark branch in this file depends on this single
    // comparison, so a background near 0.5 flips dozens of expected values at once.
    bool light() const { return lch_of(a.background).l > 0.5f; }
    // Moves a colour away from the background's side: darker on a light pack and lighter on a dark
    // one. This way a hover or pressed step always separates from the background instead of fading
    // into it.
    Color adj(Color c, float amount) const {
        return light() ? darken(c, amount) : lighten(c, amount);
    }
    // The background stepped by 0.02 + 0.02 × contrast on light packs and by 0.03 + 0.02 ×
    // contrast on dark ones; at contrast 0.85 these are 0.037 and 0.047. The alpha is then reset
    // to the background's, so a translucent background yields an equally translucent surface
    // whatever darken or lighten did to alpha.
    Color surface() const {
        Color s = light() ? darken(bg(), 0.02f + 0.02f * k.contrast)
                          : lighten(bg(), 0.03f + 0.02f * k.contrast);
        return with_alpha(s, bg().a);
    }
    // A mix of background and text with weight 0.15 + 0.1 × contrast, for example 0.235 at
    // contrast 0.85. Many border, grid and separator rows reuse it at reduced alpha.
    Color border() const { return blend(bg(), text(), 0.15f + 0.1f * k.contrast); }
    // Primary text. Its alpha is 0.7 + 0.3 × contrast, clamped, so 0.955 at contrast 0.85 and 1.0
    // at contrast 1. If the lightness of text and background differ by more than 0.4, the text
    // anchor is used as it is. Otherwise it is pushed a further 0.3 away from the background's
    // side before the alpha is applied; a difference of exactly 0.4 takes that push.
    Color tp() const {
        float alpha = clamp01(0.7f + 0.3f * k.contrast);
        if (std::fabs(lch_of(text()).l - lch_of(bg()).l) > 0.4f) return with_alpha(text(), alpha);
        return with_alpha(light() ? darken(text(), 0.3f) : lighten(text(), 0.3f), alpha);
    }
    // Secondary text: the primary text colour with its alpha scaled by 0.7, so 0.955 becomes
    // 0.6685. The clamp only matters if the primary alpha ever leaves 0 to 1.
    Color ts() const { return with_alpha(tp(), clamp01(0.7f * tp().a)); }
    // Semantic colours start from the background's own lightness and hue with its chroma cut to a
    // fifth, keeping the background's alpha. That muted colour is blended with the canonical
    // colour by 0.4 + 0.5 × contrast, which is 0.825 at contrast 0.85. The result is then darkened
    // by 0.05 on a light pack or lightened by 0.15 on a dark one, so every semantic colour carries
    // some of the background.
    Color sem(Color canonical) const {
        Oklch b = lch_of(bg());
        Color muted = color_from_lch({b.l, 0.2f * b.c, b.h}, bg().a);
        Color mixed = blend(muted, canonical, 0.4f + 0.5f * k.contrast);
        return light() ? darken(mixed, 0.05f) : lighten(mixed, 0.15f);
    }
    // The five canonical colours fed to sem. Because sem mixes each with the muted background, the
    // final info, error, success, warning and emergency values differ from pack to pack even
    // though these inputs are fixed.
    Color info() const { return sem({0.2f, 0.55f, 0.9f, 1}); }
    Color error() const { return sem({0.9f, 0.35f, 0.1f, 1}); }
    Color success() const { return sem({0.2f, 0.75f, 0.35f, 1}); }
    Color warning() const { return sem({0.95f, 0.75f, 0.1f, 1}); }
    Color emergency() const { return sem({0.9f, 0.15f, 0.15f, 1}); }
    // The test asserts at its start that no system accent was found, which is what makes this
    // shorthand agree with the derivation. Selection, cursor, focused-border and hover rows all
    // depend on it.
    Color sys() const { return accent(); }  // this platform has no system accent
    // The primary button colour: the accent saturated by 0.2 × energy, for example 0.15 at energy
    // 0.75. Its hover and pressed rows step from this value, not from the raw accent.
    Color primary() const { return saturate(accent(), clamp01(0.2f * k.energy)); }
    // The text anchor with all saturation removed. The scrollbar and scroll view thumbs use it at
    // alphas 0.5, 0.75 and 0.9 for idle, hover and pressed.
    Color grey() const { return desaturate(text(), 1.0f); }
    // The background half-desaturated at alpha 0.6, used for disabled buttons, inputs and slider
    // tracks. states.disabled.background uses the same steps on the surface instead, so the two
    // rows are not interchangeable.
    Color disabled_bg() const { return with_alpha(desaturate(bg(), 0.5f), 0.6f); }
};

// Wraps a colour as a colour-kind ThemeValue. expect_value checks the kind before any channel, so
// a row built with col fails at once if the derivation answers with a number.
ThemeValue col(Color c) {
    return ThemeValue::of_color(c);
}
// Wraps a number with an explicit kind. Spacing, Radius, Width and Opacity must match the
// derivation's choice exactly, because expect_value asserts equal kinds before it compares the
// number.
ThemeValue num(K kind, float n) {
    return ThemeValue::of(kind, n);
}
// Replaces only the alpha channel. The rows use it for translucent variants of an already derived
// colour, so the RGB of a row like rgba(s.border(), 0.5f) stays the border's.
Color rgba(Color c, float alpha) {
    return with_alpha(c, alpha);
}
// Fully transparent black, the expected value for the ghost button's idle background and for the
// menu bar and menu item backgrounds.
constexpr Color CLEAR{0, 0, 0, 0};

// One expected formula shared by a group of alias ids. Each id is resolved on its own and checked
// against the same value, so giving one alias a different formula means moving it to a row of its
// own.
struct Row {
    // The ids often come in pairs with and without a state suffix such as ":idle". Listing both
    // checks that the derivation treats the bare id as the idle state.
    std::vector<std::string_view> tokens;
    // Computes the expected value from one pack's Spec. It is called once for every id in the row
    // for every pack, so it must not depend on anything but the Spec.
    std::function<ThemeValue(const Spec&)> value;
};

// The expression comes first and the ids follow through __VA_ARGS__. The expression's own commas
// must sit inside parentheses, as they do within col(...), or the preprocessor would split it. The
// lambda's parameter is always named s, and [[maybe_unused]] covers constant rows such as
// num(K::Width, 1) that never read it.
#define ROW(expr, ...)                                                                   \
    Row {                                                                                \
        {__VA_ARGS__}, []([[maybe_unused]] const Spec& s) -> ThemeValue { return expr; } \
    }

// Builds the table of expected values, grouped by component in the same sections the general
// derivation uses. The table is rebuilt on each call and holds only formulas, no pack data. A few
// worked values with the deep purple knobs (formality 0.4, depth 0.7): core.corner.radius is 12 −
// 10 × 0.4 = 8, core.shadow.opacity is 0.3 × 0.7 = 0.21, the states backdrop alpha is 0.4 + 0.2 ×
// 0.7 = 0.54, and the button border radius is 0.5 − 0.25 × 0.4 = 0.4.
std::vector<Row> rows() {
    // Some rows hold their light/dark split inside the expression. On a light pack, menus use
    // fixed near-black backgrounds and white text at fixed alphas, while dark packs derive these
    // from the background and the primary and secondary text. The splitter divider is the reverse:
    // it uses fixed greys only on dark packs. The row marked "by the fallback" expects the ":idle"
    // id to get the full border while the plain id gets it at 0.4 alpha, so a bare id and its
    // ":idle" form are not always equal.
    return {
        // ---- core ----
        ROW(col(s.border()), "core.border", "core.border:idle"),
        ROW(col(s.surface()), "core.surface", "core.surface:idle"),
        ROW(col(rgba(shift_hue(desaturate(s.light() ? lighten(s.bg(), clamp01(0.05f * s.k.contrast))
                                                    : darken(s.bg(), clamp01(0.05f * s.k.contrast)),
                                          clamp01(0.6f * (1 - s.k.energy))),
                               15 * s.k.warmth),
                     clamp01(s.bg().a))),
            "core.background", "core.background:idle"),
        ROW(col(lighten(saturate(s.accent(), clamp01(0.3f * s.k.energy)), 0.1f)), "core.focus_ring",
            "core.focus_ring:idle"),
        ROW(col(s.tp()), "core.text.primary", "core.text.primary:idle"),
        ROW(col(s.ts()), "core.text.secondary", "core.text.secondary:idle"),
        ROW(col(rgba(s.surface(), 0.98f)), "core.overlay.menu", "core.overlay.menu:idle"),
        ROW(col(rgba(s.light() ? darken(s.text(), 0.1f) : lighten(s.surface(), 0.1f), 0.95f)),
            "core.overlay.tooltip", "core.overlay.tooltip:idle"),
        ROW(col({0, 0, 0, s.light() ? 0.5f : 0.7f}), "core.overlay.backdrop",
            "core.overlay.backdrop:idle"),
        ROW(num(K::Spacing, 12 - 8 * s.k.density), "core.spacing.base"),
        ROW(num(K::Radius, 12 - 10 * s.k.formality), "core.corner.radius"),
        ROW(num(K::Opacity, 0.3f * s.k.depth), "core.shadow.opacity"),
        // ---- states ----
        ROW(col(rgba(s.light() ? lighten(s.bg(), 0.8f) : darken(s.bg(), 0.8f), s.bg().a)),
            "states.tooltip.text", "states.tooltip.text:idle"),
        ROW(col(rgba(s.light() ? darken(s.text(), 0.1f) : lighten(s.text(), 0.1f), 0.95f)),
            "states.tooltip.background", "states.tooltip.background:idle"),
        ROW(col(rgba(s.border(), 0.5f)), "states.tooltip.border", "states.tooltip.border:idle"),
        ROW(col(rgba(s.tp(), 0.4f)), "states.disabled.text", "states.disabled.text:idle"),
        ROW(col(rgba(desaturate(s.surface(), 0.5f), 0.6f)), "states.disabled.background",
            "states.disabled.background:idle"),
        ROW(col({0, 0, 0, 0.4f + 0.2f * s.k.depth}), "states.overlay.backdrop",
            "states.overlay.backdrop:idle"),
        ROW(col(s.accent()), "states.loading.spinner", "states.loading.indicator"),
        // ---- semantic ----
        ROW(col(s.info()), "semantic.info", "semantic.info:idle"),
        ROW(col(s.error()), "semantic.error", "semantic.error:idle"),
        ROW(col(s.warning()), "semantic.warning", "semantic.warning:idle"),
        ROW(col(s.success()), "semantic.success", "semantic.success:idle"),
        ROW(col(s.emergency()), "semantic.emergency", "semantic.emergency:idle"),
        // ---- button ----
        ROW(col(s.primary()), "components.button.background:idle", "components.button.primary:idle",
            "components.button.primary.bg:idle", "components.button.primary.background:idle"),
        ROW(col(bend_toward(lighten(s.primary(), clamp01(0.08f + 0.04f * s.k.energy)),
                            s.a.highlight, std::fabs(s.k.warmth) * 0.15f)),
            "components.button.background:hover", "components.button.primary:hover",
            "components.button.primary.bg:hover", "components.button.primary.background:hover"),
        ROW(col(bend_toward(darken(s.primary(), 0.1f), s.a.highlight,
                            std::fabs(s.k.warmth) * 0.1f)),
            "components.button.background:pressed", "components.button.primary:pressed",
            "components.button.primary.bg:pressed", "components.button.primary.background:pressed"),
        ROW(col(s.disabled_bg()), "components.button.background:disabled",
            "components.button.primary:disabled", "components.button.primary.bg:disabled",
            "components.button.primary.background:disabled"),
        ROW(col(contrast_color(s.primary())), "components.button.text:idle",
            "components.button.primary.text:idle", "components.button.primary.icon:idle"),
        ROW(col(rgba(contrast_color(s.primary()), 0.4f)),
            "components.button.primary.icon:disabled"),
        ROW(col(s.surface()), "components.button.secondary.bg:idle",
            "components.button.secondary.background:idle"),
        ROW(col(s.adj(s.surface(), 0.05f)), "components.button.secondary.bg:hover",
            "components.button.secondary.background:hover"),
        ROW(col(s.adj(s.surface(), 0.1f)), "components.button.secondary.bg:pressed",
            "components.button.secondary.background:pressed"),
        ROW(col(s.tp()), "components.button.secondary.text:idle",
            "components.button.secondary.icon:idle"),
        ROW(col(rgba(s.tp(), 0.4f)), "components.button.secondary.icon:disabled"),
        ROW(col(s.emergency()), "components.button.destructive.bg:idle",
            "components.button.destructive.background:idle"),
        ROW(col(lighten(s.emergency(), 0.1f)), "components.button.destructive.bg:hover",
            "components.button.destructive.background:hover"),
        ROW(col(darken(s.emergency(), 0.1f)), "components.button.destructive.bg:pressed",
            "components.button.destructive.background:pressed"),
        ROW(col(contrast_color(s.emergency())), "components.button.destructive.text:idle",
            "components.button.destructive.icon:idle"),
        ROW(col(s.success()), "components.button.success.bg:idle",
            "components.button.success.background:idle"),
        ROW(col(lighten(s.success(), 0.1f)), "components.button.success.bg:hover",
            "components.button.success.background:hover"),
        ROW(col(darken(s.success(), 0.1f)), "components.button.success.bg:pressed",
            "components.button.success.background:pressed"),
        ROW(col(contrast_color(s.success())), "components.button.success.text:idle",
            "components.button.success.icon:idle"),
        ROW(col(CLEAR), "components.button.ghost.bg:idle",
            "components.button.ghost.background:idle"),
        ROW(col(rgba(s.accent(), 0.1f)), "components.button.ghost.bg:hover",
            "components.button.ghost.background:hover"),
        ROW(col(rgba(s.accent(), 0.2f)), "components.button.ghost.bg:pressed",
            "components.button.ghost.background:pressed"),
        ROW(col(s.accent()), "components.button.ghost.text:idle",
            "components.button.ghost.icon:idle"),
        ROW(num(K::Spacing, 16 - 8 * s.k.density), "components.button.padding.h"),
        ROW(num(K::Spacing, 8 - 4 * s.k.density), "components.button.padding.v"),
        ROW(num(K::Spacing, 36 - 12 * s.k.density), "components.button.min_height"),
        ROW(num(K::Width, 1), "components.button.border.width"),
        ROW(num(K::Radius, 0.5f - 0.25f * s.k.formality), "components.button.border.radius",
            "components.button.corner.roundness"),
        // ---- menu ----
        ROW(col(CLEAR), "components.menu.bar.bg", "components.menu.bar.bg:idle",
            "components.menu.bar.background", "components.menu.bar.background:idle",
            "components.menu.bar.button:idle", "components.menu.item.bg:idle",
            "components.menu.item.background:idle", "components.menu.item.bg:disabled",
            "components.menu.item.background:disabled"),
        ROW(col(s.border()), "components.menu.border", "components.menu.border:idle"),
        ROW(col(s.light() ? Color{0.12f, 0.12f, 0.12f, 0.95f} : darken(s.bg(), 0.5f)),
            "components.menu.background", "components.menu.background:idle",
            "components.menu.view.bg", "components.menu.view.bg:idle",
            "components.menu.view.background", "components.menu.view.background:idle"),
        ROW(col(rgba(s.border(), 0.5f)), "components.menu.view.border",
            "components.menu.view.border:idle"),
        ROW(col({0, 0, 0, 0.3f * s.k.depth}), "components.menu.view.shadow",
            "components.menu.view.shadow:idle"),
        ROW(col(rgba(s.border(), s.light() ? 0.15f : 0.06f)), "components.menu.bar.border",
            "components.menu.bar.border:idle"),
        ROW(col(s.tp()), "components.menu.bar.text:idle", "components.menu.bar.text:hover",
            "components.menu.bar.text:active", "components.menu.bar.text:pressed"),
        ROW(col(s.light() ? s.adj(s.surface(), 0.06f) : lighten(s.surface(), 0.08f)),
            "components.menu.bar.button:hover"),
        ROW(col(s.light() ? s.adj(s.surface(), 0.1f) : lighten(s.surface(), 0.12f)),
            "components.menu.bar.button:active", "components.menu.bar.button:pressed"),
        ROW(col(s.light() ? Color{1, 1, 1, 0.9f} : s.tp()), "components.menu.text",
            "components.menu.text:idle", "components.menu.item.text:idle"),
        ROW(col(s.light() ? Color{1, 1, 1, 0.35f} : rgba(s.tp(), 0.4f)),
            "components.menu.text:disabled", "components.menu.item.text:disabled"),
        ROW(col({1, 1, 1, 1}), "components.menu.item.text:hover",
            "components.menu.item.text:pressed", "components.menu.item.icon:hover",
            "components.menu.item.arrow:hover"),
        ROW(col(s.light() ? Color{1, 1, 1, 0.7f} : s.ts()), "components.menu.item.icon:idle",
            "components.menu.item.shortcut:hover"),
        ROW(col(s.light() ? Color{1, 1, 1, 0.55f} : s.ts()), "components.menu.arrow",
            "components.menu.arrow:idle", "components.menu.shortcut",
            "components.menu.shortcut:idle", "components.menu.item.arrow:idle",
            "components.menu.item.shortcut:idle"),
        ROW(col(s.light() ? Color{1, 1, 1, 0.25f} : rgba(s.ts(), 0.4f)),
            "components.menu.item.icon:disabled", "components.menu.item.arrow:disabled",
            "components.menu.item.shortcut:disabled"),
        ROW(col(s.light() ? Color{1, 1, 1, 0.15f} : rgba(s.border(), 0.3f)),
            "components.menu.separator", "components.menu.separator:idle"),
        ROW(col(saturate(s.accent(), 0.2f * s.k.energy)), "components.menu.checkmark",
            "components.menu.checkmark:idle", "components.menu.item.checkmark:idle",
            "components.menu.item.checkmark:hover"),
        ROW(col(rgba(s.accent(), 0.4f)), "components.menu.item.checkmark:disabled"),
        ROW(col(rgba(desaturate(s.sys(), 0.4f), clamp01(0.12f + 0.08f * s.k.energy))),
            "components.menu.item:hover", "components.menu.item.bg:hover",
            "components.menu.item.background:hover"),
        ROW(col(rgba(desaturate(s.sys(), 0.3f), clamp01(0.18f + 0.08f * s.k.energy))),
            "components.menu.item.bg:pressed", "components.menu.item.background:pressed"),
        ROW(num(K::Opacity, 0.3f * s.k.depth), "components.menu.shadow.opacity"),
        ROW(num(K::Opacity, 0.4f * s.k.depth), "components.menu.view.shadow.opacity"),
        ROW(num(K::Radius, 10), "components.menu.view.corner_radius"),
        ROW(num(K::Radius, 5), "components.menu.item.highlight.corner_radius"),
        ROW(num(K::Spacing, 4), "components.menu.item.highlight.inset"),
        // ---- scrollbar ----
        ROW(col(rgba(s.adj(s.bg(), 0.05f), 0.5f)), "components.scrollbar.track",
            "components.scrollbar.track:idle"),
        ROW(col(rgba(s.adj(s.bg(), 0.03f), 0.3f)), "components.scrollbar.minimal.track",
            "components.scrollbar.minimal.track:idle"),
        ROW(col(rgba(s.adj(s.bg(), 0.08f), 0.8f)), "components.scrollbar.prominent.track",
            "components.scrollbar.prominent.track:idle"),
        ROW(col(rgba(s.text(), 0.1f)), "components.scrollbar.inverted.track",
            "components.scrollbar.inverted.track:idle"),
        ROW(col(rgba(s.grey(), 0.5f)), "components.scrollbar.thumb:idle"),
        ROW(col(rgba(s.grey(), 0.75f)), "components.scrollbar.thumb:hover"),
        ROW(col(rgba(s.grey(), 0.9f)), "components.scrollbar.thumb:pressed"),
        ROW(col(rgba(s.text(), 0.5f)), "components.scrollbar.thumb"),
        ROW(col(rgba(s.accent(), 0.6f)), "components.scrollbar.accent.hue",
            "components.scrollbar.accent.thumb", "components.scrollbar.accent.thumb:idle"),
        ROW(col(rgba(lighten(s.accent(), 0.1f), 0.8f)), "components.scrollbar.accent.thumb:hover"),
        ROW(col(rgba(darken(s.accent(), 0.1f), 0.9f)), "components.scrollbar.accent.thumb:pressed"),
        ROW(col(rgba(s.success(), 0.6f)), "components.scrollbar.success.hue",
            "components.scrollbar.success.thumb", "components.scrollbar.success.thumb:idle"),
        ROW(col(rgba(s.warning(), 0.6f)), "components.scrollbar.warning.hue",
            "components.scrollbar.warning.thumb", "components.scrollbar.warning.thumb:idle"),
        ROW(col(rgba(s.bg(), 0.5f)), "components.scrollbar.inverted.thumb",
            "components.scrollbar.inverted.thumb:idle"),
        ROW(col(rgba(s.bg(), 0.7f)), "components.scrollbar.inverted.thumb:hover"),
        ROW(col(rgba(s.bg(), 0.8f)), "components.scrollbar.inverted.thumb:pressed"),
        ROW(num(K::Opacity, 0.5f), "components.scrollbar.minimal.opacity"),
        ROW(num(K::Opacity, 1.0f), "components.scrollbar.prominent.opacity"),
        // ---- input ----
        ROW(col(s.adj(s.surface(), 0.02f)), "components.input.background",
            "components.input.background:idle", "components.input.background:focused"),
        ROW(col(s.disabled_bg()), "components.input.background:disabled"),
        ROW(col(s.tp()), "components.input.text", "components.input.text:idle"),
        ROW(col(rgba(s.tp(), 0.4f)), "components.input.text:disabled"),
        ROW(col(rgba(s.tp(), 0.5f)), "components.input.placeholder",
            "components.input.placeholder:idle"),
        ROW(col(s.border()), "components.input.border", "components.input.border:idle"),
        ROW(col(lighten(s.border(), 0.1f)), "components.input.border:hover"),
        ROW(col(s.sys()), "components.input.border:focused", "components.input.cursor",
            "components.input.cursor:idle"),
        ROW(col(s.error()), "components.input.border:error"),
        ROW(col(rgba(desaturate(s.sys(), 0.2f), clamp01(0.3f + 0.15f * s.k.contrast))),
            "components.input.selection", "components.input.selection:idle"),
        ROW(num(K::Radius, 4), "components.input.corner.radius", "components.input.border.radius"),
        // ---- label ----
        ROW(col(s.tp()), "components.label.text", "components.label.text:idle",
            "components.label.heading", "components.label.heading:idle", "components.label.code",
            "components.label.code:idle"),
        ROW(col(rgba(s.tp(), 0.4f)), "components.label.text:disabled"),
        ROW(col(s.ts()), "components.label.secondary", "components.label.secondary:idle"),
        ROW(col(rgba(s.tp(), 0.8f)), "components.label.caption", "components.label.caption:idle"),
        ROW(col(s.accent()), "components.label.link", "components.label.link:idle"),
        ROW(col(lighten(s.accent(), 0.1f)), "components.label.link:hover"),
        ROW(col(darken(s.accent(), 0.1f)), "components.label.link:active",
            "components.label.link:pressed"),
        ROW(col(s.adj(s.surface(), 0.03f)), "components.label.code.background",
            "components.label.code.background:idle"),
        ROW(num(K::Spacing, 10), "components.label.font.size_xs"),
        ROW(num(K::Spacing, 12), "components.label.font.size_sm"),
        ROW(num(K::Spacing, 14), "components.label.font.size_md"),
        ROW(num(K::Spacing, 18), "components.label.font.size_lg"),
        ROW(num(K::Spacing, 24), "components.label.font.size_xl"),
        ROW(num(K::Spacing, 1.2f), "components.label.font.line_height_tight"),
        ROW(num(K::Spacing, 1.5f), "components.label.font.line_height_normal"),
        // ---- icon ----
        ROW(col(s.tp()), "components.icon.fill", "components.icon.fill:idle",
            "components.icon.fill:hover", "components.icon.stroke", "components.icon.stroke:idle",
            "components.icon.default", "components.icon.default:idle"),
        ROW(col(rgba(s.tp(), 0.4f)), "components.icon.fill:disabled"),
        ROW(col(s.accent()), "components.icon.accent", "components.icon.accent:idle"),
        ROW(col(lighten(s.accent(), 0.1f)), "components.icon.accent:hover"),
        ROW(col(s.info()), "components.icon.info", "components.icon.info:idle"),
        ROW(col(s.success()), "components.icon.success", "components.icon.success:idle"),
        ROW(col(s.warning()), "components.icon.warning", "components.icon.warning:idle"),
        ROW(col(s.error()), "components.icon.error", "components.icon.error:idle"),
        // ---- range slider ----
        ROW(col(s.accent()), "components.range_slider.fill", "components.range_slider.fill:idle",
            "components.range_slider.track.filled", "components.range_slider.thumb:pressed"),
        ROW(col(rgba(desaturate(s.accent(), 0.5f), 0.4f)), "components.range_slider.fill:disabled"),
        ROW(col(s.adj(s.bg(), 0.1f)), "components.range_slider.track",
            "components.range_slider.track:idle", "components.range_slider.track.unfilled"),
        ROW(col(s.disabled_bg()), "components.range_slider.track:disabled"),
        ROW(col(s.text()), "components.range_slider.thumb", "components.range_slider.thumb:idle",
            "components.range_slider.thumb:hover"),
        ROW(col(rgba(s.text(), 0.4f)), "components.range_slider.thumb:disabled"),
        ROW(col(s.border()), "components.range_slider.thumb.border",
            "components.range_slider.thumb.border:idle"),
        ROW(col(rgba(s.text(), 0.3f)), "components.range_slider.tick",
            "components.range_slider.tick:idle"),
        ROW(col(s.ts()), "components.range_slider.tick.label",
            "components.range_slider.tick.label:idle"),
        ROW(col(rgba(s.accent(), 0.3f)), "components.range_slider.range",
            "components.range_slider.range:idle"),
        // ---- text view ----
        ROW(col(s.surface()), "components.text_view.background",
            "components.text_view.background:idle", "components.text_view.background:focused"),
        ROW(col(s.tp()), "components.text_view.text", "components.text_view.text:idle",
            "components.text_view.line_number:current",
            "components.text_view.gutter.line_number:current"),
        ROW(col(rgba(s.tp(), 0.4f)), "components.text_view.text:disabled"),
        ROW(col(rgba(s.tp(), 0.5f)), "components.text_view.placeholder",
            "components.text_view.placeholder:idle"),
        ROW(col(rgba(s.tp(), 0.6f)), "components.text_view.line_number",
            "components.text_view.line_number:idle", "components.text_view.gutter.line_number"),
        ROW(col(s.adj(s.surface(), 0.02f)), "components.text_view.gutter",
            "components.text_view.gutter.background",
            "components.text_view.gutter.background:idle"),
        ROW(col(s.border()), "components.text_view.border", "components.text_view.border:idle"),
        ROW(col(s.sys()), "components.text_view.border:focused", "components.text_view.cursor",
            "components.text_view.cursor:idle"),
        ROW(col(rgba(s.sys(), 0.05f)), "components.text_view.current_line",
            "components.text_view.current_line_bg", "components.text_view.current_line.background"),
        ROW(col(rgba(s.warning(), 0.4f)), "components.text_view.find_match",
            "components.text_view.find.highlight"),
        ROW(col(rgba(s.warning(), 0.6f)), "components.text_view.find.current",
            "components.text_view.find_match:current"),
        ROW(col(rgba(desaturate(s.sys(), 0.2f), clamp01(0.3f + 0.15f * s.k.contrast))),
            "components.text_view.selection", "components.text_view.selection:idle"),
        ROW(col(rgba(desaturate(s.sys(), 0.4f), 0.15f)),
            "components.text_view.selection.inactive_bg"),
        // ---- data table ----
        ROW(col(s.surface()), "components.data_table.background",
            "components.data_table.background:idle", "components.data_table.row.background:idle"),
        ROW(col(s.adj(s.surface(), 0.03f)), "components.data_table.header.background",
            "components.data_table.header.background:idle"),
        ROW(col(s.adj(s.surface(), 0.01f)), "components.data_table.row.background:alternate"),
        ROW(col(rgba(s.sys(), 0.05f)), "components.data_table.row.background:hover"),
        ROW(col(rgba(s.sys(), 0.15f)), "components.data_table.row.background:selected"),
        ROW(col(rgba(s.sys(), 0.2f)), "components.data_table.selection",
            "components.data_table.selection.background"),
        ROW(col(s.sys()), "components.data_table.selection.border",
            "components.data_table.resize.handle:hover",
            "components.data_table.resize_handle:hover",
            "components.data_table.sort.indicator:active",
            "components.data_table.sort_indicator:active"),
        ROW(col(s.tp()), "components.data_table.cell.text", "components.data_table.cell.text:idle",
            "components.data_table.cell.text:selected", "components.data_table.header.text",
            "components.data_table.header.text:idle"),
        ROW(col(s.ts()), "components.data_table.sort.indicator",
            "components.data_table.sort_indicator"),
        ROW(col(s.border()), "components.data_table.header.border",
            "components.data_table.header.border:idle", "components.data_table.resize.handle",
            "components.data_table.resize_handle"),
        ROW(col(rgba(s.border(), 0.5f)), "components.data_table.cell.border",
            "components.data_table.cell.border:idle"),
        ROW(col(rgba(s.border(), 0.3f)), "components.data_table.grid.horizontal",
            "components.data_table.grid.line.horizontal",
            "components.data_table.grid_line.horizontal"),
        ROW(col(rgba(s.border(), 0.2f)), "components.data_table.grid.vertical",
            "components.data_table.grid.line.vertical", "components.data_table.grid_line.vertical"),
        ROW(num(K::Spacing, 28 - 8 * s.k.density), "components.data_table.row.height"),
        ROW(num(K::Spacing, 32 - 8 * s.k.density), "components.data_table.header.height"),
        ROW(num(K::Spacing, 8 - 4 * s.k.density), "components.data_table.cell.padding.h"),
        ROW(num(K::Spacing, 4 - 2 * s.k.density), "components.data_table.cell.padding.v"),
        // ---- tree table ----
        ROW(col(s.surface()), "components.tree_table.background",
            "components.tree_table.background:idle", "components.tree_table.row.background:idle"),
        ROW(col(rgba(s.sys(), 0.05f)), "components.tree_table.row.background:hover"),
        ROW(col(rgba(s.sys(), 0.15f)), "components.tree_table.row.background:selected"),
        ROW(col(s.tp()), "components.tree_table.cell.text", "components.tree_table.cell.text:idle",
            "components.tree_table.expand.icon:hover"),
        ROW(col(s.ts()), "components.tree_table.expand", "components.tree_table.expand.icon",
            "components.tree_table.expand.icon:idle", "components.tree_table.expansion_chevron"),
        ROW(col(s.sys()), "components.tree_table.expand.icon:expanded"),
        ROW(col(rgba(s.border(), 0.4f)), "components.tree_table.tree_line",
            "components.tree_table.connector", "components.tree_table.connector.line"),
        ROW(col(rgba(s.border(), 0.3f)), "components.tree_table.indent.line",
            "components.tree_table.indent.guide", "components.tree_table.indent_guide"),
        // ---- cell rendering ----
        ROW(col(s.surface()), "components.cell_rendering.background",
            "components.cell_rendering.background:idle",
            "components.cell_rendering.background:editing"),
        ROW(col(rgba(s.accent(), 0.05f)), "components.cell_rendering.background:hover"),
        ROW(col(rgba(s.accent(), 0.15f)), "components.cell_rendering.background:selected"),
        ROW(col(s.tp()), "components.cell_rendering.text", "components.cell_rendering.text:idle",
            "components.cell_rendering.text:selected"),
        ROW(col(rgba(s.tp(), 0.4f)), "components.cell_rendering.text:disabled"),
        ROW(col(rgba(s.border(), 0.5f)), "components.cell_rendering.border",
            "components.cell_rendering.border:idle"),
        ROW(col(s.accent()), "components.cell_rendering.border:editing"),
        // ---- scroll view ----
        ROW(col(s.bg()), "components.scroll_view.background",
            "components.scroll_view.background:idle"),
        ROW(col(rgba(s.adj(s.bg(), 0.05f), 0.5f)), "components.scroll_view.track",
            "components.scroll_view.track:idle"),
        ROW(col(rgba(s.grey(), 0.5f)), "components.scroll_view.thumb:idle"),
        ROW(col(rgba(s.grey(), 0.75f)), "components.scroll_view.thumb:hover"),
        ROW(col(rgba(s.grey(), 0.9f)), "components.scroll_view.thumb:pressed"),
        ROW(col(s.border()), "components.scroll_view.border", "components.scroll_view.border:idle"),
        ROW(col(rgba(s.bg(), 0.8f)), "components.scroll_view.fade.top",
            "components.scroll_view.fade.bottom", "components.scroll_view.fade.left",
            "components.scroll_view.fade.right", "components.scroll_view.fade.top:idle",
            "components.scroll_view.fade.bottom:idle", "components.scroll_view.fade.left:idle",
            "components.scroll_view.fade.right:idle"),
        ROW(col(rgba(s.accent(), 0.2f)), "components.scroll_view.overscroll",
            "components.scroll_view.overscroll.indicator"),
        // ---- splitter ----
        ROW(col(s.light() ? s.adj(s.bg(), 0.1f) : Color{0, 0, 0, 1}), "components.splitter.divider",
            "components.splitter.divider:idle"),
        ROW(col(s.light() ? rgba(desaturate(s.accent(), 0.3f), 0.6f)
                          : Color{0.15f, 0.15f, 0.15f, 1}),
            "components.splitter.divider:hover"),
        ROW(col(s.light() ? rgba(s.accent(), 0.8f) : Color{0.2f, 0.2f, 0.2f, 1}),
            "components.splitter.divider:pressed"),
        ROW(col(rgba(s.text(), 0.3f)), "components.splitter.grip", "components.splitter.grip:idle"),
        ROW(col(rgba(s.text(), 0.5f)), "components.splitter.grip:hover"),
        ROW(col(rgba(s.text(), 0.7f)), "components.splitter.grip:pressed"),
        ROW(col(s.bg()), "components.splitter.background", "components.splitter.pane.background"),
        ROW(num(K::Width, 2), "components.splitter.divider.width"),
        // ---- segmented button ----
        ROW(col(s.adj(s.bg(), 0.05f)), "components.segmented_button.background"),
        ROW(col(rgba(s.border(), 0.4f)), "components.segmented_button.border"),
        ROW(col(rgba(s.border(), 0.3f)), "components.segmented_button.divider"),
        ROW(col(s.border()), "components.segmented_button.border:idle"),  // by the fallback
        // ---- colour wheel ----
        ROW(col(s.surface()), "components.color_wheel.background",
            "components.color_wheel.background:idle"),
        ROW(col(s.border()), "components.color_wheel.border", "components.color_wheel.border:idle"),
        ROW(col(s.text()), "components.color_wheel.handle", "components.color_wheel.handle:idle",
            "components.color_wheel.handle:hover", "components.color_wheel.handle:pressed"),
        ROW(col({0, 0, 0, 0.5f}), "components.color_wheel.handle.border",
            "components.color_wheel.handle_border", "components.color_wheel.handle.border:idle"),
        // ---- colour swatch ----
        ROW(col(s.border()), "components.color_swatch.border",
            "components.color_swatch.border:idle"),
        ROW(col(s.accent()), "components.color_swatch.border:hover",
            "components.color_swatch.border:selected"),
        ROW(col({0.8f, 0.8f, 0.8f, 1}), "components.color_swatch.checkerboard.dark",
            "components.background_picker.checkerboard.dark"),
        ROW(col({1, 1, 1, 1}), "components.color_swatch.checkerboard.light",
            "components.background_picker.checkerboard.light"),
        ROW(num(K::Radius, 4), "components.color_swatch.corner.radius"),
        // ---- background picker ----
        ROW(col(s.surface()), "components.background_picker.tab.background:idle",
            "components.background_picker.preview.background",
            "components.background_picker.preview.background:idle"),
        ROW(col(rgba(s.accent(), 0.15f)), "components.background_picker.tab.background:selected"),
        ROW(col(s.ts()), "components.background_picker.tab.text:idle"),
        ROW(col(s.tp()), "components.background_picker.tab.text:selected"),
        ROW(col(s.border()), "components.background_picker.preview.border",
            "components.background_picker.preview.border:idle"),
        ROW(col(s.accent()), "components.background_picker.default_solid_color",
            "components.background_picker.default_solid_color:idle"),
    };
}

#undef ROW

// The few tokens a pack answers itself.
std::optional<ThemeValue> pack_override(std::string_view pack, std::string_view token,
                                        const Spec& s) {
    // The light pack answers its states backdrop itself, for both the plain and the ":idle" id.
    // Every other pack gets the row value, black at 0.4 + 0.2 × depth.
    if (pack == "light" &&
        (token == "states.overlay.backdrop" || token == "states.overlay.backdrop:idle")) {
        return col(Color::from_hex("03c2fc"));
    }
    // Must stay in step with deep_purple::button::derive. Contrast picks the blend of the two
    // purples, energy splits 0.6 of desaturation against 0.15 of saturation, and warmth × 15
    // shifts the hue. With the pack's own knobs these are 0.85, 0.15, 0.1125 and −2.25.
    if (pack == "deep_purple" && token == "components.button.primary.bg:idle") {
        Color c = blend(Color::from_hex("#6b3fa0"), Color::from_hex("#1a0533"), s.k.contrast);
        c = saturate(desaturate(c, (1 - s.k.energy) * 0.6f), s.k.energy * 0.15f);
        return col(shift_hue(c, s.k.warmth * 15));
    }
    // The hue is shifted before the blend toward white, in the same order as the pack. The final
    // blend uses contrast, 0.85 for this pack, so contrast has the largest effect on this text
    // colour.
    if (pack == "deep_purple" && token == "components.button.primary.text:idle") {
        Color c =
            shift_hue(blend(Color::from_hex("#d0ccd4"), Color::from_hex("#c5b8d9"), s.k.energy),
                      s.k.warmth * 15);
        return col(blend(c, Color::from_hex("#ffffff"), s.k.contrast));
    }
    // Any other id is checked against its row formula.
    return std::nullopt;
}

// The kind is asserted first. Because ASSERT inside a void helper returns only from the helper, a
// kind mismatch skips the channel checks for this token, but the loop goes on to the next one.
void expect_value(const ThemeValue& actual, const ThemeValue& expected, std::string_view pack,
                  std::string_view token) {
    ASSERT_EQ(actual.kind, expected.kind) << pack << " " << token;
    // One 8-bit step per channel, alpha included, so rounding inside the colour operations may
    // differ by up to 1/255 without failing. Numbers get a much tighter 1e-5.
    constexpr float tol = 1.0f / 255.0f;
    if (expected.is_color()) {
        EXPECT_NEAR(actual.color.r, expected.color.r, tol) << pack << " " << token;
        EXPECT_NEAR(actual.color.g, expected.color.g, tol) << pack << " " << token;
        EXPECT_NEAR(actual.color.b, expected.color.b, tol) << pack << " " << token;
        EXPECT_NEAR(actual.color.a, expected.color.a, tol) << pack << " " << token;
    } else {
        EXPECT_NEAR(actual.number, expected.number, 1e-5f) << pack << " " << token;
    }
}

// Resolves every id of every row through each of the three built-in packs by id. For each token it
// compares the pack's answer with either the pack override computed here or the row's general
// formula applied to that pack's own anchors and knobs.
TEST(TokenValues, EveryListedTokenOfEveryBuiltInPack) {
    // The Spec assumes there is no system accent. If the platform reported one, every row that
    // uses sys() would expect the wrong colour, so the test stops here instead.
    ASSERT_FALSE(init_system_colors().control_accent);
    register_theme(std::make_unique<LightTheme>());
    register_theme(std::make_unique<DarkTheme>());
    register_theme(std::make_unique<DeepPurpleTheme>());
    const std::vector<Row> table = rows();
    std::size_t checked = 0;
    for (std::string_view pack : {"light", "dark", "deep_purple"}) {
        std::shared_ptr<const Theme> theme = get_theme(pack);
        ASSERT_TRUE(theme);
        // Built from the same anchors and knobs the registry holds for this pack, so the only
        // difference between expected and actual is the formula.
        const Spec spec{theme->anchors(), theme->knobs()};
        for (const Row& row : table) {
            for (std::string_view token : row.tokens) {
                std::optional<ThemeValue> actual = resolve_token_by_id(token, pack);
                // One id that fails to resolve stops the whole test and names the token, because
                // later expectations would dereference an empty optional.
                ASSERT_TRUE(actual) << token;
                // value_or evaluates its argument eagerly, so the row formula is computed even
                // when the override answers; only the override's value is used in that case.
                ThemeValue expected = pack_override(pack, token, spec).value_or(row.value(spec));
                expect_value(*actual, expected, pack, token);
                ++checked;
            }
        }
    }
    // With three packs and several hundred ids, the count should pass 1000. A table cut short or a
    // loop that stops early fails here even if every comparison it made passed.
    EXPECT_GT(checked, 1000u);
}

}  // namespace
}  // namespace zelkor::themes
