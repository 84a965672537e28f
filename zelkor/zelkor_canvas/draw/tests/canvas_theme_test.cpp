/*
 * Tests the two built-in structural themes, the conversion from a view-tree theme context to a
 * canvas theme, and the canvas theme context with its global signal. The structural test gives
 * dark the colours of light and compares the result with light, so any non-colour difference
 * fails. It also spot-checks a few of light's values, because both themes could drift together
 * unnoticed. The conversion test moves the background grey across 0.5 and then maps each semantic
 * colour to its canvas field. The context tests need no theme installed on this thread before
 * ASecondInitReplacesTheSignal runs, because its first expectation is that none exists.
 */
#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/structural_defaults.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"

namespace zelkor::canvas::theme {
namespace {

namespace vt = view_tree::theme;

// Copies the colour fields of `from` into `into`, so that two themes can be compared on
// everything else.
Theme with_colours_of(Theme into, const Theme& from) {
    // Starts from every field of `from` and then overwrites each non-colour field from `into`. A
    // non-colour field of Theme that is not listed here comes from `from`, so a difference in it
    // between the two themes would not be detected.
    Theme t = from;
    t.name = into.name;
    t.typography = into.typography;
    t.animation = into.animation;
    t.border_widths = into.border_widths;
    t.radii = into.radii;
    t.shadows = into.shadows;
    t.spacing = into.spacing;
    t.sizes = into.sizes;
    return t;
}

TEST(StructuralDefaults, DarkAndLightDifferOnlyInNameAndColours) {
    Theme light = structural_defaults::light();
    Theme dark = structural_defaults::dark();
    EXPECT_EQ(light.name, "Light");
    EXPECT_EQ(dark.name, "Dark");
    // The result has light's colours and dark's structure. The names differ by design, so the name
    // is reset before comparing.
    Theme dark_structure = with_colours_of(dark, light);
    dark_structure.name = light.name;
    EXPECT_EQ(dark_structure, light);

    // These are absolute values; the comparison above is only relative between the two themes.
    EXPECT_EQ(light.typography.font_sizes, (std::array<float, 7>{12, 14, 16, 18, 20, 24, 30}));
    EXPECT_EQ(light.typography.line_height_normal, 1.5f);
    EXPECT_EQ(light.typography.font_family, "Helvetica");
    EXPECT_EQ(light.radii[5], 9999.0f);
    EXPECT_EQ(light.shadows[4].spread, -5.0f);
    EXPECT_EQ(light.spacing[13], 128.0f);
    EXPECT_EQ(light.animation.overshoot, "cubic-bezier(0.68, -0.55, 0.265, 1.55)");
}

TEST(StructuralDefaults, DerivedColoursGoTheRightWay) {
    Theme light = structural_defaults::light();
    // The light surface is a little below white, and its variant is darker still.
    EXPECT_LT(light.surface.r, 1.0f);
    EXPECT_LT(light.surface_variant.r, light.surface.r);
    EXPECT_LT(light.border.r, light.border_variant.r);  // darkened by 0.25 vs 0.2
    EXPECT_EQ(light.surface_alt, light.surface);
    // The menu surface gains chroma over the plain surface.
    EXPECT_NE(light.menu_surface, light.surface);
    Theme dark = structural_defaults::dark();
    // In dark, the surface sits above the background and the border variant above the border, the
    // reverse of light's border order.
    EXPECT_GT(dark.surface.r, dark.background.r);
    EXPECT_GT(dark.border_variant.r, dark.border.r);
    EXPECT_EQ(dark.menu_surface, dark.surface);
    // The two themes' status_info colours differ, with dark's green channel higher.
    EXPECT_GT(dark.status_info.g, light.status_info.g);
    EXPECT_EQ(dark.status_warning, (Color{1.0f, 0.718f, 0.302f, 1}));
    EXPECT_EQ(dark.overlay_light, (Color{1, 1, 1, 0.16f}));
}

// Each case builds a canvas theme from a context whose background is a single grey. The defaults
// that the luma check selects are identified through their typography, because the name always
// comes from the context.
TEST(FromViewTreeContext, PicksDefaultsByLumaAndTakesEveryColour) {
    vt::ThemeContext context = vt::create_minimal_test_theme();
    struct Case {
        float grey;
        const char* base;
    };
    // Strictly below 0.5 is dark; exactly 0.5 is light.
    const Case cases[] = {{0.51f, "Light"}, {0.49f, "Dark"}, {0.5f, "Light"}};
    for (const Case& c : cases) {
        context.semantic.background = {c.grey, c.grey, c.grey, 1};
        Theme t = from_view_tree_context(context);
        // The case's expected base chooses which defaults to compare against, for example 0.49
        // expects dark.
        Theme defaults = std::string(c.base) == "Light" ? structural_defaults::light()
                                                        : structural_defaults::dark();
        EXPECT_EQ(t.name, "Test");
        EXPECT_EQ(t.typography, defaults.typography) << c.grey;
        // The background is passed through unchanged whichever defaults are chosen.
        EXPECT_EQ(t.background, (Color{c.grey, c.grey, c.grey, 1}));
    }

    // A dark background, then a field-by-field check. Several canvas fields share one semantic
    // source: primary feeds status_info, danger feeds three fields, and text_primary feeds
    // text_on_warning.
    context.semantic.background = {0.1f, 0.1f, 0.1f, 1};
    Theme t = from_view_tree_context(context);
    const vt::SemanticColors& s = context.semantic;
    // Compares every component, alpha included, with no tolerance.
    auto same = [](const Color& c, const vt::ColorToken& token) {
        return c == Color{token.r, token.g, token.b, token.a};
    };
    EXPECT_TRUE(same(t.surface, s.surface));
    EXPECT_TRUE(same(t.surface_alt, s.surface));
    EXPECT_TRUE(same(t.surface_variant, s.surface_variant));
    EXPECT_TRUE(same(t.primary, s.primary));
    EXPECT_TRUE(same(t.status_info, s.primary));
    EXPECT_TRUE(same(t.error, s.danger));
    EXPECT_TRUE(same(t.border_error, s.danger));
    EXPECT_TRUE(same(t.status_error, s.danger));
    EXPECT_TRUE(same(t.warning, s.warning));
    EXPECT_TRUE(same(t.success, s.success));
    EXPECT_TRUE(same(t.menu_surface, s.menu_background));
    EXPECT_TRUE(same(t.text_primary, s.text_primary));
    EXPECT_TRUE(same(t.text_on_warning, s.text_primary));
    EXPECT_TRUE(same(t.text_secondary, s.text_secondary));
    EXPECT_TRUE(same(t.text_muted, s.text_placeholder));
    EXPECT_TRUE(same(t.text_on_primary, s.text_on_primary));
    EXPECT_TRUE(same(t.text_on_success, s.text_on_primary));
    EXPECT_TRUE(same(t.text_on_error, s.text_on_danger));
    EXPECT_TRUE(same(t.border, s.border));
    EXPECT_TRUE(same(t.border_variant, s.border_hover));
    EXPECT_TRUE(same(t.focus_ring, s.focus_ring));
    // The overlays are fixed black at alphas 0.12, 0.2 and 0.38 even on this dark background. They
    // are not taken from the dark defaults, whose overlay_light is white at 0.16.
    EXPECT_EQ(t.overlay_light, (Color{0, 0, 0, 0.12f}));
    EXPECT_EQ(t.overlay_medium, (Color{0, 0, 0, 0.2f}));
    EXPECT_EQ(t.overlay_heavy, (Color{0, 0, 0, 0.38f}));
}

// Replacing the theme keeps the scale and any per-component overrides already set on the context.
TEST(CanvasThemeContext, SetThemeKeepsTheRest) {
    ThemeContext context(structural_defaults::light());
    EXPECT_EQ(context.scale, 1.0f);
    // A fresh context has scale 1 and all three flags off.
    EXPECT_FALSE(context.flag_a || context.flag_b || context.flag_c);
    // operator[] creates both the "button" entry and its "radius" number.
    context.component_themes["button"].numbers["radius"] = 6;
    context.scale = 2;
    context.set_theme(structural_defaults::dark());
    EXPECT_EQ(context.theme.name, "Dark");
    // at() throws if set_theme dropped the entry, so a lost override fails loudly here.
    EXPECT_EQ(context.component_themes.at("button").numbers.at("radius"), 6.0f);
    EXPECT_EQ(context.scale, 2.0f);
}

TEST(CanvasThemeContext, ASecondInitReplacesTheSignal) {
    // No theme context may exist yet on this thread, otherwise the id comparisons below would not
    // isolate the two inits.
    EXPECT_FALSE(THEME_CONTEXT().has_value());
    auto first = init_theme_system(structural_defaults::light());
    // theme_strict() returns the signal made by the most recent init.
    EXPECT_EQ(theme_strict().id(), first.id());
    auto second = init_theme_system(structural_defaults::dark());
    EXPECT_NE(second.id(), first.id());
    EXPECT_EQ(theme_strict().get_untracked().theme.name, "Dark");
    EXPECT_EQ(first.get_untracked().theme.name, "Light");  // old handles keep the old context
}

}  // namespace
}  // namespace zelkor::canvas::theme
