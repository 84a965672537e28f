#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"

// The input events the tree hands to view states. Positions are logical pixels, local to the
// receiving view when the tree builds the event from mouse input.
namespace zelkor::canvas {

enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

namespace view_event {

struct MouseEnter {
    float x = 0.0f;
    float y = 0.0f;
};
struct MouseLeave {};
struct MouseMove {
    float x = 0.0f;
    float y = 0.0f;
};
// The fields shared by presses, releases and clicks.
struct MouseButtonEvent {
    MouseButton button;
    float x = 0.0f;
    float y = 0.0f;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;
};
struct MouseDown : MouseButtonEvent {};
struct MouseUp : MouseButtonEvent {};
struct Click : MouseButtonEvent {};
struct KeyEvent {
    KeyCode key = KeyCode::Unidentified;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;
};
struct KeyDown : KeyEvent {};
struct KeyUp : KeyEvent {};
struct Focus {};
struct Blur {};
struct BackgroundFocus {};
struct RestoreFocus {};
struct CharacterInput {
    char32_t character = 0;
};
struct MouseWheel {
    float delta_x = 0.0f;
    float delta_y = 0.0f;
};
struct Command {
    CommandId id{""};
};
struct Touch {
    TouchPhase phase = TouchPhase::Started;
    std::uint64_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::optional<float> pressure;
};
struct AppSuspended {};
struct AppResumed {};

}  // namespace view_event

using ViewEvent =
    std::variant<view_event::MouseEnter, view_event::MouseLeave, view_event::MouseMove,
                 view_event::MouseDown, view_event::MouseUp, view_event::Click, view_event::KeyDown,
                 view_event::KeyUp, view_event::Focus, view_event::Blur,
                 view_event::BackgroundFocus, view_event::RestoreFocus, view_event::CharacterInput,
                 view_event::MouseWheel, view_event::Command, view_event::Touch,
                 view_event::AppSuspended, view_event::AppResumed>;

// The variant's name alone, as in MouseWheel.
std::string_view event_kind_name(const ViewEvent& event);
// The variant's name and its fields, as in MouseWheel { delta_x: 0.0, delta_y: -3.0 }.
std::string debug(const ViewEvent& event);
std::string debug(TouchPhase phase);

}  // namespace zelkor::canvas
