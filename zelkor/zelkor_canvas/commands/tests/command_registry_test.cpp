/*
 * Tests CommandRegistry through its public calls: the 21-command standard table, exact-modifier
 * chord lookup, re-registering an id, two commands on one chord, CommandId equality and forms,
 * KeyBinding debug text and hashing, and parse_key_binding on valid and hostile texts. Chords are
 * written as text and parsed with the chord helper. Each table check therefore also runs
 * parse_key_binding, and key_binding_text must turn the parsed binding back into the same text.
 */
#include "zelkor/zelkor_canvas/commands/command_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkor::canvas {
namespace {

// One expected standard command. description is optional because nav.home and nav.end have none.
struct StandardRow {
    const char* id;
    const char* label;
    std::optional<std::string_view> description;
    CommandCategory category;
    const char* chord;
};

// The standard table, in registration order.
const StandardRow STANDARD[] = {
    {"edit.undo", "Undo", "Undo the last action", CommandCategory::Edit, "Cmd+KeyZ"},
    {"edit.redo", "Redo", "Redo the last undone action", CommandCategory::Edit, "Shift+Cmd+KeyZ"},
    {"edit.cut", "Cut", "Cut selection to clipboard", CommandCategory::Edit, "Cmd+KeyX"},
    {"edit.copy", "Copy", "Copy selection to clipboard", CommandCategory::Edit, "Cmd+KeyC"},
    {"edit.paste", "Paste", "Paste from clipboard", CommandCategory::Edit, "Cmd+KeyV"},
    {"edit.select_all", "Select All", "Select all content", CommandCategory::Edit, "Cmd+KeyA"},
    {"file.new", "New", "Create a new document", CommandCategory::File, "Cmd+KeyN"},
    {"file.open", "Open...", "Open an existing document", CommandCategory::File, "Cmd+KeyO"},
    {"file.save", "Save", "Save the current document", CommandCategory::File, "Cmd+KeyS"},
    {"file.save_as", "Save As...", "Save with a new name", CommandCategory::File, "Shift+Cmd+KeyS"},
    {"file.close", "Close", "Close the current document", CommandCategory::File, "Cmd+KeyW"},
    {"file.quit", "Quit", "Quit the application", CommandCategory::Application, "Cmd+KeyQ"},
    {"nav.move_word_left", "Move Word Left", "Move cursor to previous word",
     CommandCategory::Navigation, "Alt+ArrowLeft"},
    {"nav.move_word_right", "Move Word Right", "Move cursor to next word",
     CommandCategory::Navigation, "Alt+ArrowRight"},
    {"nav.move_line_start", "Move to Line Start", "Move cursor to start of line",
     CommandCategory::Navigation, "Cmd+ArrowLeft"},
    {"nav.move_line_end", "Move to Line End", "Move cursor to end of line",
     CommandCategory::Navigation, "Cmd+ArrowRight"},
    {"nav.home", "Home", std::nullopt, CommandCategory::Navigation, "Home"},
    {"nav.end", "End", std::nullopt, CommandCategory::Navigation, "End"},
    {"view.zoom_in", "Zoom In", "Increase zoom level", CommandCategory::View, "Cmd+Equal"},
    {"view.zoom_out", "Zoom Out", "Decrease zoom level", CommandCategory::View, "Cmd+Minus"},
    {"view.zoom_reset", "Actual Size", "Reset to 100% zoom", CommandCategory::View, "Cmd+Digit0"},
};

// A parse failure is recorded together with the text, then a default binding is returned. That
// keeps the test running instead of aborting it.
KeyBinding chord(std::string_view text) {
    auto binding = parse_key_binding(text);
    EXPECT_TRUE(binding.has_value()) << text;
    return binding.value_or(KeyBinding{});
}

// Each row is checked field by field, and the registry's counts must match the table's row count.
TEST(CommandRegistry, StandardTableHasTwentyOneCommandsAndChords) {
    auto registry = CommandRegistry::with_standard_commands();
    // This guards the test's own table, so the counts checked below are compared with a table of
    // the expected size.
    ASSERT_EQ(std::size(STANDARD), 21u);
    EXPECT_EQ(registry.commands().size(), 21u);
    EXPECT_EQ(registry.bindings().size(), 21u);
    for (const auto& row : STANDARD) {
        SCOPED_TRACE(row.id);
        CommandId id(row.id);
        auto definition = registry.definition(id);
        ASSERT_TRUE(definition.has_value());
        EXPECT_EQ(definition->id, id);
        EXPECT_EQ(definition->label, row.label);
        EXPECT_EQ(definition->description, row.description);
        EXPECT_EQ(definition->category, row.category);
        KeyBinding binding = chord(row.chord);
        EXPECT_EQ(definition->key_binding, binding);
        // No standard chord uses ctrl, because Control reaches chords only as cmd.
        EXPECT_FALSE(binding.ctrl);
        EXPECT_EQ(registry.command_for_key(binding), id);
        // The text must come back exactly as written, so key_binding_text puts Shift before Cmd,
        // as in "Shift+Cmd+KeyZ".
        EXPECT_EQ(key_binding_text(binding), row.chord);
        // Only cut and paste are expected to be flagged as clipboard edits; copy is not.
        bool clipboard_edit = id == command_ids::EDIT_CUT || id == command_ids::EDIT_PASTE;
        EXPECT_EQ(definition->clipboard_edit, clipboard_edit);
    }
}

// A chord matches only when every modifier is the same. Adding one that is not bound, or dropping
// one that is, finds nothing.
TEST(CommandRegistry, LookupNeedsExactlyTheBoundModifiers) {
    auto registry = CommandRegistry::with_standard_commands();
    struct Case {
        const char* chord;
        std::optional<std::string_view> id;
    };
    // "Cmd+NumpadAdd" finds nothing even though Cmd+Equal zooms in, because lookup is by physical
    // key, not by the character typed.
    const Case cases[] = {
        {"Cmd+KeyZ", "edit.undo"},
        {"Shift+Cmd+KeyZ", "edit.redo"},
        {"Ctrl+Cmd+KeyZ", std::nullopt},
        {"Ctrl+KeyZ", std::nullopt},  // Control reaches chords only as cmd
        {"Alt+Cmd+KeyZ", std::nullopt},
        {"KeyZ", std::nullopt},
        {"Home", "nav.home"},
        {"Cmd+Home", std::nullopt},
        {"Shift+Home", std::nullopt},
        {"End", "nav.end"},
        {"Alt+ArrowLeft", "nav.move_word_left"},
        {"Shift+Alt+ArrowLeft", std::nullopt},
        {"Cmd+Equal", "view.zoom_in"},
        {"Cmd+NumpadAdd", std::nullopt},
        {"Cmd+KeyQ", "file.quit"},
    };
    for (const auto& c : cases) {
        auto found = registry.command_for_key(chord(c.chord));
        // found is compared by its text, so an expected id and an expected none can both be
        // written as an optional string_view.
        EXPECT_EQ(found ? std::optional(found->text()) : std::nullopt, c.id) << c.chord;
    }
    // The overload taking a key and a Modifiers set must agree with the KeyBinding form.
    EXPECT_EQ(registry.command_for_key(KeyCode::KeyZ, Modifiers{.shift = true, .cmd = true}),
              command_ids::EDIT_REDO);
}

// Re-registering edit.undo with Cmd+KeyU replaces its definition but keeps Cmd+KeyZ bound to it.
// The command count stays at 21 and the binding count grows from 21 to 22.
TEST(CommandRegistry, ReRegisteringAnIdKeepsItsOldChordAndReplacesTheDefinition) {
    auto registry = CommandRegistry::with_standard_commands();
    CommandDefinition replacement{
        .id = CommandId("edit.undo"),
        .label = "Undo Again",
        .description = std::nullopt,
        .category = CommandCategory::Edit,
        .key_binding = chord("Cmd+KeyU"),
    };
    registry.register_command(replacement);
    EXPECT_EQ(registry.command_for_key(chord("Cmd+KeyZ")), command_ids::EDIT_UNDO);
    EXPECT_EQ(registry.command_for_key(chord("Cmd+KeyU")), command_ids::EDIT_UNDO);
    EXPECT_EQ(registry.definition(command_ids::EDIT_UNDO), replacement);
    EXPECT_EQ(registry.commands().size(), 21u);
    EXPECT_EQ(registry.bindings().size(), 22u);
}

// The later registration owns a shared chord. A command with no chord adds to commands() but not
// to bindings(), so the counts are 3 and 1.
TEST(CommandRegistry, AChordRegisteredTwicePointsToTheLaterCommand) {
    CommandRegistry registry;
    // An empty registry finds nothing for any chord.
    EXPECT_EQ(registry.command_for_key(chord("Cmd+KeyZ")), std::nullopt);
    registry.register_command({.id = CommandId("a.first"), .key_binding = chord("Cmd+KeyK")});
    registry.register_command({.id = CommandId("a.second"), .key_binding = chord("Cmd+KeyK")});
    registry.register_command({.id = CommandId("a.unbound")});
    EXPECT_EQ(registry.command_for_key(chord("Cmd+KeyK")), CommandId("a.second"));
    EXPECT_EQ(registry.commands().size(), 3u);
    EXPECT_EQ(registry.bindings().size(), 1u);
}

// Ids compare and hash by their text, not by which string object holds it.
TEST(CommandId, EqualityIsByTextAndFormsQuoteIt) {
    std::string storage = "edit.undo";
    static const std::string copy = storage;  // another object with the same text
    EXPECT_EQ(CommandId(copy), command_ids::EDIT_UNDO);
    EXPECT_EQ(std::hash<CommandId>{}(CommandId(copy)),
              std::hash<CommandId>{}(command_ids::EDIT_UNDO));
    // A trailing space makes a different id, since nothing is trimmed.
    EXPECT_NE(CommandId("edit.undo "), command_ids::EDIT_UNDO);
    EXPECT_EQ(display(command_ids::EDIT_UNDO), "edit.undo");
    EXPECT_EQ(debug(command_ids::EDIT_UNDO), "CommandId(\"edit.undo\")");
    // The debug form escapes an embedded quote with a backslash.
    EXPECT_EQ(debug(CommandId("odd\"id")), "CommandId(\"odd\\\"id\")");
}

// Each variant differs from base in exactly one of the five fields. Requiring a different hash for
// each one fails if the hash ignores any field.
TEST(KeyBinding, DebugFormAndHashingCoverAllFiveFields) {
    KeyBinding undo = chord("Cmd+KeyZ");
    EXPECT_EQ(debug(undo),
              "KeyBinding { key: KeyZ, shift: false, ctrl: false, alt: false, cmd: true }");
    EXPECT_EQ(debug(CommandCategory::Navigation), "Navigation");
    std::hash<KeyBinding> hash;
    KeyBinding base{.key = KeyCode::KeyZ};
    KeyBinding variants[] = {
        {.key = KeyCode::KeyX},
        {.key = KeyCode::KeyZ, .shift = true},
        {.key = KeyCode::KeyZ, .ctrl = true},
        {.key = KeyCode::KeyZ, .alt = true},
        {.key = KeyCode::KeyZ, .cmd = true},
    };
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(hash(v), hash(base));
    }
}

// Modifier names match in any case and any order, and spaces around '+' are allowed. Key names
// still must match exactly.
TEST(KeyBinding, ParsesChordTexts) {
    struct Case {
        const char* text;
        KeyBinding binding;
    };
    const Case cases[] = {
        {"KeyZ", {.key = KeyCode::KeyZ}},
        {"Cmd+KeyZ", {.key = KeyCode::KeyZ, .cmd = true}},
        {"cmd + shift + KeyZ", {.key = KeyCode::KeyZ, .shift = true, .cmd = true}},
        {"Ctrl+Alt+Shift+Cmd+KeyS",
         {.key = KeyCode::KeyS, .shift = true, .ctrl = true, .alt = true, .cmd = true}},
        {"Shift+Equal", {.key = KeyCode::Equal, .shift = true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_key_binding(c.text), c.binding) << c.text;
    }
}

// Each error quotes the whole input, except that unknown-key errors quote only the key part.
// Modifiers must come before the key: "KeyZ+Cmd" counts as two keys.
TEST(KeyBinding, HostileChordTextsGiveErrors) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "Empty part in key chord: \"\""},
        {"+", "Empty part in key chord: \"+\""},
        {"Cmd+", "Empty part in key chord: \"Cmd+\""},
        {"Cmd", "Key chord has no key: \"Cmd\""},
        {"Cmd+Cmd+KeyZ", "Modifier \"Cmd\" given twice in key chord: \"Cmd+Cmd+KeyZ\""},
        {"KeyZ+KeyX", "Key chord has more than one key: \"KeyZ+KeyX\""},
        {"KeyZ+Cmd", "Key chord has more than one key: \"KeyZ+Cmd\""},
        {"Cmd+keyz", "Unknown key name: \"keyz\""},
        {"Cmd+Z", "Unknown key name: \"Z\""},
        {"Cmd+\xff", "Unknown key name: \"\xff\""},
        {std::string("Cmd+Key\0Z", 9), "Unknown key name: \"Key\\0Z\""},
    };
    for (const auto& c : cases) {
        auto parsed = parse_key_binding(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
    // Huge texts: one giant key name, and a giant run of modifiers.
    std::string huge_name(1 << 20, 'A');
    // Both inputs are 1,048,576 characters long. Only failure is expected, not a particular
    // message.
    EXPECT_FALSE(parse_key_binding(huge_name).has_value());
    std::string many_plus(1 << 20, '+');
    EXPECT_FALSE(parse_key_binding(many_plus).has_value());
}

}  // namespace
}  // namespace zelkor::canvas
