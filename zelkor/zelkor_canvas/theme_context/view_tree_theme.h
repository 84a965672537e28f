#pragma once

#include <type_traits>
#include <utility>

#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_reactive/signal_slot.h"

// The current theme of this thread and its one owner. Views, the bridge's effective theme,
// memos of theme tokens and the application read it here; the theme engine and the
// application install into it. Empty until the first set_view_tree_theme; after that it keeps
// one signal for the life of the thread, and later installs only set its value, so memos made
// earlier re-compute on every theme switch. The renderer's structural record
// (theme::ThemeContext) is built from it, and the view tree's ThemeManager only lists themes.
namespace zelkor::canvas::view_tree::theme {

struct CurrentThemeTag;
using CurrentTheme = reactive::SignalSlot<ThemeContext, CurrentThemeTag>;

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
