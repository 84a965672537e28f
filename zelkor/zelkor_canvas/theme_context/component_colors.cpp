/*
 * Builds every control colour from the semantic palette. The button and control helpers turn one
 * fill, one foreground and one border into all their states by fixed lightness steps.
 * from_semantic picks those inputs for each variant and fills the input, scrollbar and list groups
 * directly. Because lighten and darken keep alpha, a transparent fill stays transparent in every
 * derived state.
 */
#include "zelkor/zelkor_canvas/theme_context/component_colors.h"

namespace zelkor::canvas::view_tree::theme {
namespace {

// The colours of a button filled with `fill` and labelled with `label`, bordered by `border`
// (the variants with a filled, bordered look derive their border from the fill).
ButtonColors button(const SemanticColors& s, ColorToken fill, ColorToken label, ColorToken border) {
    ButtonColors b;
    b.bg = fill;
    b.text = label;
    b.border = border;
    // Hover lightens the fill by 0.08 and the border by 0.1, press darkens both by 0.05; focus
    // keeps the resting fill and label.
    b.bg_hover = fill.lighten(0.08f);
    b.text_hover = label;
    b.border_hover = border.lighten(0.1f);
    b.bg_pressed = fill.darken(0.05f);
    b.text_pressed = label;
    b.border_pressed = border.darken(0.05f);
    b.bg_focused = fill;
    b.text_focused = label;
    b.focus_ring = s.focus_ring;
    // Disabled colours come from the semantic palette whatever the fill, so all four button
    // variants look alike when disabled.
    b.bg_disabled = s.disabled_background;
    b.text_disabled = s.text_disabled;
    b.border_disabled = s.border_disabled;
    return b;
}

ControlColors control(ColorToken fill, ColorToken mark, ColorToken border) {
    ControlColors c;
    c.bg = fill;
    c.fg = mark;
    c.border = border;
    c.bg_hover = fill.lighten(0.08f);
    c.fg_hover = mark;
    c.border_hover = border.lighten(0.1f);
    c.bg_pressed = fill.darken(0.05f);
    c.fg_pressed = mark;
    c.border_pressed = border.darken(0.05f);
    // Unlike buttons, a disabled control keeps its own colours at half alpha.
    c.bg_disabled = fill.with_alpha(0.5f);
    c.fg_disabled = mark.with_alpha(0.5f);
    c.border_disabled = border.with_alpha(0.5f);
    return c;
}

}  // namespace

ComponentColors ComponentColors::from_semantic(const SemanticColors& s) {
    ComponentColors c;
    // Primary and danger borders are their fill darkened by 0.1, so hover and press step from that
    // darkened colour.
    c.button_primary = button(s, s.primary, s.text_on_primary, s.primary.darken(0.1f));
    c.button_secondary = button(s, s.surface, s.text_primary, s.border);
    c.button_danger = button(s, s.danger, s.text_on_danger, s.danger.darken(0.1f));
    // Ghost uses transparent black for fill and border; its hover fill becomes a 0.08 grey that
    // still has alpha 0.
    c.button_ghost = button(s, TRANSPARENT_TOKEN, s.text_primary, TRANSPARENT_TOKEN);

    InputColors& in = c.input;
    in.bg = s.input_background;
    in.text = s.text_primary;
    in.placeholder = s.text_placeholder;
    in.border = s.border;
    in.bg_hover = s.input_background;
    in.text_hover = s.text_primary;
    in.placeholder_hover = s.text_placeholder;
    // Apart from the disabled state, only the border changes: border_hover on hover, the focus
    // ring on focus, danger on error.
    in.border_hover = s.border_hover;
    in.bg_focused = s.input_background;
    in.text_focused = s.text_primary;
    in.placeholder_focused = s.text_placeholder;
    in.border_focused = s.focus_ring;
    in.bg_disabled = s.disabled_background;
    in.text_disabled = s.text_disabled;
    in.placeholder_disabled = s.text_disabled;
    in.border_disabled = s.border_disabled;
    in.bg_error = s.input_background;
    in.text_error = s.text_primary;
    in.placeholder_error = s.text_placeholder;
    in.border_error = s.danger;

    // Track, thumb, hovered thumb, pressed thumb; the track is the background at alpha 0, so it
    // paints nothing.
    c.scrollbar = {s.background.with_alpha(0.0f), s.text_placeholder.with_alpha(0.4f),
                   s.text_placeholder.with_alpha(0.6f), s.text_secondary.with_alpha(0.7f)};

    c.control_off = control(s.surface, s.text_secondary, s.border);
    c.control_mark = s.text_secondary;
    c.control_on = control(s.primary, s.text_on_primary, s.primary.darken(0.1f));
    // Opaque white whatever the theme, dark ones included.
    c.list_container = {1.0f, 1.0f, 1.0f, 1.0f};

    ListItemColors& li = c.list_item;
    li.bg = s.menu_background;
    li.text = s.text_primary;
    li.border = TRANSPARENT_TOKEN;
    // Primary tints at rising alpha mark hover 0.1, selected 0.15 and pressed 0.2; list item
    // borders are transparent in every state.
    li.bg_hover = s.primary.with_alpha(0.1f);
    li.text_hover = s.text_primary;
    li.border_hover = TRANSPARENT_TOKEN;
    li.bg_pressed = s.primary.with_alpha(0.2f);
    li.text_pressed = s.text_primary;
    li.border_pressed = TRANSPARENT_TOKEN;
    li.bg_selected = s.primary.with_alpha(0.15f);
    li.text_selected = s.primary;
    li.border_selected = TRANSPARENT_TOKEN;
    li.bg_disabled = s.menu_background;
    li.text_disabled = s.text_disabled;
    li.border_disabled = TRANSPARENT_TOKEN;
    return c;
}

}  // namespace zelkor::canvas::view_tree::theme
