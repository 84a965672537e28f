#pragma once

#include <functional>
#include <memory>

#include "zelkor/zelkor_canvas/commands/key_code.h"

// The key chords of the menu bar's items with their actions, so that the shell can run a menu
// item straight from a key press. Kept in the UI context, in registration order.
namespace zelkor::canvas {

using MenuAction = std::shared_ptr<std::function<void()>>;

struct MenuShortcutEntry {
    KeyCode key = KeyCode::Unidentified;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;
    MenuAction action;
};

// Duplicates are allowed; the first registered wins.
void register_menu_shortcut(KeyCode key, bool shift, bool ctrl, bool alt, bool cmd,
                            MenuAction action);
void clear_menu_shortcuts();
// Runs the first entry whose chord matches exactly; false when none does.
bool try_dispatch_menu_shortcut(KeyCode key, bool shift, bool ctrl, bool alt, bool cmd);

}  // namespace zelkor::canvas
