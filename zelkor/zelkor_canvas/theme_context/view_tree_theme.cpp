#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"

namespace zelkor::canvas::view_tree::theme {
namespace {

std::optional<reactive::RwSignal<ThemeContext>>& slot() {
    thread_local std::optional<reactive::RwSignal<ThemeContext>> VIEW_TREE_THEME;
    return VIEW_TREE_THEME;
}

}  // namespace

reactive::RwSignal<ThemeContext> view_tree_theme() {
    auto& theme = slot();
    base::check(theme.has_value(), "ViewTree theme system not initialized!");
    return *theme;
}

reactive::RwSignal<ThemeContext> view_tree_theme_or_init() {
    auto& theme = slot();
    base::check(theme.has_value(),
                "ViewTree theme not initialized. Call set_view_tree_theme() with a Tintora theme "
                "first.");
    return *theme;
}

bool is_view_tree_theme_initialized() {
    return slot().has_value();
}

void set_view_tree_theme(ThemeContext theme) {
    log::info("[set_view_tree_theme] Setting theme to '{}'", theme.name);
    auto& current = slot();
    if (!current) {
        current = reactive::create_signal(theme);
    }
    reactive::RwSignal<ThemeContext> signal = *current;
    signal.set(std::move(theme));
    log::info("[set_view_tree_theme] Theme signal updated, requesting global repaint");
    base::request_global_repaint();
    log::info("[set_view_tree_theme] Global repaint requested");
}

}  // namespace zelkor::canvas::view_tree::theme
