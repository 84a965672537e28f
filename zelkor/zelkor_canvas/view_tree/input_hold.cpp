/*
 * Counts the player's input holds in the thread's UI context and sorts view events into the
 * player's and the rest. Each hold raises the count when made and lowers it when destroyed, so
 * input stays held until the last hold on the thread ends.
 */
#include "zelkor/zelkor_canvas/view_tree/input_hold.h"

#include <cstddef>
#include <variant>

#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::canvas {
namespace {

// Merges the lambdas passed to it into one visitor, so std::visit picks the matching overload for
// each event alternative.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace

PlayerInputHold::PlayerInputHold() {
    ++ui_context().input_holds;
}

PlayerInputHold::~PlayerInputHold() {
    --ui_context().input_holds;
}

bool player_input_held() {
    return ui_context().input_holds > 0;
}

bool is_player_input(const ViewEvent& event) {
    // Any event kind not listed falls to the generic lambda and is not the player's, so it passes
    // a hold; a new input kind is dropped only once it is listed here.
    return std::visit(Overloaded{
                          [](const view_event::MouseEnter&) { return true; },
                          [](const view_event::MouseLeave&) { return true; },
                          [](const view_event::MouseMove&) { return true; },
                          [](const view_event::MouseDown&) { return true; },
                          [](const view_event::MouseUp&) { return true; },
                          [](const view_event::Click&) { return true; },
                          [](const view_event::KeyDown&) { return true; },
                          [](const view_event::KeyUp&) { return true; },
                          [](const view_event::CharacterInput&) { return true; },
                          [](const view_event::MouseWheel&) { return true; },
                          [](const view_event::Touch&) { return true; },
                          [](const auto&) { return false; },
                      },
                      event);
}

}  // namespace zelkor::canvas
