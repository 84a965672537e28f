/*
 * Holds one callable for each thread and runs it on request. The `running` flag makes any attempt
 * to replace the action while it runs fail the check.
 */
#include "zelkor/zelkor_canvas/settings/native_menu_actions.h"

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::canvas {
namespace {

struct Slot {
    std::function<void()> action;
    bool running = false;
};

Slot& slot() {
    thread_local Slot NATIVE_MENU_ACTION;
    return NATIVE_MENU_ACTION;
}

}  // namespace

void set_native_menu_action(std::function<void()> action) {
    Slot& s = slot();
    base::check(!s.running, "The native-menu action slot is in use");
    s.action = std::move(action);
}

void process_native_menu_actions() {
    Slot& s = slot();
    // An empty callable means no action is set, so nothing runs.
    if (!s.action) return;
    // `running` is set only for the duration of the call. A set_native_menu_action made from
    // inside the action fails the check.
    s.running = true;
    s.action();
    s.running = false;
}

}  // namespace zelkor::canvas
