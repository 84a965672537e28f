/*
 * Drives the game's keyboard handling through the fixture: each press goes to the handlers' key
 * callback and is followed by a frame before anything is checked. Most tests spell letters into a
 * chain of camera-facing cells, select it, press a key, then compare letters, coins, tokens, the
 * latest message and the game log. Z with the command flag undoes and Shift with it redoes. The
 * last test sends undo and redo through the focused board as commands and as a chord, not through
 * the handlers.
 */
#include <gtest/gtest.h>

#include <variant>

#include "game/tessaglobe_app/content/tests/game_fixture.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::canvas::KeyCode;
using zelkor::scene3d::KeyResponse;
using Path = std::vector<std::size_t>;

class KeyInputTest : public GameFixture {
protected:
    // Only shift and cmd can be set here; the two middle flags are always false. The returned
    // response tells a key the game used from one it left to the view.
    KeyResponse press_key(KeyCode key, bool shift = false, bool cmd = false) {
        const KeyResponse r = handlers->on_key(key, shift, false, false, cmd);
        frame();
        return r;
    }
    // Reads the inventory's current count for the kind, so tests can compare before and after a
    // press.
    std::uint32_t tokens(TokenKind kind) const { return content().tokens.borrow()->count(kind); }
};

TEST_F(KeyInputTest, BoundKeysRunTheirActionOnTwoOrMoreTiles) {
    // One row per bound key: the tiles selected, the coins it costs and the message it shows.
    struct Case {
        KeyCode key;
        std::size_t n;
        std::uint32_t cost;
        std::string message;
    };
    const Case cases[] = {
        {KeyCode::KeyS, 3, 3, "Swap Ends \u2014 3C"},
        {KeyCode::KeyR, 4, 6, "Reverse \u2014 6C"},
        {KeyCode::KeyW, 4, 3, "Cycle Fwd \u2014 3C"},
        {KeyCode::KeyQ, 4, 3, "Cycle Bwd \u2014 3C"},
    };
    const Path chain = visible_chain(4);
    spell(chain, U"ABCD");
    for (const Case& c : cases) {
        // Each case selects a prefix of the same chain. Earlier cases have already rearranged its
        // letters, which these checks never read.
        const Path path(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(c.n));
        select(path);
        const std::uint32_t before = coins();
        const std::size_t logged = log_size();
        EXPECT_EQ(press_key(c.key), KeyResponse::Used) << c.message;
        EXPECT_EQ(coins(), before - c.cost) << c.message;
        EXPECT_EQ(latest_message(), c.message);
        EXPECT_EQ(log_size(), logged + 1);
        // The selection stays.
        EXPECT_EQ(content().selection.borrow()->path, path);
    }
    // One tile: nothing happens and the key is not used.
    select({chain[0]});
    // With a single tile selected, Swap Ends does nothing and reports Unused.
    EXPECT_EQ(press_key(KeyCode::KeyS), KeyResponse::Unused);
}

TEST_F(KeyInputTest, SwapEndsThenUndoAndRedoRestoreLettersCoinsAndTheLog) {
    const Path chain = visible_chain(3);
    spell(chain, U"TOP");
    select(chain);
    press_key(KeyCode::KeyS);
    EXPECT_EQ(letters(chain), U"POT");
    // The fixture starts with 500 coins, and Swap Ends on three tiles costs 3, leaving 497.
    EXPECT_EQ(coins(), 497u);

    EXPECT_EQ(press_key(KeyCode::KeyZ, false, true), KeyResponse::Used);
    EXPECT_EQ(letters(chain), U"TOP");
    EXPECT_EQ(coins(), 500u);
    // Undo also takes back the action's log entry.
    EXPECT_EQ(log_size(), 0u);
    // The word caption reads the restored letters, so it shows the selection's word again.
    EXPECT_EQ(ui().word.get(), "TOP");

    // Shift with cmd redoes, bringing back the letters, the charge and the log entry.
    EXPECT_EQ(press_key(KeyCode::KeyZ, true, true), KeyResponse::Used);
    EXPECT_EQ(letters(chain), U"POT");
    EXPECT_EQ(coins(), 497u);
    EXPECT_EQ(log_size(), 1u);

    // The letter nodes follow the world after an undo.
    press_key(KeyCode::KeyZ, false, true);
    const auto scene = content().scene.borrow();
    const auto nodes = content().letter_nodes.borrow();
    // After the undo, every chain cell still has a letter node, and that node is in the scene.
    for (std::size_t cell : chain) EXPECT_TRUE((*nodes)[cell] && scene->contains(*(*nodes)[cell]));
}

TEST_F(KeyInputTest, AnActionThePlayerCannotPayForChangesNothing) {
    const Path chain = visible_chain(4);
    spell(chain, U"ABCD");
    select(chain);
    // Five coins is less than the 6 that Reverse costs on four tiles, so the press must leave the
    // board, scroll and log untouched.
    content().game.borrow_mut()->coins = 5;
    EXPECT_EQ(press_key(KeyCode::KeyR), KeyResponse::Unused);
    EXPECT_EQ(letters(chain), U"ABCD");
    EXPECT_EQ(coins(), 5u);
    EXPECT_TRUE(scroll_texts().empty());
    EXPECT_EQ(log_size(), 0u);
    // Other chords with Ctrl are left to the view; an empty history still takes Ctrl+Z.
    EXPECT_EQ(press_key(KeyCode::KeyA, false, true), KeyResponse::Unused);
    EXPECT_EQ(press_key(KeyCode::KeyZ, false, true), KeyResponse::Used);
}

TEST_F(KeyInputTest, MagicSwapSpendsItsTokenAndKeepsItsSlot) {
    const Path chain = visible_chain(3);
    spell(chain, U"TOP");
    select(chain);
    content().tokens.borrow_mut()->counts[TokenKind::MagicSwap] = 1;
    EXPECT_EQ(press_key(KeyCode::Digit1), KeyResponse::Used);
    EXPECT_EQ(letters(chain), U"POT");
    EXPECT_EQ(latest_message(), "Magic Swap");
    EXPECT_EQ(tokens(TokenKind::MagicSwap), 0u);
    // The slot keeps its kind at a count of zero, so a second press finds nothing to spend.
    EXPECT_EQ(content().tokens.borrow()->slots[0], TokenKind::MagicSwap);
    EXPECT_TRUE(
        std::holds_alternative<TokenUseEvent>(content().game_log.borrow()->entries.back().event));
    EXPECT_EQ(press_key(KeyCode::Digit1), KeyResponse::Unused);
}

TEST_F(KeyInputTest, AtmPaysOnlyWithATileSelected) {
    // Gives the ATM slot's index, or slots.size() when no slot holds one.
    const auto slot = [&] {
        const auto inv = content().tokens.borrow();
        for (std::size_t i = 0; i < inv->slots.size(); ++i) {
            if (inv->slots[i] == TokenKind::Atm) return i;
        }
        return inv->slots.size();
    }();
    ASSERT_LT(slot, 10u);
    // Slots 0 to 8 map to Digit1 to Digit9 by offset, and slot 9 maps to Digit0. For example, slot
    // 2 gives Digit3.
    const KeyCode key =
        slot == 9 ? KeyCode::Digit0
                  : static_cast<KeyCode>(static_cast<std::uint8_t>(KeyCode::Digit1) + slot);
    EXPECT_EQ(press_key(key), KeyResponse::Unused);
    EXPECT_EQ(coins(), 500u);

    select(visible_chain(1));
    EXPECT_EQ(press_key(key), KeyResponse::Used);
    // The payout must fall between 25 and 75 coins, and the message shows that same amount.
    const std::uint32_t paid = coins() - 500u;
    EXPECT_GE(paid, 25u);
    EXPECT_LE(paid, 75u);
    EXPECT_EQ(latest_message(), fmt::format("ATM \u2014 +{}C", paid));
}

TEST_F(KeyInputTest, UndoAndRedoOfADoublePlayGiveBackAndSpendTheTokenAgain) {
    const Path chain = visible_chain(1);
    select(chain);
    const std::uint32_t held = tokens(TokenKind::DoublePlay);
    // The fixture must start the game holding a Double Play token; here its key is Digit2.
    ASSERT_GT(held, 0u);
    press_key(KeyCode::Digit2);
    EXPECT_EQ(latest_message(), "Double Play");
    EXPECT_EQ(content().world.borrow()->extra_plays(chain[0]), 1u);
    EXPECT_EQ(tokens(TokenKind::DoublePlay), held - 1);

    // Undo clears the cell's extra play and gives the token back.
    press_key(KeyCode::KeyZ, false, true);
    EXPECT_EQ(content().world.borrow()->extra_plays(chain[0]), 0u);
    EXPECT_EQ(tokens(TokenKind::DoublePlay), held);
    EXPECT_EQ(log_size(), 0u);

    press_key(KeyCode::KeyZ, true, true);
    EXPECT_EQ(content().world.borrow()->extra_plays(chain[0]), 1u);
    EXPECT_EQ(tokens(TokenKind::DoublePlay), held - 1);
    EXPECT_EQ(log_size(), 1u);
}

// With the board focused, Ctrl+Z travels as the edit.undo command (the chord a menu would
// also take) and still reaches the game's history.
TEST_F(KeyInputTest, ControlZReachesTheGameThroughTheFocusedBoard) {
    const Path chain = visible_chain(3);
    drag(chain);
    ASSERT_EQ(content().selection.borrow()->path, chain);
    ASSERT_TRUE(tree.focused());
    EXPECT_EQ(tree.get_view(*tree.focused())->type_name(), "SceneGraphView");
    // The drag leaves the board focused, so commands go to it, and undoing the selection empties
    // it.
    EXPECT_EQ(tree.command_target(), tree.focused());
    EXPECT_EQ(tree.dispatch_command(zelkor::canvas::command_ids::EDIT_UNDO),
              zelkor::canvas::EventResult::Handled);
    frame();
    EXPECT_TRUE(content().selection.borrow()->path.empty());
    EXPECT_EQ(tree.dispatch_command(zelkor::canvas::command_ids::EDIT_REDO),
              zelkor::canvas::EventResult::Handled);
    frame();
    EXPECT_EQ(content().selection.borrow()->path, chain);

    // The chord itself goes the same way.
    key(KeyCode::KeyZ, false, true);
    EXPECT_TRUE(content().selection.borrow()->path.empty());
}

}  // namespace
}  // namespace tessaglobe::app::testing
