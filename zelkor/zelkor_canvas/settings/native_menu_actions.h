#pragma once

#include <functional>

// The hook through which an action chosen in a native menu reaches the frame loop.
namespace zelkor::canvas {

// Installs (or, with an empty callable, clears) the thread's native-menu action.
void set_native_menu_action(std::function<void()> action);

// Calls the action once when one is set. The frame loop calls this once per frame.
void process_native_menu_actions();

}  // namespace zelkor::canvas
