/*
 * Plain records hold the per-state colours of buttons, inputs, scrollbars, two-state controls and
 * list items. ComponentColors groups them, and from_semantic fills it from a SemanticColors. Every
 * record compares member by member with exact float equality, which the tests use to pin derived
 * values.
 */
#pragma once

#include "zelkor/zelkor_canvas/theme_context/color_token.h"
#include "zelkor/zelkor_canvas/theme_context/semantic_colors.h"

namespace zelkor::canvas::view_tree::theme {

// Five states of a button, each as background, text and border (the focused state has a focus
// ring instead of a border).
struct ButtonColors {
    ColorToken bg, text, border;
    ColorToken bg_hover, text_hover, border_hover;
    ColorToken bg_pressed, text_pressed, border_pressed;
    ColorToken bg_focused, text_focused, focus_ring;
    ColorToken bg_disabled, text_disabled, border_disabled;
    friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

// Five states: rest, hover, focused, disabled and error, each with a placeholder colour beside
// background, text and border.
struct InputColors {
    ColorToken bg, text, placeholder, border;
    ColorToken bg_hover, text_hover, placeholder_hover, border_hover;
    ColorToken bg_focused, text_focused, placeholder_focused, border_focused;
    ColorToken bg_disabled, text_disabled, placeholder_disabled, border_disabled;
    ColorToken bg_error, text_error, placeholder_error, border_error;
    friend bool operator==(const InputColors&, const InputColors&) = default;
};

// A track plus the thumb at rest, hovered and pressed.
struct ScrollbarColors {
    ColorToken track, thumb, thumb_hover, thumb_pressed;
    friend bool operator==(const ScrollbarColors&, const ScrollbarColors&) = default;
};

// A two-state control (switch, checkbox) in its off or on state.
struct ControlColors {
    ColorToken bg, fg, border;
    ColorToken bg_hover, fg_hover, border_hover;
    ColorToken bg_pressed, fg_pressed, border_pressed;
    ColorToken bg_disabled, fg_disabled, border_disabled;
    friend bool operator==(const ControlColors&, const ControlColors&) = default;
};

// Like a button, but with a selected state in place of focused.
struct ListItemColors {
    ColorToken bg, text, border;
    ColorToken bg_hover, text_hover, border_hover;
    ColorToken bg_pressed, text_pressed, border_pressed;
    ColorToken bg_selected, text_selected, border_selected;
    ColorToken bg_disabled, text_disabled, border_disabled;
    friend bool operator==(const ListItemColors&, const ListItemColors&) = default;
};

// The 125 control colours, all derived from the semantic colours.
struct ComponentColors {
    // Four button variants of 15 colours, 20 input colours, 4 scrollbar colours, two controls of
    // 12, the mark, the list container and 15 list-item colours add up to 125.
    ButtonColors button_primary;
    ButtonColors button_secondary;
    ButtonColors button_danger;
    ButtonColors button_ghost;
    InputColors input;
    ScrollbarColors scrollbar;
    ControlColors control_off;
    // A single colour outside the two control groups; from_semantic gives it the same colour as
    // control_off's foreground.
    ColorToken control_mark;
    ControlColors control_on;
    ColorToken list_container;
    ListItemColors list_item;

    static ComponentColors from_semantic(const SemanticColors& semantic);

    friend bool operator==(const ComponentColors&, const ComponentColors&) = default;
};

}  // namespace zelkor::canvas::view_tree::theme
