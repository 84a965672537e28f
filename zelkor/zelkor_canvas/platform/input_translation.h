#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"

union SDL_Event;

// Turns SDL's input events into the view tree's events. SDL reports pointer positions in window
// coordinates, which are logical pixels (points) on every platform it supports, so positions
// pass through unscaled; only finger positions (0..1 of the window) and pixel wheel deltas
// need the window's logical size or scale.
//
// Modifiers and the pointer are tracked from the events themselves: events pushed by tests do
// not update SDL's own keyboard and mouse state.
namespace zelkor::canvas::platform {

// Which of the eight modifier keys are held.
struct ModifierKeys {
    bool shift_left = false, shift_right = false;
    bool ctrl_left = false, ctrl_right = false;
    bool alt_left = false, alt_right = false;
    bool super_left = false, super_right = false;

    bool shift() const { return shift_left || shift_right; }
    bool control() const { return ctrl_left || ctrl_right; }
    bool alt() const { return alt_left || alt_right; }
    bool super() const { return super_left || super_right; }
};

// The modifier flags of key events. On macOS the flags are the keys. Elsewhere Control (and
// Super) is the chord modifier: it sets `cmd`, never `ctrl`, so Ctrl+Q and Ctrl+Z match the
// standard chords and the menu shortcuts.
Modifiers key_event_modifiers(const ModifierKeys& keys);
// The modifier flags of mouse events. Elsewhere than macOS Control stays `ctrl` (the board's
// Control-drag gestures) and Super is `cmd`.
Modifiers mouse_event_modifiers(const ModifierKeys& keys);

// SDL scancodes are USB HID usages; this is the one table from them to `code` names.
// Unidentified for a scancode with no name.
KeyCode key_code_from_scancode(int scancode);

// 20 logical pixels count as one line; both forms turn "away from the user" into a negative
// vertical delta.
view_event::MouseWheel wheel_from_lines(float x, float y);
view_event::MouseWheel wheel_from_pixels(float x, float y, float scale);

// A touch released within this distance (logical pixels) of where it began is also a click.
inline constexpr float TOUCH_CLICK_DISTANCE = 10.0f;

struct ActiveTouch {
    std::uint64_t id = 0;
    float start_x = 0.0f;
    float start_y = 0.0f;
};

struct InputState {
    // Logical pixels; mouse buttons are reported here.
    float cursor_x = 0.0f;
    float cursor_y = 0.0f;
    ModifierKeys modifiers;
    // The one touch being turned into mouse events.
    std::optional<ActiveTouch> touch;
    // An input-method composition is open: the next text input commits it.
    bool composing = false;
    // The mouse buttons pressed and not yet released, one bit per SDL button number.
    std::uint32_t held_buttons = 0;
};

// The window's geometry that translation needs.
struct WindowMetrics {
    float scale = 1.0f;
    float logical_width = 0.0f;
    float logical_height = 0.0f;
};

class InputTranslator {
public:
    // The view events for one SDL event, in order; none for events that carry nothing to
    // translate (modifier keys alone, unknown keys, touch-emulated mouse events from SDL).
    std::vector<ViewEvent> translate(const SDL_Event& event, const WindowMetrics& metrics);

    // The releases of the mouse buttons still held, at the pointer's last position. The window
    // lost the focus: the system may hand those releases to another window, and a drag left
    // waiting for them would go on following the pointer with no button down.
    std::vector<ViewEvent> release_held_buttons();

    const InputState& state() const { return state_; }
    // True for the events after which the application's cursor request is applied.
    static bool moves_pointer(const SDL_Event& event);

private:
    void translate_key(const SDL_Event& event, bool pressed, std::vector<ViewEvent>& out);
    void translate_text(std::string_view text, std::vector<ViewEvent>& out);
    void translate_finger(const SDL_Event& event, const WindowMetrics& metrics,
                          std::vector<ViewEvent>& out);

    InputState state_;
};

// The characters of UTF-8 text; malformed bytes become U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

}  // namespace zelkor::canvas::platform
