/*
 * Checks the colours, widths and metrics that ButtonStyle produces for each visual state, first
 * with no theme and then under the light and dark packs. The fixture sets the reactive queue and
 * view-update hooks to do nothing, since no view tree exists to update, and clears the theme so
 * presets fall back to their built-in colours. Each test builds a style, asks to_visual_state for
 * a state and compares the result field by field. fill_of reduces a background to one optional
 * colour, so solid and empty fills compare alike. The last test composites disabled labels over
 * fills and windows to check the contrast that legible_disabled_text keeps.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/draw/typography.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/tests/button_fixture.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

using enum ButtonVisualState;
using button_testing::use_no_theme;
using button_testing::use_pack;

// Opaque white, opaque black and fully transparent black, used as expected colours in the tables.
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color BLACK{0, 0, 0, 1};
constexpr Color CLEAR{0, 0, 0, 0};
// An opaque grey with all three channels set to g.
constexpr Color grey(float g) {
    return {g, g, g, 1};
}
// A default-constructed style, the reference for values that presets and setters leave alone.
const ButtonStyle DEFAULTS{};

class ButtonStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No view tree here: signal writes have no views to update.
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        // Without a theme, presets and the menu-bar and dropdown styles use their fallback
        // colours, which the expectations below spell out.
        use_no_theme();
    }
};

// The fill as a colour, or none for the empty background.
std::optional<Color> fill_of(const ButtonVisuals& v) {
    // A solid background yields its colour. Any other kind must be None, which EXPECT_NE checks,
    // and yields nullopt, so an unexpected kind shows up as a failure rather than as no fill.
    if (const auto* solid = v.background.as<Background::Solid>()) return solid->color;
    EXPECT_NE(v.background.as<Background::None>(), nullptr);
    return std::nullopt;
}

TEST_F(ButtonStyleTest, EveryPresetLooksAsDesignedInEveryState) {
    // One row per preset and state; radius is expected on all four corners.
    struct Case {
        ButtonPreset preset;
        ButtonVisualState state;
        std::optional<Color> fill;
        Color border;
        Color text;
        float border_width;
        float opacity;
        float radius;
    };
    // The focused text colour comes from the defaults, so every preset's Focused row expects it.
    const Color default_focus_text = DEFAULTS.focused_text_color;
    // For the coloured presets, Hover raises each fill channel by 0.1 and Pressed lowers it by
    // 0.1, and the border sits 0.1 above its fill, capped at 1.0; Primary's hover border is 0.4,
    // 0.6, 1.0. Focused keeps the idle fill, lifts the border 0.3 above it with the same cap, and
    // uses width 2. Disabled uses grey 0.15, 0.2 and 0.5 at opacity 0.6, except Secondary, which
    // keeps opacity 1 with its own greys, and ToggleSwitch, which has no fill.
    const Case cases[] = {
        {ButtonPreset::Primary,
         Idle,
         Color{0.2f, 0.4f, 0.8f, 1},
         {0.3f, 0.5f, 0.9f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Primary,
         Hover,
         Color{0.3f, 0.5f, 0.9f, 1},
         {0.4f, 0.6f, 1.0f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Primary,
         Pressed,
         Color{0.1f, 0.3f, 0.7f, 1},
         {0.2f, 0.4f, 0.8f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Primary,
         Focused,
         Color{0.2f, 0.4f, 0.8f, 1},
         {0.5f, 0.7f, 1.0f, 1},
         default_focus_text,
         2,
         1,
         4},
        {ButtonPreset::Primary, Disabled, grey(0.15f), grey(0.2f), grey(0.5f), 1, 0.6f, 4},
        {ButtonPreset::Destructive,
         Idle,
         Color{0.8f, 0.2f, 0.2f, 1},
         {0.9f, 0.3f, 0.3f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Destructive,
         Hover,
         Color{0.9f, 0.3f, 0.3f, 1},
         {1.0f, 0.4f, 0.4f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Destructive,
         Pressed,
         Color{0.7f, 0.1f, 0.1f, 1},
         {0.8f, 0.2f, 0.2f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Destructive,
         Focused,
         Color{0.8f, 0.2f, 0.2f, 1},
         {1.0f, 0.5f, 0.5f, 1},
         default_focus_text,
         2,
         1,
         4},
        {ButtonPreset::Destructive, Disabled, grey(0.15f), grey(0.2f), grey(0.5f), 1, 0.6f, 4},
        {ButtonPreset::Success,
         Idle,
         Color{0.2f, 0.7f, 0.3f, 1},
         {0.3f, 0.8f, 0.4f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Success,
         Hover,
         Color{0.3f, 0.8f, 0.4f, 1},
         {0.4f, 0.9f, 0.5f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Success,
         Pressed,
         Color{0.1f, 0.6f, 0.2f, 1},
         {0.2f, 0.7f, 0.3f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Success,
         Focused,
         Color{0.2f, 0.7f, 0.3f, 1},
         {0.5f, 1.0f, 0.6f, 1},
         default_focus_text,
         2,
         1,
         4},
        {ButtonPreset::Success, Disabled, grey(0.15f), grey(0.2f), grey(0.5f), 1, 0.6f, 4},
        {ButtonPreset::Accent,
         Idle,
         Color{0.6f, 0.2f, 0.8f, 1},
         {0.7f, 0.3f, 0.9f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Accent,
         Hover,
         Color{0.7f, 0.3f, 0.9f, 1},
         {0.8f, 0.4f, 1.0f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Accent,
         Pressed,
         Color{0.5f, 0.1f, 0.7f, 1},
         {0.6f, 0.2f, 0.8f, 1},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Accent,
         Focused,
         Color{0.6f, 0.2f, 0.8f, 1},
         {0.9f, 0.5f, 1.0f, 1},
         default_focus_text,
         2,
         1,
         4},
        {ButtonPreset::Accent, Disabled, grey(0.15f), grey(0.2f), grey(0.5f), 1, 0.6f, 4},
        {ButtonPreset::Secondary, Idle, grey(0.9f), grey(0.78f), grey(0.13f), 1, 1, 4},
        {ButtonPreset::Secondary, Hover, grey(0.85f), grey(0.7f), BLACK, 1, 1, 4},
        {ButtonPreset::Secondary, Pressed, grey(0.78f), grey(0.65f), BLACK, 1, 1, 4},
        {ButtonPreset::Secondary, Focused, grey(0.9f), {0.2f, 0.5f, 1.0f, 1}, grey(0.13f), 2, 1, 4},
        {ButtonPreset::Secondary, Disabled, grey(0.94f), grey(0.88f), grey(0.6f), 1, 1, 4},
        {ButtonPreset::Ghost, Idle, std::nullopt, {0.4f, 0.4f, 0.4f, 0.5f}, grey(0.8f), 1, 1, 4},
        {ButtonPreset::Ghost,
         Hover,
         Color{1, 1, 1, 0.1f},
         {0.5f, 0.5f, 0.5f, 0.7f},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Ghost,
         Pressed,
         Color{0, 0, 0, 0.2f},
         {0.6f, 0.6f, 0.6f, 0.8f},
         WHITE,
         1,
         1,
         4},
        {ButtonPreset::Ghost,
         Focused,
         std::nullopt,
         {0.4f, 0.6f, 1.0f, 1},
         default_focus_text,
         2,
         1,
         4},
        {ButtonPreset::Ghost, Disabled, grey(0.15f), grey(0.2f), grey(0.5f), 1, 0.6f, 4},
        {ButtonPreset::IconOnly, Idle, std::nullopt, CLEAR, grey(0.5f), 0, 1, 4},
        {ButtonPreset::IconOnly, Hover, Color{0, 0, 0, 0.08f}, CLEAR, grey(0.3f), 0, 1, 4},
        {ButtonPreset::IconOnly, Pressed, Color{0, 0, 0, 0.15f}, CLEAR, grey(0.2f), 0, 1, 4},
        {ButtonPreset::IconOnly, Focused, std::nullopt, CLEAR, default_focus_text, 2, 1, 4},
        {ButtonPreset::IconOnly, Disabled, grey(0.15f), grey(0.2f), grey(0.5f), 0, 0.6f, 4},
        {ButtonPreset::ToggleSwitch, Idle, std::nullopt, CLEAR, grey(0.2f), 0, 1, 0},
        {ButtonPreset::ToggleSwitch, Hover, std::nullopt, CLEAR, grey(0.1f), 0, 1, 0},
        {ButtonPreset::ToggleSwitch, Pressed, std::nullopt, CLEAR, grey(0.1f), 0, 1, 0},
        {ButtonPreset::ToggleSwitch, Focused, std::nullopt, CLEAR, default_focus_text, 2, 1, 0},
        {ButtonPreset::ToggleSwitch, Disabled, std::nullopt, CLEAR, grey(0.5f), 0, 0.6f, 0},
    };
    // SCOPED_TRACE names the preset and state by their integer values so a failing row can be
    // found. has_border holds in every row, even where the width is 0, and no preset sets a
    // transition or an icon colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "preset " << int(c.preset) << " state " << int(c.state));
        const ButtonVisuals v = ButtonStyle::from_preset(c.preset).to_visual_state(c.state);
        EXPECT_EQ(fill_of(v), c.fill);
        EXPECT_EQ(v.border_color, c.border);
        EXPECT_EQ(v.text_color, c.text);
        EXPECT_EQ(v.border_width, c.border_width);
        EXPECT_EQ(v.opacity, c.opacity);
        EXPECT_EQ(v.corner_radii, (std::array<float, 4>{c.radius, c.radius, c.radius, c.radius}));
        EXPECT_TRUE(v.has_border);
        EXPECT_FALSE(v.transition_ms);
        EXPECT_EQ(v.icon_color, std::nullopt);
    }
}

TEST_F(ButtonStyleTest, PresetMetricsAndCornerOverrides) {
    const ButtonStyle icon = ButtonStyle::icon_only();
    // Icon-only buttons are square at 28 with horizontal padding 4 and font size 18; toggles set
    // no minimum width.
    EXPECT_EQ(icon.padding_horizontal, 4);
    EXPECT_EQ(icon.min_width, 28);
    EXPECT_EQ(icon.min_height, 28);
    EXPECT_EQ(icon.font_size, 18.0f);
    const ButtonStyle toggle = ButtonStyle::toggle_switch();
    EXPECT_EQ(toggle.min_width, 0);
    EXPECT_EQ(toggle.min_height, 28);
    EXPECT_EQ(toggle.padding_vertical, 4);
    // The default style uses the normal UI font and leaves the size unset.
    EXPECT_EQ(DEFAULTS.font, &UI_FONT_NORMAL());
    EXPECT_EQ(DEFAULTS.font_size, std::nullopt);

    ButtonStyle rounded;
    // Overriding the third corner with 0.5 makes it 8, while the other three keep the default 4;
    // the dropdown field's first corner is expected to be 2.
    rounded.corner_overrides[2] = 0.5f;
    EXPECT_EQ(rounded.to_visual_state(Idle).corner_radii, (std::array<float, 4>{4, 4, 8, 4}));
    EXPECT_EQ(ButtonStyle::dropdown_field().to_visual_state(Idle).corner_radii[0], 2.0f);

    // The background setters replace one state's fill and nothing else.
    const ButtonStyle green = ButtonStyle{}.with_hover_background(Background::solid({0, 1, 0, 1}));
    EXPECT_EQ(fill_of(green.to_visual_state(Hover)), (Color{0, 1, 0, 1}));
    EXPECT_EQ(green.to_visual_state(Idle), DEFAULTS.to_visual_state(Idle));
}

TEST_F(ButtonStyleTest, MenuBarAndDropdownFallBackWithoutATheme) {
    const ButtonStyle bar = ButtonStyle::menu_bar();
    // With no theme, the menu bar uses dark text, faint black hover and pressed overlays, a focus
    // border of width 1 and radius 8.
    EXPECT_EQ(bar.to_visual_state(Idle).text_color, (Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(fill_of(bar.to_visual_state(Hover)), (Color{0, 0, 0, 0.08f}));
    EXPECT_EQ(fill_of(bar.to_visual_state(Pressed)), (Color{0, 0, 0, 0.12f}));
    EXPECT_EQ(bar.to_visual_state(Focused).border_width, 1.0f);
    EXPECT_EQ(bar.to_visual_state(Focused).corner_radii[0], 8.0f);
    EXPECT_EQ(bar.font, &UI_FONT_SEMIBOLD());
    // The size is resolved from the Lg typography step.
    EXPECT_EQ(bar.font_size, resolve(TypographySize::Lg));

    const ButtonStyle field = ButtonStyle::dropdown_field();
    // The dropdown field's fallback is a near-white fill, a pressed border in the primary blue
    // 0.2, 0.4, 0.8, a grey 0.95 disabled fill and a trailing icon.
    EXPECT_EQ(fill_of(field.to_visual_state(Idle)), (Color{0.96f, 0.96f, 0.96f, 1}));
    EXPECT_EQ(field.to_visual_state(Pressed).border_color, (Color{0.2f, 0.4f, 0.8f, 1}));
    EXPECT_EQ(field.to_visual_state(Hover).text_color, (Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(fill_of(field.to_visual_state(Disabled)), grey(0.95f));
    EXPECT_TRUE(field.trailing_icon);
}

// Token colours of the built packs: a menu-bar title made before any theme follows the theme
// made current later at its next paint (its disabled look keeps the grey default), and a
// dropdown field takes the pack's secondary-button colours when it is made.
TEST_F(ButtonStyleTest, ThemePacksColourMenuBarsAndDropdowns) {
    // Made before any pack is in use, so its colours inside the loop can only come from the theme
    // current when visuals are requested.
    const ButtonStyle early_bar = ButtonStyle::menu_bar();
    for (const char* id : {"light", "dark"}) {
        SCOPED_TRACE(id);
        use_pack(id);
        // Both lookups dereference their results, so each token must exist and hold a colour. The
        // menu-bar checks read through resolve_tintora_token and the dropdown checks through
        // resolve_current_token.
        const auto token = [](std::string_view t) { return *resolve_tintora_token(t)->as_color(); };
        const auto pack_token = [](std::string_view t) {
            return *resolve_current_token(t)->as_color();
        };
        const Color text = token("components.menu.bar.text:idle");
        EXPECT_EQ(early_bar.to_visual_state(Idle).text_color, text);
        EXPECT_EQ(fill_of(early_bar.to_visual_state(Hover)),
                  token("components.menu.bar.button:hover"));
        EXPECT_EQ(fill_of(early_bar.to_visual_state(Pressed)),
                  token("components.menu.bar.button:pressed"));
        EXPECT_EQ(early_bar.to_visual_state(Disabled).text_color, grey(0.5f));
        // A menu bar made after the pack stores the same idle text colour.
        EXPECT_EQ(ButtonStyle::menu_bar().idle_text_color, text);

        const ButtonStyle field = ButtonStyle::dropdown_field();
        EXPECT_EQ(fill_of(field.to_visual_state(Idle)),
                  pack_token("components.button.secondary.bg:idle"));
        EXPECT_EQ(field.to_visual_state(Hover).border_color,
                  pack_token("components.button.secondary.border:idle"));
        EXPECT_EQ(field.to_visual_state(Focused).text_color,
                  pack_token("components.button.secondary.text:idle"));
        // The pressed fill takes the secondary hover token, while hover keeps the idle border.
        EXPECT_EQ(fill_of(field.to_visual_state(Pressed)),
                  pack_token("components.button.secondary.bg:hover"));
        EXPECT_EQ(field.to_visual_state(Focused).border_color,
                  pack_token("components.button.secondary.border:focused"));
    }
    // The light and dark packs differ, so the checks above saw two different themes.
    use_pack("light");
    const Color light_text = ButtonStyle::menu_bar().idle_text_color;
    use_pack("dark");
    EXPECT_NE(ButtonStyle::menu_bar().idle_text_color, light_text);
}

TEST_F(ButtonStyleTest, ThemeButtonSetsComeFromTheViewTreeTheme) {
    for (const char* id : {"light", "dark"}) {
        SCOPED_TRACE(id);
        use_pack(id);
        const auto theme = view_tree::theme::view_tree_theme().get_untracked();
        ButtonStyle style;
        // Theme button set 1 maps to the theme's secondary button colours.
        style.theme_binding.kind = ButtonThemeBinding::ThemeButtonSet{1};
        const auto& set = theme.components.button_secondary;
        const auto color = [](const view_tree::theme::ColorToken& t) {
            return Color{t.r, t.g, t.b, t.a};
        };
        const ButtonVisuals hover = style.to_visual_state(Hover);
        EXPECT_EQ(fill_of(hover), color(set.bg_hover));
        EXPECT_EQ(hover.text_color, color(set.text_hover));
        // The icon takes the state's text colour instead of staying unset as it does for presets.
        EXPECT_EQ(hover.icon_color, color(set.text_hover));
        EXPECT_EQ(hover.border_color, color(set.border_hover));
        EXPECT_EQ(style.to_visual_state(Focused).border_color, color(set.focus_ring));
        EXPECT_EQ(fill_of(style.to_visual_state(Disabled)), color(set.bg_disabled));
        // The disabled opacity of 0.6 holds under both packs.
        EXPECT_EQ(style.to_visual_state(Disabled).opacity, 0.6f);
    }
}

TEST_F(ButtonStyleTest, CopiesShareTintoraHandles) {
    auto idle_text = reactive::create_signal(Color{1, 0, 0, 1});
    auto handles = std::make_shared<TintoraButtonHandles>();
    handles->idle.text = reactive::MaybeReadSignal<Color>(idle_text);
    handles->idle.background = Background::solid({0, 0, 1, 1});
    ButtonStyle style;
    // The binding holds the handles through a shared pointer, so copying the style shares them.
    style.theme_binding.kind = ButtonThemeBinding::TintoraHandles{handles};
    const ButtonStyle copy = style;
    // The signal changes after the copy is made, and both styles see the new green text.
    idle_text.set(Color{0, 1, 0, 1});
    // std::as_const gives the first pointer the same const type as the second, so both fit one
    // initializer list.
    for (const ButtonStyle* s : {&std::as_const(style), &copy}) {
        const ButtonVisuals v = s->to_visual_state(Idle);
        EXPECT_EQ(v.text_color, (Color{0, 1, 0, 1}));
        EXPECT_EQ(v.icon_color, (Color{0, 1, 0, 1}));
        EXPECT_EQ(fill_of(v), (Color{0, 0, 1, 1}));
    }
    // Three owners: the local handles pointer, style and copy.
    EXPECT_EQ(handles.use_count(), 3);
}

// What the renderer shows: `top` at its alpha over an opaque `under`.
Color shown_over(Color top, Color under) {
    return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
            top.b * top.a + under.b * (1 - top.a), 1};
}

TEST_F(ButtonStyleTest, DisabledLabelsStandClearOfTheirFillOnEveryWindow) {
    struct Case {
        const char* name;
        Color text;
        std::optional<Color> fill;
        float opacity;
        Color window;
        bool kept;  // the label already reads and keeps its colour
    };
    const Case cases[] = {
        // The neutral look's grey on dark grey at 0.6: it reads on a dark window only
        // barely and vanishes on a light one.
        {"neutral on light", grey(0.5f), grey(0.15f), 0.6f, grey(0.97f), false},
        {"neutral on dark", grey(0.5f), grey(0.15f), 0.6f, grey(0.09f), false},
        {"dark text on a light fill", grey(0.2f), grey(0.95f), 1.0f, grey(0.97f), true},
        {"no fill, grey on grey", grey(0.55f), std::nullopt, 1.0f, grey(0.5f), false},
        {"coloured text on white", Color{0.9f, 0.6f, 0.6f, 1}, WHITE, 1.0f, WHITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper gets the label colour, the fill, the fill's opacity and the window colour,
        // and returns the colour to draw.
        const Color drawn = legible_disabled_text(c.text, c.fill, c.opacity, c.window);
        Color behind = c.window;
        // The backdrop is rebuilt as shown on screen: the fill at the disabled opacity over the
        // window, or the window alone when there is no fill. For "neutral on light" that is grey
        // 0.478; for "dark text on a light fill" the opaque 0.95 fill hides the window.
        if (c.fill) behind = shown_over(Color{c.fill->r, c.fill->g, c.fill->b, c.opacity}, behind);
        // Contrast is the luminance gap between the drawn label over that backdrop and the
        // backdrop itself, with 0.01 slack below MIN_DISABLED_TEXT_CONTRAST.
        const float step = std::abs(luminance(shown_over(drawn, behind)) - luminance(behind));
        EXPECT_GE(step, MIN_DISABLED_TEXT_CONTRAST - 0.01f);
        if (c.kept) {
            // A kept label comes back as its own colour with the opacity moved into alpha.
            EXPECT_EQ(drawn, (Color{c.text.r, c.text.g, c.text.b, c.opacity}));
        } else {
            // A replaced label is drawn opaque.
            EXPECT_EQ(drawn.a, 1.0f);
            // Darker on a light fill, lighter on a dark one.
            EXPECT_EQ(luminance(drawn) < luminance(behind), luminance(behind) > 0.5f);
        }
    }
}

}  // namespace
}  // namespace zelkor::canvas
