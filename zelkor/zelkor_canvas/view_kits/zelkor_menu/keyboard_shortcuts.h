#pragma once

#include <cstdint>
#include <string>

#include "zelkor/zelkor_canvas/commands/key_code.h"

// The key chord of a menu item and the text a menu shows for it.
namespace zelkor::menu {

// How a shortcut is written: macOS writes modifier glyphs ("⇧⌘Z"), every other desktop
// writes words joined by "+" ("Ctrl+Shift+Z").
enum class ShortcutTextStyle : std::uint8_t { Glyphs, Words };

// The style of the platform the program was built for.
ShortcutTextStyle platform_shortcut_text_style();

// The flags a key event carries for a chord. On macOS they are the keys themselves; elsewhere
// Control plays Command's part, so a chord with Control or Command arrives with `cmd` set.
struct KeyChord {
    canvas::KeyCode key = canvas::KeyCode::Unidentified;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct KeyboardShortcut {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool command = false;
    canvas::KeyCode key = canvas::KeyCode::Unidentified;

    // In the platform's style.
    std::string display_string() const;
    std::string display_string(ShortcutTextStyle style) const;
    // The chord as key events of this platform report it.
    KeyChord chord() const;

    friend bool operator==(const KeyboardShortcut&, const KeyboardShortcut&) = default;
};

}  // namespace zelkor::menu
