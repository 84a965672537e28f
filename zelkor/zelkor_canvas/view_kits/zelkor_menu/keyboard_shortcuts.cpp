/*
 * Formats a menu shortcut for display and gives the chord that key events report for it. The glyph
 * style joins modifier symbols in a fixed order before the key's display string. The word style
 * joins modifier names with "+" and spells some keys as words from a table. Both the default
 * display style and chord() are chosen by the platform the code is built for.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/keyboard_shortcuts.h"

#include <array>
#include <string_view>
#include <utility>

#include "zelkor/zelkor_canvas/input_indicator/input_indicator.h"

namespace zelkor::menu {

namespace {

// Keys that the glyph style shows as a symbol and the word style spells out.
std::string_view key_word(canvas::KeyCode key) {
    using canvas::KeyCode;
    static constexpr std::array<std::pair<KeyCode, std::string_view>, 10> WORDS{{
        {KeyCode::Backspace, "Backspace"},
        {KeyCode::Enter, "Enter"},
        {KeyCode::Space, "Space"},
        {KeyCode::Tab, "Tab"},
        {KeyCode::Delete, "Delete"},
        {KeyCode::Escape, "Esc"},
        {KeyCode::ArrowDown, "Down"},
        {KeyCode::ArrowLeft, "Left"},
        {KeyCode::ArrowRight, "Right"},
        {KeyCode::ArrowUp, "Up"},
    }};
    // A linear scan of ten entries. An empty view tells display_string to use the key's generic
    // display string.
    for (const auto& [code, word] : WORDS) {
        if (code == key) return word;
    }
    return {};
}

}  // namespace

ShortcutTextStyle platform_shortcut_text_style() {
#if defined(__APPLE__)
    return ShortcutTextStyle::Glyphs;
#else
    return ShortcutTextStyle::Words;
#endif
}

std::string KeyboardShortcut::display_string() const {
    return display_string(platform_shortcut_text_style());
}

std::string KeyboardShortcut::display_string(ShortcutTextStyle style) const {
    std::string text;
    if (style == ShortcutTextStyle::Glyphs) {
        if (control) text += "⌃";
        if (alt) text += "⌥";
        if (shift) text += "⇧";
        if (command) text += "⌘";
        // No separators are used, and the order is control, option, shift, command, then the key.
        return text + canvas::key_display_string(key);
    }
    // Control and Command are one key here, so a chord naming both shows it once.
    if (control || command) text += "Ctrl+";
    if (alt) text += "Alt+";
    if (shift) text += "Shift+";
    const std::string_view word = key_word(key);
    // Keys outside the table, such as letters, keep canvas::key_display_string's text.
    return text + (word.empty() ? canvas::key_display_string(key) : std::string(word));
}

KeyChord KeyboardShortcut::chord() const {
#if defined(__APPLE__)
    return {key, shift, control, alt, command};
#else
    // Off macOS, ctrl is never set: Control and Command both fold into cmd, so a shortcut declared
    // with either one matches the same key event.
    return {key, shift, false, alt, control || command};
#endif
}

}  // namespace zelkor::menu
