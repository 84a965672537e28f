#pragma once

#include <optional>

#include "zelkor/zelkor_reactive/signal.h"

// The switches of the on-screen input indicators, per UI thread. The state exists only when
// the shell was started with "--show-input"; readers treat its absence as all switches off.
namespace zelkor::canvas {

struct InputIndicatorState {
    reactive::RwSignal<bool> show_mouse;      // the mouse silhouette
    reactive::RwSignal<bool> show_modifiers;  // the modifier-key bar
    reactive::RwSignal<bool> show_keys;       // badges for key presses
    reactive::RwSignal<bool> show_clicks;     // badges for mouse clicks
};

// Creates the four switches, all on, replacing any earlier state.
void init_input_indicator_system();

// The thread's state, or none when the indicators were not asked for.
std::optional<InputIndicatorState> input_indicator_state();

}  // namespace zelkor::canvas
