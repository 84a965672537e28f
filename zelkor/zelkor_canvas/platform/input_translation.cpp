/*
 * Turns SDL events into the view layer's events, keeping per-translator state between calls:
 * modifier keys, held mouse buttons, cursor position, composition flag and the active touch.
 * `translate` dispatches on the event type to `translate_key`, `translate_text` or
 * `translate_finger`, or handles mouse events itself. Order matters: button events reuse the
 * cursor stored by the last motion, and a non-empty composition from a text-editing event makes
 * the next text input a commit. Touch input yields `Touch` events and, for the first finger only,
 * emulated mouse events; SDL's own touch-emulated mouse events are skipped.
 */
#include "zelkor/zelkor_canvas/platform/input_translation.h"

#include <SDL.h>

#include <cmath>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"

namespace zelkor::canvas::platform {

namespace {

using view_event::CharacterInput;

// The C0 range below space, plus DEL and the C1 range.
bool is_control_character(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// SDL's extra buttons map to back and forward; any other number is kept as an `other` button.
MouseButton button_from_sdl(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::left();
        case SDL_BUTTON_RIGHT:
            return MouseButton::right();
        case SDL_BUTTON_MIDDLE:
            return MouseButton::middle();
        case SDL_BUTTON_X1:
            return MouseButton::back();
        case SDL_BUTTON_X2:
            return MouseButton::forward();
        default:
            return MouseButton::other(button);
    }
}

// Records a modifier key's state; false for any other key.
bool track_modifier(ModifierKeys& keys, SDL_Scancode scancode, bool pressed) {
    // Because `translate_key` returns early on these eight keys, they never produce KeyDown or
    // KeyUp, although `key_code_from_scancode` maps them.
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
            keys.shift_left = pressed;
            return true;
        case SDL_SCANCODE_RSHIFT:
            keys.shift_right = pressed;
            return true;
        case SDL_SCANCODE_LCTRL:
            keys.ctrl_left = pressed;
            return true;
        case SDL_SCANCODE_RCTRL:
            keys.ctrl_right = pressed;
            return true;
        case SDL_SCANCODE_LALT:
            keys.alt_left = pressed;
            return true;
        case SDL_SCANCODE_RALT:
            keys.alt_right = pressed;
            return true;
        case SDL_SCANCODE_LGUI:
            keys.super_left = pressed;
            return true;
        case SDL_SCANCODE_RGUI:
            keys.super_right = pressed;
            return true;
        default:
            return false;
    }
}

// Copies the four modifier flags onto any event type that has `shift`, `ctrl`, `alt` and `cmd`
// fields.
template <typename T>
T with_modifiers(T event, const Modifiers& m) {
    event.shift = m.shift;
    event.ctrl = m.ctrl;
    event.alt = m.alt;
    event.cmd = m.cmd;
    return event;
}

}  // namespace

// On Apple, Super is the chord key. Elsewhere Ctrl or Super sets `cmd`, and `ctrl` is reported
// false, so shortcuts test one flag on every platform.
Modifiers key_event_modifiers(const ModifierKeys& keys) {
#if defined(__APPLE__)
    return {keys.shift(), keys.control(), keys.alt(), keys.super()};
#else
    return {keys.shift(), false, keys.alt(), keys.control() || keys.super()};
#endif
}

// Mouse events report each modifier as it is, with no folding into `cmd`.
Modifiers mouse_event_modifiers(const ModifierKeys& keys) {
    return {keys.shift(), keys.control(), keys.alt(), keys.super()};
}

KeyCode key_code_from_scancode(int scancode) {
    // Assumes `KeyA` through `KeyZ` are consecutive, matching SDL's consecutive letter scancodes.
    // Example: the scancode 2 past A gives `KeyA` + 2.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (scancode - SDL_SCANCODE_A));
    }
    // SDL numbers 1 through 9 first and 0 after them, so 0 is handled in the switch below; the
    // keypad is laid out the same way.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) +
                                    (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
    }
    // SDL keeps F13 to F24 in a separate block from F1 to F12, hence two ranges.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (scancode - SDL_SCANCODE_F13));
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad1) +
                                    (scancode - SDL_SCANCODE_KP_1));
    }
    switch (scancode) {
        case SDL_SCANCODE_0:
            return KeyCode::Digit0;
        case SDL_SCANCODE_KP_0:
            return KeyCode::Numpad0;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Enter;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equal;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::BracketLeft;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::BracketRight;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        // The key left of Enter on ISO layouts; browsers name it Backslash too.
        case SDL_SCANCODE_NONUSHASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::Backquote;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        case SDL_SCANCODE_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDL_SCANCODE_PRINTSCREEN:
            return KeyCode::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK:
            return KeyCode::ScrollLock;
        case SDL_SCANCODE_PAUSE:
            return KeyCode::Pause;
        case SDL_SCANCODE_INSERT:
            return KeyCode::Insert;
        case SDL_SCANCODE_HOME:
            return KeyCode::Home;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::PageUp;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_END:
            return KeyCode::End;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::PageDown;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::ArrowRight;
        case SDL_SCANCODE_LEFT:
            return KeyCode::ArrowLeft;
        case SDL_SCANCODE_DOWN:
            return KeyCode::ArrowDown;
        case SDL_SCANCODE_UP:
            return KeyCode::ArrowUp;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return KeyCode::NumLock;
        case SDL_SCANCODE_KP_DIVIDE:
            return KeyCode::NumpadDivide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return KeyCode::NumpadMultiply;
        case SDL_SCANCODE_KP_MINUS:
            return KeyCode::NumpadSubtract;
        case SDL_SCANCODE_KP_PLUS:
            return KeyCode::NumpadAdd;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::NumpadEnter;
        case SDL_SCANCODE_KP_PERIOD:
            return KeyCode::NumpadDecimal;
        case SDL_SCANCODE_KP_EQUALS:
            return KeyCode::NumpadEqual;
        case SDL_SCANCODE_KP_COMMA:
            return KeyCode::NumpadComma;
        case SDL_SCANCODE_KP_LEFTPAREN:
            return KeyCode::NumpadParenLeft;
        case SDL_SCANCODE_KP_RIGHTPAREN:
            return KeyCode::NumpadParenRight;
        case SDL_SCANCODE_KP_BACKSPACE:
            return KeyCode::NumpadBackspace;
        case SDL_SCANCODE_KP_CLEAR:
            return KeyCode::NumpadClear;
        case SDL_SCANCODE_KP_CLEARENTRY:
            return KeyCode::NumpadClearEntry;
        case SDL_SCANCODE_KP_HASH:
            return KeyCode::NumpadHash;
        case SDL_SCANCODE_KP_MEMADD:
            return KeyCode::NumpadMemoryAdd;
        case SDL_SCANCODE_KP_MEMCLEAR:
            return KeyCode::NumpadMemoryClear;
        case SDL_SCANCODE_KP_MEMRECALL:
            return KeyCode::NumpadMemoryRecall;
        case SDL_SCANCODE_KP_MEMSTORE:
            return KeyCode::NumpadMemoryStore;
        case SDL_SCANCODE_KP_MEMSUBTRACT:
            return KeyCode::NumpadMemorySubtract;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return KeyCode::IntlBackslash;
        case SDL_SCANCODE_INTERNATIONAL1:
            return KeyCode::IntlRo;
        case SDL_SCANCODE_INTERNATIONAL2:
            return KeyCode::KanaMode;
        case SDL_SCANCODE_INTERNATIONAL3:
            return KeyCode::IntlYen;
        case SDL_SCANCODE_INTERNATIONAL4:
            return KeyCode::Convert;
        case SDL_SCANCODE_INTERNATIONAL5:
            return KeyCode::NonConvert;
        case SDL_SCANCODE_LANG1:
            return KeyCode::Lang1;
        case SDL_SCANCODE_LANG2:
            return KeyCode::Lang2;
        case SDL_SCANCODE_LANG3:
            return KeyCode::Lang3;
        case SDL_SCANCODE_LANG4:
            return KeyCode::Lang4;
        case SDL_SCANCODE_LANG5:
            return KeyCode::Lang5;
        // Both the Application and Menu keys map to ContextMenu, as Stop and AC_STOP both map to
        // BrowserStop.
        case SDL_SCANCODE_APPLICATION:
            return KeyCode::ContextMenu;
        case SDL_SCANCODE_POWER:
            return KeyCode::Power;
        case SDL_SCANCODE_HELP:
            return KeyCode::Help;
        case SDL_SCANCODE_MENU:
            return KeyCode::ContextMenu;
        case SDL_SCANCODE_SELECT:
            return KeyCode::Select;
        case SDL_SCANCODE_STOP:
            return KeyCode::BrowserStop;
        case SDL_SCANCODE_AGAIN:
            return KeyCode::Again;
        case SDL_SCANCODE_UNDO:
            return KeyCode::Undo;
        case SDL_SCANCODE_CUT:
            return KeyCode::Cut;
        case SDL_SCANCODE_COPY:
            return KeyCode::Copy;
        case SDL_SCANCODE_PASTE:
            return KeyCode::Paste;
        case SDL_SCANCODE_FIND:
            return KeyCode::Find;
        case SDL_SCANCODE_MUTE:
            return KeyCode::AudioVolumeMute;
        case SDL_SCANCODE_VOLUMEUP:
            return KeyCode::AudioVolumeUp;
        case SDL_SCANCODE_VOLUMEDOWN:
            return KeyCode::AudioVolumeDown;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::ControlLeft;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::ShiftLeft;
        case SDL_SCANCODE_LALT:
            return KeyCode::AltLeft;
        case SDL_SCANCODE_LGUI:
            return KeyCode::MetaLeft;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::ControlRight;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::ShiftRight;
        case SDL_SCANCODE_RALT:
            return KeyCode::AltRight;
        case SDL_SCANCODE_RGUI:
            return KeyCode::MetaRight;
        case SDL_SCANCODE_AUDIONEXT:
            return KeyCode::MediaTrackNext;
        case SDL_SCANCODE_AUDIOPREV:
            return KeyCode::MediaTrackPrevious;
        case SDL_SCANCODE_AUDIOSTOP:
            return KeyCode::MediaStop;
        case SDL_SCANCODE_AUDIOPLAY:
            return KeyCode::MediaPlayPause;
        case SDL_SCANCODE_MEDIASELECT:
            return KeyCode::MediaSelect;
        case SDL_SCANCODE_MAIL:
            return KeyCode::LaunchMail;
        case SDL_SCANCODE_CALCULATOR:
            return KeyCode::LaunchApp2;
        case SDL_SCANCODE_COMPUTER:
            return KeyCode::LaunchApp1;
        case SDL_SCANCODE_AC_SEARCH:
            return KeyCode::BrowserSearch;
        case SDL_SCANCODE_AC_HOME:
            return KeyCode::BrowserHome;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::BrowserBack;
        case SDL_SCANCODE_AC_FORWARD:
            return KeyCode::BrowserForward;
        case SDL_SCANCODE_AC_STOP:
            return KeyCode::BrowserStop;
        case SDL_SCANCODE_AC_REFRESH:
            return KeyCode::BrowserRefresh;
        case SDL_SCANCODE_AC_BOOKMARKS:
            return KeyCode::BrowserFavorites;
        case SDL_SCANCODE_EJECT:
            return KeyCode::Eject;
        case SDL_SCANCODE_SLEEP:
            return KeyCode::Sleep;
        default:
            return KeyCode::Unidentified;
    }
}

// The vertical sign is flipped relative to SDL; the horizontal one is kept.
view_event::MouseWheel wheel_from_lines(float x, float y) {
    return {x, -y};
}

view_event::MouseWheel wheel_from_pixels(float x, float y, float scale) {
    // A non-positive scale counts as 1. Twenty pixels make one line. Example: y = 40 at scale 2
    // gives -1.
    const float s = scale > 0.0f ? scale : 1.0f;
    return {x / s / 20.0f, -y / s / 20.0f};
}

std::vector<char32_t> decode_utf8(std::string_view text) {
    // The program's one strict decoder: one replacement character per broken sequence.
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded decoded = base::utf8::decode_at(text, i);
        // A broken sequence gives one replacement character, and decoding resumes after the length
        // the decoder reports.
        out.push_back(decoded.valid ? decoded.code_point : base::utf8::REPLACEMENT);
        i += decoded.length;
    }
    return out;
}

std::vector<ViewEvent> InputTranslator::release_held_buttons() {
    std::vector<ViewEvent> out;
    const Modifiers m = mouse_event_modifiers(state_.modifiers);
    // Walks bits from the lowest and stops once the mask is empty; the bit index is SDL's button
    // number. Example: mask 0b1010 releases buttons 1 and 3, left and right, in that order.
    for (std::uint8_t button = 0; state_.held_buttons != 0; ++button) {
        const std::uint32_t bit = 1u << button;
        if (!(state_.held_buttons & bit)) continue;
        state_.held_buttons &= ~bit;
        // Each release is placed at the last known cursor with the current mouse modifiers.
        out.emplace_back(view_event::MouseUp{{button_from_sdl(button), state_.cursor_x,
                                              state_.cursor_y, m.shift, m.ctrl, m.alt, m.cmd}});
    }
    return out;
}

bool InputTranslator::moves_pointer(const SDL_Event& event) {
    // Motion that SDL synthesised from touch does not count as pointer movement.
    return event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID;
}

void InputTranslator::translate_key(const SDL_Event& event, bool pressed,
                                    std::vector<ViewEvent>& out) {
    const SDL_Scancode scancode = event.key.keysym.scancode;
    // Modifier keys only update the state.
    if (track_modifier(state_.modifiers, scancode, pressed)) return;
    const KeyCode key = key_code_from_scancode(scancode);
    // Keys without a mapping produce nothing.
    if (key == KeyCode::Unidentified) return;
    const Modifiers m = key_event_modifiers(state_.modifiers);
    if (pressed) {
        out.emplace_back(with_modifiers(view_event::KeyDown{{key}}, m));
    } else {
        out.emplace_back(with_modifiers(view_event::KeyUp{{key}}, m));
    }
}

// SDL delivers a key's text as a separate event right after the key press. Text that ends an
// input-method composition is a commit and goes through unfiltered; any other text is the
// key's own and is dropped while the chord modifier is held (Ctrl+A selects, it does not type).
void InputTranslator::translate_text(std::string_view text, std::vector<ViewEvent>& out) {
    const std::vector<char32_t> chars = decode_utf8(text);
    // Set by a non-empty text-editing event; cleared here, so only the first text after a
    // composition counts as a commit.
    if (state_.composing) {
        state_.composing = false;
        log::info("[IME] Commit text: {} (len={})", base::debug(text), text.size());
        for (char32_t c : chars) {
            std::string one;
            base::utf8::append(one, c);
            std::string quoted = base::debug(one);
            // The first and last characters of the debug form are replaced with single quotes for
            // the log line.
            quoted.front() = '\'';
            quoted.back() = '\'';
            log::info("[IME] Sending CharacterInput event for char: {}", quoted);
            out.emplace_back(CharacterInput{c});
        }
        return;
    }
    // On non-Apple platforms this drops text typed with Ctrl or Super held.
    if (key_event_modifiers(state_.modifiers).cmd) return;
    for (char32_t c : chars) {
        // Control characters such as tab, carriage return or DEL never become character input.
        if (!is_control_character(c)) out.emplace_back(CharacterInput{c});
    }
}

void InputTranslator::translate_finger(const SDL_Event& event, const WindowMetrics& metrics,
                                       std::vector<ViewEvent>& out) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    const auto id = static_cast<std::uint64_t>(f.fingerId);
    // SDL's normalised 0 to 1 position is scaled to logical window units.
    const float x = f.x * metrics.logical_width;
    const float y = f.y * metrics.logical_height;
    // Motion is the default; down and up override it.
    TouchPhase phase = TouchPhase::Moved;
    if (event.type == SDL_FINGERDOWN) phase = TouchPhase::Started;
    if (event.type == SDL_FINGERUP) phase = TouchPhase::Ended;
    // SDL reports a normalised pressure; devices without one report 0 or 1.
    std::optional<float> pressure;
    if (std::isfinite(f.pressure)) pressure = f.pressure;
    out.emplace_back(view_event::Touch{phase, id, x, y, pressure});

    // Emulated mouse events from touch carry no modifiers.
    view_event::MouseButtonEvent button{MouseButton::left(), x, y, false, false, false, false};
    switch (phase) {
        case TouchPhase::Started:
            // Only the first finger drives the emulated mouse; later fingers while it is down
            // produce only `Touch` events.
            if (state_.touch) return;
            state_.touch = ActiveTouch{id, x, y};
            state_.cursor_x = x;
            state_.cursor_y = y;
            out.emplace_back(view_event::MouseDown{button});
            return;
        case TouchPhase::Moved:
            // Moves of any finger other than the active one are ignored for emulation.
            if (!state_.touch || state_.touch->id != id) return;
            state_.cursor_x = x;
            state_.cursor_y = y;
            out.emplace_back(view_event::MouseMove{x, y});
            return;
        case TouchPhase::Ended: {
            if (!state_.touch || state_.touch->id != id) return;
            out.emplace_back(view_event::MouseUp{button});
            const float dx = x - state_.touch->start_x;
            const float dy = y - state_.touch->start_y;
            // Euclidean distance between the start and end points. Example: dx 3 and dy 4 give 5,
            // which clicks only when within `TOUCH_CLICK_DISTANCE`.
            if (std::sqrt(dx * dx + dy * dy) <= TOUCH_CLICK_DISTANCE) {
                out.emplace_back(view_event::Click{button});
            }
            state_.touch.reset();
            return;
        }
        case TouchPhase::Cancelled:
            // Clears the active touch only when the ids match, emitting no mouse event.
            if (state_.touch && state_.touch->id == id) state_.touch.reset();
            return;
    }
}

std::vector<ViewEvent> InputTranslator::translate(const SDL_Event& event,
                                                  const WindowMetrics& metrics) {
    std::vector<ViewEvent> out;
    switch (event.type) {
        case SDL_KEYDOWN:
            translate_key(event, true, out);
            break;
        case SDL_KEYUP:
            translate_key(event, false, out);
            break;
        case SDL_TEXTINPUT:
            translate_text(event.text.text, out);
            break;
        case SDL_TEXTEDITING: {
            const std::string_view text = event.edit.text;
            log::info("[IME] Received IME event: Preedit({}, {}, {})", base::debug(text),
                      event.edit.start, event.edit.length);
            log::info("[IME] Preedit (composition): text={}, cursor=Some(({}, {}))",
                      base::debug(text), event.edit.start, event.edit.start + event.edit.length);
            // An empty preedit ends the composition with no commit, so the next text input is
            // filtered as a key's own.
            state_.composing = !text.empty();
            break;
        }
        case SDL_MOUSEMOTION:
            // `translate_finger` already produced mouse events for touch, so SDL's emulated ones
            // would double them.
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            state_.cursor_x = static_cast<float>(event.motion.x);
            state_.cursor_y = static_cast<float>(event.motion.y);
            out.emplace_back(view_event::MouseMove{state_.cursor_x, state_.cursor_y});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const Modifiers m = mouse_event_modifiers(state_.modifiers);
            // The position comes from the stored cursor, set by the last motion or touch, not from
            // the button event's own coordinates.
            view_event::MouseButtonEvent b{button_from_sdl(event.button.button),
                                           state_.cursor_x,
                                           state_.cursor_y,
                                           m.shift,
                                           m.ctrl,
                                           m.alt,
                                           m.cmd};
            // Button numbers of 32 or more get no bit, so they are never tracked as held and
            // `release_held_buttons` does not release them.
            const std::uint32_t bit = event.button.button < 32 ? 1u << event.button.button : 0u;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                state_.held_buttons |= bit;
                out.emplace_back(view_event::MouseDown{b});
            } else {
                state_.held_buttons &= ~bit;
                out.emplace_back(view_event::MouseUp{b});
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // SDL reports wheels in lines (fractional on precise devices).
            float x = event.wheel.preciseX;
            float y = event.wheel.preciseY;
            if (x == 0.0f && y == 0.0f) {
                x = static_cast<float>(event.wheel.x);
                y = static_cast<float>(event.wheel.y);
            }
            // A flipped wheel is normalised to the standard direction before conversion.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                x = -x;
                y = -y;
            }
            out.emplace_back(wheel_from_lines(x, y));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            translate_finger(event, metrics, out);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace zelkor::canvas::platform
