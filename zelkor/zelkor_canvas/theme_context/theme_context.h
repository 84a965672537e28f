#pragma once

#include <array>
#include <string>

#include "zelkor/zelkor_canvas/theme_context/color_token.h"
#include "zelkor/zelkor_canvas/theme_context/component_colors.h"
#include "zelkor/zelkor_canvas/theme_context/semantic_colors.h"
#include "zelkor/zelkor_canvas/theme_context/typography.h"

// The view tree's theme context: the resolved values of one theme that views paint with. The
// renderer keeps a second, structural record of its own (canvas::theme::ThemeContext), built
// from this one.
namespace zelkor::canvas::view_tree::theme {

struct Shadow {
    ColorToken color;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float blur = 0.0f;
    float spread = 0.0f;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct ThemeContext {
    std::string name;
    Typography typography;
    SemanticColors semantic;
    ComponentColors components;
    // Label sizes 0 to 5 use the first six.
    std::array<float, 7> font_sizes{10, 12, 14, 16, 20, 24, 32};
    std::array<float, 3> line_heights{1.25f, 1.5f, 1.75f};
    std::array<Shadow, 8> shadows{};
    std::array<float, 7> spacing{2, 4, 8, 12, 16, 24, 32};

    // A context from its semantic colours: the control colours derived from them, the default
    // typography, and the light or dark shadows by the background's luma.
    static ThemeContext create(std::string name, const SemanticColors& semantic);

    bool is_dark() const { return luma(semantic.background) < 0.5f; }

    friend bool operator==(const ThemeContext&, const ThemeContext&) = default;
};

// The small built-in light theme "Test" that a fresh view tree starts with.
ThemeContext create_minimal_test_theme();

}  // namespace zelkor::canvas::view_tree::theme
