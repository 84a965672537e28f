/*
 * Checks the token commands against a fixture world and a lock-down token inventory: Magic Swap,
 * Double Play, Triple Play and ATM. Execute does not spend the token. The tests spend it by hand
 * after a successful execute or redo, as the token key does, and each undo gives a token back. The
 * tile commands refuse locked tiles with a validation failure and leave the world untouched.
 */
#include "game/tessaglobe_app/rules/token_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/tests/rules_fixture.h"

namespace tessaglobe::app {
namespace {

using zelkor::canvas::UndoCommandResult;
using Chain = std::vector<std::size_t>;

struct TokenCommandsTest : ::testing::Test {
    testing::RulesFixture f;
    SharedInventory inventory{TokenInventory::new_for_lock_down()};
    CommandHistory history;

    std::uint32_t tokens(TokenKind kind) const { return inventory.borrow()->count(kind); }
    // What the token key does after a successful execute or redo.
    void spend(TokenKind kind) { inventory.borrow_mut()->spend_token(kind); }
};

TEST_F(TokenCommandsTest, MagicSwapExchangesOnlyTheEndLettersForFree) {
    const auto chain = testing::neighbour_chain(f.board, 3);
    f.spell(chain, U"XYZ");
    // The first cell gets a group, one extra play and a lowered height, so the test can show that
    // the swap moves only the letter.
    f.world.borrow_mut()->set_tile(
        chain[0], TileRecord{TilePayload::letter(U'X'), TokenGroup::Tactical, 1, -0.025f});
    auto command = std::make_unique<MagicSwapCommand>(f.world, inventory, chain);
    EXPECT_EQ(command->description(), "Magic Swap");
    EXPECT_EQ(command->debug_string(), "MagicSwapCommand { selection_len: 3 }");
    ASSERT_TRUE(history.execute(std::move(command)));
    spend(TokenKind::MagicSwap);
    EXPECT_EQ(f.read(chain), U"ZYX");
    // No coins are charged, so the balance is still the starting 500.
    EXPECT_EQ(f.coins(), 500u);
    // Group, extra plays and height stay on the first cell.
    EXPECT_EQ(f.world.borrow()->tile(chain[0]),
              (TileRecord{TilePayload::letter(U'Z'), TokenGroup::Tactical, 1, -0.025f}));

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.read(chain), U"XYZ");
    // The manual spend took one token and undo adds it back, leaving 2.
    EXPECT_EQ(tokens(TokenKind::MagicSwap), 2u);

    // A redo spends the token again, so the inventory is as the first use left it.
    ASSERT_TRUE(history.redo());
    spend(TokenKind::MagicSwap);
    EXPECT_EQ(f.read(chain), U"ZYX");
    EXPECT_EQ(tokens(TokenKind::MagicSwap), 1u);
}

TEST_F(TokenCommandsTest, MagicSwapRefusesALockedTile) {
    const auto chain = testing::neighbour_chain(f.board, 3);
    f.spell(chain, U"XYZ");
    // Playing the middle cell locks it, and a single locked cell anywhere in the selection refuses
    // the whole swap.
    ASSERT_TRUE(f.world.borrow_mut()->apply_play(Chain{chain[1]}));
    MagicSwapCommand command(f.world, inventory, chain);
    EXPECT_EQ(command.execute(),
              UndoCommandResult::validation_failed("Selection contains locked tiles"));
    EXPECT_EQ(f.read(chain), U"XYZ");
}

TEST_F(TokenCommandsTest, ExtraPlaysAreSetOutrightAndUndoneWithTheirToken) {
    struct Case {
        TokenKind kind;
        std::uint8_t before_plays;
        float before_height;
        std::uint8_t plays;
        float height;
    };
    // The count is set outright, not added: Double Play gives 1 and Triple Play gives 2 whatever
    // was there before. Height follows the count at -0.025 per extra play, so 1 gives -0.025 and 2
    // gives -0.05.
    const Case cases[] = {
        {TokenKind::DoublePlay, 0, 0.0f, 1, -0.025f},
        {TokenKind::DoublePlay, 2, -0.05f, 1, -0.025f},
        {TokenKind::TriplePlay, 0, 0.0f, 2, -0.05f},
        {TokenKind::TriplePlay, 1, -0.025f, 2, -0.05f},
    };
    const std::size_t cell = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(display_name(c.kind));
        {
            auto w = f.world.borrow_mut();
            w->set_extra_plays(cell, c.before_plays);
            w->set_height(cell, c.before_height);
        }
        std::unique_ptr<ExtraPlayCommand> command;
        if (c.kind == TokenKind::DoublePlay) {
            command = std::make_unique<DoublePlayCommand>(f.world, inventory, cell);
        } else {
            command = std::make_unique<TriplePlayCommand>(f.world, inventory, cell);
        }
        EXPECT_EQ(command->description(), display_name(c.kind));
        const auto before_tokens = tokens(c.kind);
        ASSERT_TRUE(command->execute().is_success());
        EXPECT_EQ(f.world.borrow()->extra_plays(cell), c.plays);
        EXPECT_FLOAT_EQ(f.world.borrow()->height(cell), c.height);
        ASSERT_TRUE(command->undo().is_success());
        EXPECT_EQ(f.world.borrow()->extra_plays(cell), c.before_plays);
        EXPECT_FLOAT_EQ(f.world.borrow()->height(cell), c.before_height);
        // Undo restores the previous count and height and adds a token even though execute took
        // none, so each case leaves one more.
        EXPECT_EQ(tokens(c.kind), before_tokens + 1);
    }
    EXPECT_EQ(DoublePlayCommand(f.world, inventory, 6).debug_string(),
              "DoublePlayCommand { target_cell: 6 }");
    EXPECT_EQ(TriplePlayCommand(f.world, inventory, 9).debug_string(),
              "TriplePlayCommand { target_cell: 9 }");
}

TEST_F(TokenCommandsTest, ExtraPlayOnALockedTileIsRefused) {
    f.spell({8}, U"K");
    ASSERT_TRUE(f.world.borrow_mut()->apply_play(Chain{8}));
    for (bool triple : {false, true}) {
        std::unique_ptr<ExtraPlayCommand> command;
        if (triple) {
            command = std::make_unique<TriplePlayCommand>(f.world, inventory, 8);
        } else {
            command = std::make_unique<DoublePlayCommand>(f.world, inventory, 8);
        }
        EXPECT_EQ(command->execute(),
                  UndoCommandResult::validation_failed("Target tile is locked"));
        EXPECT_EQ(f.world.borrow()->extra_plays(8), 0);
        // The locked tile keeps a count of 0 and the 0.025 height that the play left it.
        EXPECT_EQ(f.world.borrow()->height(8), 0.025f);
    }
}

TEST_F(TokenCommandsTest, DoublePlayUndoRedoLeavesTheInventoryAsTheFirstUse) {
    f.spell({3}, U"E");
    ASSERT_TRUE(history.execute(std::make_unique<DoublePlayCommand>(f.world, inventory, 3)));
    spend(TokenKind::DoublePlay);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.world.borrow()->extra_plays(3), 0);
    // The spend lowered the count and undo put it back to 2; redo plus its spend leaves 1.
    EXPECT_EQ(tokens(TokenKind::DoublePlay), 2u);
    ASSERT_TRUE(history.redo());
    spend(TokenKind::DoublePlay);
    EXPECT_EQ(f.world.borrow()->extra_plays(3), 1);
    EXPECT_EQ(tokens(TokenKind::DoublePlay), 1u);
}

TEST_F(TokenCommandsTest, AtmPaysAFixedAmountAndTakesItBackOnlyWhenHeld) {
    auto rng = zelkor::base::Random::from_seed(3);
    // Each ATM draws its amount once, at construction, from the given random source; all 500 draws
    // stay within 25 to 75.
    for (int i = 0; i < 500; ++i) {
        const AtmCommand atm(f.game, inventory, rng);
        ASSERT_GE(atm.amount(), 25u);
        ASSERT_LE(atm.amount(), 75u);
    }
    AtmCommand atm(f.game, inventory, f.rng);
    const std::uint32_t amount = atm.amount();
    EXPECT_EQ(atm.description(), "ATM");
    EXPECT_EQ(atm.debug_string(), fmt::format("AtmCommand {{ amount: {} }}", amount));
    ASSERT_TRUE(atm.execute().is_success());
    EXPECT_EQ(f.coins(), 500 + amount);
    ASSERT_TRUE(atm.undo().is_success());
    EXPECT_EQ(f.coins(), 500u);
    EXPECT_EQ(tokens(TokenKind::Atm), 2u);

    // Running execute again pays the same amount drawn at construction.
    ASSERT_TRUE(atm.execute().is_success());  // a redo pays the same amount
    EXPECT_EQ(f.coins(), 500 + amount);
    // With fewer coins than the amount held, undo still succeeds but takes nothing back, and the
    // token still returns, making 3.
    f.set_coins(amount - 1);
    ASSERT_TRUE(atm.undo().is_success());
    EXPECT_EQ(f.coins(), amount - 1);
    EXPECT_EQ(tokens(TokenKind::Atm), 3u);
}

TEST_F(TokenCommandsTest, AtmAmountsCoverTheWholeRange) {
    auto rng = zelkor::base::Random::from_seed(99);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 3000; ++i) seen.insert(AtmCommand(f.game, inventory, rng).amount());
    // 25 to 75 inclusive is 51 values, and 3000 draws from seed 99 hit every one.
    EXPECT_EQ(seen.size(), 51u);
}

TEST(TokenCommandsDeathTest, MagicSwapOfNothingStops) {
    testing::RulesFixture f;
    SharedInventory inventory{TokenInventory::new_for_lock_down()};
    // An empty selection aborts at construction instead of producing a command.
    EXPECT_DEATH(MagicSwapCommand(f.world, inventory, {}), "Magic Swap needs a non-empty");
}

}  // namespace
}  // namespace tessaglobe::app
