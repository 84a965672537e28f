#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/tessaglobe_core/math.h"
#include "game/tessaglobe_core/tessaglobe.h"

namespace tessaglobe::core {
namespace {

using Indices = std::vector<std::size_t>;

// The start-up board, built once: every query here only reads it.
class BoardQueries : public testing::Test {
protected:
    static void SetUpTestSuite() { board_ = new Tessaglobe(Tessaglobe::generate(6, 1.0f, 1.0f)); }
    static void TearDownTestSuite() {
        delete board_;
        board_ = nullptr;
    }
    static const Tessaglobe& board() { return *board_; }

private:
    static inline Tessaglobe* board_ = nullptr;
};

TEST_F(BoardQueries, BfsDistanceExamples) {
    struct Case {
        std::size_t from, to, distance;
    };
    const Case cases[] = {{0, 0, 0}, {0, 12, 1}, {12, 0, 1}, {0, 1, 7}, {0, 11, 21}, {11, 0, 21}};
    for (const Case& c : cases) {
        EXPECT_EQ(board().bfs_distance(c.from, c.to), c.distance) << c.from << " -> " << c.to;
    }
    std::size_t farthest = 0;
    for (std::size_t to = 0; to < board().cells.size(); ++to) {
        const auto d = board().bfs_distance(0, to);
        ASSERT_TRUE(d.has_value());
        farthest = std::max(farthest, *d);
    }
    EXPECT_EQ(farthest, 21u);
}

TEST_F(BoardQueries, BfsDistanceToCellsItCannotReach) {
    // An index past the board is never reached; the same index is 0 without any check.
    EXPECT_EQ(board().bfs_distance(0, 492), std::nullopt);
    EXPECT_EQ(board().bfs_distance(5000, 5000), 0u);

    // Shrunk tiles leave every cell alone.
    const Tessaglobe islands = Tessaglobe::generate(2, 1.0f, 0.9f);
    EXPECT_EQ(islands.bfs_distance(0, 12), std::nullopt);
    EXPECT_EQ(islands.bfs_distance(3, 3), 0u);
}

// Distances agree with the halo rings: a cell at distance d appears in halo(d) and nowhere else.
TEST_F(BoardQueries, HalosPartitionTheBoardByDistance) {
    for (const std::size_t center : {0u, 100u, 491u}) {
        std::set<std::size_t> seen;
        for (std::size_t d = 0;; ++d) {
            const Indices ring = board().halo(center, d);
            if (ring.empty()) break;
            for (const std::size_t c : ring) {
                EXPECT_TRUE(seen.insert(c).second) << "cell " << c << " in two rings";
                EXPECT_EQ(board().bfs_distance(center, c), d);
            }
        }
        EXPECT_EQ(seen.size(), board().cells.size());
    }
}

TEST_F(BoardQueries, HaloExamples) {
    EXPECT_EQ(board().halo(0, 0), (Indices{0}));
    EXPECT_EQ(board().halo(0, 1), (Indices{12, 18, 24, 30, 41}));
    const Indices second = board().halo(0, 2);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(Indices(second.begin(), second.begin() + 4), (Indices{13, 192, 207, 19}));
    for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(board().halo(0, k).size(), 5 * k);
    EXPECT_EQ(board().halo(0, 21), (Indices{11}));
    EXPECT_TRUE(board().halo(0, 22).empty());
    EXPECT_TRUE(board().halo(0, std::size_t(-1)).empty());
    EXPECT_EQ(board().halo(100, 1), (Indices{99, 101, 329, 335, 344, 352}));
    EXPECT_EQ(board().halo(100, 2).size(), 12u);
    // Distance 0 answers the centre alone, whatever it is.
    EXPECT_EQ(board().halo(9999, 0), (Indices{9999}));
}

TEST_F(BoardQueries, SortedNeighborsExamples) {
    EXPECT_EQ(board().sorted_neighbors(0), (Indices{24, 18, 12, 41, 30}));
    EXPECT_EQ(board().sorted_neighbors(12), (Indices{207, 13, 192, 41, 0, 18}));
    EXPECT_EQ(board().sorted_neighbors(100), (Indices{352, 344, 101, 329, 335, 99}));
}

// Every cell's sorted list is a permutation of its neighbours that runs counter-clockwise.
TEST_F(BoardQueries, SortedNeighborsRunCounterClockwise) {
    for (const Cell& cell : board().cells) {
        const Indices sorted = board().sorted_neighbors(cell.index);
        Indices same = sorted;
        std::sort(same.begin(), same.end());
        ASSERT_EQ(same, cell.neighbors);
        const math::TangentFrame frame = math::tangent_frame(cell.center);
        for (std::size_t k = 1; k < sorted.size(); ++k) {
            EXPECT_LT(math::angle_around(frame, cell.center, board().cells[sorted[k - 1]].center),
                      math::angle_around(frame, cell.center, board().cells[sorted[k]].center));
        }
    }
}

TEST_F(BoardQueries, GreatCircleThroughThePoles) {
    const Indices circle = board().great_circle(0, 1);
    ASSERT_EQ(circle.size(), 32u);
    EXPECT_EQ(circle[15], 0u);
    EXPECT_EQ(circle[22], 1u);
    for (const std::size_t c : circle) {
        EXPECT_LT(std::fabs(board().cells[c].center.z), 0.08f) << "cell " << c;
    }
    EXPECT_EQ(std::set<std::size_t>(circle.begin(), circle.end()).size(), circle.size());

    // Opposite cells and the same cell span no plane and fall back to the same circle.
    EXPECT_EQ(board().great_circle(0, 11), circle);
    EXPECT_EQ(board().great_circle(0, 0), circle);
}

// Whatever the pair, both cells lie on the circle, the start at angle 0 and the list runs once
// around it in angle order.
TEST_F(BoardQueries, GreatCircleHoldsBothEndsInOrder) {
    const std::pair<std::size_t, std::size_t> pairs[] = {{12, 300}, {100, 101}, {491, 5}, {7, 250}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(testing::Message() << a << " -> " << b);
        const Indices circle = board().great_circle(a, b);
        const auto at_a = std::find(circle.begin(), circle.end(), a);
        const auto at_b = std::find(circle.begin(), circle.end(), b);
        ASSERT_NE(at_a, circle.end());
        ASSERT_NE(at_b, circle.end());
        EXPECT_LT(at_a, at_b) << "b lies on the positive side";
        EXPECT_GT(circle.size(), 20u);
        EXPECT_LT(circle.size(), 60u);
    }
}

using BoardQueriesDeathTest = BoardQueries;

TEST_F(BoardQueriesDeathTest, CellsOutsideTheBoardStop) {
    EXPECT_DEATH(board().bfs_distance(492, 0),
                 "Tessaglobe::bfs_distance: cell 492 is outside the board of 492 cells");
    EXPECT_DEATH(board().great_circle(0, 492),
                 "Tessaglobe::great_circle: cell 492 is outside the board of 492 cells");
    EXPECT_DEATH(board().great_circle(600, 0),
                 "Tessaglobe::great_circle: cell 600 is outside the board");
    EXPECT_DEATH(board().halo(492, 1), "Tessaglobe::halo: cell 492 is outside the board");
    EXPECT_DEATH(board().sorted_neighbors(std::size_t(-1)),
                 "Tessaglobe::sorted_neighbors: cell 18446744073709551615 is outside the board");
    const Tessaglobe empty;
    EXPECT_DEATH(empty.sorted_neighbors(0),
                 "Tessaglobe::sorted_neighbors: cell 0 is outside the board of 0 cells");
}

// The board is plain data; a neighbour list edited to point off the board stops the queries
// instead of letting them read past the cells.
TEST_F(BoardQueriesDeathTest, BrokenNeighbourListsStop) {
    Tessaglobe broken = Tessaglobe::generate(1, 1.0f, 1.0f);
    broken.cells[0].neighbors.push_back(77);
    EXPECT_DEATH(broken.bfs_distance(0, 41), "cell 0 lists neighbour 77, outside the board");
    EXPECT_DEATH(broken.halo(0, 1), "Tessaglobe::halo: cell 0 lists neighbour 77");
    EXPECT_DEATH(broken.sorted_neighbors(0), "Tessaglobe::sorted_neighbors: cell 0 lists");
}

TEST_F(BoardQueriesDeathTest, NonFiniteCentresStopTheNeighbourSort) {
    Tessaglobe broken = Tessaglobe::generate(1, 1.0f, 1.0f);
    broken.cells[13].center = {NAN, NAN, NAN};
    EXPECT_DEATH(broken.sorted_neighbors(0), "sorted_neighbors: an angle is not a number");
}

}  // namespace
}  // namespace tessaglobe::core
