/*
 * Checks derive end to end against two fixed anchor sets, LIGHT and DARK; the light context uses
 * default knobs and the dark one explicit knobs. color_of and expect_color call derive and compare
 * colours within one 8-bit step. Table-driven cases cover knob-driven numbers, the fallback's
 * name, key and suffix rules, and the unhandled tokens that give magenta. Further tests cover the
 * system colour table, the family derivers and the view-kit registry. The registry tests each run
 * in a fresh process because the registry is process-wide and filled once.
 */
#include "zelkor/zelkor_canvas/theme/derive.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/tests/fresh_process.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/family_derivers.h"
#include "zelkor/zelkor_canvas/theme/view_kit_registry.h"

namespace zelkor::canvas {
namespace {

using derivations::derive;
using K = ThemeValueKind;

const AnchorSnapshot LIGHT{Color::from_hex("#F5F5F5"), Color::from_hex("#212121"),
                           Color::from_hex("#2196F3"), Color::from_hex("#FFB300")};
const AnchorSnapshot DARK{Color::from_hex("#121212"), Color::from_hex("#E0E0E0"),
                          Color::from_hex("#90CAF9"), Color::from_hex("#FFD54F")};

DeriveContext light_ctx() {
    // Default knobs: the expectations below rely on contrast 0.7, energy 0.5 and depth 0.5.
    return {LIGHT, KnobSnapshot{}, nullptr};
}
DeriveContext dark_ctx() {
    // The dark states-backdrop check expects depth 0.4 from these knobs.
    return {DARK, {0.85f, 0.6f, 0.0f, 0.5f, 0.5f, 0.4f}, nullptr};
}

Color color_of(std::string_view token, const DeriveContext& ctx) {
    ThemeValue v = derive(token, ctx);
    EXPECT_TRUE(v.is_color()) << token;
    return v.color;
}

void expect_color(std::string_view token, const DeriveContext& ctx, const Color& expected) {
    Color c = color_of(token, ctx);
    // The anchors come from hex strings, so one 8-bit step is the tolerance.
    constexpr float tol = 1.0f / 255.0f;
    EXPECT_NEAR(c.r, expected.r, tol) << token;
    EXPECT_NEAR(c.g, expected.g, tol) << token;
    EXPECT_NEAR(c.b, expected.b, tol) << token;
    EXPECT_NEAR(c.a, expected.a, tol) << token;
}

TEST(Derive, NumericTokensFollowTheKnobs) {
    struct Case {
        std::string_view token;
        KnobSnapshot knobs;
        ThemeValue expected;
    };
    // Core cases are worked through the knob formulas: density 0.5 gives 12 − 4 = 8 and formality
    // 0.5 gives 12 − 5 = 7.
    const Case cases[] = {
        {"core.spacing.base", {.density = 0.5f}, ThemeValue::of(K::Spacing, 8.0f)},
        {"core.corner.radius", {.formality = 0.5f}, ThemeValue::of(K::Radius, 7.0f)},
        {"core.shadow.opacity", {.depth = 0.4f}, ThemeValue::of(K::Opacity, 0.3f * 0.4f)},
        {"components.button.padding.h", {.density = 0.5f}, ThemeValue::of(K::Spacing, 12.0f)},
        {"components.button.min_height", {.density = 1.0f}, ThemeValue::of(K::Spacing, 24.0f)},
        {"components.button.border.radius", {.formality = 0.5f}, ThemeValue::of(K::Radius, 0.375f)},
        {"components.data_table.cell.padding.v",
         {.density = 1.0f},
         ThemeValue::of(K::Spacing, 2.0f)},
        {"components.data_table.row.height", {.density = 0.5f}, ThemeValue::of(K::Spacing, 24.0f)},
        // Unlisted button tokens answered by the fallback's suffix rules.
        {"components.button.disabled.opacity", {}, ThemeValue::of(K::Opacity, 1.0f)},
        {"components.button.focus_ring.width", {}, ThemeValue::of(K::Width, 1.0f)},
        {"semantic.border_width", {}, ThemeValue::of(K::Width, 1.0f)},
        {"core.max_size", {}, ThemeValue::of(K::Size, 16.0f)},
        {"x.radius", {}, ThemeValue::of(K::Radius, 4.0f)},
        {"x.item_spacing", {}, ThemeValue::of(K::Spacing, 8.0f)},
        {"x.padding", {}, ThemeValue::of(K::Padding, 8.0f)},
        {"x.margin:hover", {}, ThemeValue::of(K::Margin, 8.0f)},
    };
    for (const Case& c : cases) {
        // Designated initialisers leave every other knob at its default.
        DeriveContext ctx{LIGHT, c.knobs, nullptr};
        ThemeValue v = derive(c.token, ctx);
        EXPECT_EQ(v.kind, c.expected.kind) << c.token;
        EXPECT_NEAR(v.number, c.expected.number, 1e-6f) << c.token;
    }
}

TEST(Derive, CoreBorderStatesAllGiveTheBorder) {
    DeriveContext ctx = light_ctx();
    Color border = ctx.border();
    // Only ":hover" misses the core table; the fallback's key rule for "border" returns the same
    // colour.
    for (auto token : {"core.border", "core.border:idle", "core.border:hover"}) {
        EXPECT_EQ(color_of(token, ctx), border) << token;
    }
}

TEST(Derive, BackdropsOfTheCoreAndStatesRoots) {
    expect_color("core.overlay.backdrop", light_ctx(), {0, 0, 0, 0.5f});
    expect_color("core.overlay.backdrop", dark_ctx(), {0, 0, 0, 0.7f});
    expect_color("states.overlay.backdrop", light_ctx(), {0, 0, 0, 0.5f});  // depth 0.5
    expect_color("states.overlay.backdrop:idle", dark_ctx(), {0, 0, 0, 0.4f + 0.2f * 0.4f});
}

TEST(Derive, LightnessExactlyOneHalfCountsAsDark) {
    // A grey of OKLCH lightness 0.5 exactly.
    Color mid = color_from_lch({0.5f, 0.0f, 0.0f}, 1.0f);
    ASSERT_FLOAT_EQ(lch_of(mid).l, 0.5f);
    DeriveContext ctx{{mid, LIGHT.text, LIGHT.accent, LIGHT.highlight}, {}, nullptr};
    EXPECT_FALSE(ctx.is_light());
    // Exactly 0.5 counts as dark, so theme_adjust lightens.
    EXPECT_EQ(ctx.theme_adjust(mid, 0.2f), lighten(mid, 0.2f));
    EXPECT_EQ(ctx.surface(), lighten(mid, 0.03f + 0.02f * 0.7f));
}

TEST(Derive, TextPrimaryKeepsAFarTextAnchor) {
    Color tp = light_ctx().text_primary();
    // LIGHT's text is far enough from the background in lightness to be kept as is, with only the
    // alpha set.
    EXPECT_EQ(tp, with_alpha(LIGHT.text, 0.7f + 0.3f * 0.7f));
    EXPECT_FLOAT_EQ(tp.a, 0.91f);
    // A text anchor close to the background is pushed away from it.
    DeriveContext near{
        {LIGHT.background, Color::from_hex("#C0C0C0"), LIGHT.accent, LIGHT.highlight}, {}, nullptr};
    Color moved = near.text_primary();
    // The grey sits within 0.4 lightness of the background, so on this light theme it is darkened
    // by 0.3.
    Color expected = with_alpha(darken(Color::from_hex("#C0C0C0"), 0.3f), 0.91f);
    EXPECT_NEAR(moved.r, expected.r, 1e-5f);
    EXPECT_NEAR(moved.a, expected.a, 1e-5f);
}

TEST(Derive, FallbackByLastSegmentAndState) {
    DeriveContext c = light_ctx();
    const Color bg = LIGHT.background;
    const Color text = LIGHT.text;
    struct Case {
        std::string_view token;
        Color expected;
    };
    const Case cases[] = {
        {"components.nosuch.bg", bg},
        {"anything.track:hover", c.theme_adjust(bg, 0.08f)},
        {"core.track:focused", c.theme_adjust(bg, 0.05f)},
        {"states.thumb:focused", with_alpha(text, 0.6f)},
        {"x.thumb:pressed", with_alpha(text, 0.8f)},
        {"x.thumb:active", with_alpha(text, 0.8f)},
        {"x.bg:disabled", with_alpha(desaturate(bg, 0.5f), 0.6f)},
        {"x.divider:active", c.theme_adjust(bg, 0.2f)},
        {"x.label:disabled", with_alpha(c.text_primary(), 0.4f)},
        {"x.label:pressed", c.text_primary()},  // not listed for the name: key rule
        {"x.groove", c.theme_adjust(bg, 0.05f)},
        {"x.separator:idle", c.theme_adjust(bg, 0.1f)},
        {"x.stroke", c.border()},
        {"x.focus", LIGHT.accent},
        {"x.selection", with_alpha(LIGHT.accent, 0.3f + 0.15f * 0.7f)},
        {"x.disabled", with_alpha(desaturate(bg, 0.5f), 0.6f)},
        {"x.item_hue", LIGHT.accent},
        {"hue", LIGHT.accent},
        // Two colons: the name is up to the last colon, the key up to the first.
        {"x.bg:hover:pressed", bg},
        // Button tokens the table does not list.
        {"components.button.primary.bg:focused", bg},
        {"components.button.primary.text:disabled", with_alpha(c.text_primary(), 0.4f)},
        {"components.button.secondary.border:focused", c.border()},
        {"components.button.secondary.bg:disabled", with_alpha(desaturate(bg, 0.5f), 0.6f)},
        {"components.menu.item.separator", c.theme_adjust(bg, 0.1f)},
        {"components.scrollbar.thumb", with_alpha(text, 0.5f)},
        {"components.segmented_button.border:idle", c.border()},
    };
    for (const Case& k : cases) expect_color(k.token, c, k.expected);
}

TEST(Derive, UnhandledTokensAreMagentaWithAWarning) {
    const std::string_view tokens[] = {"",      "components",    "components.button",
                                       "x.abc", "core.nonsense", "states.short"};
    for (std::string_view token : tokens) {
        // Each token gets its own capture, so each warning is matched to its own token.
        log::Capture capture;
        ThemeValue v = derive(token, light_ctx());
        EXPECT_EQ(v, ThemeValue::of_color(MISSING_COLOR)) << token;
        EXPECT_TRUE(capture.contains(
            log::Level::Warn, "Unhandled token path in semantic_fallback: " + std::string(token)))
            << token;
    }
}

TEST(Derive, SystemAccentReplacesTheAccentAnchorWhereAsked) {
    SystemColors sys;
    sys.control_accent = Color{0.1f, 0.8f, 0.3f, 1.0f};
    DeriveContext ctx{LIGHT, {}, &sys};
    // The selection alpha is 0.3 + 0.15 × 0.7 = 0.405, applied to the control accent.
    EXPECT_EQ(color_of("x.selection", ctx), with_alpha(*sys.control_accent, 0.3f + 0.15f * 0.7f));
    EXPECT_EQ(color_of("components.input.cursor", ctx), *sys.control_accent);
    EXPECT_EQ(color_of("components.data_table.selection.border", ctx), *sys.control_accent);
    EXPECT_EQ(color_of("components.tree_table.expand.icon:expanded", ctx), *sys.control_accent);
    // Cell rendering keeps the theme's own accent.
    EXPECT_EQ(color_of("components.cell_rendering.border:editing", ctx), LIGHT.accent);
    // A table without the accent falls back to the anchor.
    SystemColors empty;
    // A table without control_accent makes system_accent return the accent anchor.
    DeriveContext plain{LIGHT, {}, &empty};
    EXPECT_EQ(color_of("components.input.cursor", plain), LIGHT.accent);
}

TEST(Derive, MenuHighlightUsesTheSystemSelectionWhenKnown) {
    SystemColors sys;
    sys.selected_menu_item = Color{0.2f, 0.3f, 0.9f, 1.0f};
    DeriveContext ctx{LIGHT, {}, &sys};
    EXPECT_EQ(color_of("components.menu.item:hover", ctx), *sys.selected_menu_item);
    EXPECT_EQ(color_of("components.menu.item.bg:pressed", ctx),
              darken(*sys.selected_menu_item, 0.05f));
    // Without it: the accent at 60 % chroma, alpha 0.16 at energy 0.5.
    Color hover = color_of("components.menu.item.bg:hover", light_ctx());
    EXPECT_EQ(hover, with_alpha(desaturate(LIGHT.accent, 0.4f), 0.16f));
}

TEST(Derive, FamilyDeriversAcceptTokensWithOrWithoutTheirPrefix) {
    DeriveContext c = light_ctx();
    EXPECT_EQ(derivations::button::derive("components.button.ghost.bg:idle", c).color, TRANSPARENT);
    EXPECT_EQ(derivations::button::derive("ghost.bg:idle", c).color, TRANSPARENT);
}

TEST(Derive, WarmthBendsTheHoverTowardTheHighlight) {
    DeriveContext c{LIGHT, {.warmth = 0.0f}, nullptr};
    // p is the accent saturated by 0.1; at warmth 0 the hover and pressed colours are p lightened
    // or darkened by 0.1.
    const Color p = saturate(LIGHT.accent, 0.1f);
    expect_color("components.button.primary.bg:hover", c, lighten(p, 0.1f));
    expect_color("components.button.primary.bg:pressed", c, darken(p, 0.1f));
    DeriveContext warm{LIGHT, {.warmth = -0.15f}, nullptr};
    // At warmth −0.15 the hover colour is expected to be bent toward the highlight anchor by
    // 0.0225.
    EXPECT_EQ(color_of("components.button.primary.bg:hover", warm),
              bend_toward(lighten(p, 0.1f), LIGHT.highlight, 0.0225f));
}

TEST(Derive, LightMenusAreDarkWhateverTheAnchors) {
    // Light themes get a fixed dark grey menu at alpha 0.95, with white text at alpha 0.9.
    expect_color("components.menu.view.background", light_ctx(), {0.12f, 0.12f, 0.12f, 0.95f});
    expect_color("components.menu.item.text:idle", light_ctx(), {1, 1, 1, 0.9f});
    // Dark themes derive the menu from the background, darkened by 0.5.
    expect_color("components.menu.view.background", dark_ctx(), darken(DARK.background, 0.5f));
    expect_color("components.splitter.divider", dark_ctx(), {0, 0, 0, 1});
}

TEST(ViewKitRegistry, ARegistrationAfterTheFirstLookupReplacesTheBuiltIn) {
    // The deriver registry is process-wide and filled once: the case needs it untouched.
    testing_support::in_fresh_process([] {
        DeriveContext c = light_ctx();
        // The lookup here happens before the registration.
        EXPECT_EQ(color_of("components.button.ghost.bg:idle", c), TRANSPARENT);
        view_kit_registry::register_view_kit_deriver(
            "button", [](std::string_view, const DeriveContext&) {
                return ThemeValue::of(ThemeValueKind::Size, 42.0f);
            });
        EXPECT_EQ(derive("components.button.ghost.bg:idle", c), ThemeValue::of(K::Size, 42.0f));
        // A bare "components.button" has family "button", so it too reaches the replacement.
        EXPECT_EQ(derive("components.button", c), ThemeValue::of(K::Size, 42.0f));
        // The family lookup is case-sensitive.
        EXPECT_FALSE(view_kit_registry::get_view_kit_deriver("Button"));
    });
}

TEST(ViewKitRegistry, ARegistrationBeforeTheFirstLookupIsOverwritten) {
    // The deriver registry is process-wide and filled once: the case needs it untouched.
    testing_support::in_fresh_process([] {
        view_kit_registry::register_view_kit_deriver(
            "menu", [](std::string_view, const DeriveContext&) {
                return ThemeValue::of(ThemeValueKind::Size, 42.0f);
            });
        // The menu border is still the context's border, not the 42 the registered deriver would
        // return.
        EXPECT_EQ(color_of("components.menu.border", light_ctx()), light_ctx().border());
    });
}

}  // namespace
}  // namespace zelkor::canvas
