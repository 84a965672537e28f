#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/tessaglobe_app/content/tests/shell/shell_game.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"

// The game's keys as a player meets them in the whole window: every input goes through the
// frame driver as the shell's event loop hands it on, wherever the focus sits.
namespace tessaglobe::app::testing {
namespace {

using zelkor::canvas::KeyCode;
using zelkor::canvas::ViewId;
using Path = std::vector<std::size_t>;

class PlayerKeys : public ShellGame {
protected:
    void SetUp() override {
        ShellGame::SetUp();
        chain = visible_chain(content(), 3);
        ASSERT_EQ(chain.size(), 3u);
        auto world = content().world.borrow_mut();
        const std::u32string word = U"TOP";
        for (std::size_t i = 0; i < chain.size(); ++i) {
            world->set_letter(chain[i], TilePayload::letter(word[i]));
        }
    }

    std::u32string letters() const {
        std::u32string out;
        const auto world = content().world.borrow();
        for (std::size_t cell : chain) {
            if (auto c = world->letter(cell).as_letter()) out.push_back(*c);
        }
        return out;
    }
    std::uint32_t coins() const { return content().game.borrow()->coins; }
    std::string latest_message() const {
        const auto scroll = content().score_scroll.borrow();
        const auto entries = scroll->entries.borrow();
        return entries->empty() ? std::string() : entries->front().text;
    }
    static bool edit_flag(zelkor::canvas::CommandId id) {
        return zelkor::canvas::command_enabled_signal(id)->get_untracked();
    }
    std::optional<std::size_t> open_menu() {
        return state<zelkor::menu::MenuBarViewState>(*first_view_named("MenuBarView"))
            ->open_index();
    }
    // Clicks a row of the open menu.
    void choose(std::size_t row) {
        ASSERT_EQ(popups().size(), 1u);
        route_click(tree.children(popups()[0])[row]);
        frame();
    }

    Path chain;
};

TEST_F(PlayerKeys, TheBoardHasTheFocusFromTheStartAndItsKeysWorkWithoutAClick) {
    EXPECT_EQ(tree.focused(), board_view());
    // A selection made by dragging, then S from the keyboard alone.
    route_drag(chain);
    ASSERT_EQ(content().selection.borrow()->path, chain);
    key(KeyCode::KeyS);
    EXPECT_EQ(letters(), U"POT");
    EXPECT_EQ(latest_message(), "Swap Ends \u2014 3C");
}

// After each place the focus can go (a button, a menu opened and closed, nothing at all) the
// game's keys still act on the board.
TEST_F(PlayerKeys, KeysReachTheGameAfterAButtonClickAMenuAndWithNothingFocused) {
    route_drag(chain);
    const auto titles = menu_titles();
    struct Step {
        std::string what;
        std::function<void()> go;
    };
    const Step steps[] = {
        {"a click on Screenshot", [&] { route_click(screenshot_button()); }},
        {"the Done dialog cancelled with Escape",
         [&] {
             const std::size_t overlays = tree.get_floating_views().size();
             route_click(done_button());
             ASSERT_GT(tree.get_floating_views().size(), overlays);
             key(KeyCode::Escape);
             frame();
             ASSERT_EQ(tree.get_floating_views().size(), overlays);
         }},
        {"the Game menu opened and closed",
         [&] {
             route_click(titles[1]);
             ASSERT_EQ(popups().size(), 1u);
             key(KeyCode::Escape);
         }},
        {"the Theme menu dismissed by a click outside it",
         [&] {
             route_click(titles[3]);
             ASSERT_EQ(popups().size(), 1u);
             route_click(actions_column()[0]);
         }},
        {"no focus at all", [&] { tree.set_focus(std::nullopt); }},
    };
    std::u32string expected = U"TOP";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.go();
        ASSERT_TRUE(popups().empty());
        const std::uint32_t before = coins();
        key(KeyCode::KeyS);
        std::swap(expected.front(), expected.back());
        EXPECT_EQ(letters(), expected);
        EXPECT_EQ(coins(), before - 3);
        // Ctrl+Z takes it back, Ctrl+Shift+Z does it again.
        key(KeyCode::KeyZ, false, true);
        EXPECT_EQ(coins(), before);
        key(KeyCode::KeyZ, true, true);
        EXPECT_EQ(coins(), before - 3);
        EXPECT_EQ(letters(), expected);
        // Once a frame has passed, the focus rests on the board again if nothing held it.
        frame();
        EXPECT_TRUE(tree.focused().has_value());
    }
    EXPECT_EQ(tree.focused(), board_view());
}

TEST_F(PlayerKeys, AltAccessKeysOpenTheMenusWhateverHasTheFocus) {
    struct Case {
        std::string focus;
        std::function<void()> focus_it;
        KeyCode key;
        std::size_t menu;
    };
    const Case cases[] = {
        {"the board", [] {}, KeyCode::KeyG, 1},
        {"a button", [&] { route_click(screenshot_button()); }, KeyCode::KeyT, 3},
        {"nothing", [&] { tree.set_focus(std::nullopt); }, KeyCode::KeyE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        c.focus_it();
        key(c.key, false, false, true);
        EXPECT_EQ(open_menu(), c.menu);
        EXPECT_EQ(popups().size(), 1u);
        key(KeyCode::Escape);
        frame();
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(tree.focused(), board_view());
    }
}

// The pointer resting on the Game title (it opened and closed that menu) does not turn Alt+E
// into the Game menu; moving onto another title during the session still moves it there.
TEST_F(PlayerKeys, AnAccessKeyOpensItsMenuWhereverThePointerRests) {
    const auto titles = menu_titles();
    route_click(titles[1]);
    key(KeyCode::Escape);
    frame();
    ASSERT_TRUE(popups().empty());
    key(KeyCode::KeyE, false, false, true);
    EXPECT_EQ(open_menu(), 2u);
    const auto theme = bounds(titles[3]);
    driver.route_event(zelkor::canvas::view_event::MouseMove{theme.x + theme.width / 2,
                                                             theme.y + theme.height / 2});
    frame();
    frame();
    EXPECT_EQ(open_menu(), 3u);
}

// The Edit menu's Undo and Redo do what Ctrl+Z and Ctrl+Shift+Z do, and are enabled exactly
// while the history can undo or redo, whatever has the focus.
TEST_F(PlayerKeys, TheEditMenusUndoAndRedoFollowTheHistory) {
    using zelkor::canvas::command_ids::EDIT_REDO;
    using zelkor::canvas::command_ids::EDIT_UNDO;
    const auto edit = menu_titles()[2];
    EXPECT_FALSE(edit_flag(EDIT_UNDO));
    EXPECT_FALSE(edit_flag(EDIT_REDO));
    route_drag(chain);  // a selection is a step of the history
    EXPECT_TRUE(edit_flag(EDIT_UNDO));
    EXPECT_FALSE(edit_flag(EDIT_REDO));
    key(KeyCode::KeyS);
    ASSERT_EQ(letters(), U"POT");

    route_click(edit);
    EXPECT_TRUE(edit_flag(EDIT_UNDO));  // also while the open menu has the focus
    choose(0);
    EXPECT_EQ(letters(), U"TOP");
    EXPECT_EQ(coins(), 500u);
    EXPECT_TRUE(edit_flag(EDIT_REDO));
    EXPECT_EQ(tree.focused(), board_view());

    route_click(screenshot_button());
    route_click(edit);
    choose(1);
    EXPECT_EQ(letters(), U"POT");
    EXPECT_EQ(coins(), 497u);
    EXPECT_FALSE(edit_flag(EDIT_REDO));

    // Undo everything: the selection too. Then Undo is disabled, and choosing it does nothing.
    key(KeyCode::KeyZ, false, true);
    key(KeyCode::KeyZ, false, true);
    EXPECT_TRUE(content().selection.borrow()->path.empty());
    EXPECT_FALSE(edit_flag(EDIT_UNDO));
    EXPECT_TRUE(edit_flag(EDIT_REDO));
    route_click(edit);
    choose(0);
    EXPECT_TRUE(content().selection.borrow()->path.empty());
    EXPECT_TRUE(edit_flag(EDIT_REDO));
}

// Ctrl+Z or Ctrl+Shift+Z pressed while the button of a drag is still held acts on the history
// at once; the drag's own undo step then starts from the selection the history left. Walking
// the history back afterwards meets exactly the selections the player had, the undone one
// never again.
struct HeldDragCase {
    std::string name;
    struct Key {
        KeyCode code;
        bool cmd;
    };
    // Before the drag: a drag over the first chain, then these keys.
    std::vector<Key> keys_before = {};
    bool redo_during = false;  // otherwise Ctrl+Z during the drag
    bool moves_on = false;     // the drag reaches its third tile after the key
    // 0: nothing selected, 1: the first chain, 2: the second chain (as far as the drag went).
    int after_release = 0;
    // The selections that Ctrl+Z then walks back through, until nothing is left to undo.
    std::vector<int> undo_walk;
    std::uint32_t coins = 500;
};

void PrintTo(const HeldDragCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldDragKeys : public PlayerKeys, public ::testing::WithParamInterface<HeldDragCase> {};

TEST_P(HeldDragKeys, KeepTheHistoryInStepWithTheSelection) {
    const HeldDragCase& c = GetParam();
    const Path six = visible_chain(content(), 6);
    ASSERT_EQ(six.size(), 6u);
    const Path first(six.begin(), six.begin() + 3);
    const Path second(six.begin() + 3, six.end());
    const auto selection_of = [&](int which, bool whole) {
        if (which == 0) return Path{};
        if (which == 1) return first;
        return whole ? second : Path{second[0], second[1]};
    };
    const auto path = [&] { return content().selection.borrow()->path; };

    route_drag(first);
    for (const HeldDragCase::Key& k : c.keys_before) key(k.code, false, k.cmd);
    route_press(second[0]);
    route_move(second[1]);
    ASSERT_EQ(path(), (Path{second[0], second[1]}));
    key(KeyCode::KeyZ, c.redo_during, true);
    if (c.moves_on) route_move(second[2]);
    route_release();

    EXPECT_EQ(path(), selection_of(c.after_release, c.moves_on));
    EXPECT_EQ(coins(), c.coins);
    for (int which : c.undo_walk) {
        ASSERT_TRUE(content().history.borrow()->can_undo());
        key(KeyCode::KeyZ, false, true);
        EXPECT_EQ(path(), selection_of(which, c.moves_on));
    }
    EXPECT_FALSE(content().history.borrow()->can_undo());
}

INSTANTIATE_TEST_SUITE_P(
    PlayerKeys, HeldDragKeys,
    ::testing::Values(
        // The undo takes back the first selection; the drag then makes its own.
        HeldDragCase{.name = "UndoThenTheDragGoesOn",
                     .moves_on = true,
                     .after_release = 2,
                     .undo_walk = {0}},
        // Released right after the undo: nothing is selected, and the first selection waits
        // for a redo.
        HeldDragCase{.name = "UndoThenRelease", .after_release = 0, .undo_walk = {}},
        // The redo brings the first selection back: it is recorded once.
        HeldDragCase{.name = "RedoThenRelease",
                     .keys_before = {{KeyCode::KeyZ, true}},
                     .redo_during = true,
                     .after_release = 1,
                     .undo_walk = {0}},
        // An undone tile action leaves the selection alone: the drag's step still starts at
        // the first chain.
        HeldDragCase{.name = "UndoOfATileAction",
                     .keys_before = {{KeyCode::KeyS, false}},
                     .moves_on = true,
                     .after_release = 2,
                     .undo_walk = {1, 0}}),
    [](const ::testing::TestParamInfo<HeldDragCase>& info) { return info.param.name; });

// A word played from the keyboard while the drag that chose it is still held (Shift+Tab to
// Play, Space) ends that drag: the play closed the history, so neither the rest of the drag
// nor its release may bring the played, locked tiles back into the selection.
TEST_F(PlayerKeys, AWordPlayedWhileItsDragIsHeldEndsTheDrag) {
    const Path four = visible_chain(content(), 4);
    ASSERT_EQ(Path(four.begin(), four.begin() + 3), chain);
    const auto path = [&] { return content().selection.borrow()->path; };
    route_drag(chain);

    route_press(chain[0]);
    route_move(chain[1]);
    route_move(chain[2]);
    frame();
    ASSERT_EQ(path(), chain);
    ASSERT_TRUE(ui().word_valid.get_untracked());
    key(KeyCode::Tab, true);
    ASSERT_EQ(tree.focused(), play_button());
    key(KeyCode::Space);
    ASSERT_EQ(content().game.borrow()->words_played, 1u);
    EXPECT_TRUE(path().empty());

    route_move(four[3]);
    EXPECT_TRUE(path().empty());
    route_release();
    EXPECT_TRUE(path().empty());
    EXPECT_FALSE(content().history.borrow()->can_undo());
    key(KeyCode::KeyZ, false, true);
    EXPECT_TRUE(path().empty());
}

// A scripted session as a player plays it: click a button, press S, press Ctrl+Z, open and
// close a menu, press R; each takes effect.
TEST_F(PlayerKeys, AScriptedSessionOfClicksKeysAndAMenu) {
    route_drag(chain);
    ASSERT_EQ(content().selection.borrow()->path, chain);

    route_click(swap_ends_button());
    EXPECT_EQ(letters(), U"POT");
    EXPECT_EQ(coins(), 497u);

    key(KeyCode::KeyS);
    EXPECT_EQ(letters(), U"TOP");
    EXPECT_EQ(coins(), 494u);

    key(KeyCode::KeyZ, false, true);
    EXPECT_EQ(letters(), U"POT");
    EXPECT_EQ(coins(), 497u);

    route_click(menu_titles()[1]);
    EXPECT_EQ(open_menu(), 1u);
    key(KeyCode::Escape);
    frame();
    EXPECT_TRUE(popups().empty());

    key(KeyCode::KeyR);  // reverse, 3 coins for three tiles
    EXPECT_EQ(letters(), U"TOP");
    EXPECT_EQ(coins(), 494u);
    EXPECT_EQ(latest_message(), "Reverse \u2014 3C");
}

}  // namespace
}  // namespace tessaglobe::app::testing
