#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Physical keys, modifier flags and mouse buttons as the view tree, key chords and menu
// shortcuts see them. A key code names a position on the keyboard, not the character it types:
// "KeyZ" is the key right of the left Shift on a US layout whatever the layout produces. The
// names are the W3C UI Events `code` values; the shell translates the window system's scancodes
// into these through one table.
namespace zelkor::canvas {

// The key-code list in code order: each entry's position is its one-byte value. Letter, digit,
// numpad-digit and function keys are consecutive so that callers may compute ranges over them.
// `Unidentified` (0) is a key the window system could not name.
// clang-format off
#define ZELKOR_CANVAS_KEY_CODES(X)                                                                \
    X(Unidentified)                                                                               \
    X(Backquote) X(Backslash) X(BracketLeft) X(BracketRight) X(Comma)                             \
    X(Digit0) X(Digit1) X(Digit2) X(Digit3) X(Digit4)                                             \
    X(Digit5) X(Digit6) X(Digit7) X(Digit8) X(Digit9)                                             \
    X(Equal) X(IntlBackslash) X(IntlRo) X(IntlYen)                                                \
    X(KeyA) X(KeyB) X(KeyC) X(KeyD) X(KeyE) X(KeyF) X(KeyG) X(KeyH) X(KeyI) X(KeyJ) X(KeyK)       \
    X(KeyL) X(KeyM) X(KeyN) X(KeyO) X(KeyP) X(KeyQ) X(KeyR) X(KeyS) X(KeyT) X(KeyU) X(KeyV)       \
    X(KeyW) X(KeyX) X(KeyY) X(KeyZ)                                                               \
    X(Minus) X(Period) X(Quote) X(Semicolon) X(Slash)                                             \
    X(AltLeft) X(AltRight) X(Backspace) X(CapsLock) X(ContextMenu) X(ControlLeft)                 \
    X(ControlRight) X(Enter) X(MetaLeft) X(MetaRight) X(ShiftLeft) X(ShiftRight) X(Space) X(Tab)  \
    X(Convert) X(KanaMode) X(Lang1) X(Lang2) X(Lang3) X(Lang4) X(Lang5) X(NonConvert)             \
    X(Delete) X(End) X(Help) X(Home) X(Insert) X(PageDown) X(PageUp)                              \
    X(ArrowDown) X(ArrowLeft) X(ArrowRight) X(ArrowUp)                                            \
    X(NumLock)                                                                                    \
    X(Numpad0) X(Numpad1) X(Numpad2) X(Numpad3) X(Numpad4)                                        \
    X(Numpad5) X(Numpad6) X(Numpad7) X(Numpad8) X(Numpad9)                                        \
    X(NumpadAdd) X(NumpadBackspace) X(NumpadClear) X(NumpadClearEntry) X(NumpadComma)             \
    X(NumpadDecimal) X(NumpadDivide) X(NumpadEnter) X(NumpadEqual) X(NumpadHash)                  \
    X(NumpadMemoryAdd) X(NumpadMemoryClear) X(NumpadMemoryRecall) X(NumpadMemoryStore)            \
    X(NumpadMemorySubtract) X(NumpadMultiply) X(NumpadParenLeft) X(NumpadParenRight)              \
    X(NumpadStar) X(NumpadSubtract)                                                               \
    X(Escape)                                                                                     \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                    \
    X(F13) X(F14) X(F15) X(F16) X(F17) X(F18) X(F19) X(F20) X(F21) X(F22) X(F23) X(F24)          \
    X(Fn) X(FnLock) X(PrintScreen) X(ScrollLock) X(Pause)                                         \
    X(BrowserBack) X(BrowserFavorites) X(BrowserForward) X(BrowserHome) X(BrowserRefresh)         \
    X(BrowserSearch) X(BrowserStop) X(Eject) X(LaunchApp1) X(LaunchApp2) X(LaunchMail)            \
    X(MediaPlayPause) X(MediaSelect) X(MediaStop) X(MediaTrackNext) X(MediaTrackPrevious)         \
    X(Power) X(Sleep) X(AudioVolumeDown) X(AudioVolumeMute) X(AudioVolumeUp) X(WakeUp)            \
    X(Hyper) X(Super) X(Turbo) X(Abort) X(Resume) X(Suspend) X(Again) X(Copy) X(Cut) X(Find)      \
    X(Open) X(Paste) X(Props) X(Select) X(Undo) X(Hiragana) X(Katakana)
// clang-format on

// One physical key, one byte.
enum class KeyCode : std::uint8_t {
#define ZELKOR_CANVAS_KEY_CODE_ENUM(name) name,
    ZELKOR_CANVAS_KEY_CODES(ZELKOR_CANVAS_KEY_CODE_ENUM)
#undef ZELKOR_CANVAS_KEY_CODE_ENUM
};

// How many key codes exist: values 0 to KEY_CODE_COUNT - 1 name keys. A byte cast to KeyCode
// may lie outside that range; every function here accepts such a value without reading out of
// bounds.
inline constexpr std::size_t KEY_CODE_COUNT = 0
#define ZELKOR_CANVAS_KEY_CODE_COUNT(name) +1
    ZELKOR_CANVAS_KEY_CODES(ZELKOR_CANVAS_KEY_CODE_COUNT)
#undef ZELKOR_CANVAS_KEY_CODE_COUNT
    ;
static_assert(KEY_CODE_COUNT <= 256, "a key code must fit in one byte");

// The key's `code` name ("KeyZ", "ArrowLeft"); "Unidentified" for a value outside the list.
std::string_view key_code_name(KeyCode key);

// The key whose `code` name is exactly `name` (case matters, nothing is trimmed); none for any
// other text, the empty text and invalid UTF-8 included.
std::optional<KeyCode> key_code_from_name(std::string_view name);

// Debug form: the key's name, as in KeyZ.
std::string debug(KeyCode key);

// The eight keys that only change modifier state: left and right Shift, Control, Alt and Meta
// (Command or Super). Key events are not made for them, and indicators do not show them.
bool is_modifier_key(KeyCode key);

// The modifier keys held with a key or mouse event. `cmd` is the chord modifier: on macOS the
// Command key; elsewhere the shell sets it for Control on key events (so Ctrl+Z undoes) and
// leaves Control in `ctrl` on mouse events (so Control-drag gestures keep working).
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;

    bool any() const { return shift || ctrl || alt || cmd; }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Debug form: Modifiers { shift: false, ctrl: false, alt: false, cmd: true }.
std::string debug(const Modifiers& modifiers);

// A mouse button: the five named ones, or any other by the window system's 16-bit number.
class MouseButton {
public:
    enum class Kind : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

    constexpr MouseButton() = default;  // the left button

    static constexpr MouseButton left() { return MouseButton(Kind::Left, 0); }
    static constexpr MouseButton right() { return MouseButton(Kind::Right, 0); }
    static constexpr MouseButton middle() { return MouseButton(Kind::Middle, 0); }
    static constexpr MouseButton back() { return MouseButton(Kind::Back, 0); }
    static constexpr MouseButton forward() { return MouseButton(Kind::Forward, 0); }
    static constexpr MouseButton other(std::uint16_t code) {
        return MouseButton(Kind::Other, code);
    }

    constexpr Kind kind() const { return kind_; }
    // The number of an `Other` button; 0 for the named buttons.
    constexpr std::uint16_t other_code() const { return code_; }

    friend constexpr bool operator==(const MouseButton&, const MouseButton&) = default;

private:
    constexpr MouseButton(Kind kind, std::uint16_t code) : kind_(kind), code_(code) {}

    Kind kind_ = Kind::Left;
    std::uint16_t code_ = 0;
};

// Debug form: Left, Right, Middle, Back, Forward, or Other(7).
std::string debug(const MouseButton& button);

}  // namespace zelkor::canvas
