#pragma once

#include <map>
#include <optional>
#include <string>

#include "zelkor/zelkor_canvas/draw/canvas_theme.h"
#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_reactive/signal.h"

// The renderer's per-thread canvas theme. Text measurement and drawing take their sizes from
// it, so it must be installed (init_theme_system) before any user-interface code runs.
namespace zelkor::canvas::theme {

struct ComponentTheme {
    std::map<std::string, Color> colors;
    std::map<std::string, float> numbers;
    std::map<std::string, std::string> texts;
    friend bool operator==(const ComponentTheme&, const ComponentTheme&) = default;
};

struct ThemeContext {
    Theme theme;
    // Carried along with the context; nothing here fills or reads them.
    std::map<std::string, ComponentTheme> component_themes;
    float scale = 1.0f;
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;

    explicit ThemeContext(Theme initial) : theme(std::move(initial)) {}

    // Replaces the theme only; the component themes, the number and the flags stay. Run it
    // inside a signal update so readers are told.
    void set_theme(Theme next) { theme = std::move(next); }

    friend bool operator==(const ThemeContext&, const ThemeContext&) = default;
};

// Wraps the theme in a new context, stores a new signal of it in this thread's slot (releasing
// any earlier one; handles to the old signal keep the old context) and returns the signal.
reactive::RwSignal<ThemeContext> init_theme_system(Theme theme);

// A new handle to this thread's theme signal; stops the program before init_theme_system.
reactive::RwSignal<ThemeContext> theme_strict();

// The per-thread slot: none when no theme was installed on this thread.
std::optional<reactive::RwSignal<ThemeContext>> THEME_CONTEXT();

// A canvas theme from the view tree's theme context: the light or dark structural defaults
// (by the background's luma, dark strictly below 0.5) with every colour taken from the
// context.
Theme from_view_tree_context(const view_tree::theme::ThemeContext& context);

}  // namespace zelkor::canvas::theme
