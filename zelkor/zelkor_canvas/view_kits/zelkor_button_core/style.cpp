/*
 * Builds ButtonStyle values and turns one of them into the colours of a visual state. The presets
 * fill the state fields with fixed colours, while menu_bar and dropdown_field read some of their
 * colours from the current theme once, when called, with fixed fallbacks. to_visual_state then
 * chooses a source by theme_binding: menu-bar tokens re-read from the snapshot on each call, a
 * theme button set from the paint theme or the view-tree theme, Tintora handles through their
 * signals, or else the style's own fields. legible_disabled_text adjusts the colour of a disabled
 * label for contrast.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/style.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/draw/typography.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::canvas {
namespace {

constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color CLEAR{0.0f, 0.0f, 0.0f, 0.0f};

constexpr Color grey(float g) {
    return {g, g, g, 1.0f};
}

Color to_color(const view_tree::theme::ColorToken& t) {
    return {t.r, t.g, t.b, t.a};
}

// The token's colour through the current snapshot, when there is one and it gives a colour.
std::optional<Color> snapshot_color(std::string_view token) {
    // Returns nothing when no snapshot is active, without resolving the token. It also returns
    // nothing when the token resolves to a value that is not a colour.
    if (!has_current_tintora_theme()) return std::nullopt;
    std::optional<ThemeValue> value = resolve_tintora_token(token);
    return value ? value->as_color() : std::nullopt;
}

// The token's colour through the current theme id, when one is set and it gives a colour.
std::optional<Color> current_theme_color(std::string_view token) {
    // The same pattern, keyed on the current theme id instead of the snapshot.
    if (!get_current_theme_id()) return std::nullopt;
    std::optional<ThemeValue> value = resolve_current_token(token);
    return value ? value->as_color() : std::nullopt;
}

constexpr std::string_view MENU_BAR_TEXT = "components.menu.bar.text:idle";
constexpr std::string_view MENU_BAR_HOVER = "components.menu.bar.button:hover";
constexpr std::string_view MENU_BAR_PRESSED = "components.menu.bar.button:pressed";

// The four colours of one state as the style's own fields hold them.
struct StateFields {
    // This is a reference into the style, so the record must not outlive the ButtonStyle passed to
    // fields_of.
    const Background& background;
    Color border;
    Color text;
    std::optional<Color> icon;
};

// Idle, and any value outside the switch, falls through to the idle fields.
StateFields fields_of(const ButtonStyle& s, ButtonVisualState state) {
    switch (state) {
        case ButtonVisualState::Hover:
            return {s.hover_background, s.hover_border_color, s.hover_text_color,
                    s.hover_icon_color};
        case ButtonVisualState::Pressed:
            return {s.pressed_background, s.pressed_border_color, s.pressed_text_color,
                    s.pressed_icon_color};
        case ButtonVisualState::Disabled:
            return {s.disabled_background, s.disabled_border_color, s.disabled_text_color,
                    s.disabled_icon_color};
        case ButtonVisualState::Focused:
            return {s.focused_background, s.focused_border_color, s.focused_text_color,
                    s.focused_icon_color};
        case ButtonVisualState::Idle:
            break;
    }
    return {s.idle_background, s.idle_border_color, s.idle_text_color, s.idle_icon_color};
}

// Sets the idle, hover and pressed looks of the solid-coloured presets; the focused state
// keeps the default text colour.
struct SolidLook {
    Color background, border, text;
};
// The disabled fields, the paddings, the sizes and the radii are not set here and keep
// ButtonStyle's defaults.
ButtonStyle solid_preset(SolidLook idle, SolidLook hover, SolidLook pressed, Color focus_bg,
                         Color focus_border) {
    ButtonStyle s;
    s.idle_background = Background::solid(idle.background);
    s.idle_border_color = idle.border;
    s.idle_text_color = idle.text;
    s.hover_background = Background::solid(hover.background);
    s.hover_border_color = hover.border;
    s.hover_text_color = hover.text;
    s.pressed_background = Background::solid(pressed.background);
    s.pressed_border_color = pressed.border;
    s.pressed_text_color = pressed.text;
    s.focused_background = Background::solid(focus_bg);
    s.focused_border_color = focus_border;
    return s;
}

}  // namespace

// Each preset maps to its factory. The default-constructed style after the switch is reached only
// for a value outside the enum.
ButtonStyle ButtonStyle::from_preset(ButtonPreset preset) {
    switch (preset) {
        case ButtonPreset::Primary:
            return primary();
        case ButtonPreset::Secondary:
            return secondary();
        case ButtonPreset::Destructive:
            return destructive();
        case ButtonPreset::Success:
            return success();
        case ButtonPreset::Ghost:
            return ghost();
        case ButtonPreset::Accent:
            return accent();
        case ButtonPreset::IconOnly:
            return icon_only();
        case ButtonPreset::ToggleSwitch:
            return toggle_switch();
    }
    return ButtonStyle{};
}

// Each solid preset passes the idle, hover and pressed looks (background, border, text), then the
// focused background and border. In the four coloured presets, hover is 0.1 lighter and pressed
// 0.1 darker per channel than idle, and the focused background equals the idle one.
ButtonStyle ButtonStyle::primary() {
    return solid_preset({{0.2f, 0.4f, 0.8f, 1}, {0.3f, 0.5f, 0.9f, 1}, WHITE},
                        {{0.3f, 0.5f, 0.9f, 1}, {0.4f, 0.6f, 1.0f, 1}, WHITE},
                        {{0.1f, 0.3f, 0.7f, 1}, {0.2f, 0.4f, 0.8f, 1}, WHITE},
                        {0.2f, 0.4f, 0.8f, 1}, {0.5f, 0.7f, 1.0f, 1});
}

ButtonStyle ButtonStyle::destructive() {
    return solid_preset({{0.8f, 0.2f, 0.2f, 1}, {0.9f, 0.3f, 0.3f, 1}, WHITE},
                        {{0.9f, 0.3f, 0.3f, 1}, {1.0f, 0.4f, 0.4f, 1}, WHITE},
                        {{0.7f, 0.1f, 0.1f, 1}, {0.8f, 0.2f, 0.2f, 1}, WHITE},
                        {0.8f, 0.2f, 0.2f, 1}, {1.0f, 0.5f, 0.5f, 1});
}

ButtonStyle ButtonStyle::success() {
    return solid_preset({{0.2f, 0.7f, 0.3f, 1}, {0.3f, 0.8f, 0.4f, 1}, WHITE},
                        {{0.3f, 0.8f, 0.4f, 1}, {0.4f, 0.9f, 0.5f, 1}, WHITE},
                        {{0.1f, 0.6f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, WHITE},
                        {0.2f, 0.7f, 0.3f, 1}, {0.5f, 1.0f, 0.6f, 1});
}

ButtonStyle ButtonStyle::accent() {
    return solid_preset({{0.6f, 0.2f, 0.8f, 1}, {0.7f, 0.3f, 0.9f, 1}, WHITE},
                        {{0.7f, 0.3f, 0.9f, 1}, {0.8f, 0.4f, 1.0f, 1}, WHITE},
                        {{0.5f, 0.1f, 0.7f, 1}, {0.6f, 0.2f, 0.8f, 1}, WHITE},
                        {0.6f, 0.2f, 0.8f, 1}, {0.9f, 0.5f, 1.0f, 1});
}

// Unlike the other solid presets, secondary also sets the disabled look, the focused text colour
// and a 2 px focus border. It keeps full opacity when disabled, so only its colours mark that
// state.
ButtonStyle ButtonStyle::secondary() {
    ButtonStyle s =
        solid_preset({grey(0.9f), grey(0.78f), grey(0.13f)}, {grey(0.85f), grey(0.7f), BLACK},
                     {grey(0.78f), grey(0.65f), BLACK}, grey(0.9f), {0.2f, 0.5f, 1.0f, 1});
    s.focused_text_color = grey(0.13f);
    s.disabled_background = Background::solid(grey(0.94f));
    s.disabled_border_color = grey(0.88f);
    s.disabled_text_color = grey(0.6f);
    s.disabled_opacity = 1.0f;
    s.focused_border_width = 2.0f;
    return s;
}

// There is no idle or focused background. Hover lays a translucent white over whatever is behind
// and pressed a translucent black, so the button brightens or darkens its surroundings.
ButtonStyle ButtonStyle::ghost() {
    ButtonStyle s;
    s.idle_background = Background::none();
    s.idle_border_color = {0.4f, 0.4f, 0.4f, 0.5f};
    s.idle_text_color = grey(0.8f);
    s.hover_background = Background::solid({1, 1, 1, 0.1f});
    s.hover_border_color = {0.5f, 0.5f, 0.5f, 0.7f};
    s.hover_text_color = WHITE;
    s.pressed_background = Background::solid({0, 0, 0, 0.2f});
    s.pressed_border_color = {0.6f, 0.6f, 0.6f, 0.8f};
    s.pressed_text_color = WHITE;
    s.focused_background = Background::none();
    s.focused_border_color = {0.4f, 0.6f, 1.0f, 1};
    return s;
}

// A small target: a 28 × 28 minimum, 4 px padding and no border, with an 18 pt font size that the
// button state uses to measure its label.
ButtonStyle ButtonStyle::icon_only() {
    ButtonStyle s;
    s.idle_background = Background::none();
    s.idle_border_color = CLEAR;
    s.idle_text_color = grey(0.5f);
    s.hover_background = Background::solid({0, 0, 0, 0.08f});
    s.hover_border_color = CLEAR;
    s.hover_text_color = grey(0.3f);
    s.pressed_background = Background::solid({0, 0, 0, 0.15f});
    s.pressed_border_color = CLEAR;
    s.pressed_text_color = grey(0.2f);
    s.focused_background = Background::none();
    s.focused_border_color = CLEAR;
    s.border_width = 0.0f;
    s.corner_roundness = 0.25f;
    s.padding_horizontal = 4.0f;
    s.padding_vertical = 4.0f;
    s.min_width = 28.0f;
    s.min_height = 28.0f;
    s.font_size = 18.0f;
    return s;
}

// Every state has no background and a clear border, so between states only the text colour
// changes.
ButtonStyle ButtonStyle::toggle_switch() {
    ButtonStyle s;
    s.idle_background = Background::none();
    s.idle_border_color = CLEAR;
    s.idle_text_color = grey(0.2f);
    s.hover_background = Background::none();
    s.hover_border_color = CLEAR;
    s.hover_text_color = grey(0.1f);
    s.pressed_background = Background::none();
    s.pressed_border_color = CLEAR;
    s.pressed_text_color = grey(0.1f);
    s.disabled_background = Background::none();
    s.disabled_border_color = CLEAR;
    s.disabled_text_color = grey(0.5f);
    s.focused_background = Background::none();
    s.focused_border_color = CLEAR;
    s.border_width = 0.0f;
    s.corner_roundness = 0.0f;
    s.padding_horizontal = 4.0f;
    s.padding_vertical = 4.0f;
    s.min_width = 0.0f;
    s.min_height = 28.0f;
    return s;
}

// The colours are taken from the snapshot once, here, as field values. The MenuBarTokens binding
// makes to_visual_state re-read them, so a theme change shows without rebuilding the style.
ButtonStyle ButtonStyle::menu_bar() {
    const Color text = snapshot_color(MENU_BAR_TEXT).value_or(Color{0.1f, 0.1f, 0.1f, 1});
    const Color hover = snapshot_color(MENU_BAR_HOVER).value_or(Color{0, 0, 0, 0.08f});
    const Color pressed = snapshot_color(MENU_BAR_PRESSED).value_or(Color{0, 0, 0, 0.12f});
    ButtonStyle s;
    s.idle_background = Background::none();
    s.hover_background = Background::solid(hover);
    s.pressed_background = Background::solid(pressed);
    s.focused_background = Background::none();
    s.idle_border_color = CLEAR;
    s.hover_border_color = CLEAR;
    s.pressed_border_color = CLEAR;
    s.focused_border_color = {0.2f, 0.4f, 0.8f, 0.6f};
    s.idle_text_color = text;
    s.hover_text_color = text;
    s.pressed_text_color = text;
    s.focused_text_color = text;
    s.focused_border_width = 1.0f;
    s.border_width = 0.0f;
    s.corner_roundness = 0.5f;
    s.padding_horizontal = 8.0f;
    s.padding_vertical = 2.0f;
    s.min_width = 0.0f;
    s.min_height = 20.0f;
    s.font = &UI_FONT_SEMIBOLD();
    s.font_size = resolve(TypographySize::Lg);
    s.theme_binding.kind = ButtonThemeBinding::MenuBarTokens{};
    return s;
}

// The colours come from the current theme id at the moment this is called, each with a fixed
// fallback when the theme gives no colour for its token.
ButtonStyle ButtonStyle::dropdown_field() {
    const Color a = current_theme_color("components.button.secondary.bg:idle")
                        .value_or(Color{0.96f, 0.96f, 0.96f, 1});
    const Color b = current_theme_color("components.button.secondary.border:idle")
                        .value_or(Color{0.75f, 0.75f, 0.75f, 1});
    const Color c = current_theme_color("components.button.secondary.text:idle")
                        .value_or(Color{0.1f, 0.1f, 0.1f, 1});
    const Color d = current_theme_color("components.button.secondary.bg:hover")
                        .value_or(Color{0.94f, 0.94f, 0.94f, 1});
    const Color e = current_theme_color("components.button.secondary.border:focused")
                        .value_or(Color{0.2f, 0.4f, 0.8f, 1});
    ButtonStyle s;
    s.idle_background = Background::solid(a);
    s.focused_background = Background::solid(a);
    s.idle_border_color = b;
    s.hover_border_color = b;
    s.idle_text_color = c;
    s.hover_text_color = c;
    s.pressed_text_color = c;
    s.focused_text_color = c;
    s.hover_background = Background::solid(d);
    s.pressed_background = Background::solid(d);
    s.pressed_border_color = e;
    s.focused_border_color = e;
    s.disabled_background = Background::solid(grey(0.95f));
    s.disabled_border_color = grey(0.85f);
    s.disabled_text_color = grey(0.6f);
    s.disabled_opacity = 0.6f;
    s.focused_border_width = 2.0f;
    s.border_width = 1.0f;
    // With roundness 0.125, the look's border radius is 16 × 0.125 = 2 px, and the shape on a 32
    // px tall button also gets 16 × 0.125 = 2 px.
    s.corner_roundness = 0.125f;
    s.padding_horizontal = 12.0f;
    s.padding_vertical = 6.0f;
    s.min_width = 80.0f;
    s.min_height = 32.0f;
    s.font = &UI_FONT_NORMAL();
    s.font_size = 14.0f;
    // When painted, trailing_icon puts the icon at the right edge and the label at the left
    // padding.
    s.trailing_icon = true;
    return s;
}

// The with_ setters work on an rvalue style and move it back, for chaining onto a preset.
ButtonStyle ButtonStyle::with_idle_background(Background background) && {
    idle_background = std::move(background);
    return std::move(*this);
}
ButtonStyle ButtonStyle::with_hover_background(Background background) && {
    hover_background = std::move(background);
    return std::move(*this);
}
ButtonStyle ButtonStyle::with_pressed_background(Background background) && {
    pressed_background = std::move(background);
    return std::move(*this);
}
ButtonStyle ButtonStyle::with_focused_background(Background background) && {
    focused_background = std::move(background);
    return std::move(*this);
}

// The common parts are set first: the border width from the focused or normal field, the disabled
// opacity, and a look radius of 16 × roundness per corner (0.5 gives 8). The colours then come
// from one of four sources, chosen by theme_binding.
ButtonVisuals ButtonStyle::to_visual_state(ButtonVisualState state) const {
    ButtonVisuals v;
    v.border_width = state == ButtonVisualState::Focused ? focused_border_width : border_width;
    v.opacity = state == ButtonVisualState::Disabled ? disabled_opacity : 1.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        v.corner_radii[i] = 16.0f * corner_overrides[i].value_or(corner_roundness);
    }

    const auto from_fields = [&](ButtonVisualState s) {
        StateFields f = fields_of(*this, s);
        v.background = f.background;
        v.border_color = f.border;
        v.text_color = f.text;
        v.icon_color = f.icon;
    };

    // Menu bar: a disabled state keeps its fields as they are. Every other state re-reads the text
    // token, falling back to idle_text_color, and hover and pressed also re-read their fill
    // tokens, keeping the field value when a token gives no colour.
    if (theme_binding.is<ButtonThemeBinding::MenuBarTokens>()) {
        from_fields(state);
        if (state == ButtonVisualState::Disabled) return v;
        v.text_color = snapshot_color(MENU_BAR_TEXT).value_or(idle_text_color);
        if (state == ButtonVisualState::Hover) {
            if (auto fill = snapshot_color(MENU_BAR_HOVER)) v.background = Background::solid(*fill);
        } else if (state == ButtonVisualState::Pressed) {
            if (auto fill = snapshot_color(MENU_BAR_PRESSED)) {
                v.background = Background::solid(*fill);
            }
        }
        return v;
    }

    if (const auto* set = std::get_if<ButtonThemeBinding::ThemeButtonSet>(&theme_binding.kind)) {
        // The theme being painted takes precedence. Outside painting, the view-tree theme is used,
        // which must already be installed.
        std::optional<view_tree::theme::ThemeContext> painting = get_current_paint_theme();
        const view_tree::theme::ThemeContext theme =
            painting ? std::move(*painting) : view_tree::theme::view_tree_theme_or_init().get();
        const auto& sets = theme.components;
        // Set 0 is primary, 1 secondary, 2 danger, and any other number ghost.
        const view_tree::theme::ButtonColors& colors = set->set == 0   ? sets.button_primary
                                                       : set->set == 1 ? sets.button_secondary
                                                       : set->set == 2 ? sets.button_danger
                                                                       : sets.button_ghost;
        view_tree::theme::ColorToken bg, text, border;
        switch (state) {
            case ButtonVisualState::Idle:
                bg = colors.bg, text = colors.text, border = colors.border;
                break;
            case ButtonVisualState::Hover:
                bg = colors.bg_hover, text = colors.text_hover, border = colors.border_hover;
                break;
            case ButtonVisualState::Pressed:
                bg = colors.bg_pressed, text = colors.text_pressed, border = colors.border_pressed;
                break;
            case ButtonVisualState::Focused:
                // The focused state uses the focus ring colour as its border.
                bg = colors.bg_focused, text = colors.text_focused, border = colors.focus_ring;
                break;
            case ButtonVisualState::Disabled:
                bg = colors.bg_disabled, text = colors.text_disabled,
                border = colors.border_disabled;
                break;
        }
        v.background = Background::solid(to_color(bg));
        v.text_color = to_color(text);
        v.border_color = to_color(border);
        // In a bound theme the icon follows the text colour, whatever icon fields the style holds.
        v.icon_color = v.text_color;
        return v;
    }

    if (const auto* h = std::get_if<ButtonThemeBinding::TintoraHandles>(&theme_binding.kind)) {
        // The handles are read through their signals on each call. Any state not listed, Idle
        // included, uses the idle colours.
        const TintoraButtonHandles& handles = *h->handles;
        const TintoraStateColors& colors = state == ButtonVisualState::Hover      ? handles.hover
                                           : state == ButtonVisualState::Pressed  ? handles.pressed
                                           : state == ButtonVisualState::Focused  ? handles.focused
                                           : state == ButtonVisualState::Disabled ? handles.disabled
                                                                                  : handles.idle;
        v.background = colors.background.get();
        v.text_color = colors.text.get();
        v.border_color = colors.border.get();
        v.icon_color = v.text_color;
        return v;
    }

    // An unbound style uses its own fields; icon_color stays empty when the state has none.
    from_fields(state);
    return v;
}

namespace {

// `top` at its alpha over an opaque `under`, channel by channel as the renderer blends.
Color over(Color top, Color under) {
    // Alpha is clamped to [0, 1] and the result is opaque; for example, white at 0.5 over black
    // gives grey 0.5.
    const float a = clamp01(top.a);
    return {top.r * a + under.r * (1.0f - a), top.g * a + under.g * (1.0f - a),
            top.b * a + under.b * (1.0f - a), 1.0f};
}

}  // namespace

// Models the label as it would be drawn: the surface made opaque, the fill faded by the opacity on
// top of it, and the text faded by the opacity over that. If the luminance gap already reaches
// MIN_DISABLED_TEXT_CONTRAST, the faded text is returned unchanged. Otherwise the text's OKLCH
// lightness is set that far below a light backing or above a dark one, and the colour is returned
// opaque with its hue and chroma kept.
Color legible_disabled_text(Color text, std::optional<Color> fill, float opacity, Color surface) {
    const float o = clamp01(opacity);
    Color behind = with_alpha(surface, 1.0f);
    // Without a fill, the opaque surface alone is the backing.
    if (fill) behind = over(with_alpha(*fill, fill->a * o), behind);
    const Color drawn = with_alpha(text, text.a * o);
    const float fill_l = luminance(behind);
    if (std::abs(luminance(over(drawn, behind)) - fill_l) >= MIN_DISABLED_TEXT_CONTRAST) {
        return drawn;
    }
    Oklch lch = lch_of(text);
    lch.l =
        fill_l > 0.5f ? fill_l - MIN_DISABLED_TEXT_CONTRAST : fill_l + MIN_DISABLED_TEXT_CONTRAST;
    return color_from_lch(lch, 1.0f);
}

}  // namespace zelkor::canvas
