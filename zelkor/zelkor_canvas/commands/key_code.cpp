/*
 * Converts key codes to their names and back, and gives debug text for keys, modifier sets and
 * mouse buttons. Names come from one table generated from the key-code list, so a value's index is
 * its name's position. Lookup by name uses a copy of that table sorted by name, built on first use
 * and searched with binary search. Any byte past the list reads as the first entry,
 * "Unidentified", instead of indexing past the table.
 */
#include "zelkor/zelkor_canvas/commands/key_code.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace zelkor::canvas {
namespace {

// Expanding the list with the stringizing macro gives one name per code in code order, so entry i
// names value i. The enum and KEY_CODE_COUNT expand the same list, so they cannot disagree in
// length or order.
constexpr std::array<std::string_view, KEY_CODE_COUNT> KEY_NAMES = {
#define ZELKOR_CANVAS_KEY_CODE_NAME(name) std::string_view(#name),
    ZELKOR_CANVAS_KEY_CODES(ZELKOR_CANVAS_KEY_CODE_NAME)
#undef ZELKOR_CANVAS_KEY_CODE_NAME
};

using NameEntry = std::pair<std::string_view, KeyCode>;

// Names sorted for binary search; built once, read-only afterwards.
const std::array<NameEntry, KEY_CODE_COUNT>& sorted_names() {
    // The function-local static is built on the first call, and C++ makes that initialization
    // thread-safe. Every later call returns the same array.
    static const std::array<NameEntry, KEY_CODE_COUNT> sorted = [] {
        std::array<NameEntry, KEY_CODE_COUNT> entries{};
        for (std::size_t i = 0; i < KEY_CODE_COUNT; ++i) {
            // Each name is paired with its code before sorting, because sorting loses the index
            // that was the code.
            entries[i] = {KEY_NAMES[i], static_cast<KeyCode>(i)};
        }
        // Names compare bytewise, so lookups are case-sensitive. Every name in the list starts
        // with a capital letter.
        std::sort(entries.begin(), entries.end(),
                  [](const NameEntry& a, const NameEntry& b) { return a.first < b.first; });
        return entries;
    }();
    return sorted;
}

}  // namespace

std::string_view key_code_name(KeyCode key) {
    auto index = static_cast<std::size_t>(key);
    // KeyCode is one byte, so a cast byte can be as large as 255. Index 0 is "Unidentified".
    if (index >= KEY_CODE_COUNT) {
        return KEY_NAMES[0];
    }
    return KEY_NAMES[index];
}

std::optional<KeyCode> key_code_from_name(std::string_view name) {
    const auto& entries = sorted_names();
    // lower_bound returns the first entry whose name is not less than `name`. For "KeyZZ" that is
    // the entry after "KeyZ", and its name does not match.
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const NameEntry& e, std::string_view n) { return e.first < n; });
    // A lowercase "keyz" sorts after every capitalised name, so lower_bound returns end() and the
    // lookup finds nothing.
    if (it == entries.end() || it->first != name) {
        return std::nullopt;
    }
    return it->second;
}

std::string debug(KeyCode key) {
    return std::string(key_code_name(key));
}

// A value outside the list matches no case and falls into default, which returns false.
bool is_modifier_key(KeyCode key) {
    switch (key) {
        case KeyCode::ShiftLeft:
        case KeyCode::ShiftRight:
        case KeyCode::ControlLeft:
        case KeyCode::ControlRight:
        case KeyCode::AltLeft:
        case KeyCode::AltRight:
        case KeyCode::MetaLeft:
        case KeyCode::MetaRight:
            return true;
        default:
            return false;
    }
}

// The doubled braces are fmt's escape for literal braces.
std::string debug(const Modifiers& modifiers) {
    return fmt::format("Modifiers {{ shift: {}, ctrl: {}, alt: {}, cmd: {} }}", modifiers.shift,
                       modifiers.ctrl, modifiers.alt, modifiers.cmd);
}

std::string debug(const MouseButton& button) {
    switch (button.kind()) {
        case MouseButton::Kind::Left:
            return "Left";
        case MouseButton::Kind::Right:
            return "Right";
        case MouseButton::Kind::Middle:
            return "Middle";
        case MouseButton::Kind::Back:
            return "Back";
        case MouseButton::Kind::Forward:
            return "Forward";
        // Other leaves the switch and prints its number. A kind outside the enumerators also
        // reaches that line.
        case MouseButton::Kind::Other:
            break;
    }
    return fmt::format("Other({})", button.other_code());
}

}  // namespace zelkor::canvas
