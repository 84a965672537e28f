/*
 * Checks that generate() keeps the board contract: the cell and triangle counts per level,
 * pentagons first, ascending and mutual neighbour lists, counter-clockwise corners, bit-identical
 * repeat runs, and geometry that scales with radius and tile scale. Each test builds its own
 * boards, so none depends on another. The last tests exercise the math ordering helpers that
 * generate() uses to sort corners, including the stops on NaN angles, and the stop on a level too
 * large to address.
 */
#include "game/tessaglobe_core/tessaglobe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/tessaglobe_core/icosphere.h"
#include "game/tessaglobe_core/math.h"

namespace tessaglobe::core {
namespace {

using Indices = std::vector<std::size_t>;

// The tolerance is absolute per component, so on the radius-2 and radius-3 boards below it leaves
// less room relative to the coordinates than on the unit board.
void expect_near(Vec3 actual, Vec3 expected, float tolerance = 0.000001f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(TessaglobeGenerate, CellAndTriangleCountsPerLevel) {
    // From 10(n + 1)^2 + 2: level 6 gives 10 * 49 + 2 = 492.
    const std::size_t expected[] = {12, 42, 92, 162, 252, 362, 492, 642, 812, 1002, 1212};
    for (std::size_t n = 0; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const Tessaglobe board = Tessaglobe::generate(n, 1.0f, 1.0f);
        ASSERT_EQ(board.cells.size(), expected[n]);
        EXPECT_EQ(detail::vertex_count(n), expected[n]);
        // Each level-n face splits into (n + 1)^2 triangles: level 1 gives 20 * 4 = 80.
        EXPECT_EQ(detail::subdivide_icosahedron(n).triangles.size(), 20 * (n + 1) * (n + 1));
        EXPECT_EQ(board.subdivisions, n);
        EXPECT_EQ(board.radius, 1.0f);
        EXPECT_EQ(board.tile_scale, 1.0f);
    }
}

// Shape invariants that must hold on every board: the first twelve cells and only they are
// pentagons, every index matches its slot, lists are ascending and mutual, and only the shared
// lattice edges make neighbours (so a neighbour's centre is about one cell spacing away).
TEST(TessaglobeGenerate, EveryLevelHasTheBoardShape) {
    for (const std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u}) {
        SCOPED_TRACE(n);
        const Tessaglobe board = Tessaglobe::generate(n, 1.0f, 1.0f);
        // One cell's share of the unit sphere is 4 pi / N; at level 6 that is 12.566371 / 492 ≈
        // 0.02554, so spacing ≈ 0.1598 and the bounds below allow neighbour centres about 0.08 to
        // 0.24 apart.
        const float spacing = std::sqrt(12.566371f / static_cast<float>(board.cells.size()));
        std::set<std::pair<std::size_t, std::size_t>> edges;
        for (std::size_t i = 0; i < board.cells.size(); ++i) {
            const Cell& cell = board.cells[i];
            const std::size_t sides = i < 12 ? 5 : 6;
            ASSERT_EQ(cell.index, i);
            EXPECT_EQ(cell.is_hexagon, i >= 12);
            ASSERT_EQ(cell.corners.size(), sides);
            // A cell with k sides meets exactly k others, one per shared edge.
            ASSERT_EQ(cell.neighbors.size(), sides) << "cell " << i;
            EXPECT_EQ(cell.height, 0.0f);
            EXPECT_NEAR(length(cell.center), 1.0f, 0.000001f);
            EXPECT_TRUE(std::is_sorted(cell.neighbors.begin(), cell.neighbors.end()));
            for (const std::size_t m : cell.neighbors) {
                ASSERT_LT(m, board.cells.size());
                EXPECT_NE(m, i);
                const Indices& back = board.cells[m].neighbors;
                // binary_search is only valid because the is_sorted check above holds for the
                // other cell's list too.
                EXPECT_TRUE(std::binary_search(back.begin(), back.end(), i))
                    << i << " lists " << m << " but not the other way round";
                const float d = length(board.cells[m].center - cell.center);
                EXPECT_GT(d, 0.5f * spacing);
                EXPECT_LT(d, 1.5f * spacing);
                // Storing the pair as (min, max) makes both directions count as one edge.
                edges.insert({std::min(i, m), std::max(i, m)});
            }
        }
        // Each lattice edge is one neighbour pair: 30(n + 1)^2 of them.
        EXPECT_EQ(edges.size(), 30 * (n + 1) * (n + 1));
    }
}

// Corners run counter-clockwise seen from outside: each consecutive pair of corner offsets turns
// the same way as the outward normal.
TEST(TessaglobeGenerate, CornersRunCounterClockwiseFromOutside) {
    for (const std::size_t n : {0u, 3u, 6u}) {
        const Tessaglobe board = Tessaglobe::generate(n, 1.0f, 1.0f);
        for (const Cell& cell : board.cells) {
            const std::size_t count = cell.corners.size();
            for (std::size_t k = 0; k < count; ++k) {
                const Vec3 p = cell.corners[k] - cell.center;
                const Vec3 q = cell.corners[(k + 1) % count] - cell.center;
                // A positive component of p × q along the outward centre means the turn from
                // corner k to k + 1 is counter-clockwise seen from outside.
                EXPECT_GT(dot(cross(p, q), cell.center), 0.0f)
                    << "level " << n << " cell " << cell.index << " corner " << k;
            }
        }
    }
}

TEST(TessaglobeGenerate, NeighbourExamples) {
    struct Case {
        std::size_t level;
        std::size_t cell;
        Indices neighbors;
    };
    const Case cases[] = {
        {0, 0, {1, 2, 3, 4, 5}},
        {0, 11, {6, 7, 8, 9, 10}},
        {1, 0, {12, 13, 14, 15, 16}},
        {2, 12, {0, 13, 14, 21, 72, 73}},
        {6, 0, {12, 18, 24, 30, 41}},
        {6, 12, {0, 13, 18, 41, 192, 207}},
        {6, 100, {99, 101, 329, 335, 344, 352}},
    };
    for (const Case& c : cases) {
        const Tessaglobe board = Tessaglobe::generate(c.level, 1.0f, 1.0f);
        EXPECT_EQ(board.cells[c.cell].neighbors, c.neighbors)
            << "level " << c.level << " cell " << c.cell;
    }
}

TEST(TessaglobeGenerate, StartUpBoardCoordinates) {
    const Tessaglobe board = Tessaglobe::generate(6, 1.0f, 1.0f);
    // 492 cells minus the 12 pentagons.
    EXPECT_EQ(std::count_if(board.cells.begin(), board.cells.end(),
                            [](const Cell& c) { return c.is_hexagon; }),
              480);
    expect_near(board.cells[0].center, {0.0f, 1.0f, 0.0f});
    expect_near(board.cells[11].center, {0.0f, -1.0f, 0.0f});
    expect_near(board.cells[12].center, {0.0486719f, 0.9875181f, 0.1497966f});
    expect_near(board.cells[41].center, {0.1575055f, 0.9875181f, 0.0f});
    expect_near(board.cells[192].center, {0.2070952f, 0.9666811f, 0.1504635f});

    const std::vector<Vec3>& corners = board.cells[0].corners;
    // All five corners of the pole pentagon lie at one height, below 1 because centroids are plain
    // averages and stay inside the sphere.
    for (const Vec3& corner : corners) EXPECT_NEAR(corner.y, 0.9916787f, 0.000001f);
    expect_near(corners[0], {-0.0262509f, 0.9916787f, -0.0807920f});
    expect_near(corners[1], {-0.0849497f, 0.9916787f, 0.0f});
}

// Every base vertex is a pentagon at every level, at its fixed place.
TEST(TessaglobeGenerate, PentagonsAreTheBaseVertices) {
    const Tessaglobe level0 = Tessaglobe::generate(0, 1.0f, 1.0f);
    for (const std::size_t n : {1u, 4u, 9u}) {
        // Radius 3 here, so the level-0 unit centres are scaled by 3 before comparing.
        const Tessaglobe board = Tessaglobe::generate(n, 3.0f, 1.0f);
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_FALSE(board.cells[i].is_hexagon);
            expect_near(board.cells[i].center, level0.cells[i].center * 3.0f);
        }
    }
}

// Exact equality, not expect_near: repeat runs must agree bit for bit, since saved selections and
// tutorials name cells by index.
TEST(TessaglobeGenerate, GenerationIsDeterministic) {
    const Tessaglobe a = Tessaglobe::generate(7, 1.0f, 1.0f);
    const Tessaglobe b = Tessaglobe::generate(7, 1.0f, 1.0f);
    ASSERT_EQ(a.cells.size(), b.cells.size());
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        EXPECT_EQ(a.cells[i].center, b.cells[i].center);
        EXPECT_EQ(a.cells[i].corners, b.cells[i].corners);
        EXPECT_EQ(a.cells[i].neighbors, b.cells[i].neighbors);
    }
}

TEST(TessaglobeGenerate, RadiusScalesGeometryAndTolerance) {
    const Tessaglobe unit = Tessaglobe::generate(6, 1.0f, 1.0f);
    const Tessaglobe doubled = Tessaglobe::generate(6, 2.0f, 1.0f);
    EXPECT_EQ(doubled.radius, 2.0f);
    for (std::size_t i = 0; i < unit.cells.size(); ++i) {
        expect_near(doubled.cells[i].center, unit.cells[i].center * 2.0f);
        for (std::size_t k = 0; k < unit.cells[i].corners.size(); ++k) {
            expect_near(doubled.cells[i].corners[k], unit.cells[i].corners[k] * 2.0f);
        }
        // The lists stay identical because the meeting tolerance grows with the radius along with
        // the corners.
        EXPECT_EQ(doubled.cells[i].neighbors, unit.cells[i].neighbors);
    }
}

// Shrunk tiles no longer share corners, so nothing is adjacent; the corners sit at the scaled
// distance from their own vertex.
TEST(TessaglobeGenerate, ShrunkTilesHaveNoNeighbours) {
    const Tessaglobe full = Tessaglobe::generate(6, 1.0f, 1.0f);
    const Tessaglobe shrunk = Tessaglobe::generate(6, 1.0f, 0.9f);
    EXPECT_EQ(shrunk.tile_scale, 0.9f);
    for (std::size_t i = 0; i < shrunk.cells.size(); ++i) {
        const Cell& cell = shrunk.cells[i];
        EXPECT_TRUE(cell.neighbors.empty()) << "cell " << i;
        EXPECT_EQ(cell.is_hexagon, i >= 12);
        // Equals generate()'s ((g - v) * 0.9 + v) * radius, since with tile scale 1 the full
        // corner is g * radius and the centre is v * radius.
        const Vec3 expected =
            (full.cells[i].corners[0] - full.cells[i].center) * 0.9f + full.cells[i].center;
        expect_near(cell.corners[0], expected);
    }
}

TEST(OrderPointsAroundNormal, SortsCounterClockwiseAndKeepsTies) {
    // Seen from +z the counter-clockwise order from just after -x is: -y, +x, +y, -x.
    const Vec3 normal{0.0f, 0.0f, 1.0f};
    const std::vector<Vec3> points = {
        {0.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 1.0f}};
    const math::TangentFrame frame = math::tangent_frame(normal);
    std::vector<float> angles;
    for (const Vec3& p : points) angles.push_back(math::angle_around(frame, normal, p));
    const std::vector<Vec3> ordered = math::order_points_around_normal(normal, points);
    ASSERT_EQ(ordered.size(), 4u);
    for (std::size_t k = 1; k < ordered.size(); ++k) {
        EXPECT_LT(math::angle_around(frame, normal, ordered[k - 1]),
                  math::angle_around(frame, normal, ordered[k]));
        // Counter-clockwise seen from outside along the normal.
        EXPECT_GT(dot(cross(ordered[k - 1], ordered[k]), normal), 0.0f);
    }

    // Points at the same angle (the same direction, different distances) keep their order.
    const std::vector<Vec3> ties = {
        {2.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 1.0f}};
    const std::vector<Vec3> tied = math::order_points_around_normal(normal, ties);
    // The three +x points share angle 0 and keep their input order (0, 2, 3); the +y point at a
    // larger angle comes last.
    const std::vector<Vec3> expected = {ties[0], ties[2], ties[3], ties[1]};
    EXPECT_EQ(tied, expected);
}

// Near the y axis the frame switches its reference to x, so directions along y still get a
// proper frame rather than a degenerate one.
TEST(OrderPointsAroundNormal, FrameAlongYUsesTheXReference) {
    // Covers exactly +y, a non-unit -y, a direction close to y, and the x axis.
    for (const Vec3 direction : {Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.0f, -5.0f, 0.0f},
                                 Vec3{0.1f, 0.995f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}}) {
        const math::TangentFrame frame = math::tangent_frame(direction);
        EXPECT_NEAR(length(frame.u), 1.0f, 1e-6f);
        EXPECT_NEAR(length(frame.w), 1.0f, 1e-6f);
        EXPECT_NEAR(dot(frame.u, frame.normal), 0.0f, 1e-6f);
        EXPECT_NEAR(dot(frame.w, frame.normal), 0.0f, 1e-6f);
        EXPECT_NEAR(dot(frame.u, frame.w), 0.0f, 1e-6f);
    }
}

TEST(OrderPointsAroundNormalDeathTest, ZeroNormalStops) {
    const std::vector<Vec3> points = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    // A zero normal gives no frame, so the angles come out NaN and the ordering stops.
    EXPECT_DEATH(math::order_points_around_normal({0.0f, 0.0f, 0.0f}, points),
                 "order_points_around_normal: an angle is not a number");
}

TEST(OrderPointsAroundNormalDeathTest, NonFinitePointStops) {
    const std::vector<Vec3> points = {{1.0f, 0.0f, 0.0f}, {NAN, 1.0f, 0.0f}};
    EXPECT_DEATH(math::order_points_around_normal({0.0f, 0.0f, 1.0f}, points),
                 "an angle is not a number");
}

TEST(TessaglobeGenerateDeathTest, LevelBeyondAddressableCellsStops) {
    // At level 2^33 the count 10(2^33 + 1)^2 + 2 exceeds 2^66, far beyond a 64-bit size_t, so
    // generate() stops before allocating.
    EXPECT_DEATH(Tessaglobe::generate(std::size_t{1} << 33, 1.0f, 1.0f),
                 "level 8589934592 has more cells than memory can address");
}

}  // namespace
}  // namespace tessaglobe::core
