/*
 * Tests the ready-made app and edit menu items, the shortcut table that registering menu items
 * fills, and the letter-key mapping. Item commands report what they did by writing a status string
 * signal. Edit items take their enabled flags from whatever FocusCommandProvider is registered
 * with the focus command registry. Edit commands are queued only when a view tree has been set
 * with set_view_tree. The quit handler and the provider outlive a test, so TearDown resets both.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"

#include <gtest/gtest.h>

#include <memory>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::menu {
namespace {

using canvas::KeyCode;

// Drops the "menu-item-" prefix and parses the rest; std::stoull throws if the remainder is not a
// number, which fails the test.
std::uint64_t id_number(const std::string& id) {
    return std::stoull(id.substr(std::string("menu-item-").size()));
}

class ReadyMade : public ::testing::Test {
protected:
    // No-op hooks let signal writes and flush_sync run without any view update machinery behind
    // them.
    void SetUp() override {
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
    }
    void TearDown() override {
        // Both are global, so resetting them keeps later tests from calling this test's lambda or
        // provider after its locals are gone.
        set_quit_handler({});
        canvas::focus_command_registry().clear_provider();
    }

    // Commands write their message here, and the tests read it back untracked.
    reactive::RwSignal<std::string> status = reactive::create_signal(std::string());
};

TEST_F(ReadyMade, AppMenuAboutInspectorAndQuit) {
    auto inspector = reactive::create_signal(false);
    const MenuItems items = create_app_menu_items("Lexorb", inspector, status);
    ASSERT_EQ(items.size(), 5u);
    const MenuItemKind kinds[] = {MenuItemKind::Action, MenuItemKind::Separator,
                                  MenuItemKind::Checkbox, MenuItemKind::Separator,
                                  MenuItemKind::Action};
    // Ids run in list order: if the About row were menu-item-40, the Quit row would be
    // menu-item-44.
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind, kinds[i]) << i;
        // Separators take ids in list order like the other items.
        EXPECT_EQ(id_number(items[i].id), id_number(items[0].id) + i);
    }
    EXPECT_EQ(items[0].label.get_untracked(), "About Lexorb");
    EXPECT_FALSE(items[0].mnemonic);
    EXPECT_FALSE(items[2].mnemonic);
    EXPECT_EQ(items[4].mnemonic, U'q');

    // About writes the app name passed in, followed by a fixed suffix.
    items[0].command->execute();
    EXPECT_EQ(status.get_untracked(), "Lexorb - Zelkor Canvas Exerciser");

    // Each run flips the inspector signal and reports its new state, so two runs return it to
    // false.
    items[2].command->execute();
    EXPECT_TRUE(inspector.get_untracked());
    EXPECT_EQ(status.get_untracked(), "Inspector enabled");
    items[2].command->execute();
    EXPECT_FALSE(inspector.get_untracked());
    EXPECT_EQ(status.get_untracked(), "Inspector disabled");
    EXPECT_FALSE(items[2].checked);  // the row never shows a check mark

    std::optional<int> exit_status;
    // The replaced handler records Quit's exit code in exit_status, and log::Capture collects the
    // log lines written meanwhile.
    set_quit_handler([&](int code) { exit_status = code; });
    log::Capture capture;
    items[4].command->execute();
    EXPECT_EQ(exit_status, 0);
    EXPECT_TRUE(capture.contains(log::Level::Info, "[MenuBar] Quit requested"));
}

// Supports undo only: its enabled flag is the can_undo signal, and any other command id gets
// nullopt.
struct UndoOnly : canvas::FocusCommandProvider {
    reactive::RwSignal<bool> can_undo = reactive::create_signal(false);
    std::vector<canvas::CommandId> supported_commands() const override {
        return {canvas::command_ids::EDIT_UNDO};
    }
    std::optional<reactive::MaybeReadSignal<bool>> command_enabled(
        canvas::CommandId id) const override {
        if (id == canvas::command_ids::EDIT_UNDO) return reactive::MaybeReadSignal<bool>(can_undo);
        return std::nullopt;
    }
};

TEST_F(ReadyMade, EditMenuLabelsShortcutsAndEnabledFlags) {
    const MenuItems items = create_edit_menu_items(status);
    ASSERT_EQ(items.size(), 8u);
    struct Row {
        std::size_t index;
        const char* label;
        char32_t mnemonic;
        KeyCode key;
        bool shift;
    };
    // Indexes 2 and 6 are separators and are skipped. Only Redo sets the first, shift, field, so
    // Undo and Redo share the Z key.
    const Row rows[] = {
        {0, "&Undo", U'u', KeyCode::KeyZ, false},  {1, "&Redo", U'r', KeyCode::KeyZ, true},
        {3, "Cu&t", U't', KeyCode::KeyX, false},   {4, "&Copy", U'c', KeyCode::KeyC, false},
        {5, "&Paste", U'p', KeyCode::KeyV, false}, {7, "Select &All", U'a', KeyCode::KeyA, false}};
    for (const Row& row : rows) {
        const MenuItem& item = items[row.index];
        EXPECT_EQ(item.kind, MenuItemKind::Action);
        EXPECT_EQ(item.label.get_untracked(), row.label);
        EXPECT_EQ(item.mnemonic, row.mnemonic);
        EXPECT_EQ(item.shortcut, (KeyboardShortcut{row.shift, false, false, true, row.key}));
        // No provider is registered yet, so every edit action starts disabled.
        EXPECT_FALSE(item.enabled.get_untracked()) << row.label;
    }
    EXPECT_EQ(items[2].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[6].kind, MenuItemKind::Separator);

    // The flags follow the focused view without building the menu again.
    UndoOnly provider;
    // After registering for view {5, 1}, flush_sync lets the items' enabled values recompute; Undo
    // stays false because can_undo is still false.
    canvas::focus_command_registry().register_provider(provider, canvas::ViewId{5, 1});
    reactive::flush_sync();
    EXPECT_FALSE(items[0].enabled.get_untracked());
    provider.can_undo.set(true);
    reactive::flush_sync();
    EXPECT_TRUE(items[0].enabled.get_untracked());
    // UndoOnly answers nullopt for redo, so Redo stays disabled while Undo follows can_undo.
    EXPECT_FALSE(items[1].enabled.get_untracked());
    provider.can_undo.set(false);
    reactive::flush_sync();
    EXPECT_FALSE(items[0].enabled.get_untracked());
}

// Without a view tree the command goes nowhere: the status must say so instead of claiming
// it ran.
TEST_F(ReadyMade, EditCommandsReportWhetherTheyWereQueued) {
    const MenuItems items = create_edit_menu_items(status);
    log::Capture capture;
    // With no view tree set, Cut still logs that it is dispatching, but the status reports that no
    // view can run it.
    items[3].command->execute();
    EXPECT_TRUE(capture.contains(log::Level::Info, "[EditMenu] Cut - dispatching to command_view"));
    EXPECT_EQ(status.get_untracked(), "Cut - no view to run it");

    canvas::ViewTree tree;
    canvas::set_view_tree(&tree);
    // With a tree set, Select All adds exactly one pending command, and the status shows the plain
    // command name.
    const std::size_t before = canvas::pending_command_count();
    items[7].command->execute();
    EXPECT_EQ(canvas::pending_command_count(), before + 1);
    EXPECT_EQ(status.get_untracked(), "Select All");
    // Unregisters the tree so this local is not left registered once the test ends.
    canvas::clear_view_tree(&tree);
}

struct AllEdits : canvas::FocusCommandProvider {
    reactive::RwSignal<bool> enabled = reactive::create_signal(true);
    std::vector<canvas::CommandId> supported_commands() const override {
        namespace ids = canvas::command_ids;
        return {ids::EDIT_UNDO, ids::EDIT_REDO,  ids::EDIT_CUT,
                ids::EDIT_COPY, ids::EDIT_PASTE, ids::EDIT_SELECT_ALL};
    }
    std::optional<reactive::MaybeReadSignal<bool>> command_enabled(
        canvas::CommandId) const override {
        return reactive::MaybeReadSignal<bool>(enabled);
    }
};

// The key chords reach the same commands as the rows, through the shortcut table the bar
// fills, and do nothing while the focused view cannot run them.
TEST_F(ReadyMade, EditShortcutsRunTheEditCommands) {
    canvas::clear_menu_shortcuts();
    // The edit items are nested one submenu deep, so registration must reach shortcuts inside
    // submenus.
    MenuItem nested = MenuItem::submenu("&More").submenu_items(create_edit_menu_items(status));
    register_menu_item_shortcuts({std::move(nested)});
    AllEdits provider;
    canvas::focus_command_registry().register_provider(provider, canvas::ViewId{5, 1});
    reactive::flush_sync();
    canvas::ViewTree tree;
    canvas::set_view_tree(&tree);

    struct Chord {
        KeyCode key;
        bool shift;
        const char* status;
    };
    for (const Chord& c :
         {Chord{KeyCode::KeyZ, false, "Undo"}, Chord{KeyCode::KeyZ, true, "Redo"},
          Chord{KeyCode::KeyX, false, "Cut"}, Chord{KeyCode::KeyC, false, "Copy"},
          Chord{KeyCode::KeyV, false, "Paste"}, Chord{KeyCode::KeyA, false, "Select All"}}) {
        // Each chord comes from a shortcut with only its second flag set; dispatch must return
        // true and write the matching status.
        const KeyChord chord = KeyboardShortcut{c.shift, true, false, false, c.key}.chord();
        // Clearing first means the status check sees only this chord's write.
        status.set("");
        EXPECT_TRUE(canvas::try_dispatch_menu_shortcut(chord.key, chord.shift, chord.ctrl,
                                                       chord.alt, chord.cmd));
        EXPECT_EQ(status.get_untracked(), c.status);
    }

    // With the provider reporting disabled, the undo chord runs nothing and the status stays
    // empty; its return value is not checked.
    provider.enabled.set(false);
    reactive::flush_sync();
    status.set("");
    const KeyChord undo = KeyboardShortcut{false, true, false, false, KeyCode::KeyZ}.chord();
    canvas::try_dispatch_menu_shortcut(undo.key, undo.shift, undo.ctrl, undo.alt, undo.cmd);
    EXPECT_EQ(status.get_untracked(), "");
    canvas::clear_view_tree(&tree);
    canvas::clear_menu_shortcuts();
}

// Letter keys map to upper-case characters; digits and punctuation give nullopt.
TEST(KeyToChar, LetterKeysOnly) {
    EXPECT_EQ(key_to_char(KeyCode::KeyA), 'A');
    EXPECT_EQ(key_to_char(KeyCode::KeyG), 'G');
    EXPECT_EQ(key_to_char(KeyCode::KeyZ), 'Z');
    EXPECT_EQ(key_to_char(KeyCode::Digit1), std::nullopt);
    EXPECT_EQ(key_to_char(KeyCode::Minus), std::nullopt);
}

}  // namespace
}  // namespace zelkor::menu
