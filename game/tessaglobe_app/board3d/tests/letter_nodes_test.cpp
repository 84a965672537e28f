/*
 * Tests the glyph atlas, the placement of a letter on its tile and the per-cell letter nodes. The
 * letter atlas and a board generated with parameter 6 are each built once and shared. Each
 * LetterNodesTest starts with an empty scene, a world with no letters, one empty node slot per
 * cell and the game's letter material. Its update() refreshes the node of one cell.
 */
#include "game/tessaglobe_app/board3d/letter_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "game/tessaglobe_app/board3d/scene_vec.h"
#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {
namespace {

using zelkor::scene3d::Mat4;
using zelkor::scene3d::Vec3;

const SymbolAtlas& letters() {
    static const SymbolAtlas atlas = SymbolAtlas::create_letters();
    return atlas;
}

const core::Tessaglobe& board() {
    static const core::Tessaglobe b = core::Tessaglobe::generate(6, 1.0f, 1.0f);
    return b;
}

// Counts the slots that currently hold a node.
std::size_t letter_node_count(const CellNodes& nodes) {
    return static_cast<std::size_t>(
        std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.has_value(); }));
}

TEST(SymbolAtlasTest, HoldsEveryLetterOnceAndReportsIt) {
    // Captures log output so the test can check the atlas's glyph count message.
    zelkor::log::Capture capture;
    const SymbolAtlas atlas =
        SymbolAtlas::create(zelkor::assets::require("fonts/Roboto-Black.ttf"), U"AB A", 0.15f);
    EXPECT_EQ(atlas.size(), 2u);  // the space has no outline; the second A replaces the first
    EXPECT_EQ(atlas.find(U' '), nullptr);
    EXPECT_TRUE(capture.contains("SymbolAtlas: 2 glyphs loaded"));
    EXPECT_EQ(letters().size(), 26u);
}

// The letter's frame, read back from the node's Euler angles, is the tile's: local z along the
// outward normal, local y upright (as near world up as the normal allows), right-handed.
void expect_upright_on_tile(const core::Cell& cell, float height) {
    // With board radius 1, the expected position is the centre scaled by 1 + height, plus the tile
    // top at 0.2d, where d is the centre-to-corner distance. For d = 0.1 and height 0, that is
    // 1.02 times the centre.
    const SymbolTransform t = compute_symbol_transform(cell, 1.0f, height);
    const float d = core::length(cell.center - cell.corners[0]);
    const Vec3 expected_position = to_scene(cell.center * ((1.0f + height) + 0.2f * d));
    EXPECT_NEAR(length(t.position - expected_position), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(t.scale.x, 0.55f * d);
    EXPECT_EQ(t.scale.x, t.scale.z);

    // Rebuilding a matrix from the rotation with unit scale, then reading back where the axes go,
    // checks the Euler angles through the scene's own matrix.
    const Mat4 m = Mat4::from_position_rotation_scale({}, t.rotation, {1, 1, 1});
    const Vec3 x = Mat4::transform_direction(m, {1, 0, 0});
    const Vec3 y = Mat4::transform_direction(m, {0, 1, 0});
    const Vec3 z = Mat4::transform_direction(m, {0, 0, 1});
    const Vec3 normal = zelkor::scene3d::normalize_or(expected_position, {}, 0.0f);
    EXPECT_GT(dot(z, normal), 0.999f) << "cell " << cell.index;
    EXPECT_NEAR(dot(y, normal), 0.0f, 1e-3f);
    EXPECT_NEAR(dot(x, normal), 0.0f, 1e-3f);
    // Near the poles, world up almost matches the normal, so the upright check is skipped there.
    if (std::fabs(normal.y) < 0.999f) {
        // Upright: the letter's up is world up projected onto the tile.
        const Vec3 up = zelkor::scene3d::normalize_or(Vec3{0, 1, 0} - normal * normal.y, {}, 0.0f);
        EXPECT_GT(dot(y, up), 0.999f) << "cell " << cell.index;
    }
}

TEST(LetterPlacementTest, EveryCellGetsAnUprightLetterOnItsTop) {
    for (const core::Cell& cell : board().cells) expect_upright_on_tile(cell, 0.0f);
    expect_upright_on_tile(board().cells[7], 0.025f);
    expect_upright_on_tile(board().cells[8], -0.05f);
}

TEST(LetterPlacementTest, PoleCellsFallBackToWorldZAsUp) {
    for (const float pole : {1.0f, -1.0f}) {
        core::Cell cell;
        cell.center = {0, pole, 0};
        // A small triangle around the pole, whose normal is exactly parallel to world up.
        cell.corners = {{0.1f, pole, 0}, {0, pole, 0.1f}, {-0.1f, pole, 0}};
        const SymbolTransform t = compute_symbol_transform(cell, 1.0f, 0.0f);
        const Mat4 m = Mat4::from_position_rotation_scale({}, t.rotation, {1, 1, 1});
        const Vec3 y = Mat4::transform_direction(m, {0, 1, 0});
        const Vec3 z = Mat4::transform_direction(m, {0, 0, 1});
        // Local z must point along y with the pole's sign, and local y must point along world z.
        // No angle may come out as NaN.
        EXPECT_NEAR(z.y, pole, 1e-3f);
        EXPECT_NEAR(y.z, 1.0f, 1e-3f);
        for (const float v : {t.rotation.x, t.rotation.y, t.rotation.z})
            EXPECT_FALSE(std::isnan(v));
    }
}

class LetterNodesTest : public ::testing::Test {
protected:
    SceneGraph scene;
    WorldState world{board().cells.size()};
    CellNodes nodes = CellNodes(board().cells.size());
    Material material = letter_material();

    void update(std::size_t cell) {
        update_cell_symbol(scene, nodes, letters(), material, world, board(), cell);
    }
};

TEST_F(LetterNodesTest, LettersComeGoAndMoveWithTheirTile) {
    update(5);
    EXPECT_FALSE(nodes[5].has_value());  // empty tile: no node

    world.set_letter(5, TilePayload::letter(U'Q'));
    update(5);
    ASSERT_TRUE(nodes[5].has_value());
    const NodeId first = *nodes[5];
    EXPECT_EQ(scene.node(first).material->base_color,
              (zelkor::scene3d::Rgba{0.12f, 0.10f, 0.08f, 1.0f}));

    // Changing the letter removes the old node before adding the new one, so the freed id is
    // reused and the scene does not grow.
    world.set_letter(5, TilePayload::letter(U'Z'));
    const std::size_t before = scene.node_count();
    update(5);
    EXPECT_EQ(scene.node_count(), before);
    EXPECT_EQ(nodes[5], first);
    EXPECT_EQ(std::get<zelkor::scene3d::node_content::Mesh>(scene.node(first).content).mesh,
              *letters().find(U'Z'));

    // Raising the tile by 0.05 moves the node to 1.05 + 0.2d from the origin.
    world.set_height(5, 0.05f);
    update(5);
    const core::Cell& cell = board().cells[5];
    const float d = core::length(cell.center - cell.corners[0]);
    EXPECT_NEAR(length(scene.node(*nodes[5]).position), 1.05f + 0.2f * d, 1e-5f);

    world.set_letter(5, TilePayload::empty());
    update(5);
    EXPECT_FALSE(nodes[5].has_value());
    // Once the only letter is removed, only the root node is left.
    EXPECT_EQ(scene.node_count(), 1u);

    // A letter the atlas cannot draw shows nothing.
    world.set_letter(5, TilePayload::letter(U'7'));
    update(5);
    EXPECT_FALSE(nodes[5].has_value());
}

TEST_F(LetterNodesTest, RebuildingAllRecreatesEveryLetterSharingGlyphMeshes) {
    auto rng = zelkor::base::Random::from_seed(11);
    world.populate_random_letters(board().cells, words::LetterDistribution::english(), rng);
    // populate_random_letters gives every cell a letter, so every slot holds a node.
    rebuild_all_symbols(scene, board(), world, nodes, letters(), material);
    EXPECT_EQ(letter_node_count(nodes), board().cells.size());
    // A second rebuild must remove the first set of nodes. The scene then holds the root plus one
    // node per cell, not twice that.
    rebuild_all_symbols(scene, board(), world, nodes, letters(), material);
    EXPECT_EQ(scene.node_count(), 1 + board().cells.size());

    // Tiles with the same letter share one mesh.
    std::map<char32_t, const zelkor::scene3d::Mesh*> seen;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto* mesh =
            std::get<zelkor::scene3d::node_content::Mesh>(scene.node(*nodes[i]).content).mesh.get();
        const char32_t letter = *world.letter(i).as_letter();
        // emplace keeps the first mesh seen for each letter, so every later tile with that letter
        // must point at the same mesh.
        const auto [it, inserted] = seen.emplace(letter, mesh);
        EXPECT_EQ(it->second, mesh);
    }
}

TEST_F(LetterNodesTest, IndexOutsideTheBoardStops) {
    // Index equal to the cell count is the first index past the node slots.
    EXPECT_DEATH(update(board().cells.size()), "cell index must lie within the letter nodes");
}

}  // namespace
}  // namespace tessaglobe::app
