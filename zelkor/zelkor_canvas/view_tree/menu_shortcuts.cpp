/*
 * Keeps menu shortcuts as a plain list in the thread's UI context and matches a key chord by
 * scanning it from the front.
 */
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"

#include <vector>

#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::canvas {

void register_menu_shortcut(KeyCode key, bool shift, bool ctrl, bool alt, bool cmd,
                            MenuAction action) {
    ui_context().menu_shortcuts.push_back({key, shift, ctrl, alt, cmd, std::move(action)});
}

void clear_menu_shortcuts() {
    ui_context().menu_shortcuts.clear();
}

bool try_dispatch_menu_shortcut(KeyCode key, bool shift, bool ctrl, bool alt, bool cmd) {
    for (const MenuShortcutEntry& e : ui_context().menu_shortcuts) {
        // All five parts must be equal: an entry for Cmd+Shift+S does not match Cmd+S.
        if (e.key == key && e.shift == shift && e.ctrl == ctrl && e.alt == alt && e.cmd == cmd) {
            // A copy of the handle: the action may clear the list while it runs.
            MenuAction action = e.action;
            if (action && *action) (*action)();
            // A match counts as dispatched even when its action handle is empty, and the scan
            // stops there.
            return true;
        }
    }
    return false;
}

}  // namespace zelkor::canvas
