/*
 * Drives commit_play and play_path on a real board whose first three neighbouring cells spell TAC.
 * A successful play locks tiles, records its path and empties the command history both ways, so
 * neither undo nor redo can reach across it; a refused play changes none of that. PlayPathTest
 * wraps play_path with a dictionary holding only CAT and with a fresh log, token tracker and
 * inventory, so each test can read the records the play left.
 */
#include "game/tessaglobe_app/rules/play_rules.h"

#include <gtest/gtest.h>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/selection.h"
#include "game/tessaglobe_app/rules/tests/rules_fixture.h"

namespace tessaglobe::app {
namespace {

using Chain = std::vector<std::size_t>;

struct PlayRulesTest : ::testing::Test {
    testing::RulesFixture f;
    CommandHistory history;
    zelkor::base::SharedCell<SelectionState> selection{SelectionState{}};
    // Three neighbouring cells from cell 0; SetUp spells TAC on them so a Reverse turns them into
    // CAT.
    Chain chain = testing::neighbour_chain(f.board, 3);

    void SetUp() override { f.spell(chain, U"TAC"); }
};

// After a play, undo can no longer rewrite the tiles it locked and refund their coins, and
// redo can no longer select them again for a second scoring.
TEST_F(PlayRulesTest, APlayClosesTheHistory) {
    ASSERT_TRUE(history.execute(std::make_unique<ReverseCommand>(f.world, f.game, chain)));
    selection.borrow_mut()->set_selection_ordered(chain);
    // The selection was changed directly above, so the command is pushed as already done rather
    // than run a second time.
    history.push_already_executed(std::make_unique<SelectionCommand>(chain, Chain{}, selection));
    ASSERT_TRUE(history.undo());  // the selection is taken back; a redo would bring it again
    ASSERT_EQ(f.read(chain), U"CAT");
    const std::uint32_t coins = f.coins();

    // The result converts to true on success and carries a refusal on failure.
    const auto collected = commit_play(*f.world.borrow_mut(), history, chain);
    ASSERT_TRUE(collected);
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());

    EXPECT_FALSE(history.redo());
    EXPECT_TRUE(selection.borrow()->path.empty());
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(f.read(chain), U"CAT");
    // Coins stay as they were, since the emptied history can no longer refund the Reverse's cost.
    EXPECT_EQ(f.coins(), coins);
    for (std::size_t cell : chain) EXPECT_TRUE(f.world.borrow()->is_locked(cell));
    EXPECT_EQ(f.world.borrow()->played_paths(), std::vector<Chain>{chain});
}

TEST_F(PlayRulesTest, ARefusedPlayScoresNothingAndKeepsTheHistory) {
    ASSERT_TRUE(history.execute(std::make_unique<ReverseCommand>(f.world, f.game, chain)));
    // Committing only the first cell locks it and empties the history, so the swap below becomes
    // the only undoable entry.
    ASSERT_TRUE(commit_play(*f.world.borrow_mut(), history, Chain{chain[0]}));
    ASSERT_TRUE(history.execute(
        std::make_unique<SwapEndsCommand>(f.world, f.game, Chain{chain[1], chain[2]})));

    // The locked first tile may not score a second time.
    const auto replay = commit_play(*f.world.borrow_mut(), history, chain);
    // The path holds the locked first cell, so the play is refused. The swap stays undoable at
    // depth 1, the other cells stay unlocked and no second path is recorded.
    ASSERT_FALSE(replay);
    EXPECT_EQ(replay.error(), PlayRefusal::LockedTile);
    EXPECT_EQ(history.undo_depth(), 1u);
    EXPECT_FALSE(f.world.borrow()->is_locked(chain[1]));
    EXPECT_EQ(f.world.borrow()->played_paths().size(), 1u);
}

// play_path on the rule book's records alone: what the player's play and a lesson's share.
struct PlayPathTest : PlayRulesTest {
    // The dictionary is built on first use from a list holding only CAT.
    words::LazyDictionary dictionary{[] { return words::Dictionary::load_from_bytes("CAT\n"); }};
    GameLog log;
    TokenBitTracker tracker;
    TokenInventory tokens;
    zelkor::base::Random rng = zelkor::base::Random::from_seed(3);

    std::expected<PlayOutcome, PlayFailure> play(const Chain& path, PlayedPath played) {
        auto world = f.world.borrow_mut();
        auto game = f.game.borrow_mut();
        // The world and game stay borrowed mutably for the whole play_path call.
        return play_path({*world, *game, history, log, tracker, tokens, dictionary, *f.letters},
                         path, PlayOptions{.rng = rng, .played_path = played});
    }
};

TEST_F(PlayPathTest, AWordScoresLocksEarnsAndClosesTheHistory) {
    // The middle tile owes one extra play. Below, the last tile joins the Fortune group with the
    // tracker already at 4, and this play earns an ATM token from that group.
    f.world.borrow_mut()->set_extra_plays(chain[1], 1);
    {
        auto world = f.world.borrow_mut();
        TileRecord record = world->tile(chain[2]);
        record.token_group = TokenGroup::Fortune;
        world->set_tile(chain[2], record);
    }
    tracker.progress[TokenGroup::Fortune] = 4;
    ASSERT_TRUE(history.execute(std::make_unique<ReverseCommand>(f.world, f.game, chain)));

    const auto played = play(chain, PlayedPath::Recorded);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->breakdown.word, "CAT");
    // The three coins are what the Reverse cost since the last play; the first log entry reports
    // the same action cost.
    EXPECT_EQ(played->coins_spent, 3u);
    EXPECT_EQ(played->path, chain);
    // The reversal moved the tile that owes a play to the middle and the Fortune tile first.
    EXPECT_EQ(played->locked, (Chain{chain[0], chain[2]}));
    ASSERT_EQ(played->tokens.size(), 1u);
    EXPECT_EQ(played->tokens[0].group, TokenGroup::Fortune);
    EXPECT_EQ(played->tokens[0].kind, TokenKind::Atm);
    EXPECT_EQ(played->messages, std::vector<std::string>{"Token earned: ATM!"});
    EXPECT_EQ(tokens.count(TokenKind::Atm), 1u);

    const auto game = f.game.borrow();
    EXPECT_EQ(game->score, played->breakdown.total);
    EXPECT_EQ(game->words_played, 1u);
    EXPECT_EQ(game->spent_since_last_play, 0u);
    // The word event comes first in the log; the second entry is not inspected here.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(std::get<WordEvent>(log.entries[0].event).action_cost, 3u);
    // As with commit_play, a successful play empties the undo history.
    EXPECT_FALSE(history.can_undo());
    EXPECT_EQ(f.world.borrow()->played_paths().size(), 1u);
}

TEST_F(PlayPathTest, ALessonsPlayLeavesThePlayedPaths) {
    f.spell(chain, U"CAT");
    // An unrecorded play still locks its tiles but adds nothing to played_paths.
    ASSERT_TRUE(play(chain, PlayedPath::Unrecorded));
    EXPECT_TRUE(f.world.borrow()->played_paths().empty());
    EXPECT_TRUE(f.world.borrow()->is_locked(chain[0]));
}

TEST_F(PlayPathTest, NoWordOrARefusedPathChangesNothing) {
    // "TAC" is not in the list.
    const auto not_a_word = play(chain, PlayedPath::Recorded);
    ASSERT_FALSE(not_a_word);
    // A word missing from the dictionary fails with no refusal reason, unlike the rule refusal
    // below.
    EXPECT_FALSE(not_a_word.error().refusal);

    f.spell(chain, U"CAT");
    f.world.borrow_mut()->lock(chain[1]);
    const auto refused = play(chain, PlayedPath::Recorded);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().refusal, PlayRefusal::LockedTile);

    // Neither failure scored, logged, locked the first cell or recorded a path.
    EXPECT_EQ(f.game.borrow()->score, 0u);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(f.world.borrow()->is_locked(chain[0]));
    EXPECT_TRUE(f.world.borrow()->played_paths().empty());
}

}  // namespace
}  // namespace tessaglobe::app
