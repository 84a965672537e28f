/*
 * Builds the built-in light and dark themes. structure() fills everything the two share:
 * typography, animation, border widths, radii, shadows, spacing, sizes, and the primary, error,
 * warning and success colours with their text colours. light() and dark() each start from a fresh
 * copy of it. Each then sets the name, background, surfaces, text, borders, overlays and status
 * colours, deriving most surfaces and borders from its own background constant through
 * ColorDerivation chains.
 */
#include "zelkor/zelkor_canvas/draw/structural_defaults.h"

#include "zelkor/zelkor_canvas/draw/color_derivation.h"

namespace zelkor::canvas::theme::structural_defaults {
namespace {

// Base colours: WHITE and DARK_BACKGROUND seed the light and dark derivations, and the four
// accents are shared by both themes.
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color DARK_BACKGROUND{0.071f, 0.071f, 0.071f, 1};
constexpr Color BLUE{0.129f, 0.588f, 0.953f, 1};
constexpr Color RED{0.957f, 0.263f, 0.212f, 1};
constexpr Color ORANGE{1.0f, 0.596f, 0.0f, 1};
constexpr Color GREEN{0.298f, 0.686f, 0.314f, 1};

// Everything but the name and the colours, shared by both sets.
Theme structure() {
    Theme t;
    TypographyTokens& type = t.typography;
    type.font_family = "Helvetica";
    type.mono_font_family = "Monaco";
    type.font_sizes = {12, 14, 16, 18, 20, 24, 30};
    type.line_height_tight = 1.25f;
    type.line_height_normal = 1.5f;
    type.line_height_relaxed = 1.75f;
    type.font_weight_light = 300;
    type.font_weight_normal = 400;
    type.font_weight_medium = 500;
    type.font_weight_bold = 700;
    // This and the initialisers below are positional aggregates: values bind to fields in
    // declaration order, so a reordered field list silently changes their meaning.
    t.animation = {"cubic-bezier(0.4, 0, 1, 1)",
                   "cubic-bezier(0, 0, 0.2, 1)",
                   "cubic-bezier(0.4, 0, 0.2, 1)",
                   "cubic-bezier(0.68, -0.55, 0.265, 1.55)",
                   0,
                   150,
                   300,
                   500};
    t.border_widths = {0, 1, 2, 4};
    t.radii = {0, 4, 8, 12, 16, 9999};
    // Each shadow is a colour followed by four numbers; the first entry is fully transparent and
    // all zero.
    t.shadows = {ShadowToken{{0, 0, 0, 0}, 0, 0, 0, 0}, ShadowToken{{0, 0, 0, 0.1f}, 0, 1, 3, 0},
                 ShadowToken{{0, 0, 0, 0.35f}, 0, 8, 16, 0},
                 ShadowToken{{0, 0, 0, 0.1f}, 0, 10, 15, -3},
                 ShadowToken{{0, 0, 0, 0.1f}, 0, 20, 25, -5}};
    t.spacing = {0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};
    t.sizes = {28, 8, 16, 20, 16};
    t.primary = BLUE;
    t.error = RED;
    t.warning = ORANGE;
    t.success = GREEN;
    t.text_on_primary = WHITE;
    t.text_on_error = WHITE;
    // Warning text is black, unlike the white text on the other three accents.
    t.text_on_warning = {0, 0, 0, 1};
    t.text_on_success = WHITE;
    t.focus_ring = BLUE;
    t.border_error = RED;
    return t;
}

}  // namespace

Theme light() {
    Theme t = structure();
    t.name = "Light";
    t.background = WHITE;
    t.surface = ColorDerivation(WHITE).darken(0.02f).build();
    t.surface_variant = ColorDerivation(WHITE).darken(0.05f).build();
    // The menu surface takes the surface's darkening, then shifts the hue and saturates it.
    t.menu_surface = ColorDerivation(WHITE).darken(0.02f).shift_hue(220).saturate(0.1f).build();
    // Copies the value at this point, so a later change to surface does not reach surface_alt.
    t.surface_alt = t.surface;
    t.text_primary = {0.2f, 0.2f, 0.2f, 1};
    t.text_secondary = {0.5f, 0.5f, 0.5f, 1};
    t.text_muted = {0.7f, 0.7f, 0.7f, 1};
    t.border = ColorDerivation(WHITE).darken(0.25f).build();
    t.border_variant = ColorDerivation(WHITE).darken(0.2f).build();
    t.overlay_light = {0, 0, 0, 0.12f};
    t.overlay_medium = {0, 0, 0, 0.2f};
    t.overlay_heavy = {0, 0, 0, 0.38f};
    t.status_error = RED;
    t.status_warning = ORANGE;
    t.status_success = GREEN;
    t.status_info = BLUE;
    return t;
}

Theme dark() {
    Theme t = structure();
    t.name = "Dark";
    t.background = DARK_BACKGROUND;
    t.surface = ColorDerivation(DARK_BACKGROUND).lighten(0.05f).build();
    t.surface_variant = ColorDerivation(DARK_BACKGROUND).lighten(0.1f).build();
    // Unlike the light theme, the dark menu surface is the plain surface with no hue shift.
    t.menu_surface = t.surface;
    t.surface_alt = t.surface;
    t.text_primary = WHITE;
    t.text_secondary = {0.702f, 0.702f, 0.702f, 1};
    t.text_muted = {0.4f, 0.4f, 0.4f, 1};
    // Uses the same derivation as surface_variant.
    t.border = ColorDerivation(DARK_BACKGROUND).lighten(0.1f).build();
    t.border_variant = ColorDerivation(DARK_BACKGROUND).lighten(0.17f).build();
    t.overlay_light = {1, 1, 1, 0.16f};
    t.overlay_medium = {1, 1, 1, 0.24f};
    t.overlay_heavy = {1, 1, 1, 0.38f};
    // Dark status colours are lighter: error and info are derived from the accent constants, and
    // warning and success are given directly. The light theme uses the constants as they are.
    t.status_error = ColorDerivation(RED).lighten(0.15f).desaturate(0.2f).build();
    t.status_warning = {1.0f, 0.718f, 0.302f, 1};
    t.status_success = {0.506f, 0.78f, 0.518f, 1};
    t.status_info = ColorDerivation(BLUE).lighten(0.2f).build();
    return t;
}

}  // namespace zelkor::canvas::theme::structural_defaults
