/*
 * Tests the cylinders that join consecutive cells of a selection path or a played word on a small
 * board generated with parameter 2. Each fixture gets a fresh world, scene, six-sided unit
 * cylinder mesh and default material. chain builds paths by stepping to each cell's first
 * neighbour. tile_top gives a flush tile's top as 0.2 of the centre-to-corner distance divided by
 * the radius.
 */
#include "game/tessaglobe_app/board3d/connectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/tessaglobe_app/board3d/scene_vec.h"

namespace tessaglobe::app {
namespace {

using Path = std::vector<std::size_t>;

struct ConnectorsTest : ::testing::Test {
    core::Tessaglobe board = core::Tessaglobe::generate(2, 1.0f, 1.0f);
    WorldState world{board.cells.size()};
    SceneGraph scene;
    zelkor::scene3d::SharedMesh mesh =
        std::make_shared<const Mesh>(zelkor::scene3d::cylinder_mesh(1.0f, 1.0f, 6));
    Material material;

    Path chain(std::size_t n) const {
        // The path starts at cell 0, and each step appends neighbors[0] of the last cell.
        Path path{0};
        while (path.size() < n) path.push_back(board.cells[path.back()].neighbors[0]);
        return path;
    }
    float tile_top(std::size_t cell) const {
        const core::Cell& c = board.cells[cell];
        return 0.2f * core::length(c.center - c.corners[0]) / board.radius;
    }
};

// One connector per pair, centred between the two ends and as long as their distance; the
// selection's float over the tiles, a played word's sit on the played tiles' heights.
TEST_F(ConnectorsTest, EachPairGetsACylinderBetweenItsEnds) {
    const Path path = chain(4);
    // Only path[1] is raised, so the selection and played connectors differ there: the played ones
    // follow the world height.
    world.set_height(path[1], 0.025f);
    const auto selection = add_selection_connectors(scene, mesh, material, board, path);
    const auto played = add_played_connectors(scene, mesh, material, board, world, path);
    ASSERT_EQ(selection.size(), 3u);
    ASSERT_EQ(played.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto end = [&](std::size_t cell, float lift) {
            // The centre is scaled by 1 + lift + tile_top. The selection lift is the board cell's
            // height plus 0.001; the played lift is the world height.
            return to_scene(board.cells[cell].center * (1.0f + lift + tile_top(cell)));
        };
        const auto a = end(path[k], board.cells[path[k]].height + 0.001f);
        const auto b = end(path[k + 1], board.cells[path[k + 1]].height + 0.001f);
        const auto& node = scene.node(selection[k]);
        EXPECT_NEAR(zelkor::scene3d::length(node.position - (a + b) * 0.5f), 0.0f, 1e-5f);
        // A cylinder's length is stored in scale.y and its radius in scale.x. The radius is 0.006
        // times the board radius, so 0.006 here.
        EXPECT_NEAR(node.scale.y, zelkor::scene3d::length(b - a), 1e-5f);
        EXPECT_FLOAT_EQ(node.scale.x, 0.006f * board.radius);

        const auto pa = end(path[k], world.height(path[k]));
        const auto pb = end(path[k + 1], world.height(path[k + 1]));
        EXPECT_NEAR(zelkor::scene3d::length(scene.node(played[k]).position - (pa + pb) * 0.5f),
                    0.0f, 1e-5f);
    }
}

TEST_F(ConnectorsTest, ShortPathsAndCoincidentEndsGetNone) {
    EXPECT_TRUE(add_selection_connectors(scene, mesh, material, board, Path{}).empty());
    EXPECT_TRUE(add_selection_connectors(scene, mesh, material, board, Path{5}).empty());
    // A repeated cell gives two ends at the same point, so no connector is added.
    EXPECT_TRUE(add_played_connectors(scene, mesh, material, board, world, Path{5, 5}).empty());
    EXPECT_FALSE(connector_between({1, 0, 0}, {1, 0, 0}, 1.0f));
    // The third argument scales the radius: with 2, scale.x is 0.006 * 2 = 0.012, while the length
    // between the two ends is 2.
    const auto across = connector_between({0, -1, 0}, {0, 1, 0}, 2.0f);
    ASSERT_TRUE(across);
    EXPECT_FLOAT_EQ(across->scale.y, 2.0f);
    EXPECT_FLOAT_EQ(across->scale.x, 0.012f);
}

}  // namespace
}  // namespace tessaglobe::app
