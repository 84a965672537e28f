#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "zelkor/zelkor_canvas/draw/color.h"

// The canvas theme: the drawing side's structural view of the current theme (typography,
// animation curves, borders, radii, shadows, spacing), built from the view tree's theme context
// and held by the canvas theme context beside it.
namespace zelkor::canvas::theme {

struct TypographyTokens {
    std::string font_family;
    std::string mono_font_family;
    // In TypographySize order: Xs, Sm, Base, Lg, Xl, Xxl, Xxxl.
    std::array<float, 7> font_sizes{};
    float line_height_tight = 0.0f;
    float line_height_normal = 0.0f;
    float line_height_relaxed = 0.0f;
    std::uint16_t font_weight_light = 300;
    std::uint16_t font_weight_normal = 400;
    std::uint16_t font_weight_medium = 500;
    std::uint16_t font_weight_bold = 700;
    friend bool operator==(const TypographyTokens&, const TypographyTokens&) = default;
};

struct AnimationTokens {
    std::string ease_in;
    std::string ease_out;
    std::string ease_in_out;
    std::string overshoot;
    float duration_instant = 0.0f;
    float duration_fast = 0.0f;
    float duration_normal = 0.0f;
    float duration_slow = 0.0f;
    friend bool operator==(const AnimationTokens&, const AnimationTokens&) = default;
};

struct ShadowToken {
    Color color;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float blur = 0.0f;
    float spread = 0.0f;
    friend bool operator==(const ShadowToken&, const ShadowToken&) = default;
};

struct Theme {
    std::string name;
    TypographyTokens typography;
    AnimationTokens animation;
    Color background;
    Color surface;
    Color surface_variant;
    Color primary;
    Color error;
    Color warning;
    Color success;
    Color menu_surface;
    Color surface_alt;
    Color text_primary;
    Color text_secondary;
    Color text_muted;
    Color text_on_primary;
    Color text_on_error;
    Color text_on_warning;
    Color text_on_success;
    Color border;
    Color border_variant;
    Color focus_ring;
    Color border_error;
    Color overlay_light;
    Color overlay_medium;
    Color overlay_heavy;
    Color status_error;
    Color status_warning;
    Color status_success;
    Color status_info;
    std::array<float, 4> border_widths{};  // smallest first
    std::array<float, 6> radii{};          // smallest first
    std::array<ShadowToken, 5> shadows{};  // from none to the largest
    std::array<float, 14> spacing{};
    std::array<float, 5> sizes{};

    friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace zelkor::canvas::theme
