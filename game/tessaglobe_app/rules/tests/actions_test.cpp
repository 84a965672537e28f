/*
 * Tests the five tile-action commands one by one. It checks their cost for each chain length, what
 * each does to the letters, how execute charges coins and adds to spent_since_last_play, and how
 * undo puts both back. Commands come from make and run either directly or through a
 * CommandHistory, which adds redo and drops any command whose execute is refused. Each case uses a
 * fresh RulesFixture holding 500 coins, spells letters onto a chain of neighbouring cells, and
 * reads them back in chain order with f.read.
 */
#include "game/tessaglobe_app/rules/actions.h"

#include <gtest/gtest.h>

#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/tests/rules_fixture.h"

namespace tessaglobe::app {
namespace {

using testing::RulesFixture;
using zelkor::canvas::UndoCommandResult;
using Chain = std::vector<std::size_t>;

// Maps an action kind to its concrete command; only Randomize also takes the random source and the
// letter supply. The final nullptr is reached only for a value outside the enum.
std::unique_ptr<TileActionCommand> make(WordActionKind kind, RulesFixture& f, Chain chain) {
    switch (kind) {
        case WordActionKind::SwapEnds:
            return std::make_unique<SwapEndsCommand>(f.world, f.game, std::move(chain));
        case WordActionKind::Reverse:
            return std::make_unique<ReverseCommand>(f.world, f.game, std::move(chain));
        case WordActionKind::CycleForward:
            return std::make_unique<CycleForwardCommand>(f.world, f.game, std::move(chain));
        case WordActionKind::CycleBackward:
            return std::make_unique<CycleBackwardCommand>(f.world, f.game, std::move(chain));
        case WordActionKind::Randomize:
            return std::make_unique<RandomizeCommand>(f.world, f.game, f.rng, f.letters,
                                                      std::move(chain));
    }
    return nullptr;
}

// All five kinds, in enum order.
constexpr WordActionKind ALL_ACTIONS[] = {WordActionKind::SwapEnds, WordActionKind::Reverse,
                                          WordActionKind::CycleForward,
                                          WordActionKind::CycleBackward, WordActionKind::Randomize};

TEST(ActionCost, ForChainsOfOneToSix) {
    struct Case {
        WordActionKind kind;
        std::array<std::uint32_t, 6> costs;
    };
    // The costs for one to six cells follow simple rules. Swap Ends is 2n − 3 from two cells on,
    // Reverse is n(n − 1)/2, both cycles are n − 1 and Randomize is 3n. For example, Reverse of
    // four cells is 4 × 3 / 2 = 6.
    const Case cases[] = {
        {WordActionKind::SwapEnds, {0, 1, 3, 5, 7, 9}},
        {WordActionKind::Reverse, {0, 1, 3, 6, 10, 15}},
        {WordActionKind::CycleForward, {0, 1, 2, 3, 4, 5}},
        {WordActionKind::CycleBackward, {0, 1, 2, 3, 4, 5}},
        {WordActionKind::Randomize, {3, 6, 9, 12, 15, 18}},
    };
    for (const auto& c : cases) {
        // An empty chain costs nothing for every kind, Randomize included.
        EXPECT_EQ(action_cost(c.kind, 0), 0u) << action_type_name(c.kind);
        for (std::size_t n = 1; n <= 6; ++n) {
            EXPECT_EQ(action_cost(c.kind, n), c.costs[n - 1]) << action_type_name(c.kind) << n;
            // The command charges the same cost that the captions show.
            RulesFixture f;
            const auto chain = testing::neighbour_chain(f.board, n);
            EXPECT_EQ(make(c.kind, f, chain)->cost(), c.costs[n - 1]);
        }
    }
}

TEST(TileActions, WorkedExampleOnXYZ) {
    struct Case {
        WordActionKind kind;
        std::u32string result;
        std::uint32_t cost;
        std::string description;
        std::string debug;
    };
    // On XYZ, Swap Ends and Reverse agree because three cells have a single middle. Cycle Forward
    // brings the last letter to the front (ZXY) and Cycle Backward sends the first letter to the
    // end (YZX).
    const Case cases[] = {
        {WordActionKind::SwapEnds, U"ZYX", 3, "Swap Ends",
         "SwapEndsCommand { selection_len: 3, cost: 3 }"},
        {WordActionKind::Reverse, U"ZYX", 3, "Reverse",
         "ReverseCommand { selection_len: 3, cost: 3 }"},
        {WordActionKind::CycleForward, U"ZXY", 2, "Cycle Forward",
         "CycleForwardCommand { selection_len: 3, cost: 2 }"},
        {WordActionKind::CycleBackward, U"YZX", 2, "Cycle Backward",
         "CycleBackwardCommand { selection_len: 3, cost: 2 }"},
        {WordActionKind::Randomize, U"", 9, "Randomize",
         "RandomizeCommand { selection_len: 3, cost: 9 }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        RulesFixture f;
        const auto chain = testing::neighbour_chain(f.board, 3);
        f.spell(chain, U"XYZ");
        // Presetting 4 shows that a charge adds onto what was already spent, and that undo
        // subtracts only its own cost.
        f.game.borrow_mut()->spent_since_last_play = 4;
        auto command = make(c.kind, f, chain);
        EXPECT_EQ(command->description(), c.description);
        EXPECT_EQ(command->summary(), c.description);
        EXPECT_EQ(command->debug_string(), c.debug);
        EXPECT_TRUE(command->execute().is_success());
        // Randomize draws random letters, so only their count is checked; the other four actions
        // have fixed results.
        if (!c.result.empty()) {
            EXPECT_EQ(f.read(chain), c.result);
        }
        EXPECT_EQ(f.read(chain).size(), 3u);
        EXPECT_EQ(f.coins(), 500 - c.cost);
        EXPECT_EQ(f.game.borrow()->spent_since_last_play, 4 + c.cost);

        // Undo restores the letters, refunds the full cost and takes it back off
        // spent_since_last_play.
        EXPECT_TRUE(command->undo().is_success());
        EXPECT_EQ(f.read(chain), U"XYZ");
        EXPECT_EQ(f.coins(), 500u);
        EXPECT_EQ(f.game.borrow()->spent_since_last_play, 4u);
    }
}

TEST(TileActions, TwoCellsAllExchangeTheRecordsForOneCoin) {
    for (WordActionKind kind : {WordActionKind::SwapEnds, WordActionKind::Reverse,
                                WordActionKind::CycleForward, WordActionKind::CycleBackward}) {
        RulesFixture f;
        const auto chain = testing::neighbour_chain(f.board, 2);
        f.spell(chain, U"AB");
        ASSERT_TRUE(make(kind, f, chain)->execute().is_success());
        // With two cells every reordering is the same exchange, and each costs the two-cell price
        // of 1 coin.
        EXPECT_EQ(f.read(chain), U"BA") << action_type_name(kind);
        EXPECT_EQ(f.coins(), 499u);
    }
}

TEST(TileActions, SwapEndsOfOneTileChangesNothingForFree) {
    RulesFixture f;
    f.spell({4}, U"Q");
    // A one-cell swap has no second end: it succeeds, changes nothing and costs 0.
    SwapEndsCommand command(f.world, f.game, {4});
    EXPECT_TRUE(command.execute().is_success());
    EXPECT_EQ(f.read({4}), U"Q");
    EXPECT_EQ(f.coins(), 500u);
}

// Locks stay with cells while everything else moves with the tile.
TEST(TileActions, MovedTilesCarryGroupExtraPlaysAndHeightButNotTheLock) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 4);
    f.spell(chain, U"ABCD");
    // A tile with a token group, two extra plays and a lowered height, so each field can be
    // followed when the tile moves.
    const TileRecord special{TilePayload::letter(U'A'), TokenGroup::Endurance, 2, -0.05f};
    f.world.borrow_mut()->set_tile(chain[0], special);
    ReverseCommand reverse(f.world, f.game, chain);
    ASSERT_TRUE(reverse.execute().is_success());
    auto w = f.world.borrow();
    // Reversing four cells moves the first tile, with all its fields, to the last cell; the first
    // cell receives D with default fields.
    EXPECT_EQ(w->tile(chain[3]), special);
    EXPECT_EQ(w->tile(chain[0]), (TileRecord{TilePayload::letter(U'D'), std::nullopt, 0, 0.0f}));
    for (std::size_t cell : chain) EXPECT_FALSE(w->is_locked(cell));
}

TEST(TileActions, RefusalsComeInOrderAndChangeNothing) {
    struct Case {
        std::string name;
        bool locked;
        std::uint32_t coins;
        std::optional<std::string> refusal;
    };
    // Reverse of four tiles costs 6.
    const Case cases[] = {
        {"locked and poor", true, 5, "Selection contains locked tiles"},
        {"locked", true, 500, "Selection contains locked tiles"},
        {"one coin short", false, 5, "Insufficient coins"},
        {"exactly the cost", false, 6, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesFixture f;
        const auto chain = testing::neighbour_chain(f.board, 4);
        f.spell(chain, U"ABCD");
        if (c.locked) {
            // Plays the third cell alone; the execute below then refuses the chain as locked.
            ASSERT_TRUE(f.world.borrow_mut()->apply_play(Chain{chain[2]}));
        }
        f.set_coins(c.coins);
        const auto result = ReverseCommand(f.world, f.game, chain).execute();
        if (c.refusal) {
            EXPECT_EQ(result, UndoCommandResult::validation_failed(*c.refusal));
            EXPECT_EQ(f.read(chain), U"ABCD");
            EXPECT_EQ(f.coins(), c.coins);
            // A refusal leaves spent_since_last_play at 0, so nothing is charged that would later
            // need refunding.
            EXPECT_EQ(f.game.borrow()->spent_since_last_play, 0u);
        } else {
            EXPECT_TRUE(result.is_success());
            EXPECT_EQ(f.read(chain), U"DCBA");
            EXPECT_EQ(f.coins(), 0u);
        }
    }
}

TEST(TileActions, EveryActionRefusesALockedTile) {
    for (WordActionKind kind : ALL_ACTIONS) {
        RulesFixture f;
        const auto chain = testing::neighbour_chain(f.board, 3);
        f.spell(chain, U"ABC");
        ASSERT_TRUE(f.world.borrow_mut()->apply_play(Chain{chain[1]}));
        CommandHistory history;
        // Going through the history shows that a refused command is not kept: the undo depth stays
        // 0.
        EXPECT_FALSE(history.execute(make(kind, f, chain))) << action_type_name(kind);
        EXPECT_EQ(f.read(chain), U"ABC");
        EXPECT_EQ(f.coins(), 500u);
        EXPECT_EQ(history.undo_depth(), 0u);
    }
}

TEST(TileActions, RandomizeRedoDrawsFreshLettersAndChargesAgain) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 6);
    f.spell(chain, U"AAAAAA");
    // Gives the first tile a group, an extra play and a height, so the test can see that Randomize
    // keeps them.
    f.world.borrow_mut()->set_tile(
        chain[0], TileRecord{TilePayload::letter(U'A'), TokenGroup::Fortune, 1, -0.025f});
    CommandHistory history;
    ASSERT_TRUE(history.execute(make(WordActionKind::Randomize, f, chain)));
    const auto first = f.read(chain);
    // Randomize of six cells costs 18, leaving 482.
    EXPECT_EQ(f.coins(), 482u);
    // Letters change, nothing else does.
    EXPECT_EQ(f.world.borrow()->token_group(chain[0]), TokenGroup::Fortune);
    EXPECT_EQ(f.world.borrow()->extra_plays(chain[0]), 1);
    EXPECT_EQ(f.world.borrow()->height(chain[0]), -0.025f);

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.read(chain), U"AAAAAA");
    EXPECT_EQ(f.coins(), 500u);
    // Redo runs execute again, so it draws new letters and charges again; it does not restore the
    // first draw.
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(f.coins(), 482u);
    EXPECT_NE(f.read(chain), first);  // six fresh draws; equal by chance once in millions
}

TEST(TileActions, CycleForwardThenBackwardRestoresForTwiceNMinusOne) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 5);
    f.spell(chain, U"HELLO");
    CommandHistory history;
    ASSERT_TRUE(history.execute(make(WordActionKind::CycleForward, f, chain)));
    // Cycle Forward moves the last letter to the front, so HELLO becomes OHELL.
    EXPECT_EQ(f.read(chain), U"OHELL");
    ASSERT_TRUE(history.execute(make(WordActionKind::CycleBackward, f, chain)));
    EXPECT_EQ(f.read(chain), U"HELLO");
    // Each cycle of five cells costs n − 1 = 4, so the round trip costs 2(n − 1) = 8.
    EXPECT_EQ(f.coins(), 500u - 8u);
}

TEST(TileActions, RedoAfterRefundReappliesTheChecks) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 3);
    f.spell(chain, U"ABC");
    CommandHistory history;
    ASSERT_TRUE(history.execute(make(WordActionKind::Reverse, f, chain)));
    ASSERT_TRUE(history.undo());
    // With 2 coins the 3-coin Reverse fails its checks again on redo.
    f.set_coins(2);
    EXPECT_FALSE(history.redo());  // now too poor: stays on the redo stack
    EXPECT_EQ(f.read(chain), U"ABC");
    f.set_coins(3);
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(f.read(chain), U"CBA");
    // Exactly 3 coins pass the check and are spent in full.
    EXPECT_EQ(f.coins(), 0u);
}

TEST(TileActions, UndoOfSpendingAfterAPlayStopsAtZero) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 3);
    f.spell(chain, U"ABC");
    ReverseCommand reverse(f.world, f.game, chain);
    ASSERT_TRUE(reverse.execute().is_success());
    // Sets the counter as if a play had reset it and one coin had been spent since. Undoing the
    // 3-coin Reverse then leaves 0 rather than wrapping the unsigned count.
    f.game.borrow_mut()->spent_since_last_play = 1;
    ASSERT_TRUE(reverse.undo().is_success());
    EXPECT_EQ(f.game.borrow()->spent_since_last_play, 0u);
}

TEST(TileActionsDeathTest, SwapEndsOfNothingStops) {
    RulesFixture f;
    // An empty chain stops the program when the command is built, before it ever runs.
    EXPECT_DEATH(SwapEndsCommand(f.world, f.game, {}), "Swap Ends needs a non-empty selection");
}

}  // namespace
}  // namespace tessaglobe::app
