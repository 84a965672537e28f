/*
 * Reaches the thread's theme signal through CurrentTheme. The two getters hand out a handle to it
 * and fail a check when nothing has been installed. set_view_tree_theme writes a new value into
 * the signal and then asks for a global repaint, so every view redraws with the new theme.
 */
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"

namespace zelkor::canvas::view_tree::theme {

reactive::RwSignal<ThemeContext> view_tree_theme() {
    auto theme = CurrentTheme::get();
    base::check(theme.has_value(), "ViewTree theme system not initialized!");
    return *theme;
}

reactive::RwSignal<ThemeContext> view_tree_theme_or_init() {
    auto theme = CurrentTheme::get();
    base::check(theme.has_value(),
                "ViewTree theme not initialized. Call set_view_tree_theme() with a Tintora theme "
                "first.");
    return *theme;
}

bool is_view_tree_theme_initialized() {
    return CurrentTheme::is_set();
}

void set_view_tree_theme(ThemeContext theme) {
    log::info("[set_view_tree_theme] Setting theme to '{}'", theme.name);
    // Even the first install is a write, so that everything reading the theme hears of it.
    if (!CurrentTheme::is_set()) CurrentTheme::replace(theme);
    // get() cannot be empty here, because the line above installs the slot when it was unset.
    CurrentTheme::get()->set(std::move(theme));
    log::info("[set_view_tree_theme] Theme signal updated, requesting global repaint");
    base::request_global_repaint();
    log::info("[set_view_tree_theme] Global repaint requested");
}

}  // namespace zelkor::canvas::view_tree::theme
