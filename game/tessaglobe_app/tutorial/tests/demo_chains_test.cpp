/*
 * Tests the demo-chain builder that lays the tutorial's two walks across a board. The primary
 * chain starts at a cell that scores highest against the view direction, and the secondary chain
 * keeps to cells the primary leaves free. The lookups then turn lesson positions and neighbour
 * references into cell indices. Generated boards of levels 0 to 10 check sizes, adjacency,
 * uniqueness and disjointness. A small hand-made board pins down tie-breaking, and a crowded board
 * checks the neighbour keys when the secondary chain comes out short.
 */
#include "game/tessaglobe_app/tutorial/demo_chains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace tessaglobe::app {
namespace {

// Dot product of the cell centre with the view direction: the larger it is, the more directly the
// cell faces the home view.
float score(const core::Tessaglobe& board, std::size_t cell) {
    const auto& c = board.cells[cell].center;
    const auto d = TUTORIAL_VIEW_DIRECTION;
    return d.x * c.x + d.y * c.y + d.z * c.z;
}

bool is_neighbour(const core::Tessaglobe& board, std::size_t a, std::size_t b) {
    const auto& n = board.cells[a].neighbors;
    return std::find(n.begin(), n.end(), b) != n.end();
}

// A valid chain steps only between adjacent cells and never revisits one; chains of zero or one
// cell pass trivially.
void expect_path(const core::Tessaglobe& board, const std::vector<std::size_t>& chain) {
    for (std::size_t i = 1; i < chain.size(); ++i) {
        EXPECT_TRUE(is_neighbour(board, chain[i - 1], chain[i])) << "step " << i;
    }
    EXPECT_EQ(std::set<std::size_t>(chain.begin(), chain.end()).size(), chain.size());
}

// Every board the game offers (levels 4 to 10) holds both 20-cell chains, on disjoint cells,
// the first starting at the cell that faces the home view most directly; smaller boards still
// give valid paths. Random avoid lists check the second walk's rules on every level.
TEST(DemoChains, TwoTwentyCellChainsOnEveryBoard) {
    // A fixed seed keeps the random avoid lists, and so any failure, reproducible.
    std::mt19937_64 rng(20261214);
    for (std::size_t level = 0; level <= 10; ++level) {
        SCOPED_TRACE(level);
        const auto board = core::Tessaglobe::generate(level, 1.0f, 1.0f);
        const auto chains = DemoChains::build(board);
        expect_path(board, chains.primary_chain);
        expect_path(board, chains.secondary_chain);
        if (level >= 4) {
            EXPECT_EQ(chains.primary_chain.size(), 20u);
            EXPECT_EQ(chains.secondary_chain.size(), 20u);
        }
        float best = score(board, 0);
        for (std::size_t c = 0; c < board.cells.size(); ++c) best = std::max(best, score(board, c));
        // Exact float equality holds because the chain's first cell is scored by the same function
        // that found the maximum.
        EXPECT_EQ(score(board, chains.primary_chain.at(0)), best);
        for (std::size_t cell : chains.secondary_chain) {
            EXPECT_EQ(std::count(chains.primary_chain.begin(), chains.primary_chain.end(), cell),
                      0);
        }
        for (int seed = 0; seed < 20; ++seed) {
            std::vector<std::size_t> avoid;
            for (std::size_t c = 0; c < board.cells.size(); ++c) {
                // Roughly a third of the cells are avoided in each trial.
                if (rng() % 3 == 0) avoid.push_back(c);
            }
            const auto chain = second_chain(board, 20, avoid);
            expect_path(board, chain);
            for (std::size_t cell : chain) {
                EXPECT_EQ(std::count(avoid.begin(), avoid.end(), cell), 0);
            }
            // Unless every cell is avoided, the walk must find at least its starting cell.
            if (avoid.size() < board.cells.size()) {
                EXPECT_FALSE(chain.empty());
            }
        }
    }
}

TEST(DemoChains, EmptyRequestsAndFullyAvoidedBoards) {
    const auto board = core::Tessaglobe::generate(2, 1.0f, 1.0f);
    // A zero length and an empty board each give an empty chain rather than an error.
    EXPECT_TRUE(front_facing_chain(board, 0).empty());
    EXPECT_TRUE(front_facing_chain(core::Tessaglobe{}, 20).empty());
    std::vector<std::size_t> all(board.cells.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    EXPECT_TRUE(second_chain(board, 20, all).empty());
}

// A hand-made board: a line 0-1-2-3 where cells 1 and 2 tie, plus a dead end.
core::Tessaglobe line_board() {
    core::Tessaglobe board;
    // Cell 4 hangs off cell 1 only, so a walk entering it could go no further. Cell 3's only
    // neighbour is 2, so the line ends there.
    const core::Vec3 centers[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0.5f}, {0, 0, 0.9f}};
    const std::vector<std::size_t> neighbors[] = {{1}, {0, 2, 4}, {1, 3}, {2}, {1}};
    for (std::size_t i = 0; i < 5; ++i) {
        core::Cell cell;
        cell.index = i;
        cell.center = centers[i];
        cell.neighbors = neighbors[i];
        board.cells.push_back(cell);
    }
    return board;
}

TEST(DemoChains, TiesGoToTheLowerIndexAndTheEarlierNeighbour) {
    const auto board = line_board();
    // Start: 1 and 2 tie, 1 wins. From 1: 2 (score 1) beats 4 (0.9). From 2: 3. Then stuck.
    EXPECT_EQ(front_facing_chain(board, 10), (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(front_facing_chain(board, 2), (std::vector<std::size_t>{1, 2}));
    const std::size_t avoid[] = {1};
    // With cell 1 avoided, the best free start is 2. From 2 the only free neighbour is 3, whose
    // only neighbour is already taken, so the walk stops at two cells.
    EXPECT_EQ(second_chain(board, 10, avoid), (std::vector<std::size_t>{2, 3}));
}

TEST(DemoChains, PositionsAndReferencesResolve) {
    const auto board = core::Tessaglobe::generate(6, 1.0f, 1.0f);
    const auto chains = DemoChains::build(board);
    // Position 12 is secondary position 2. Position 30 lies past the 10 + 20 addressable positions
    // and resolves to nothing.
    EXPECT_EQ(chains.resolve_position(9), chains.primary_chain[9]);
    EXPECT_EQ(chains.resolve_position(12), chains.secondary_chain[2]);
    EXPECT_EQ(chains.resolve_position(30), std::nullopt);
    EXPECT_EQ(chains.resolve_cell_ref(CellRef::chain(12)), chains.secondary_chain[2]);
    EXPECT_EQ(chains.neighbor_map.size(), 30u);  // keys 0-9 primary, 10-29 secondary
    const auto fifth = board.sorted_neighbors(chains.primary_chain[5]);
    // k runs past the largest neighbour count, so both valid and out-of-range neighbour numbers
    // are checked.
    for (std::uint32_t k = 0; k < 7; ++k) {
        const auto cell = chains.resolve_cell_ref(CellRef::neighbor_of(5, k));
        if (k < fifth.size()) {
            EXPECT_EQ(cell, fifth[k]);
        } else {
            EXPECT_EQ(cell, std::nullopt) << k;  // a pentagon has no neighbour 5, none has 6
        }
    }
    // The unresolvable position 40 is dropped, and the remaining cells keep their order.
    const std::uint32_t positions[] = {3, 40, 4};
    EXPECT_EQ(chains.resolve_positions(positions),
              (std::vector<std::size_t>{chains.primary_chain[3], chains.primary_chain[4]}));
}

// With a short secondary chain the primary chain's later neighbour lists stay reachable.
TEST(DemoChains, ShortSecondaryChainLeavesPrimaryKeys) {
    // Every cell except three is avoided, so the secondary walk can reach at most three cells.
    const auto board = core::Tessaglobe::generate(1, 1.0f, 1.0f);
    const auto primary = front_facing_chain(board, 15);
    std::vector<std::size_t> avoid = primary;
    for (std::size_t c = 0; c < board.cells.size(); ++c) {
        // Stops adding once exactly three cells remain free.
        if (std::count(avoid.begin(), avoid.end(), c) == 0 &&
            avoid.size() < board.cells.size() - 3) {
            avoid.push_back(c);
        }
    }
    const auto chains = DemoChains::from_chains(board, primary, second_chain(board, 20, avoid));
    ASSERT_LE(chains.secondary_chain.size(), 3u);
    ASSERT_EQ(chains.primary_chain.size(), 15u);
    // Chain position 14 would address secondary cell 4, which does not exist. Yet the neighbour
    // reference with position 14 is expected to resolve around primary cell 14.
    EXPECT_EQ(chains.resolve_cell_ref(CellRef::neighbor_of(14, 0)),
              board.sorted_neighbors(chains.primary_chain[14])[0]);
    EXPECT_EQ(chains.resolve_position(14), std::nullopt);
}

}  // namespace
}  // namespace tessaglobe::app
