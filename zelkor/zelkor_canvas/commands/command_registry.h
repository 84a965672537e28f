#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zelkor/zelkor_canvas/commands/key_code.h"

// Named commands ("edit.copy", "file.quit") that menus, key chords and views exchange instead of
// calling each other, the key chords that trigger them, and the registry mapping one to the
// other. A registry is a plain value; there is no global one.
namespace zelkor::canvas {

// A command identifier: a lower-case dotted name, group first ("edit.undo",
// "nav.move_word_left"). It refers to its text without owning it, so the text must live for the
// whole program (a string literal). Equality and hashing are those of the text.
class CommandId {
public:
    constexpr explicit CommandId(std::string_view static_text) : text_(static_text) {}

    constexpr std::string_view text() const { return text_; }

    friend constexpr bool operator==(const CommandId& a, const CommandId& b) {
        return a.text_ == b.text_;
    }

private:
    std::string_view text_;
};

// Display form: the text itself.
std::string display(CommandId id);
// Debug form: CommandId("edit.undo").
std::string debug(CommandId id);

// The ids of the standard commands.
namespace command_ids {
inline constexpr CommandId EDIT_UNDO{"edit.undo"};
inline constexpr CommandId EDIT_REDO{"edit.redo"};
inline constexpr CommandId EDIT_CUT{"edit.cut"};
inline constexpr CommandId EDIT_COPY{"edit.copy"};
inline constexpr CommandId EDIT_PASTE{"edit.paste"};
inline constexpr CommandId EDIT_SELECT_ALL{"edit.select_all"};
inline constexpr CommandId FILE_NEW{"file.new"};
inline constexpr CommandId FILE_OPEN{"file.open"};
inline constexpr CommandId FILE_SAVE{"file.save"};
inline constexpr CommandId FILE_SAVE_AS{"file.save_as"};
inline constexpr CommandId FILE_CLOSE{"file.close"};
inline constexpr CommandId FILE_QUIT{"file.quit"};
inline constexpr CommandId NAV_MOVE_WORD_LEFT{"nav.move_word_left"};
inline constexpr CommandId NAV_MOVE_WORD_RIGHT{"nav.move_word_right"};
inline constexpr CommandId NAV_MOVE_LINE_START{"nav.move_line_start"};
inline constexpr CommandId NAV_MOVE_LINE_END{"nav.move_line_end"};
inline constexpr CommandId NAV_HOME{"nav.home"};
inline constexpr CommandId NAV_END{"nav.end"};
inline constexpr CommandId VIEW_ZOOM_IN{"view.zoom_in"};
inline constexpr CommandId VIEW_ZOOM_OUT{"view.zoom_out"};
inline constexpr CommandId VIEW_ZOOM_RESET{"view.zoom_reset"};
}  // namespace command_ids

// One key chord: a physical key and the exact modifier state that must be held. `cmd` is the
// chord modifier (Command on macOS, Control elsewhere; see Modifiers). Compared and hashed over
// all five fields.
struct KeyBinding {
    KeyCode key = KeyCode::Unidentified;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;

    static KeyBinding of(KeyCode key, Modifiers modifiers) {
        return {key, modifiers.shift, modifiers.ctrl, modifiers.alt, modifiers.cmd};
    }
    Modifiers modifiers() const { return {shift, ctrl, alt, cmd}; }

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// Debug form: KeyBinding { key: KeyZ, shift: false, ctrl: false, alt: false, cmd: true }.
std::string debug(const KeyBinding& binding);

// Reads a chord written as modifier names and one key name joined by "+", such as
// "Shift+Cmd+KeyZ" or "Home" (spaces around each part are allowed; modifier names are Shift,
// Ctrl, Alt and Cmd in any case and order; the key is a key-code name, case sensitive). Any
// other text gives an error that names the offending part.
std::expected<KeyBinding, std::string> parse_key_binding(std::string_view text);

// The chord in the form parse_key_binding reads, modifiers in the order Shift, Ctrl, Alt, Cmd:
// "Shift+Cmd+KeyZ".
std::string key_binding_text(const KeyBinding& binding);

enum class CommandCategory : std::uint8_t {
    Edit = 0,
    File = 1,
    View = 2,
    Navigation = 3,
    Application = 4,
};

// Debug form: the category's name (Edit).
std::string debug(CommandCategory category);

// One registered command.
struct CommandDefinition {
    CommandId id{""};
    std::string_view label{};                       // for menus ("Save As..."), static text
    std::optional<std::string_view> description{};  // a one-line explanation, static text
    CommandCategory category = CommandCategory::Edit;
    std::optional<KeyBinding> key_binding{};
    // Set for the commands that change the content through the clipboard (cut, paste); nothing
    // reads it yet.
    bool clipboard_edit = false;

    friend bool operator==(const CommandDefinition&, const CommandDefinition&) = default;
};

}  // namespace zelkor::canvas

template <>
struct std::hash<zelkor::canvas::CommandId> {
    std::size_t operator()(const zelkor::canvas::CommandId& id) const noexcept {
        return std::hash<std::string_view>{}(id.text());
    }
};

template <>
struct std::hash<zelkor::canvas::KeyBinding> {
    std::size_t operator()(const zelkor::canvas::KeyBinding& b) const noexcept {
        // Key and flags packed into one number: distinct chords never collide.
        auto packed = static_cast<std::size_t>(b.key) << 4 | std::size_t{b.shift} << 3 |
                      std::size_t{b.ctrl} << 2 | std::size_t{b.alt} << 1 | std::size_t{b.cmd};
        return std::hash<std::size_t>{}(packed);
    }
};

namespace zelkor::canvas {

class CommandRegistry {
public:
    // An empty registry with the 21 standard commands registered in table order.
    static CommandRegistry with_standard_commands();

    // Registers the standard file, edit, view and navigation commands.
    void register_standard_commands();

    // Adds a definition. Its key binding, when it has one, now points to this command even if
    // it pointed elsewhere; a definition with the same id is replaced. Replacing a definition
    // does not unbind the chords of the old one.
    void register_command(const CommandDefinition& definition);

    // The command bound to exactly this key with exactly these four modifier values, or none.
    std::optional<CommandId> command_for_key(const KeyBinding& binding) const;
    std::optional<CommandId> command_for_key(KeyCode key, Modifiers modifiers) const {
        return command_for_key(KeyBinding::of(key, modifiers));
    }

    std::optional<CommandDefinition> definition(CommandId id) const;

    const std::unordered_map<CommandId, CommandDefinition>& commands() const { return commands_; }
    const std::unordered_map<KeyBinding, CommandId>& bindings() const { return bindings_; }

private:
    std::unordered_map<CommandId, CommandDefinition> commands_;
    std::unordered_map<KeyBinding, CommandId> bindings_;
};

}  // namespace zelkor::canvas
