/*
 * Checks that TintoraTheme::to_theme_context fills every part of the view tree's theme context.
 * expected_context rebuilds a context by hand from the general token derivation and the derive
 * context's helpers, and the first test compares the two field by field. Later tests cover the
 * shadow formula, when a registered pack is consulted, the copy taken when a theme is made
 * current, sharing of knob signals, and a flat effect count while a theme is rebuilt on every knob
 * change.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/derive.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::tintora {
namespace {

namespace vt = canvas::view_tree::theme;
using namespace canvas;  // NOLINT: colour operations by name, as the tables write them

// Copies the four channels unchanged, so expectations compare against the same token type the
// context holds.
vt::ColorToken t(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// The context as the tables describe it, built field by field from the general derivation.
vt::ThemeContext expected_context(const std::string& name, const DeriveContext& ctx) {
    // Uses only the general derivation and never a pack, so the expected context matches only
    // themes without a pack id, such as the light and dark presets tested below.
    auto tok = [&](std::string_view id) { return *derivations::derive(id, ctx).as_color(); };
    const Color BG = tok("core.background"), FOCUS = tok("core.focus_ring"),
                PBG = tok("components.button.primary.bg:idle"),
                PBG_H = tok("components.button.primary.bg:hover"),
                PBG_P = tok("components.button.primary.bg:pressed"),
                PTX = tok("components.button.primary.text:idle"),
                BTX = tok("components.button.text:idle"),
                INBG = tok("components.input.background:idle"),
                INPH = tok("components.input.placeholder:idle"),
                DBG = tok("states.disabled.background"), DTX = tok("states.disabled.text"),
                BACKDROP = tok("core.overlay.backdrop"), TOOLTIP = tok("core.overlay.tooltip"),
                MENU = tok("components.menu.background:idle"),
                HOVER = tok("components.menu.item:hover"),
                CHECK = tok("components.menu.checkmark:idle");
    // These colours come from the derive context's own helpers rather than from tokens, as they do
    // in the code under test.
    const Color SURF = ctx.surface(), TP = ctx.text_primary(), TS = ctx.text_secondary(),
                BORDER = ctx.border(), ERR = ctx.error_color(), EMER = ctx.emergency_color();
    // Fully transparent black: the fill and border of ghost buttons and the borders of list items.
    const Color CLEAR{0, 0, 0, 0};
    const Color CE = contrast_color(EMER);
    const Color A = ctx.anchors.accent;

    vt::ThemeContext c;
    c.name = name;
    // Filled by position in the field order of the semantic colours. The secondary text colour
    // appears twice because the placeholder text reuses it. The highlight anchor is used raw as
    // the secondary colour.
    c.semantic = {t(BORDER),
                  t(lighten(BORDER, 0.1f)),
                  t(FOCUS),
                  t(with_alpha(BORDER, 0.5f)),
                  t(TP),
                  t(TS),
                  t(TS),
                  t(DTX),
                  t(BTX),
                  t(CE),
                  t(PBG),
                  t(ctx.anchors.highlight),
                  t(EMER),
                  t(ctx.success_color()),
                  t(ctx.warning_color()),
                  t(BG),
                  t(SURF),
                  t(lighten(SURF, 0.05f)),
                  t(INBG),
                  t(DBG),
                  t(BACKDROP),
                  t(TOOLTIP),
                  t(MENU)};
    // One disabled background, text and border shared by the primary, secondary and danger
    // buttons.
    const vt::ColorToken dbg = t(with_alpha(desaturate(SURF, 0.5f), 0.5f)),
                         dtx = t(with_alpha(TP, 0.4f)), dbd = t(with_alpha(BORDER, 0.3f));
    // Groups of three (background, text, border) for idle, hover and pressed. The focused group
    // repeats the idle background and text and adds the focus ring. The disabled group closes the
    // list.
    c.components.button_primary = {t(PBG),   t(PTX), t(darken(PBG, 0.1f)),
                                   t(PBG_H), t(PTX), t(lighten(darken(PBG, 0.1f), 0.1f)),
                                   t(PBG_P), t(PTX), t(darken(PBG, 0.1f)),
                                   t(PBG),   t(PTX), t(FOCUS),
                                   dbg,      dtx,    dbd};
    c.components.button_secondary = {t(SURF),
                                     t(TP),
                                     t(BORDER),
                                     t(lighten(SURF, 0.06f)),
                                     t(TP),
                                     t(lighten(BORDER, 0.1f)),
                                     t(darken(SURF, 0.04f)),
                                     t(TP),
                                     t(BORDER),
                                     t(SURF),
                                     t(TP),
                                     t(FOCUS),
                                     dbg,
                                     dtx,
                                     dbd};
    c.components.button_danger = {t(EMER),
                                  t(CE),
                                  t(darken(EMER, 0.1f)),
                                  t(lighten(EMER, 0.08f)),
                                  t(CE),
                                  t(lighten(darken(EMER, 0.1f), 0.1f)),
                                  t(darken(EMER, 0.05f)),
                                  t(CE),
                                  t(darken(EMER, 0.1f)),
                                  t(EMER),
                                  t(CE),
                                  t(FOCUS),
                                  dbg,
                                  dtx,
                                  dbd};
    // Transparent at rest. Hover and pressed tint the accent anchor at alpha 0.1 and 0.2. Disabled
    // keeps only a faded text.
    c.components.button_ghost = {t(CLEAR),
                                 t(TP),
                                 t(CLEAR),
                                 t(with_alpha(A, 0.1f)),
                                 t(TP),
                                 t(CLEAR),
                                 t(with_alpha(A, 0.2f)),
                                 t(TP),
                                 t(CLEAR),
                                 t(CLEAR),
                                 t(TP),
                                 t(FOCUS),
                                 t(CLEAR),
                                 t(with_alpha(TP, 0.4f)),
                                 t(CLEAR)};
    // Five groups of four (background, text, placeholder, border) for idle, hover, focused,
    // disabled and error. Apart from the disabled group, only the border changes.
    c.components.input = {t(INBG),
                          t(TP),
                          t(INPH),
                          t(BORDER),
                          t(INBG),
                          t(TP),
                          t(INPH),
                          t(lighten(BORDER, 0.1f)),
                          t(INBG),
                          t(TP),
                          t(INPH),
                          t(FOCUS),
                          t(DBG),
                          t(DTX),
                          t(with_alpha(INPH, 0.5f)),
                          dbd,
                          t(INBG),
                          t(TP),
                          t(INPH),
                          t(ERR)};
    c.components.scrollbar = {
        t(tok("components.scrollbar.track:idle")), t(tok("components.scrollbar.thumb:idle")),
        t(tok("components.scrollbar.thumb:hover")), t(tok("components.scrollbar.thumb:pressed"))};
    // The off state of a control sits on the surface darkened by 0.05.
    const Color S = darken(SURF, 0.05f);
    c.components.control_off = {t(S),
                                t(TS),
                                t(BORDER),
                                t(lighten(S, 0.06f)),
                                t(TS),
                                t(lighten(BORDER, 0.1f)),
                                t(darken(S, 0.04f)),
                                t(TS),
                                t(BORDER),
                                t(with_alpha(S, 0.5f)),
                                t(with_alpha(TP, 0.4f)),
                                dbd};
    // The mark (check or dot) of an off control uses the secondary text colour.
    c.components.control_mark = t(TS);
    c.components.control_on = {t(PBG),
                               t(PTX),
                               t(darken(PBG, 0.1f)),
                               t(lighten(PBG, 0.08f)),
                               t(PTX),
                               t(PBG),
                               t(darken(PBG, 0.05f)),
                               t(PTX),
                               t(darken(PBG, 0.15f)),
                               t(with_alpha(PBG, 0.5f)),
                               t(with_alpha(PTX, 0.5f)),
                               t(with_alpha(PBG, 0.3f))};
    // The container takes four plain numbers rather than colour tokens.
    c.components.list_container = {1, 1, 1, 1};
    // The selected row takes the hover colour at 80% of its own alpha, clamped to [0, 1]. With a
    // hover alpha of 0.5, it becomes 0.4.
    c.components.list_item = {t(MENU),
                              t(TP),
                              t(CLEAR),
                              t(HOVER),
                              t(TP),
                              t(CLEAR),
                              t(darken(HOVER, 0.05f)),
                              t(TP),
                              t(CLEAR),
                              t(with_alpha(HOVER, clamp01(0.8f * HOVER.a))),
                              t(CHECK),
                              t(CLEAR),
                              t(MENU),
                              t(DTX),
                              t(CLEAR)};
    // The luma weights are written out here rather than taken from the code's helper, so the
    // dark/light choice is checked against an independent formula.
    const bool dark = 0.299f * BG.r + 0.587f * BG.g + 0.114f * BG.b < 0.5f;
    const float depth = ctx.knobs.depth;
    // Blur scale: depth 0 gives 0.5 and depth 1 gives 1.0. The base alpha g is 0.12 to 0.20 on
    // light backgrounds and 0.35 to 0.50 on dark ones.
    const float f = 0.5f + 0.5f * depth;
    const float g = dark ? depth * 0.15f + 0.35f : depth * 0.08f + 0.12f;
    auto sh = [](float a, float y, float blur) { return vt::Shadow{{0, 0, 0, a}, 0, y, blur, 0}; };
    vt::Shadow s1 = sh(g, 1, (dark ? 4 : 3) * f);
    vt::Shadow s2 = sh(g + (dark ? 0.10f : 0.08f), 4, (dark ? 16 : 12) * f);
    vt::Shadow s3 = sh(g + (dark ? 0.15f : 0.12f), 8, (dark ? 28 : 24) * f);
    vt::Shadow s4 = sh(g + (dark ? 0.20f : 0.16f), 12, (dark ? 40 : 32) * f);
    // Eight slots: none, four rising levels, then levels 2, 1 and 3 reused.
    c.shadows = {sh(0, 0, 0), s1, s2, s3, s4, s2, s1, s3};
    return c;
}

// The same derive context that to_theme_context builds, from the theme's current anchor and knob
// snapshots and the system colour table.
DeriveContext context_of(const TintoraTheme& theme) {
    return {theme.palette.anchors.snapshot(), theme.knobs.snapshot(), &init_system_colors()};
}

// Compares part by part, so a failure names the part that differs. Typography, the type scale,
// line heights and spacing must keep the context's defaults.
TEST(TintoraTheme, ContextOfTheLightAndDarkThemesIsFilledWhole) {
    for (TintoraTheme theme : {themes::light(), themes::dark()}) {
        vt::ThemeContext actual = theme.to_theme_context();
        vt::ThemeContext expected = expected_context(theme.name, context_of(theme));
        EXPECT_EQ(actual.name, theme.name);
        EXPECT_EQ(actual.typography, vt::Typography{});
        EXPECT_EQ(actual.semantic, expected.semantic) << theme.name;
        EXPECT_EQ(actual.components.button_primary, expected.components.button_primary);
        EXPECT_EQ(actual.components.button_secondary, expected.components.button_secondary);
        EXPECT_EQ(actual.components.button_danger, expected.components.button_danger);
        EXPECT_EQ(actual.components.button_ghost, expected.components.button_ghost);
        EXPECT_EQ(actual.components.input, expected.components.input);
        EXPECT_EQ(actual.components.scrollbar, expected.components.scrollbar);
        EXPECT_EQ(actual.components.control_off, expected.components.control_off);
        EXPECT_EQ(actual.components.control_mark, expected.components.control_mark);
        EXPECT_EQ(actual.components.control_on, expected.components.control_on);
        EXPECT_EQ(actual.components.list_container, expected.components.list_container);
        EXPECT_EQ(actual.components.list_item, expected.components.list_item);
        EXPECT_EQ(actual.shadows, expected.shadows) << theme.name;
        EXPECT_EQ(actual.font_sizes, (std::array<float, 7>{10, 12, 14, 16, 20, 24, 32}));
        EXPECT_EQ(actual.line_heights, (std::array<float, 3>{1.25f, 1.5f, 1.75f}));
        EXPECT_EQ(actual.spacing, (std::array<float, 7>{2, 4, 8, 12, 16, 24, 32}));
        // Nothing is left magenta.
        EXPECT_NE(actual.semantic.primary, t(MISSING_COLOR));
    }
}

// Builds every preset theme under a log capture. It then checks that each of the twenty context
// tokens derives to something other than the missing-colour fallback, and that no semantic
// fallback warning was logged.
TEST(TintoraTheme, NoContextTokenFallsBackWithAWarning) {
    log::Capture capture;
    for (const TintoraTheme& theme :
         {themes::light(), themes::dark(), themes::macos_light(), themes::macos_dark()}) {
        theme.to_theme_context();
    }
    for (std::string_view token : CONTEXT_TOKENS) {
        EXPECT_FALSE(derivations::derive(token, context_of(themes::light())) ==
                     ThemeValue::of_color(MISSING_COLOR))
            << token;
    }
    EXPECT_FALSE(capture.contains(log::Level::Warn, "semantic_fallback"));
}

// Worked rows. On #F5F5F5 at depth 0, the background is light, f = 0.5 and g = 0.12, giving alphas
// 0.12, 0.20, 0.24 and 0.28. On #121212 at depth 1, the background is dark, f = 1 and g = 0.5,
// giving 0.5, 0.6, 0.65 and 0.7.
TEST(TintoraTheme, ShadowsFollowDepthAndTheLumaTest) {
    struct Case {
        const char* background;
        float depth;
        bool dark;
        float f;
        std::array<float, 4> alphas;
    };
    const Case cases[] = {
        {"#F5F5F5", 0.0f, false, 0.5f, {0.12f, 0.20f, 0.24f, 0.28f}},
        {"#121212", 1.0f, true, 1.0f, {0.5f, 0.6f, 0.65f, 0.7f}},
    };
    for (const Case& c : cases) {
        // The knob values are, in order, contrast, energy, warmth, density, formality and depth,
        // so only depth varies between the rows.
        TintoraTheme theme =
            TintoraThemeBuilder::make("T")
                .with_anchors(PaletteAnchors::editable(
                    Color::from_hex(c.background), Color::from_hex("#808080"),
                    Color::from_hex("#2196F3"), Color::from_hex("#FFB300")))
                .with_knobs(MacroKnobs::with_values(0.7f, 0.5f, 0, 0.5f, 0.5f, c.depth))
                .build();
        auto shadows = theme.to_theme_context().shadows;
        EXPECT_EQ(shadows[0].color.a, 0.0f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(shadows[i + 1].color.a, c.alphas[i], 1e-6f);
        // The first level's blur is 3 × 0.5 = 1.5 in the light row and 4 × 1 = 4 in the dark row.
        EXPECT_NEAR(shadows[1].blur, (c.dark ? 4.0f : 3.0f) * c.f, 1e-6f);
        EXPECT_NEAR(shadows[4].blur, (c.dark ? 40.0f : 32.0f) * c.f, 1e-6f);
        // Slots 5, 6 and 7 repeat slots 2, 1 and 3.
        EXPECT_EQ(shadows[5], shadows[2]);
        EXPECT_EQ(shadows[6], shadows[1]);
        EXPECT_EQ(shadows[7], shadows[3]);
    }
}

// macos_light is built from the light anchors and light knobs, so only the name may differ. The
// macOS dark theme takes its background from the macOS anchor preset and its knobs from the inline
// values.
TEST(TintoraTheme, MacosLightDiffersFromLightOnlyByName) {
    vt::ThemeContext a = themes::light().to_theme_context();
    vt::ThemeContext b = themes::macos_light().to_theme_context();
    EXPECT_EQ(b.name, "MacOS-Light");
    b.name = a.name;
    EXPECT_EQ(a, b);
    EXPECT_EQ(themes::macos_dark().palette.anchors.snapshot().background,
              Color::from_hex("#2B2B2B"));
    EXPECT_EQ(themes::macos_dark().knobs.snapshot(),
              (KnobSnapshot{0.9f, 0.55f, 0.0f, 0.5f, 0.6f, 0.3f}));
}

// A pack registered under the builder's name is never asked: the theme has no id.
class GreenAccentPack : public Theme {
public:
    // Both name and id are "T", the same as the builder's name below. This shows that a matching
    // name alone does not select the pack.
    ThemeManifest manifest() const override { return ThemeManifest::make("T", "T", false); }
    // Overrides only the primary button's idle background. Returning nullopt for every other token
    // lets resolution fall through to the general derivation.
    std::optional<ThemeValue> derive(std::string_view token, const DeriveContext&) const override {
        if (token == "components.button.primary.bg:idle") {
            return ThemeValue::of_color({0, 1, 0, 1});
        }
        return std::nullopt;
    }
    AnchorSnapshot anchors() const override { return PaletteAnchors::make_default().snapshot(); }
    KnobSnapshot knobs() const override { return {}; }
};

// The builder's theme has no id, so its primary colour is never the pack's green. create_theme
// looks up the pack by id, carries the manifest id into theme_id, and so picks up the override. An
// unknown id gives nullopt.
TEST(TintoraTheme, OnlyAThemeWithAnIdConsultsItsPack) {
    register_theme(std::make_unique<GreenAccentPack>());
    TintoraTheme plain = TintoraThemeBuilder::make("T").build();
    EXPECT_FALSE(plain.theme_id);
    EXPECT_NE(plain.to_theme_context().semantic.primary, (vt::ColorToken{0, 1, 0, 1}));
    std::optional<TintoraTheme> from_pack = create_theme("T");
    ASSERT_TRUE(from_pack);
    EXPECT_EQ(from_pack->theme_id, "T");
    EXPECT_EQ(from_pack->to_theme_context().semantic.primary, (vt::ColorToken{0, 1, 0, 1}));
    EXPECT_FALSE(create_theme("nope"));
}

TEST(TintoraTheme, TheSnapshotIsACopyTakenWhenMadeCurrent) {
    // Holds only while no earlier test in this program has made a theme current.
    EXPECT_FALSE(has_current_tintora_theme());
    TintoraTheme theme = themes::light();
    // This stores a snapshot of the theme's values. The knob writes below therefore change
    // resolved tokens only after the theme is set again.
    set_current_tintora_theme(theme);
    EXPECT_EQ(get_current_theme_name(), "Light");
    auto before = resolve_tintora_token("core.background");
    theme.knobs.contrast.set(0.0f);
    theme.knobs.energy.set(0.0f);
    EXPECT_EQ(resolve_tintora_token("core.background"), before);
    set_current_tintora_theme(theme);
    EXPECT_NE(resolve_tintora_token("core.background"), before);
}

// with_palette keeps copies of the knob handles, and copies share the signals. The caller's write
// is visible through the theme at once, but the palette's memo catches up only at the flush. At
// depth 1, the shadow opacity becomes 0.3.
TEST(TintoraTheme, WithPaletteSharesTheKnobs) {
    MacroKnobs knobs = MacroKnobs::make();
    TintoraTheme theme = TintoraTheme::with_palette("Dynamic", anchor_presets::dark(), knobs);
    EXPECT_FALSE(theme.theme_id);
    knobs.depth.set(1.0f);
    EXPECT_EQ(theme.knobs.depth.get_untracked(), 1.0f);
    reactive::flush_sync();
    EXPECT_FLOAT_EQ(theme.palette.shadow_opacity.get_untracked(), 0.3f);
}

// The knob editor rebuilds its theme after every knob change, inside an effect. Each replaced
// theme releases its palette's effects, so the number of live effects stays flat.
TEST(TintoraTheme, RebuildingOnEveryKnobChangeKeepsTheEffectCountFlat) {
    // The effect subscribes to contrast, drops the old theme before building the new one so only
    // one palette's effects are live at a time, and converts the theme to a context each run.
    MacroKnobs knobs = MacroKnobs::make();
    PaletteAnchors anchors = anchor_presets::light();
    std::optional<TintoraTheme> current;
    std::optional<vt::ThemeContext> context;
    reactive::create_effect_with_kind([&] {
        knobs.contrast.get();
        current.reset();
        current = TintoraTheme::with_palette("Dynamic", anchors, knobs);
        context = current->to_theme_context();
    });
    reactive::flush_sync();
    const std::size_t settled = reactive::effect_count();
    // Two hundred writes cycling from 0.0 to 0.9. The last one, with i = 199, writes 9/10 = 0.9,
    // which the final check expects.
    for (int i = 0; i < 200; ++i) {
        knobs.contrast.set(static_cast<float>(i % 10) / 10.0f);
        reactive::flush_sync();
    }
    EXPECT_EQ(reactive::effect_count(), settled);
    EXPECT_EQ(current->knobs.contrast.get_untracked(), 0.9f);
}

}  // namespace
}  // namespace zelkor::tintora
