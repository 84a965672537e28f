#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/signal.h"

// The per-thread slot of the current view-tree theme. Empty until the first
// set_view_tree_theme; after that it keeps one signal for the life of the thread, and later
// installs only set its value, so memos made earlier re-compute on every theme switch.
namespace zelkor::canvas::view_tree::theme {

// A new handle to the thread's theme signal; stops the program when none was installed.
reactive::RwSignal<ThemeContext> view_tree_theme();
// The same, with the message that names the start-up order; creates nothing.
reactive::RwSignal<ThemeContext> view_tree_theme_or_init();
bool is_view_tree_theme_initialized();
// Installs the theme as the signal's new value (creating the signal on first use) and asks for
// a repaint of every view.
void set_view_tree_theme(ThemeContext theme);

// A memo of one value taken from the current theme, re-computed whenever a theme is installed.
template <typename F>
auto view_tree_theme_token(F f) {
    return reactive::create_memo(
        [f = std::move(f)]() mutable { return f(view_tree_theme_or_init().get()); });
}

}  // namespace zelkor::canvas::view_tree::theme
