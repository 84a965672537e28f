/*
 * Keeps each thread's indicator switches in a thread_local optional. It stays empty until init
 * fills it with four signals, each starting true.
 */
#include "zelkor/zelkor_canvas/settings/input_indicator_settings.h"

namespace zelkor::canvas {
namespace {

std::optional<InputIndicatorState>& slot() {
    thread_local std::optional<InputIndicatorState> STATE;
    return STATE;
}

}  // namespace

void init_input_indicator_system() {
    slot() = InputIndicatorState{reactive::create_signal(true), reactive::create_signal(true),
                                 reactive::create_signal(true), reactive::create_signal(true)};
}

// Returns the optional by value. It is empty when init has not run on this thread.
std::optional<InputIndicatorState> input_indicator_state() {
    return slot();
}

}  // namespace zelkor::canvas
