#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The machine-readable description of one recorded tutorial lesson: who it is, how it links to
// other lessons, and one entry per captured frame. Written as "manifest.json" beside the frames
// and read back by the offline markdown pass, so the JSON form below is a file format: keys in
// a fixed order, absent optionals left out (never null), and strict reading.
namespace tessaglobe::pedagogy {

enum class MouseButton : std::uint8_t { Left };
enum class MouseButtonState : std::uint8_t { Down, Up };
enum class InputModifier : std::uint8_t { Ctrl, Shift };

struct MouseState {
    MouseButton button = MouseButton::Left;
    MouseButtonState state = MouseButtonState::Down;
    std::optional<InputModifier> modifier;

    friend bool operator==(const MouseState&, const MouseState&) = default;
};

struct KeyboardEvent {
    std::string key;
    std::string label;

    static KeyboardEvent make(std::string_view key, std::string_view label) {
        return KeyboardEvent{std::string(key), std::string(label)};
    }
    friend bool operator==(const KeyboardEvent&, const KeyboardEvent&) = default;
};

struct ManifestFrame {
    // 0-based frame number within the lesson.
    std::uint64_t index = 0;
    // The image's file name without a folder, such as "frame_000.png".
    std::string file;
    std::string narration;
    std::optional<std::string> annotation;
    // How long a viewer should dwell on the frame; never waited for by the recorder.
    std::uint32_t duration_hint_ms = 0;
    std::optional<MouseState> mouse;
    std::optional<KeyboardEvent> keyboard_event;

    friend bool operator==(const ManifestFrame&, const ManifestFrame&) = default;
};

struct Manifest {
    std::string id;
    std::string title;
    std::string version;
    std::string locale;
    std::optional<std::string> prerequisite;
    std::optional<std::string> next;
    // An empty list that is present is written as [] and reads back present.
    std::optional<std::vector<std::string>> variations;
    std::vector<ManifestFrame> frames;

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The JSON strings of the enumerations ("left"; "down", "up"; "ctrl", "shift").
std::string_view to_json_string(MouseButton button);
std::string_view to_json_string(MouseButtonState state);
std::string_view to_json_string(InputModifier modifier);

// Pretty JSON: two spaces per level, keys in field order, absent optionals left out, no line
// feed after the closing brace. Texts that are not valid UTF-8 have the bad bytes replaced, so
// writing never fails.
std::string to_json(const Manifest& manifest);

// Reads a manifest back. Keys may come in any order and unknown keys are skipped; a missing
// required key, a key given twice in one object, a value of the wrong type, an integer outside
// its field's range (negative, fractional or too large) and an unknown enumeration string are
// errors whose text names the key. Malformed JSON gives the JSON reader's own message.
std::expected<Manifest, std::string> parse_manifest(std::string_view text);

}  // namespace tessaglobe::pedagogy
