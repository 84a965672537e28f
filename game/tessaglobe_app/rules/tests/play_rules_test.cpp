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
    Chain chain = testing::neighbour_chain(f.board, 3);

    void SetUp() override { f.spell(chain, U"TAC"); }
};

// After a play, undo can no longer rewrite the tiles it locked and refund their coins, and
// redo can no longer select them again for a second scoring.
TEST_F(PlayRulesTest, APlayClosesTheHistory) {
    ASSERT_TRUE(history.execute(std::make_unique<ReverseCommand>(f.world, f.game, chain)));
    selection.borrow_mut()->set_selection_ordered(chain);
    history.push_already_executed(std::make_unique<SelectionCommand>(chain, Chain{}, selection));
    ASSERT_TRUE(history.undo());  // the selection is taken back; a redo would bring it again
    ASSERT_EQ(f.read(chain), U"CAT");
    const std::uint32_t coins = f.coins();

    const auto collected = commit_play(*f.world.borrow_mut(), history, chain);
    ASSERT_TRUE(collected);
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());

    EXPECT_FALSE(history.redo());
    EXPECT_TRUE(selection.borrow()->path.empty());
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(f.read(chain), U"CAT");
    EXPECT_EQ(f.coins(), coins);
    for (std::size_t cell : chain) EXPECT_TRUE(f.world.borrow()->is_locked(cell));
    EXPECT_EQ(f.world.borrow()->played_paths(), std::vector<Chain>{chain});
}

TEST_F(PlayRulesTest, ARefusedPlayScoresNothingAndKeepsTheHistory) {
    ASSERT_TRUE(history.execute(std::make_unique<ReverseCommand>(f.world, f.game, chain)));
    ASSERT_TRUE(commit_play(*f.world.borrow_mut(), history, Chain{chain[0]}));
    ASSERT_TRUE(history.execute(
        std::make_unique<SwapEndsCommand>(f.world, f.game, Chain{chain[1], chain[2]})));

    // The locked first tile may not score a second time.
    const auto replay = commit_play(*f.world.borrow_mut(), history, chain);
    ASSERT_FALSE(replay);
    EXPECT_EQ(replay.error(), PlayRefusal::LockedTile);
    EXPECT_EQ(history.undo_depth(), 1u);
    EXPECT_FALSE(f.world.borrow()->is_locked(chain[1]));
    EXPECT_EQ(f.world.borrow()->played_paths().size(), 1u);
}

}  // namespace
}  // namespace tessaglobe::app
