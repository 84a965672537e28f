#pragma once

#include "zelkor/zelkor_canvas/theme_context/color_token.h"

namespace zelkor::canvas::view_tree::theme {

// The 23 semantic colours a theme is made from; every control colour derives from them.
struct SemanticColors {
    ColorToken border;
    ColorToken border_hover;
    ColorToken focus_ring;
    ColorToken border_disabled;
    ColorToken text_primary;
    ColorToken text_secondary;
    ColorToken text_placeholder;  // placeholder and muted text
    ColorToken text_disabled;
    ColorToken text_on_primary;
    ColorToken text_on_danger;
    ColorToken primary;  // the accent colour
    ColorToken secondary;
    ColorToken danger;  // errors and destructive actions
    ColorToken success;
    ColorToken warning;
    ColorToken background;  // the window background; decides light or dark
    ColorToken surface;
    ColorToken surface_variant;
    ColorToken input_background;
    ColorToken disabled_background;
    ColorToken overlay_backdrop;  // dimming behind modal overlays
    ColorToken overlay_tooltip;
    ColorToken menu_background;

    friend bool operator==(const SemanticColors&, const SemanticColors&) = default;
};

// 0.299 r + 0.587 g + 0.114 b: a theme is dark when its background's luma is below 0.5.
inline float luma(const ColorToken& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

}  // namespace zelkor::canvas::view_tree::theme
