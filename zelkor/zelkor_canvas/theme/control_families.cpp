// The derivers of the control families: button, menu, scrollbar, input, label, icon and
// range slider.
#include <cmath>

#include "zelkor/zelkor_canvas/theme/family_derivers.h"
#include "zelkor/zelkor_canvas/theme/token_table.h"

namespace zelkor::canvas::derivations {

using detail::col;
using detail::num;
using detail::TokenTable;
using K = ThemeValueKind;
using C = const DeriveContext&;

namespace {
// CLEAR is fully transparent. It gives the ghost button's resting fill and the menu bar and idle
// or disabled item backgrounds, which draw nothing of their own.
constexpr Color CLEAR{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// Only the alpha varies, which gives the menu's light-theme rows their fixed whites.
Color white(float alpha) {
    return {1.0f, 1.0f, 1.0f, alpha};
}
// Shared by the disabled states of buttons, inputs and slider tracks: the background anchor with
// half its chroma at alpha 0.6. Every disabled surface therefore looks the same, whatever the
// family's enabled colour.
Color disabled_bg(C c) {
    return with_alpha(desaturate(c.anchors.background, 0.5f), 0.6f);
}
}  // namespace

namespace button {
namespace {

// The primary colour: the accent pushed toward full chroma by energy.
Color primary(C c) {
    // Energy 1 gives an amount of 0.2. clamp01 turns energy at or below 0 into amount 0, which
    // leaves the chroma where it is, and energy 5 or more into the full amount.
    return saturate(c.anchors.accent, clamp01(0.2f * c.knobs.energy));
}

// Hover and pressed shades turn toward the highlight anchor in proportion to the size of the
// warmth, whichever way it points.
Color primary_hover(C c) {
    // The lighten amount is 0.08 + 0.04 * energy; energy 1 gives 0.12, turning L 0.5 into 0.5 +
    // 0.5 * 0.12 = 0.56. The hue then bends toward the highlight by |warmth| * 0.15, so warmth -1
    // and +1 both bend by 0.15 and warmth 0 leaves it untouched.
    return bend_toward(lighten(primary(c), clamp01(0.08f + 0.04f * c.knobs.energy)),
                       c.anchors.highlight, std::fabs(c.knobs.warmth) * 0.15f);
}
// Pressed darkens by a fixed 0.1 whatever the energy, so L 0.5 becomes 0.45, and it bends by
// |warmth| * 0.1. Hover and pressed thus sit on opposite sides of the idle lightness.
Color primary_pressed(C c) {
    return bend_toward(darken(primary(c), 0.1f), c.anchors.highlight,
                       std::fabs(c.knobs.warmth) * 0.1f);
}

// Text and icons on a primary button take contrast_color of the idle primary, not of the hover or
// pressed shade, so the label stays one colour across states. It flips between black and white
// only where the primary's lightness crosses 0.5. Destructive and success buttons do the same with
// their own idle colours. Their hover and pressed shades are plain lighten and darken by 0.1, with
// no warmth bend.
const TokenTable& table() {
    // Sizes shrink with density: density 0 gives padding 16 by 8 and a minimum height of 36, and
    // density 1 gives 8 by 4 and 24. border.radius runs from 0.5 at formality 0 to 0.25 at
    // formality 1. None of these values is clamped here.
    static const TokenTable t{
        {{"background:idle", "primary:idle", "primary.bg:idle", "primary.background:idle"},
         [](C c) { return col(primary(c)); }},
        {{"background:hover", "primary:hover", "primary.bg:hover", "primary.background:hover"},
         [](C c) { return col(primary_hover(c)); }},
        {{"background:pressed", "primary:pressed", "primary.bg:pressed",
          "primary.background:pressed"},
         [](C c) { return col(primary_pressed(c)); }},
        {{"background:disabled", "primary:disabled", "primary.bg:disabled",
          "primary.background:disabled"},
         [](C c) { return col(disabled_bg(c)); }},
        {{"text:idle", "primary.text:idle", "primary.icon:idle"},
         [](C c) { return col(contrast_color(primary(c))); }},
        {{"primary.icon:disabled"},
         [](C c) { return col(with_alpha(contrast_color(primary(c)), 0.4f)); }},
        {{"secondary.bg:idle", "secondary.background:idle"}, [](C c) { return col(c.surface()); }},
        {{"secondary.bg:hover", "secondary.background:hover"},
         [](C c) { return col(c.theme_adjust(c.surface(), 0.05f)); }},
        {{"secondary.bg:pressed", "secondary.background:pressed"},
         [](C c) { return col(c.theme_adjust(c.surface(), 0.1f)); }},
        {{"secondary.text:idle", "secondary.icon:idle"}, [](C c) { return col(c.text_primary()); }},
        {{"secondary.icon:disabled"}, [](C c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"destructive.bg:idle", "destructive.background:idle"},
         [](C c) { return col(c.emergency_color()); }},
        {{"destructive.bg:hover", "destructive.background:hover"},
         [](C c) { return col(lighten(c.emergency_color(), 0.1f)); }},
        {{"destructive.bg:pressed", "destructive.background:pressed"},
         [](C c) { return col(darken(c.emergency_color(), 0.1f)); }},
        {{"destructive.text:idle", "destructive.icon:idle"},
         [](C c) { return col(contrast_color(c.emergency_color())); }},
        {{"success.bg:idle", "success.background:idle"},
         [](C c) { return col(c.success_color()); }},
        {{"success.bg:hover", "success.background:hover"},
         [](C c) { return col(lighten(c.success_color(), 0.1f)); }},
        {{"success.bg:pressed", "success.background:pressed"},
         [](C c) { return col(darken(c.success_color(), 0.1f)); }},
        {{"success.text:idle", "success.icon:idle"},
         [](C c) { return col(contrast_color(c.success_color())); }},
        {{"ghost.bg:idle", "ghost.background:idle"}, [](C) { return col(CLEAR); }},
        {{"ghost.bg:hover", "ghost.background:hover"},
         [](C c) { return col(with_alpha(c.anchors.accent, 0.1f)); }},
        {{"ghost.bg:pressed", "ghost.background:pressed"},
         [](C c) { return col(with_alpha(c.anchors.accent, 0.2f)); }},
        {{"ghost.text:idle", "ghost.icon:idle"}, [](C c) { return col(c.anchors.accent); }},
        {{"padding.h"}, [](C c) { return num(K::Spacing, 16.0f - 8.0f * c.knobs.density); }},
        {{"padding.v"}, [](C c) { return num(K::Spacing, 8.0f - 4.0f * c.knobs.density); }},
        {{"min_height"}, [](C c) { return num(K::Spacing, 36.0f - 12.0f * c.knobs.density); }},
        {{"border.width"}, [](C) { return num(K::Width, 1.0f); }},
        {{"border.radius", "corner.roundness"},
         [](C c) { return num(K::Radius, 0.5f - 0.25f * c.knobs.formality); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.button.", table(), ctx);
}

}  // namespace button

namespace menu {
namespace {

// On a light theme the menu surfaces are dark, so several rows are fixed whites there.

Color item_hover(C c) {
    // A system menu selection colour is used as is, so energy and the accent play no part when it
    // exists. Without it, the system accent loses 40% of its chroma and its alpha follows energy:
    // 0.12 at energy 0 and 0.2 at energy 1, pinned to 0..1 by clamp01.
    if (c.system_colors && c.system_colors->selected_menu_item) {
        return *c.system_colors->selected_menu_item;
    }
    return with_alpha(desaturate(c.system_accent(), 0.4f), clamp01(0.12f + 0.08f * c.knobs.energy));
}

Color item_pressed(C c) {
    // With a system colour, pressed is that colour darkened by 0.05; L 0.6 becomes 0.57.
    if (c.system_colors && c.system_colors->selected_menu_item) {
        return darken(*c.system_colors->selected_menu_item, 0.05f);
    }
    // The fallback keeps more chroma than hover (desaturated by 0.3 instead of 0.4) and is 0.06
    // more opaque at the same energy, for example 0.26 against 0.2 at energy 1.
    return with_alpha(desaturate(c.system_accent(), 0.3f), clamp01(0.18f + 0.08f * c.knobs.energy));
}

const TokenTable& table() {
    // On light themes the text rows are whites ordered by alpha: 0.9 for text, 0.7 for idle icons
    // and hovered shortcuts, 0.55 for arrows and shortcuts, 0.35 for disabled text, 0.25 for
    // disabled icons and 0.15 for separators. Hovered and pressed item text is opaque white on
    // either theme.
    static const TokenTable t{
        {{"bar.bg", "bar.bg:idle", "bar.background", "bar.background:idle", "bar.button:idle",
          "item.bg:idle", "item.background:idle", "item.bg:disabled", "item.background:disabled"},
         [](C) { return col(CLEAR); }},
        {{"border", "border:idle"}, [](C c) { return col(c.border()); }},
        {{"background", "background:idle", "view.bg", "view.bg:idle", "view.background",
          "view.background:idle"},
         [](C c) {
             // Light themes get a fixed near-black at 0.95 alpha. Dark themes halve the background
             // anchor's lightness, so L 0.2 becomes 0.1.
             return col(c.is_light() ? Color{0.12f, 0.12f, 0.12f, 0.95f}
                                     : darken(c.anchors.background, 0.5f));
         }},
        {{"view.border", "view.border:idle"},
         [](C c) { return col(with_alpha(c.border(), 0.5f)); }},
        {{"view.shadow", "view.shadow:idle"},
         [](C c) {
             // Shadow alpha scales with depth and is not clamped here: depth 1 gives 0.3 and depth
             // 0 a fully transparent shadow. shadow.opacity uses the same 0.3 * depth, while
             // view.shadow.opacity uses 0.4 * depth.
             return col({0.0f, 0.0f, 0.0f, 0.3f * c.knobs.depth});
         }},
        {{"bar.border", "bar.border:idle"},
         [](C c) { return col(with_alpha(c.border(), c.is_light() ? 0.15f : 0.06f)); }},
        {{"bar.text:idle", "bar.text:hover", "bar.text:active", "bar.text:pressed"},
         [](C c) { return col(c.text_primary()); }},
        {{"bar.button:hover"},
         [](C c) {
             // Light themes step the surface through theme_adjust, while dark themes always
             // lighten it. Pressed and active go one step further than hover: 0.06 to 0.1 on
             // light, 0.08 to 0.12 on dark.
             return col(c.is_light() ? c.theme_adjust(c.surface(), 0.06f)
                                     : lighten(c.surface(), 0.08f));
         }},
        {{"bar.button:active", "bar.button:pressed"},
         [](C c) {
             return col(c.is_light() ? c.theme_adjust(c.surface(), 0.1f)
                                     : lighten(c.surface(), 0.12f));
         }},
        {{"text", "text:idle", "item.text:idle"},
         [](C c) { return col(c.is_light() ? white(0.9f) : c.text_primary()); }},
        {{"text:disabled", "item.text:disabled"},
         [](C c) { return col(c.is_light() ? white(0.35f) : with_alpha(c.text_primary(), 0.4f)); }},
        {{"item.text:hover", "item.text:pressed", "item.icon:hover", "item.arrow:hover"},
         [](C) { return col(WHITE); }},
        {{"item.icon:idle", "item.shortcut:hover"},
         [](C c) { return col(c.is_light() ? white(0.7f) : c.text_secondary()); }},
        {{"arrow", "arrow:idle", "shortcut", "shortcut:idle", "item.arrow:idle",
          "item.shortcut:idle"},
         [](C c) { return col(c.is_light() ? white(0.55f) : c.text_secondary()); }},
        {{"item.icon:disabled", "item.arrow:disabled", "item.shortcut:disabled"},
         [](C c) {
             return col(c.is_light() ? white(0.25f) : with_alpha(c.text_secondary(), 0.4f));
         }},
        {{"separator", "separator:idle"},
         [](C c) { return col(c.is_light() ? white(0.15f) : with_alpha(c.border(), 0.3f)); }},
        {{"checkmark", "checkmark:idle", "item.checkmark:idle", "item.checkmark:hover"},
         [](C c) { return col(saturate(c.anchors.accent, 0.2f * c.knobs.energy)); }},
        {{"item.checkmark:disabled"}, [](C c) { return col(with_alpha(c.anchors.accent, 0.4f)); }},
        {{"item:hover", "item.bg:hover", "item.background:hover"},
         [](C c) { return col(item_hover(c)); }},
        {{"item.bg:pressed", "item.background:pressed"}, [](C c) { return col(item_pressed(c)); }},
        {{"shadow.opacity"}, [](C c) { return num(K::Opacity, 0.3f * c.knobs.depth); }},
        {{"view.shadow.opacity"}, [](C c) { return num(K::Opacity, 0.4f * c.knobs.depth); }},
        {{"view.corner_radius"}, [](C) { return num(K::Radius, 10.0f); }},
        {{"item.highlight.corner_radius"}, [](C) { return num(K::Radius, 5.0f); }},
        {{"item.highlight.inset"}, [](C) { return num(K::Spacing, 4.0f); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.menu.", table(), ctx);
}

}  // namespace menu

namespace scrollbar {
namespace {

// The thumb is the text anchor turned grey.
Color grey(C c) {
    // With chroma at 0 the hue no longer matters, and only the text anchor's lightness survives.
    return desaturate(c.anchors.text, 1.0f);
}

const TokenTable& table() {
    // The three track variants differ only in step and alpha: minimal 0.03 at 0.3, default 0.05 at
    // 0.5, prominent 0.08 at 0.8. The inverted variant swaps anchors, taking its track from the
    // text at 0.1 and its thumb from the background at 0.5, 0.7 and 0.8. Accent thumbs lighten or
    // darken by 0.1 on an alpha ladder of 0.6, 0.8 and 0.9.
    static const TokenTable t{
        {{"track", "track:idle"},
         [](C c) { return col(with_alpha(c.theme_adjust(c.anchors.background, 0.05f), 0.5f)); }},
        {{"minimal.track", "minimal.track:idle"},
         [](C c) { return col(with_alpha(c.theme_adjust(c.anchors.background, 0.03f), 0.3f)); }},
        {{"prominent.track", "prominent.track:idle"},
         [](C c) { return col(with_alpha(c.theme_adjust(c.anchors.background, 0.08f), 0.8f)); }},
        {{"inverted.track", "inverted.track:idle"},
         [](C c) { return col(with_alpha(c.anchors.text, 0.1f)); }},
        {{"thumb:idle"}, [](C c) { return col(with_alpha(grey(c), 0.5f)); }},
        {{"thumb:hover"}, [](C c) { return col(with_alpha(grey(c), 0.75f)); }},
        {{"thumb:pressed"}, [](C c) { return col(with_alpha(grey(c), 0.9f)); }},
        {{"accent.hue", "accent.thumb", "accent.thumb:idle"},
         [](C c) { return col(with_alpha(c.anchors.accent, 0.6f)); }},
        {{"accent.thumb:hover"},
         [](C c) { return col(with_alpha(lighten(c.anchors.accent, 0.1f), 0.8f)); }},
        {{"accent.thumb:pressed"},
         [](C c) { return col(with_alpha(darken(c.anchors.accent, 0.1f), 0.9f)); }},
        {{"success.hue", "success.thumb", "success.thumb:idle"},
         [](C c) { return col(with_alpha(c.success_color(), 0.6f)); }},
        {{"warning.hue", "warning.thumb", "warning.thumb:idle"},
         [](C c) { return col(with_alpha(c.warning_color(), 0.6f)); }},
        {{"inverted.thumb", "inverted.thumb:idle"},
         [](C c) { return col(with_alpha(c.anchors.background, 0.5f)); }},
        {{"inverted.thumb:hover"}, [](C c) { return col(with_alpha(c.anchors.background, 0.7f)); }},
        {{"inverted.thumb:pressed"},
         [](C c) { return col(with_alpha(c.anchors.background, 0.8f)); }},
        {{"minimal.opacity"}, [](C) { return num(K::Opacity, 0.5f); }},
        {{"prominent.opacity"}, [](C) { return num(K::Opacity, 1.0f); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.scrollbar.", table(), ctx);
}

}  // namespace scrollbar

namespace input {
namespace {

const TokenTable& table() {
    // Idle and focused share one fill; focus shows only through the border and cursor in the
    // system accent. The selection uses the text view's fallback formula (0.45 alpha at contrast
    // 1) but never consults a system selection colour. The hover border lightens by 0.1 on light
    // and dark themes alike.
    static const TokenTable t{
        {{"background", "background:idle", "background:focused"},
         [](C c) { return col(c.theme_adjust(c.surface(), 0.02f)); }},
        {{"background:disabled"}, [](C c) { return col(disabled_bg(c)); }},
        {{"text", "text:idle"}, [](C c) { return col(c.text_primary()); }},
        {{"text:disabled"}, [](C c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"placeholder", "placeholder:idle"},
         [](C c) { return col(with_alpha(c.text_primary(), 0.5f)); }},
        {{"border", "border:idle"}, [](C c) { return col(c.border()); }},
        {{"border:hover"}, [](C c) { return col(lighten(c.border(), 0.1f)); }},
        {{"border:focused", "cursor", "cursor:idle"}, [](C c) { return col(c.system_accent()); }},
        {{"border:error"}, [](C c) { return col(c.error_color()); }},
        {{"selection", "selection:idle"},
         [](C c) {
             return col(with_alpha(desaturate(c.system_accent(), 0.2f),
                                   clamp01(0.3f + 0.15f * c.knobs.contrast)));
         }},
        {{"corner.radius", "border.radius"}, [](C) { return num(K::Radius, 4.0f); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.input.", table(), ctx);
}

}  // namespace input

namespace label {
namespace {

const TokenTable& table() {
    // Headings and code share the body text colour, and links lighten or darken by 0.1 for hover
    // and active. Font sizes and line heights are constants tagged Spacing that ignore the
    // context.
    static const TokenTable t{
        {{"text", "text:idle", "heading", "heading:idle", "code", "code:idle"},
         [](C c) { return col(c.text_primary()); }},
        {{"text:disabled"}, [](C c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"secondary", "secondary:idle"}, [](C c) { return col(c.text_secondary()); }},
        {{"caption", "caption:idle"}, [](C c) { return col(with_alpha(c.text_primary(), 0.8f)); }},
        {{"link", "link:idle"}, [](C c) { return col(c.anchors.accent); }},
        {{"link:hover"}, [](C c) { return col(lighten(c.anchors.accent, 0.1f)); }},
        {{"link:active", "link:pressed"}, [](C c) { return col(darken(c.anchors.accent, 0.1f)); }},
        {{"code.background", "code.background:idle"},
         [](C c) { return col(c.theme_adjust(c.surface(), 0.03f)); }},
        {{"font.size_xs"}, [](C) { return num(K::Spacing, 10.0f); }},
        {{"font.size_sm"}, [](C) { return num(K::Spacing, 12.0f); }},
        {{"font.size_md"}, [](C) { return num(K::Spacing, 14.0f); }},
        {{"font.size_lg"}, [](C) { return num(K::Spacing, 18.0f); }},
        {{"font.size_xl"}, [](C) { return num(K::Spacing, 24.0f); }},
        {{"font.line_height_tight"}, [](C) { return num(K::Spacing, 1.2f); }},
        {{"font.line_height_normal"}, [](C) { return num(K::Spacing, 1.5f); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.label.", table(), ctx);
}

}  // namespace label

namespace icon {
namespace {

const TokenTable& table() {
    // Idle and hover fills are identical; only the disabled fill and accent:hover differ from
    // their base colours. The status icons take the context's status colours unchanged.
    static const TokenTable t{
        {{"fill", "fill:idle", "fill:hover", "stroke", "stroke:idle", "default", "default:idle"},
         [](C c) { return col(c.text_primary()); }},
        {{"fill:disabled"}, [](C c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"accent", "accent:idle"}, [](C c) { return col(c.anchors.accent); }},
        {{"accent:hover"}, [](C c) { return col(lighten(c.anchors.accent, 0.1f)); }},
        {{"info", "info:idle"}, [](C c) { return col(c.info_color()); }},
        {{"success", "success:idle"}, [](C c) { return col(c.success_color()); }},
        {{"warning", "warning:idle"}, [](C c) { return col(c.warning_color()); }},
        {{"error", "error:idle"}, [](C c) { return col(c.error_color()); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.icon.", table(), ctx);
}

}  // namespace icon

namespace range_slider {
namespace {

const TokenTable& table() {
    // The pressed thumb jumps to the accent, while the idle and hover thumb stays on the text
    // anchor. The filled track is the accent and the unfilled track is the background stepped by
    // 0.1. The disabled fill is the accent at half chroma and 0.4 alpha, and the range overlay is
    // the accent at 0.3.
    static const TokenTable t{
        {{"fill", "fill:idle", "track.filled", "thumb:pressed"},
         [](C c) { return col(c.anchors.accent); }},
        {{"fill:disabled"},
         [](C c) { return col(with_alpha(desaturate(c.anchors.accent, 0.5f), 0.4f)); }},
        {{"track", "track:idle", "track.unfilled"},
         [](C c) { return col(c.theme_adjust(c.anchors.background, 0.1f)); }},
        {{"track:disabled"}, [](C c) { return col(disabled_bg(c)); }},
        {{"thumb", "thumb:idle", "thumb:hover"}, [](C c) { return col(c.anchors.text); }},
        {{"thumb:disabled"}, [](C c) { return col(with_alpha(c.anchors.text, 0.4f)); }},
        {{"thumb.border", "thumb.border:idle"}, [](C c) { return col(c.border()); }},
        {{"tick", "tick:idle"}, [](C c) { return col(with_alpha(c.anchors.text, 0.3f)); }},
        {{"tick.label", "tick.label:idle"}, [](C c) { return col(c.text_secondary()); }},
        {{"range", "range:idle"}, [](C c) { return col(with_alpha(c.anchors.accent, 0.3f)); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.range_slider.", table(), ctx);
}

}  // namespace range_slider

}  // namespace zelkor::canvas::derivations
