/*
 * Tests colour parsing and HSL adjustment, the derivation of component colours and shadows from
 * the semantic palette, and installing a theme into the per-thread view tree slot. Colour values
 * are compared within 1e-3 through expect_token. Values produced by the same calls on both sides
 * are compared exactly. The install case puts no-op reactive hooks in place of the view bridge
 * before setting a theme.
 */
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas::view_tree::theme {
namespace {

void expect_token(const ColorToken& got, const ColorToken& want, const std::string& label) {
    EXPECT_NEAR(got.r, want.r, 1e-3) << label;
    EXPECT_NEAR(got.g, want.g, 1e-3) << label;
    EXPECT_NEAR(got.b, want.b, 1e-3) << label;
    EXPECT_NEAR(got.a, want.a, 1e-3) << label;
}

TEST(ColorTokenFromHex, ParsesOrNamesTheFault) {
    struct Case {
        std::string text;
        std::string error;  // empty: parses to `want`
        ColorToken want;
    };
    // Each error text shows the input with its leading '#' stripped, as from_hex reports it.
    const Case cases[] = {
        {"#FF000080", "", {1, 0, 0, 128.0f / 255.0f}},
        {"##FFFFFF", "", {1, 1, 1, 1}},
        {"#0066cc", "", {0, 0.4f, 0.8f, 1}},
        {"+F0000", "", {15.0f / 255.0f, 0, 0, 1}},
        {"#FFF", "Invalid hex color: FFF", {}},
        {"", "Invalid hex color: ", {}},
        {"#GG0000", "Invalid red component: GG", {}},
        {"#00GG00", "Invalid green component: GG", {}},
        {"#0000-1", "Invalid blue component: -1", {}},
        {"#000000ZZ", "Invalid alpha component: ZZ", {}},
        // Non-ASCII text of the right byte length is rejected, never split mid-character.
        {"\xC3\xA9"
         "0000",
         "Invalid red component: \\xC3\\xA9",
         {}},
    };
    // ASSERT stops a success case before *got could read a value that is not there.
    for (const Case& c : cases) {
        auto got = ColorToken::from_hex(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
            expect_token(*got, c.want, c.text);
        } else {
            ASSERT_FALSE(got.has_value()) << c.text;
            EXPECT_EQ(got.error(), c.error);
        }
    }
    // Hex digits are case-insensitive: both spellings give equal tokens.
    EXPECT_EQ(ColorToken::from_hex("#0066cc"), ColorToken::from_hex("#0066CC"));
}

TEST(ColorToken, LighteningAndDarkeningWorkInHslAndKeepAlpha) {
    // c has max 0.6 and min 0.2, so lightness 0.4 and saturation 0.4 / 0.8 = 0.5.
    ColorToken c{0.2f, 0.4f, 0.6f, 0.5f};
    EXPECT_EQ(c.lighten(0.1f).a, 0.5f);
    EXPECT_EQ(c.darken(0.1f).a, 0.5f);
    // HSL lightness 0.4 → 0.4 + 0.6 × 0.5 = 0.7 keeps hue and saturation.
    expect_token(c.lighten(0.5f), {0.55f, 0.7f, 0.85f, 0.5f}, "lighten");
    // 0.4 − 0.4 × 0.5 = 0.2.
    expect_token(c.darken(0.5f), {0.1f, 0.2f, 0.3f, 0.5f}, "darken");
    // Negative amounts move the other way.
    expect_token(c.darken(-0.5f), c.lighten(0.5f), "darken negative");
    // A grey has lightness 0.5; lighten(−0.5) gives 0.5 + 0.5 × −0.5 = 0.25.
    expect_token(ColorToken{0.5f, 0.5f, 0.5f, 1}.lighten(-0.5f), {0.25f, 0.25f, 0.25f, 1},
                 "lighten negative");
    // Out-of-range and NaN components are clamped first.
    expect_token(ColorToken{2.0f, std::nanf(""), -1.0f, 1}.darken(0.0f), {1, 0, 0, 1}, "clamp");
}

// A ghost button has no fill: hovering or pressing it must not paint an opaque block.
TEST(ComponentColors, GhostButtonStatesStayTransparent) {
    // The test theme is built through ThemeContext::create, so its components come from
    // from_semantic.
    const ThemeContext test = create_minimal_test_theme();
    const auto& ghost = test.components.button_ghost;
    // Transparent black has lightness 0; lighten(0.08) raises it to 0.08 while alpha stays 0, and
    // darkening 0 leaves 0.
    expect_token(ghost.bg_hover, {0.08f, 0.08f, 0.08f, 0}, "ghost hover");
    expect_token(ghost.bg_pressed, {0, 0, 0, 0}, "ghost pressed");
    EXPECT_EQ(ghost.border_hover.a, 0.0f);
    EXPECT_EQ(ghost.border_pressed.a, 0.0f);
    EXPECT_EQ(ghost.bg, TRANSPARENT_TOKEN);
    // The opaque groups stay opaque.
    EXPECT_EQ(test.components.button_primary.bg_hover.a, 1.0f);
    EXPECT_EQ(test.components.button_secondary.border_pressed.a, 1.0f);
}

TEST(ComponentColors, DeriveFromTheSemanticColours) {
    const SemanticColors s = create_minimal_test_theme().semantic;
    ComponentColors c = ComponentColors::from_semantic(s);
    EXPECT_EQ(c.button_primary.bg, s.primary);
    // Exact equality holds because the test repeats the very calls from_semantic makes.
    EXPECT_EQ(c.button_primary.border, s.primary.darken(0.1f));
    EXPECT_EQ(c.button_primary.border_hover, s.primary.darken(0.1f).lighten(0.1f));
    EXPECT_EQ(c.button_primary.border_pressed, s.primary.darken(0.1f).darken(0.05f));
    EXPECT_EQ(c.button_secondary.bg_hover, s.surface.lighten(0.08f));
    EXPECT_EQ(c.button_danger.text, s.text_on_danger);
    EXPECT_EQ(c.input.border_focused, s.focus_ring);
    EXPECT_EQ(c.input.border_error, s.danger);
    EXPECT_EQ(c.scrollbar.thumb, s.text_placeholder.with_alpha(0.4f));
    EXPECT_EQ(c.scrollbar.track.a, 0.0f);
    EXPECT_EQ(c.control_on.border_disabled, s.primary.darken(0.1f).with_alpha(0.5f));
    EXPECT_EQ(c.control_off.bg_disabled, s.surface.with_alpha(0.5f));
    EXPECT_EQ(c.control_mark, s.text_secondary);
    EXPECT_EQ(c.list_container, (ColorToken{1, 1, 1, 1}));
    EXPECT_EQ(c.list_item.bg_selected, s.primary.with_alpha(0.15f));
    EXPECT_EQ(c.list_item.text_selected, s.primary);
}

// The white background has luma 1, so the theme is light and takes the light shadow set.
TEST(ThemeContext, TheTestThemeIsLightWithItsPinnedValues) {
    ThemeContext test = create_minimal_test_theme();
    EXPECT_EQ(test.name, "Test");
    EXPECT_FALSE(test.is_dark());
    expect_token(test.semantic.primary, {0, 0x66 / 255.0f, 0xCC / 255.0f, 1}, "primary");
    expect_token(test.semantic.overlay_backdrop, {0, 0, 0, 0.3f}, "backdrop");
    EXPECT_EQ(test.typography, Typography{});
    EXPECT_EQ(test.typography.code.family, "monospace");
    EXPECT_EQ(test.typography.heading1.size, 32.0f);
    EXPECT_EQ(test.font_sizes[0], 10.0f);
    EXPECT_EQ(test.spacing[6], 32.0f);
    EXPECT_EQ(test.shadows[1].blur, 2.25f);
    EXPECT_EQ(test.shadows[1].color.a, 0.16f);
    // Shadow slots 5 and 7 reuse the depths of slots 2 and 3.
    EXPECT_EQ(test.shadows[5], test.shadows[2]);
    EXPECT_EQ(test.shadows[7], test.shadows[3]);
}

TEST(ThemeContext, ShadowsFollowTheBackgroundLuma) {
    SemanticColors s = create_minimal_test_theme().semantic;
    // Exactly 0.5 counts as light.
    s.background = {0.5f, 0.5f, 0.5f, 1};
    ThemeContext mid = ThemeContext::create("Mid", s);
    EXPECT_FALSE(mid.is_dark());
    // 24 is the light set's deepest blur; a dark background raises it to 30, and raises the shadow
    // alphas with it.
    EXPECT_EQ(mid.shadows[4].blur, 24.0f);
    s.background = {0.1f, 0.1f, 0.1f, 1};
    ThemeContext dark = ThemeContext::create("Dark", s);
    EXPECT_TRUE(dark.is_dark());
    EXPECT_EQ(dark.shadows[1].color.a, 0.425f);
    EXPECT_EQ(dark.shadows[4].blur, 30.0f);
    // Slot 6 reuses slot 1 in either set.
    EXPECT_EQ(dark.shadows[6], dark.shadows[1]);
}

TEST(ViewTreeTheme, StartsEmptyAndStops) {
    // The slot is per thread: a fresh thread has none installed, whatever earlier cases did.
    std::thread([] {
        EXPECT_FALSE(is_view_tree_theme_initialized());
        EXPECT_DEATH(view_tree_theme(), "ViewTree theme system not initialized!");
        // The expected messages are regular expressions, hence the escaped parentheses.
        EXPECT_DEATH(
            view_tree_theme_or_init(),
            "ViewTree theme not initialized. Call set_view_tree_theme\\(\\) with a Tintora "
            "theme first.");
    }).join();
}

TEST(ViewTreeTheme, InstallingKeepsOneSignalAndWakesMemos) {
    // Stand-ins for the view bridge, which installs these at start-up.
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    reactive::set_process_view_updates_hook([] {});
    log::Capture capture;
    // Clears any repaint request left by earlier cases, so the check below sees only this
    // install's.
    base::take_global_repaint_request();
    set_view_tree_theme(create_minimal_test_theme());
    EXPECT_TRUE(is_view_tree_theme_initialized());
    EXPECT_TRUE(
        capture.contains(log::Level::Info, "[set_view_tree_theme] Setting theme to 'Test'"));
    EXPECT_TRUE(capture.contains("[set_view_tree_theme] Global repaint requested"));
    EXPECT_TRUE(base::take_global_repaint_request());

    auto first = view_tree_theme();
    // A derived token of the theme, read again after the switch to see that it follows.
    auto name = view_tree_theme_token([](const ThemeContext& t) { return t.name; });
    EXPECT_EQ(name.get(), "Test");

    ThemeContext other = create_minimal_test_theme();
    other.name = "Other";
    set_view_tree_theme(other);
    // flush_sync runs the queued reactive updates so the derived token recomputes before it is
    // read.
    reactive::flush_sync();
    EXPECT_EQ(name.get(), "Other");
    EXPECT_EQ(first.get().name, "Other");  // the same signal
    // Setting a theme again writes into the existing signal, so the handle taken before keeps the
    // same id.
    EXPECT_EQ(first.id(), view_tree_theme().id());
}

}  // namespace
}  // namespace zelkor::canvas::view_tree::theme
