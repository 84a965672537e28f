/*
 * Checks that the edit flags follow exactly one focus command provider, and that menu shortcuts
 * match their chord, run once and vanish with their tree. The registry keeps a single current
 * provider. Each edit command id has an enabled signal whose value tracks that provider's answer
 * after a reactive flush. The flag drops to false when the command is not listed, or when the
 * provider is replaced, cleared or loses its tree. The frame tests reach the registry through
 * MotionFixture, where clicking a focusable view with commands makes its state the provider.
 */
#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/tests/event_views.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas {
namespace {

using namespace testing;

// A provider whose answers are fields.
struct Provider : FocusCommandProvider {
    std::vector<CommandId> commands;
    std::optional<reactive::MaybeReadSignal<bool>> enabled;
    std::vector<CommandId> supported_commands() const override { return commands; }
    std::optional<reactive::MaybeReadSignal<bool>> command_enabled(CommandId) const override {
        return enabled;
    }
};

// Reads without tracking and dereferences the optional, so only ids that have a signal, such as
// those in EDIT_FLAGS, may be passed.
bool flag(CommandId id) {
    return command_enabled_signal(id)->get_untracked();
}

// The eight edit ids that carry an enabled signal; FILE_SAVE, checked below, has none.
const CommandId EDIT_FLAGS[] = {command_ids::EDIT_UNDO,   command_ids::EDIT_REDO,
                                command_ids::EDIT_CUT,    command_ids::EDIT_COPY,
                                command_ids::EDIT_PASTE,  command_ids::EDIT_SELECT_ALL,
                                command_ids::EDIT_DELETE, command_ids::EDIT_DELETE_BACKWARD};

TEST(FocusCommandsTest, FlagsFollowTheProviderAndOnlyTheCurrentOne) {
    // Before any provider registers, every edit flag reads false.
    initialize_reactive_bridge();
    for (CommandId id : EDIT_FLAGS) EXPECT_FALSE(flag(id)) << id.text();
    EXPECT_FALSE(command_enabled_signal(command_ids::FILE_SAVE).has_value());

    auto copy_enabled = reactive::create_signal(true);
    Provider first;
    first.commands = {command_ids::EDIT_COPY, command_ids::FILE_SAVE};
    first.enabled = reactive::MaybeReadSignal<bool>(copy_enabled.reader());
    FocusCommandRegistry& registry = focus_command_registry();
    // Only EDIT_COPY turns on; FILE_SAVE is listed by the provider but has no flag to set.
    registry.register_provider(first, ViewId{1, 1});
    for (CommandId id : EDIT_FLAGS) EXPECT_EQ(flag(id), id == command_ids::EDIT_COPY) << id.text();
    // Changes to the provider's signal reach the flag only after flush_sync.
    copy_enabled.set(false);
    reactive::flush_sync();
    EXPECT_FALSE(flag(command_ids::EDIT_COPY));
    copy_enabled.set(true);
    reactive::flush_sync();
    EXPECT_TRUE(flag(command_ids::EDIT_COPY));

    // The focus moves on to a provider that has no opinion on copy: the first provider's
    // later changes must no longer reach the flag.
    Provider second;
    second.commands = {command_ids::EDIT_PASTE};
    second.enabled = reactive::MaybeReadSignal<bool>(true);
    // Registering replaces the current provider rather than adding a second one.
    registry.register_provider(second, ViewId{2, 1});
    EXPECT_FALSE(flag(command_ids::EDIT_COPY));
    EXPECT_TRUE(flag(command_ids::EDIT_PASTE));
    copy_enabled.set(false);
    copy_enabled.set(true);
    reactive::flush_sync();
    EXPECT_FALSE(flag(command_ids::EDIT_COPY));

    // Clearing removes the provider view and turns every flag false, and later changes to the
    // signal still do not leak in.
    registry.clear_provider();
    EXPECT_EQ(registry.provider_view(), std::nullopt);
    for (CommandId id : EDIT_FLAGS) EXPECT_FALSE(flag(id));
    copy_enabled.set(false);
    copy_enabled.set(true);
    reactive::flush_sync();
    EXPECT_FALSE(flag(command_ids::EDIT_COPY));
}

class FocusCommandsFrameTest : public ::testing::Test, public MotionFixture {};

TEST_F(FocusCommandsFrameTest, EditCommandsFollowTheFocusedView) {
    const ViewId r = root(make("root"));
    auto can_undo = reactive::create_signal(false);
    auto editor = make("editor", focus_events());
    editor->behaviour.commands = {command_ids::EDIT_UNDO};
    editor->behaviour.enabled = reactive::MaybeReadSignal<bool>(can_undo.reader());
    child(r, std::move(editor), {0, 0, 50, 50});
    child(r, make("plain", focus_events()), {100, 0, 50, 50});
    ImmediateRenderer renderer;

    // The click focuses the editor; after a frame its flag shows the provider's current value,
    // false.
    click_at(10, 10);
    driver.run_frame(renderer, 400, 300);
    EXPECT_FALSE(flag(command_ids::EDIT_UNDO));
    can_undo.set(true);
    driver.run_frame(renderer, 400, 300);
    // The next frame picks up the change to can_undo.
    EXPECT_TRUE(flag(command_ids::EDIT_UNDO));
    click_at(110, 10);
    // Focus moves to a view without commands, which clears the flag at once, with no frame needed.
    EXPECT_FALSE(flag(command_ids::EDIT_UNDO));
    can_undo.set(false);
    can_undo.set(true);
    driver.run_frame(renderer, 400, 300);
    // The editor's signal still changes, but the flag no longer follows it.
    EXPECT_FALSE(flag(command_ids::EDIT_UNDO));
}

// A tree destroyed while one of its views provides the edit commands must not leave the flags
// following a provider that no longer exists.
TEST(FocusCommandsTreeGoneTest, ATreeThatGoesTakesItsProvidersFlagsWithIt) {
    {
        MotionFixture f;
        const ViewId r = f.root(f.make("root"));
        auto editor = f.make("editor", focus_events());
        editor->behaviour.commands = {command_ids::EDIT_COPY};
        editor->behaviour.enabled = reactive::MaybeReadSignal<bool>(true);
        f.child(r, std::move(editor), {0, 0, 50, 50});
        f.click_at(10, 10);
        // The click alone, with no frame run, is enough to set the flag.
        ASSERT_TRUE(flag(command_ids::EDIT_COPY));
    }
    // Leaving the scope destroys the driver and the tree, which clears both the flag and the
    // provider.
    EXPECT_FALSE(flag(command_ids::EDIT_COPY));
    EXPECT_EQ(focus_command_registry().provider_view(), std::nullopt);
}

TEST(MenuShortcutsTest, TheFirstMatchingChordWins) {
    ViewTree tree;
    FrameDriver driver(tree);  // the shortcuts go with the tree
    std::vector<std::string> ran;
    const auto action = [&](std::string name) {
        return std::make_shared<std::function<void()>>([&ran, name] { ran.push_back(name); });
    };
    // Two registrations of the same key and flags: dispatch runs only the earlier one and returns
    // true, while a difference in any flag means no match.
    register_menu_shortcut(KeyCode::KeyS, false, false, false, true, action("first"));
    register_menu_shortcut(KeyCode::KeyS, false, false, false, true, action("second"));
    EXPECT_TRUE(try_dispatch_menu_shortcut(KeyCode::KeyS, false, false, false, true));
    EXPECT_FALSE(try_dispatch_menu_shortcut(KeyCode::KeyS, true, false, false, true));
    EXPECT_FALSE(try_dispatch_menu_shortcut(KeyCode::KeyS, false, false, false, false));
    EXPECT_EQ(ran, std::vector<std::string>{"first"});

    // An action may rebuild the list while it runs.
    clear_menu_shortcuts();
    register_menu_shortcut(KeyCode::KeyR, false, false, false, true,
                           std::make_shared<std::function<void()>>([] { clear_menu_shortcuts(); }));
    // The action empties the list during its own dispatch, so the next identical chord finds
    // nothing.
    EXPECT_TRUE(try_dispatch_menu_shortcut(KeyCode::KeyR, false, false, false, true));
    EXPECT_FALSE(try_dispatch_menu_shortcut(KeyCode::KeyR, false, false, false, true));
}

TEST(MenuShortcutsTest, AShortcutFromADestroyedTreeNeverFires) {
    const view_event::KeyDown save{{KeyCode::KeyS, false, false, false, true}};
    auto saves = std::make_shared<int>(0);
    {
        ViewTree tree;
        FrameDriver driver(tree);
        register_menu_shortcut(KeyCode::KeyS, false, false, false, true,
                               std::make_shared<std::function<void()>>([saves] { ++*saves; }));
        // While the tree lives, the chord is reported as a menu shortcut.
        EXPECT_EQ(driver.route_command_chord(save), FrameDriver::ChordOutcome::MenuShortcut);
    }
    ViewTree next;
    FrameDriver driver(next);
    // A new tree and driver inherit none of the old shortcuts.
    EXPECT_EQ(driver.route_command_chord(save), FrameDriver::ChordOutcome::None);
    EXPECT_FALSE(try_dispatch_menu_shortcut(KeyCode::KeyS, false, false, false, true));
    // The action ran exactly once, inside the first tree.
    EXPECT_EQ(*saves, 1);
    EXPECT_EQ(saves.use_count(), 1);  // the action itself is gone
}

TEST_F(FocusCommandsFrameTest, TheFrameTriesMenuShortcutsForUnhandledCommandChords) {
    // The root is focusable, so the key would reach it if the shortcut did not end the press
    // first.
    root(make("root", focus_events()));
    int saves = 0;
    register_menu_shortcut(KeyCode::KeyS, false, false, false, true,
                           std::make_shared<std::function<void()>>([&] { ++saves; }));
    take_log();
    key(KeyCode::KeyS, false, true);  // bound to file.save, which no view handles
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(take_log().empty());  // the key press ended there
    key(KeyCode::KeyQ, false, true);
    // This chord ends in an exit request rather than a view event.
    EXPECT_TRUE(driver.exit_requested());
}

}  // namespace
}  // namespace zelkor::canvas
