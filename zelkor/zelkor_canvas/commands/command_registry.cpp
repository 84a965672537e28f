/*
 * Holds the framework's standard commands as a fixed table, loads them into a CommandRegistry, and
 * reads and writes key chords as text such as "Shift+Cmd+KeyZ". The registry keeps two hash maps,
 * id to definition and chord to id, and register_command updates both. with_standard_commands
 * fills a fresh registry from the table, and command_for_key then resolves pressed keys by exact
 * chord. parse_key_binding and key_binding_text share the modifier names Shift, Ctrl, Alt and Cmd.
 */
#include "zelkor/zelkor_canvas/commands/command_registry.h"

#include <fmt/format.h>

#include <array>
#include <cctype>

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {
namespace {

// The table's compact chord form. It has no ctrl field, and register_standard_commands writes ctrl
// as false for every entry.
struct Chord {
    KeyCode key;
    bool shift = false;
    bool alt = false;
    bool cmd = false;
};

// The helpers name the modifier set: cmd(KeyZ) is Cmd+KeyZ, shift_cmd adds Shift, alt holds Alt
// alone and bare holds no modifier.
constexpr Chord cmd(KeyCode key) {
    return {key, false, false, true};
}
constexpr Chord shift_cmd(KeyCode key) {
    return {key, true, false, true};
}
constexpr Chord alt(KeyCode key) {
    return {key, false, true, false};
}
constexpr Chord bare(KeyCode key) {
    return {key, false, false, false};
}

// One table row. clipboard_edit is set only for cut and paste, the two rows that give a sixth
// field.
struct StandardCommand {
    CommandId id;
    std::string_view label;
    std::optional<std::string_view> description;
    CommandCategory category;
    Chord chord;
    bool clipboard_edit = false;
};

using enum CommandCategory;
namespace ids = command_ids;

// The standard set in registration order. None of the chords uses `ctrl`: Control is folded into
// `cmd` off macOS, so a chord with `ctrl` could never be typed there.
const std::array<StandardCommand, 21> STANDARD_COMMANDS = {{
    {ids::EDIT_UNDO, "Undo", "Undo the last action", Edit, cmd(KeyCode::KeyZ)},
    {ids::EDIT_REDO, "Redo", "Redo the last undone action", Edit, shift_cmd(KeyCode::KeyZ)},
    {ids::EDIT_CUT, "Cut", "Cut selection to clipboard", Edit, cmd(KeyCode::KeyX), true},
    {ids::EDIT_COPY, "Copy", "Copy selection to clipboard", Edit, cmd(KeyCode::KeyC)},
    {ids::EDIT_PASTE, "Paste", "Paste from clipboard", Edit, cmd(KeyCode::KeyV), true},
    {ids::EDIT_SELECT_ALL, "Select All", "Select all content", Edit, cmd(KeyCode::KeyA)},
    {ids::FILE_NEW, "New", "Create a new document", File, cmd(KeyCode::KeyN)},
    {ids::FILE_OPEN, "Open...", "Open an existing document", File, cmd(KeyCode::KeyO)},
    {ids::FILE_SAVE, "Save", "Save the current document", File, cmd(KeyCode::KeyS)},
    {ids::FILE_SAVE_AS, "Save As...", "Save with a new name", File, shift_cmd(KeyCode::KeyS)},
    {ids::FILE_CLOSE, "Close", "Close the current document", File, cmd(KeyCode::KeyW)},
    {ids::FILE_QUIT, "Quit", "Quit the application", Application, cmd(KeyCode::KeyQ)},
    {ids::NAV_MOVE_WORD_LEFT, "Move Word Left", "Move cursor to previous word", Navigation,
     alt(KeyCode::ArrowLeft)},
    {ids::NAV_MOVE_WORD_RIGHT, "Move Word Right", "Move cursor to next word", Navigation,
     alt(KeyCode::ArrowRight)},
    {ids::NAV_MOVE_LINE_START, "Move to Line Start", "Move cursor to start of line", Navigation,
     cmd(KeyCode::ArrowLeft)},
    {ids::NAV_MOVE_LINE_END, "Move to Line End", "Move cursor to end of line", Navigation,
     cmd(KeyCode::ArrowRight)},
    {ids::NAV_HOME, "Home", std::nullopt, Navigation, bare(KeyCode::Home)},
    {ids::NAV_END, "End", std::nullopt, Navigation, bare(KeyCode::End)},
    {ids::VIEW_ZOOM_IN, "Zoom In", "Increase zoom level", View, cmd(KeyCode::Equal)},
    {ids::VIEW_ZOOM_OUT, "Zoom Out", "Decrease zoom level", View, cmd(KeyCode::Minus)},
    {ids::VIEW_ZOOM_RESET, "Actual Size", "Reset to 100% zoom", View, cmd(KeyCode::Digit0)},
}};

// Strips only spaces and tabs, unlike the argument parser's trim, and returns a view into text
// without copying.
std::string_view trim(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Compares byte by byte after std::tolower on both sides, so "SHIFT", "Shift" and "shift" all
// match "shift". Texts of different length are refused before any byte is read.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string display(CommandId id) {
    return std::string(id.text());
}

std::string debug(CommandId id) {
    return "CommandId(" + base::debug(id.text()) + ")";
}

std::string debug(const KeyBinding& binding) {
    return fmt::format("KeyBinding {{ key: {}, shift: {}, ctrl: {}, alt: {}, cmd: {} }}",
                       key_code_name(binding.key), binding.shift, binding.ctrl, binding.alt,
                       binding.cmd);
}

// Reads one '+'-separated part at a time: modifier names set their flag, and anything else must be
// a key name. Once a key is read, any further part is an error, so the key must come last. Trace
// "Shift+Cmd+KeyZ": Shift sets shift, Cmd sets cmd, KeyZ sets the key, and with no '+' left the
// loop ends. "Cmd+" fails on its empty second part, and "KeyZ+Shift" fails as having more than one
// key.
std::expected<KeyBinding, std::string> parse_key_binding(std::string_view text) {
    KeyBinding binding;
    std::optional<KeyCode> key;
    std::string_view rest = text;
    while (true) {
        auto plus = rest.find('+');
        // substr with npos takes the rest of the text, so the last part needs no special case.
        std::string_view part = trim(rest.substr(0, plus));
        if (part.empty()) {
            return std::unexpected(fmt::format("Empty part in key chord: {}", base::debug(text)));
        }
        if (key) {
            return std::unexpected(
                fmt::format("Key chord has more than one key: {}", base::debug(text)));
        }
        bool* flag = nullptr;
        if (equals_ignoring_case(part, "shift")) {
            flag = &binding.shift;
        } else if (equals_ignoring_case(part, "ctrl")) {
            flag = &binding.ctrl;
        } else if (equals_ignoring_case(part, "alt")) {
            flag = &binding.alt;
        } else if (equals_ignoring_case(part, "cmd")) {
            flag = &binding.cmd;
        }
        if (flag) {
            // A repeated modifier is refused even in another case, as in "cmd+Cmd+KeyZ".
            if (*flag) {
                return std::unexpected(fmt::format("Modifier {} given twice in key chord: {}",
                                                   base::debug(part), base::debug(text)));
            }
            *flag = true;
        } else {
            key = key_code_from_name(part);
            if (!key) {
                return std::unexpected(fmt::format("Unknown key name: {}", base::debug(part)));
            }
        }
        if (plus == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(plus + 1);
    }
    // Only modifiers, as in "Shift+Cmd", leave the key unset.
    if (!key) {
        return std::unexpected(fmt::format("Key chord has no key: {}", base::debug(text)));
    }
    binding.key = *key;
    return binding;
}

// Modifiers are written in the fixed order Shift, Ctrl, Alt, Cmd whatever order they were parsed
// in. A binding read from "Cmd+Shift+KeyZ" is therefore written with Shift first, and the key name
// always ends the text.
std::string key_binding_text(const KeyBinding& binding) {
    std::string text;
    if (binding.shift) {
        text += "Shift+";
    }
    if (binding.ctrl) {
        text += "Ctrl+";
    }
    if (binding.alt) {
        text += "Alt+";
    }
    if (binding.cmd) {
        text += "Cmd+";
    }
    text += key_code_name(binding.key);
    return text;
}

// The switch names every enumerator; the line after it covers a value outside them, so
// static_cast<CommandCategory>(7) gives "CommandCategory(7)".
std::string debug(CommandCategory category) {
    switch (category) {
        case CommandCategory::Edit:
            return "Edit";
        case CommandCategory::File:
            return "File";
        case CommandCategory::View:
            return "View";
        case CommandCategory::Navigation:
            return "Navigation";
        case CommandCategory::Application:
            return "Application";
    }
    return fmt::format("CommandCategory({})", static_cast<int>(category));
}

CommandRegistry CommandRegistry::with_standard_commands() {
    CommandRegistry registry;
    registry.register_standard_commands();
    return registry;
}

// Goes through register_command, so calling it again, or after other registrations, overwrites the
// standard ids and takes their chords back from any command bound to them.
void CommandRegistry::register_standard_commands() {
    for (const auto& c : STANDARD_COMMANDS) {
        register_command(CommandDefinition{
            .id = c.id,
            .label = c.label,
            .description = c.description,
            .category = c.category,
            .key_binding = KeyBinding{.key = c.chord.key,
                                      .shift = c.chord.shift,
                                      .ctrl = false,
                                      .alt = c.chord.alt,
                                      .cmd = c.chord.cmd},
            .clipboard_edit = c.clipboard_edit,
        });
    }
}

// Both maps use insert_or_assign, so the last registration wins each. Registering another command
// with Cmd+KeyZ moves that chord away from edit.undo, yet edit.undo's definition still lists
// Cmd+KeyZ as its binding.
void CommandRegistry::register_command(const CommandDefinition& definition) {
    if (definition.key_binding) {
        bindings_.insert_or_assign(*definition.key_binding, definition.id);
    }
    commands_.insert_or_assign(definition.id, definition);
}

// Needs an exact match of key and all four flags. With the standard set, Cmd+KeyZ gives edit.undo,
// adding Shift gives edit.redo, and Cmd+Alt+KeyZ gives nothing.
std::optional<CommandId> CommandRegistry::command_for_key(const KeyBinding& binding) const {
    auto it = bindings_.find(binding);
    if (it == bindings_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Returns a copy of the stored definition, or none for an unregistered id.
std::optional<CommandDefinition> CommandRegistry::definition(CommandId id) const {
    auto it = commands_.find(id);
    if (it == commands_.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace zelkor::canvas
