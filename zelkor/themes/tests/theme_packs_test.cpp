/*
 * Checks the three built-in theme packs through the theme registry and the Tintora theme layer. It
 * covers manifest fields and list order, anchors and knobs, the light pack's backdrop override,
 * and the deep purple button and glass overrides. It also checks where the general derivation
 * takes over. A static initialiser installs do-nothing reactive hooks before any test runs, and
 * several tests register the packs again before resolving tokens by pack id. Expected colours are
 * rebuilt with the same colour operations the packs use, so most comparisons are exact rather than
 * within a tolerance.
 */
#include <gtest/gtest.h>

#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/derive.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::themes {
namespace {

using namespace canvas;  // NOLINT: colour operations by name

// The bool exists only so that this lambda runs during static initialisation; both hooks discard
// whatever they are given.
const bool HOOK_INSTALLED = [] {
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    reactive::set_process_view_updates_hook([] {});
    return true;
}();

// Converts a Color channel by channel so it can be compared with the ColorToken entries of a theme
// context.
view_tree::theme::ColorToken token_of(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

void register_builtin_packs() {
    register_theme(std::make_unique<LightTheme>());
    register_theme(std::make_unique<DarkTheme>());
    register_theme(std::make_unique<DeepPurpleTheme>());
}

TEST(ThemePacks, ManifestsAndTheirOrder) {
    register_builtin_packs();
    auto manifests = list_theme_manifests();
    // The list comes back ordered by display name (Dark, Deep Purple, Light), not in the order the
    // packs were registered.
    ASSERT_EQ(manifests.size(), 3u);
    EXPECT_EQ(manifests[0].name, "Dark");
    EXPECT_EQ(manifests[1].name, "Deep Purple");
    EXPECT_EQ(manifests[2].name, "Light");

    ThemeManifest light = LightTheme().manifest();
    EXPECT_EQ(light.id, "light");
    EXPECT_EQ(light.description, "Default light theme with clean, professional appearance");
    EXPECT_EQ(light.tags, (std::vector<std::string>{"default", "light", "professional"}));
    EXPECT_FALSE(light.is_dark);
    // author and version are optional and stay empty for the light pack.
    EXPECT_FALSE(light.author);
    EXPECT_FALSE(light.version);
    ThemeManifest dark = DarkTheme().manifest();
    EXPECT_EQ(dark.id, "dark");
    EXPECT_EQ(dark.description, "Default dark theme for low-light environments");
    EXPECT_EQ(dark.tags, (std::vector<std::string>{"default", "dark"}));
    EXPECT_TRUE(dark.is_dark);
    ThemeManifest purple = DeepPurpleTheme().manifest();
    EXPECT_EQ(purple.id, "deep_purple");
    EXPECT_EQ(purple.description, "A rich, vibrant purple theme with glowing accents");
    EXPECT_EQ(purple.tags, (std::vector<std::string>{"dark", "purple", "vibrant", "artistic"}));
    EXPECT_TRUE(purple.is_dark);
}

TEST(ThemePacks, AnchorsAndKnobs) {
    EXPECT_EQ(LightTheme().create_context().anchors.accent, Color::from_hex("#2196F3"));
    // The dark knobs as the other tests read them: contrast 0.85, energy 0.6, warmth 0, formality
    // 0.5 and depth 0.4.
    EXPECT_EQ(DarkTheme().create_context().knobs, (KnobSnapshot{0.85f, 0.6f, 0, 0.5f, 0.5f, 0.4f}));
    EXPECT_EQ(DeepPurpleTheme().anchors().highlight, (Color{0.40f, 0.25f, 0.70f, 1}));
    EXPECT_EQ(DeepPurpleTheme().knobs(), (KnobSnapshot{0.85f, 0.75f, -0.15f, 0.5f, 0.4f, 0.7f}));
}

TEST(ThemePacks, TheLightBackdropOverrideAppliesOnlyToTheStatesBackdrop) {
    register_builtin_packs();
    const Color cyan{3.0f / 255.0f, 194.0f / 255.0f, 252.0f / 255.0f, 1.0f};
    // Both the ":idle" id and the plain id get the light pack's cyan. The core backdrop checked
    // below keeps the general value, black at 0.5.
    EXPECT_EQ(resolve_token_by_id("states.overlay.backdrop:idle", "light")->color, cyan);
    EXPECT_EQ(resolve_token_by_id("states.overlay.backdrop", "light")->color, cyan);
    EXPECT_EQ(resolve_token_by_id("core.overlay.backdrop", "light")->color, (Color{0, 0, 0, 0.5f}));
    // The dark pack has no override here: 0.4 + 0.2 × its depth of 0.4 gives an alpha of 0.48.
    EXPECT_EQ(resolve_token_by_id("states.overlay.backdrop", "dark")->color,
              (Color{0, 0, 0, 0.4f + 0.2f * 0.4f}));
    // Through the snapshot the pack is never asked.
    std::optional<tintora::TintoraTheme> theme = tintora::create_theme("light");
    ASSERT_TRUE(theme);
    tintora::set_current_tintora_theme(*theme);
    // Resolving through the current Tintora theme gives the core backdrop, black at 0.5, instead
    // of the light pack's cyan.
    EXPECT_EQ(resolve_tintora_token("states.overlay.backdrop:idle")->color, (Color{0, 0, 0, 0.5f}));
    // Nor does it reach the context: its backdrop comes from the core token.
    EXPECT_EQ(theme->to_theme_context().semantic.overlay_backdrop,
              (token_of(Color{0, 0, 0, 0.5f})));
}

TEST(ThemePacks, DeepPurpleOverridesOnlyItsTwoButtonTokens) {
    register_builtin_packs();
    DeepPurpleTheme pack;
    // Built from the pack's own anchors and knobs; the equality two lines down shows the registry
    // resolves deep_purple from these same inputs.
    DeriveContext ctx{pack.anchors(), pack.knobs(), nullptr};
    EXPECT_FALSE(pack.derive("components.button.primary.bg:hover", ctx));
    EXPECT_FALSE(pack.derive("components.button", ctx));
    EXPECT_FALSE(pack.derive("core.background", ctx));
    // For an id the pack declines, resolving by pack id must equal the general derivation on the
    // same context.
    EXPECT_EQ(resolve_token_by_id("components.button.primary.bg:hover", "deep_purple"),
              derivations::derive("components.button.primary.bg:hover", ctx));

    // Energy 1: no desaturation, saturation by 0.15; energy 0: the reverse.
    const Color mixed = blend(Color::from_hex("#6b3fa0"), Color::from_hex("#1a0533"), 0.85f);
    // Only energy and warmth differ from the pack's knobs. Energy 1 makes the desaturation 0 and
    // the saturation 0.15, and warmth 0 makes the hue shift 0.
    DeriveContext full{pack.anchors(), {0.85f, 1.0f, 0.0f, 0.5f, 0.4f, 0.7f}, nullptr};
    EXPECT_EQ(pack.derive("components.button.primary.bg:idle", full)->color,
              shift_hue(saturate(desaturate(mixed, 0.0f), 0.15f), 0.0f));
    // Energy 0 reverses the split: desaturation (1 − 0) × 0.6 = 0.6 and saturation 0.
    DeriveContext none{pack.anchors(), {0.85f, 0.0f, 0.0f, 0.5f, 0.4f, 0.7f}, nullptr};
    EXPECT_EQ(pack.derive("components.button.primary.bg:idle", none)->color,
              shift_hue(saturate(desaturate(mixed, 0.6f), 0.0f), 0.0f));

    // A theme made from the pack paints its accent with the override; one with the same anchors
    // and knobs but no id uses the general derivation.
    std::optional<tintora::TintoraTheme> purple = tintora::create_theme("deep_purple");
    ASSERT_TRUE(purple);
    auto pbg = pack.derive("components.button.primary.bg:idle", ctx)->color;
    auto accent = purple->to_theme_context().semantic.primary;
    // A theme created by pack id takes its primary accent from the pack's idle button background.
    EXPECT_EQ(accent, token_of(pbg));
    // Same anchors and knobs under another name. Its primary comes from the general derivation, so
    // the override follows the pack id, not the palette.
    tintora::TintoraTheme plain =
        tintora::TintoraTheme::with_palette("Plain", purple->palette.anchors, purple->knobs);
    EXPECT_EQ(plain.to_theme_context().semantic.primary,
              token_of(*derivations::derive("components.button.primary.bg:idle", ctx).as_color()));
}

TEST(ThemePacks, DeepPurpleGlassTokens) {
    DeepPurpleTheme pack;
    using K = ThemeValueKind;
    struct Case {
        const char* token;
        ThemeValue expected;
    };
    // Contrast 0.8, energy 0.6, formality 0.4 and depth 0.5 feed the expected values in the table
    // below.
    DeriveContext ctx{pack.anchors(), {0.8f, 0.6f, 0.0f, 0.5f, 0.4f, 0.5f}, nullptr};
    const Case cases[] = {
        {"surfaces.glass.panel.ior", ThemeValue::of(K::Opacity, 0.5f * 0.4f + 1.3f)},
        {"surfaces.glass.panel.depth", ThemeValue::of(K::Spacing, 0.5f * 60.0f + 20.0f)},
        {"surfaces.glass.panel.blur_radius", ThemeValue::of(K::Spacing, 30.0f - 15.0f * 0.6f)},
        {"surfaces.glass.panel.fresnel_intensity",
         ThemeValue::of(K::Opacity, 0.6f * 0.25f + 0.15f)},
        {"surfaces.glass.panel.refraction_strength",
         ThemeValue::of(K::Opacity, 0.8f * 0.25f + 0.15f)},
        {"surfaces.glass.panel.max_overlap_opacity",
         ThemeValue::of(K::Opacity, 0.4f * 0.25f + 0.7f)},
        {"surfaces.glass.panel.chromatic_aberration", ThemeValue::of(K::Opacity, 0.6f * 0.3f)},
    };
    for (const Case& c : cases) EXPECT_EQ(pack.derive(c.token, ctx), c.expected) << c.token;
    // Only whole ids match, so the bare panel prefix and a misspelt prefix both give nullopt.
    EXPECT_FALSE(pack.derive("surfaces.glass.panel", ctx));
    EXPECT_FALSE(pack.derive("surfaces.glas", ctx));

    // Only warmth is set. At −1, blue works out to 0.9 + 0.15 = 1.05 and clamp01 brings it to 1.0.
    // Green is 0.4 at both ends because it depends on |warmth|.
    DeriveContext cold{pack.anchors(), {.warmth = -1.0f}, nullptr};
    DeriveContext warm{pack.anchors(), {.warmth = 1.0f}, nullptr};
    Color a = pack.derive("surfaces.glass.panel.tint_color", cold)->color;
    Color b = pack.derive("surfaces.glass.panel.tint_color", warm)->color;
    EXPECT_NEAR(a.r, 0.5f, 1e-6f);
    EXPECT_NEAR(a.g, 0.4f, 1e-6f);
    EXPECT_NEAR(a.b, 1.0f, 1e-6f);
    EXPECT_NEAR(a.a, 0.08f, 1e-6f);
    EXPECT_NEAR(b.r, 0.9f, 1e-6f);
    EXPECT_NEAR(b.g, 0.4f, 1e-6f);
    EXPECT_NEAR(b.b, 0.75f, 1e-6f);
}

}  // namespace
}  // namespace zelkor::themes
