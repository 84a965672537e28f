#include "game/tessaglobe_core/neighbor_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaglobe::core::detail {
namespace {

// The sweep must give exactly the lists of the all-pairs rule, on the boards the game uses and
// on tile scales and radii where the meeting corners are far apart, just apart or degenerate.
TEST(NeighborSearch, SweepEqualsAllPairs) {
    struct Case {
        std::size_t level;
        float radius;
        float tile_scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0, 1.0f, 1.0f},    {1, 1.0f, 1.0f},     {2, 1.0f, 1.0f},    {3, 1.0f, 1.0f},
        {4, 1.0f, 1.0f},    {6, 1.0f, 1.0f},     {8, 1.0f, 1.0f},    {10, 1.0f, 1.0f},
        {13, 1.0f, 1.0f},   {6, 2.0f, 1.0f},     {6, 1000.0f, 1.0f}, {5, 1.0f, 0.9f},
        {5, 1.0f, 0.9999f}, {5, 1.0f, 1.00005f}, {5, 1.0f, 1.5f},    {5, 1.0f, -1.0f},
        {4, -1.0f, 1.0f},   {4, 0.0f, 1.0f},     {4, nan, 1.0f},     {4, inf, 1.0f},
        {4, 1.0f, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " radius " << c.radius
                                        << " tile scale " << c.tile_scale);
        Tessaglobe board = Tessaglobe::generate(c.level, c.radius, c.tile_scale);
        std::vector<Cell> swept = board.cells;
        std::vector<Cell> all_pairs = board.cells;
        link_neighbors(swept, c.radius, NeighborSearch::Sweep);
        link_neighbors(all_pairs, c.radius, NeighborSearch::AllPairs);
        for (std::size_t i = 0; i < board.cells.size(); ++i) {
            ASSERT_EQ(swept[i].neighbors, all_pairs[i].neighbors) << "cell " << i;
            // generate() itself must use a search that agrees.
            ASSERT_EQ(board.cells[i].neighbors, all_pairs[i].neighbors) << "cell " << i;
        }
    }
}

// Adjacency needs two meeting corners, counted on the lower-indexed cell; one shared corner is
// not enough, and stale lists are replaced rather than extended.
TEST(NeighborSearch, TwoMeetingCornersMakeNeighbours) {
    auto square = [](float x0) {
        Cell cell;
        cell.center = {x0 + 0.5f, 0.5f, 0.0f};
        cell.corners = {
            {x0, 0.0f, 0.0f}, {x0 + 1.0f, 0.0f, 0.0f}, {x0 + 1.0f, 1.0f, 0.0f}, {x0, 1.0f, 0.0f}};
        return cell;
    };
    Cell touching_corner;  // meets cell 0 at the single corner (1, 1)
    touching_corner.center = {1.5f, 1.5f, 0.0f};
    touching_corner.corners = {{1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}};

    for (const NeighborSearch search : {NeighborSearch::AllPairs, NeighborSearch::Sweep}) {
        std::vector<Cell> cells = {square(0.0f), square(1.0f), touching_corner, square(5.0f)};
        cells[3].neighbors = {0};
        link_neighbors(cells, 1.0f, search);
        EXPECT_EQ(cells[0].neighbors, (std::vector<std::size_t>{1}));
        EXPECT_EQ(cells[1].neighbors, (std::vector<std::size_t>{0, 2}));
        EXPECT_EQ(cells[2].neighbors, (std::vector<std::size_t>{1}));
        EXPECT_TRUE(cells[3].neighbors.empty());
    }
}

}  // namespace
}  // namespace tessaglobe::core::detail
