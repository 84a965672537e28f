#include "zelkor/zelkor_canvas/view_tree/input_hold.h"

#include <cstddef>
#include <variant>

namespace zelkor::canvas {
namespace {

thread_local std::size_t HOLDS = 0;

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace

PlayerInputHold::PlayerInputHold() {
    ++HOLDS;
}

PlayerInputHold::~PlayerInputHold() {
    --HOLDS;
}

bool player_input_held() {
    return HOLDS > 0;
}

bool is_player_input(const ViewEvent& event) {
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
