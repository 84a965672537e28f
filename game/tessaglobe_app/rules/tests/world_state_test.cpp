/*
 * Tests for the per-cell board state: a fresh board, the four-byte tile payload, random dealing of
 * letters and token groups, and selectability. They also cover tile copies and swaps that leave
 * locks in place, bounds checks, and the play step that raises, locks and collects tiles or
 * refuses a path whole. The later tests work through RulesFixture, whose world is a shared cell
 * borrowed for each batch of changes.
 */
#include "game/tessaglobe_app/rules/world_state.h"

#include <gtest/gtest.h>

#include "game/tessaglobe_app/rules/tests/rules_fixture.h"

namespace tessaglobe::app {
namespace {

using testing::RulesFixture;

TEST(WorldState, FreshStateHasEmptyFreeFlushTiles) {
    const WorldState world(492);
    ASSERT_EQ(world.cell_count(), 492u);
    for (std::size_t cell = 0; cell < 492; ++cell) {
        EXPECT_TRUE(world.letter(cell).is_empty());
        EXPECT_EQ(world.lock_state(cell), LockState::Free);
        EXPECT_EQ(world.height(cell), 0.0f);
        EXPECT_EQ(world.extra_plays(cell), 0);
        EXPECT_FALSE(world.token_group(cell));
        EXPECT_FALSE(world.is_selectable(cell));
    }
    EXPECT_TRUE(world.played_paths().empty());
}

TEST(WorldState, PayloadIsOneWordWithAnEmptyValueAboveUnicode) {
    static_assert(sizeof(TilePayload) == 4);
    // The empty marker is 0x110000, one past the largest Unicode code point 0x10FFFF. No real
    // letter can equal it, and the payload still fits one 32-bit word.
    EXPECT_EQ(TilePayload::empty().value, 0x110000u);
    EXPECT_EQ(TilePayload::letter(U'Q').as_letter(), U'Q');
    EXPECT_FALSE(TilePayload::empty().as_letter());
}

TEST(WorldState, PopulateDealsLettersAndSpreadsGroupsInRotation) {
    const auto board = core::Tessaglobe::generate(10, 1.0f, 1.0f);
    WorldState world(board.cells.size());
    // Seeded so the group count and rotation checks below see the same board on every run.
    auto rng = zelkor::base::Random::from_seed(2024);
    world.populate_random_letters(board.cells, words::LetterDistribution::english(), rng);

    std::vector<TokenGroup> groups;
    for (std::size_t cell = 0; cell < world.cell_count(); ++cell) {
        const auto letter = world.letter(cell).as_letter();
        ASSERT_TRUE(letter);
        EXPECT_GE(*letter, U'A');
        EXPECT_LE(*letter, U'Z');
        EXPECT_TRUE(world.is_selectable(cell));
        if (auto group = world.token_group(cell)) groups.push_back(*group);
    }
    // 1,212 cells at one in ten: mean 121, standard deviation about 10.
    EXPECT_GT(groups.size(), 70u);
    // The bounds sit roughly five or more standard deviations either side of the mean of 121.
    EXPECT_LT(groups.size(), 180u);
    for (std::size_t k = 0; k < groups.size(); ++k) {
        // Groups are handed out in turn in cell order, Tactical, Endurance, Fortune, whichever
        // cells get one. The k-th grouped cell gets group k mod 3.
        EXPECT_EQ(groups[k], static_cast<TokenGroup>(k % 3)) << k;
    }
}

TEST(WorldState, PopulateFromEntropyGivesDifferentBoards) {
    const auto board = core::Tessaglobe::generate(6, 1.0f, 1.0f);
    const auto letters = words::LetterDistribution::english();
    WorldState a(board.cells.size());
    WorldState b(board.cells.size());
    // With no generator passed, each world draws from its own entropy, so the two boards are
    // expected to differ in over 100 cells.
    a.populate_random_letters(board.cells, letters);
    b.populate_random_letters(board.cells, letters);
    std::size_t differing = 0;
    for (std::size_t cell = 0; cell < a.cell_count(); ++cell) {
        differing += a.letter(cell) != b.letter(cell) ? 1 : 0;
    }
    EXPECT_GT(differing, 100u);
}

TEST(WorldState, LetterDrawsFollowTheWeights) {
    const auto board = core::Tessaglobe::generate(10, 1.0f, 1.0f);
    const auto letters = words::LetterDistribution::english();
    auto rng = zelkor::base::Random::from_seed(5);
    std::size_t e_count = 0;
    std::size_t total = 0;
    // Twenty boards from one running generator pool over 24,000 draws, enough for E's share to
    // land within 0.01 of its weight.
    for (int round = 0; round < 20; ++round) {
        WorldState world(board.cells.size());
        world.populate_random_letters(board.cells, letters, rng);
        for (std::size_t cell = 0; cell < world.cell_count(); ++cell, ++total) {
            e_count += world.letter(cell) == TilePayload::letter(U'E') ? 1 : 0;
        }
    }
    EXPECT_NEAR(static_cast<double>(e_count) / static_cast<double>(total), 8.0 / 85.0, 0.01);
}

TEST(WorldState, LockedOrEmptyTilesAreNotSelectable) {
    RulesFixture f;
    auto w = f.world.borrow_mut();
    w->set_letter(3, TilePayload::letter(U'A'));
    EXPECT_TRUE(w->is_selectable(3));
    ASSERT_TRUE(w->apply_play(std::vector<std::size_t>{3}));
    EXPECT_TRUE(w->is_locked(3));
    EXPECT_FALSE(w->is_selectable(3));
    EXPECT_FALSE(w->is_selectable(4));  // free, no letter
}

TEST(WorldState, SetTileAndSwapTilesLeaveLockStates) {
    RulesFixture f;
    auto w = f.world.borrow_mut();
    w->set_letter(1, TilePayload::letter(U'L'));
    ASSERT_TRUE(w->apply_play(std::vector<std::size_t>{1}));
    const TileRecord record{TilePayload::letter(U'X'), TokenGroup::Fortune, 2, -0.05f};
    // The record carries a group, two owed plays and a lowered height, so the swap below must move
    // all of these, not only the letter.
    w->set_tile(2, record);
    w->swap_tiles(1, 2);
    EXPECT_EQ(w->tile(1), record);
    EXPECT_EQ(w->letter(2), TilePayload::letter(U'L'));
    // Locks stay with cells. Cell 1 was locked before the swap and still is, while cell 2, now
    // holding the L, stays free.
    EXPECT_TRUE(w->is_locked(1));
    EXPECT_FALSE(w->is_locked(2));
    w->set_tile(1, TileRecord{});
    // Writing a default record onto a locked cell clears its content but keeps the lock.
    EXPECT_TRUE(w->is_locked(1));
}

TEST(WorldStateDeathTest, CellOutsideTheBoardStops) {
    WorldState world(12);
    // The void cast discards the returned payload. Reads and writes both stop at index 12 of a
    // 12-cell board and beyond.
    EXPECT_DEATH((void)world.letter(12), "cell index must lie on the board");
    EXPECT_DEATH(world.set_height(99, 1.0f), "cell index must lie on the board");
}

// The play road's board side: tiles owing plays rise, the others lock and pay their group.
TEST(WorldStatePlay, LocksTilesCollectsGroupsAndRecordsThePath) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 3);
    f.spell(chain, U"CAT");
    {
        auto w = f.world.borrow_mut();
        // The middle tile owes two extra plays, so it locks only on the third play that includes
        // it.
        w->set_tile(chain[1],
                    TileRecord{TilePayload::letter(U'A'), TokenGroup::Endurance, 2, -0.05f});
        w->set_tile(chain[2], TileRecord{TilePayload::letter(U'T'), TokenGroup::Fortune, 0, 0});
    }
    // Each play raises the middle tile by 0.025, from -0.05 to -0.025, then 0, then 0.025, the
    // height a locked tile shows.
    const float expected_heights[] = {-0.025f, 0.0f, 0.025f};
    for (int play = 0; play < 3; ++play) {
        auto w = f.world.borrow_mut();
        // The first and last tiles locked on the first play; replay only the middle one.
        const std::vector<std::size_t> path =
            play == 0 ? chain : std::vector<std::size_t>{chain[1]};
        const auto collected = w->apply_play(path);
        ASSERT_TRUE(collected) << play;
        EXPECT_FLOAT_EQ(w->height(chain[1]), expected_heights[play]);
        if (play == 0) {
            // Only a tile that locked with a group pays. The middle tile's Endurance waits until
            // it locks.
            EXPECT_EQ(*collected, std::vector<TokenGroup>{TokenGroup::Fortune});
            EXPECT_TRUE(w->is_locked(chain[0]));
            EXPECT_EQ(w->height(chain[0]), 0.025f);
            EXPECT_EQ(w->token_group(chain[2]), TokenGroup::Fortune);  // stays on the tile
        } else if (play == 1) {
            EXPECT_TRUE(collected->empty());
        } else {
            EXPECT_EQ(*collected, std::vector<TokenGroup>{TokenGroup::Endurance});
            EXPECT_TRUE(w->is_locked(chain[1]));
        }
    }
    EXPECT_EQ(f.world.borrow()->played_paths().size(), 3u);
    EXPECT_EQ(f.world.borrow()->played_paths()[0], chain);
}

// A locked or empty cell never scores: the play is refused and nothing changes.
TEST(WorldStatePlay, RefusesLockedEmptyRepeatedAndEmptyPaths) {
    RulesFixture f;
    const auto chain = testing::neighbour_chain(f.board, 3);
    f.spell(chain, U"DOG");
    // Locking the first tile sets up the LockedTile case. It is also the one recorded path that
    // each refused case must leave as the only one.
    ASSERT_TRUE(f.world.borrow_mut()->apply_play(std::vector<std::size_t>{chain[0]}));
    f.world.borrow_mut()->set_letter(chain[2], TilePayload::empty());

    struct Case {
        std::vector<std::size_t> path;
        PlayRefusal refusal;
    };
    const Case cases[] = {
        {{}, PlayRefusal::EmptyPath},
        {{chain[1], chain[0]}, PlayRefusal::LockedTile},
        {{chain[1], chain[2]}, PlayRefusal::EmptyTile},
        {{chain[1], chain[1]}, PlayRefusal::RepeatedTile},
    };
    // Each path includes the free middle tile, which must come out untouched, so a refused play
    // changes nothing before it is rejected.
    for (const auto& c : cases) {
        auto w = f.world.borrow_mut();
        const auto before = w->tile(chain[1]);
        const auto result = w->apply_play(c.path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.refusal);
        EXPECT_EQ(w->tile(chain[1]), before);
        EXPECT_FALSE(w->is_locked(chain[1]));
        EXPECT_EQ(w->played_paths().size(), 1u);
    }
    EXPECT_EQ(describe(PlayRefusal::LockedTile), "Selection contains locked tiles");
}

}  // namespace
}  // namespace tessaglobe::app
