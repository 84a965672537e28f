/*
 * Tests the board mesh builder and the scene helpers around it. Every test uses one board,
 * generated once with parameters 6, 1 and 1. Each fixture instance starts with per-cell arrays of
 * zero heights, zero locks and no token group. A test edits these arrays before build() hands them
 * to build_tessaglobe_meshes. The expected vertex counts rest on two layouts seen in the mesh.
 * Each cell's top takes one more vertex than the cell has corners. Each corner adds four bevel
 * vertices, stored in cell order. Later tests put the whole board into a SceneGraph and check node
 * counts, materials and the shared wood texture across rebuilds, new games and removal.
 */
#include "game/tessaglobe_app/board3d/board_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/tessaglobe_app/board3d/letter_nodes.h"

namespace tessaglobe::app {
namespace {

using zelkor::scene3d::Rgba;
using zelkor::scene3d::Vertex3D;

// Expected vertex colours, compared with exact equality, so they must match the builder's values
// bit for bit rather than approximately.
constexpr Rgba SIDE_FREE{0.55f, 0.45f, 0.32f, 1.0f};
constexpr Rgba SIDE_LOCKED{0.25f, 0.38f, 0.33f, 1.0f};
constexpr Rgba SIDE_OUTLINE{0.85f, 0.95f, 0.9f, 1.0f};
constexpr Rgba TOP_START{0.15f, 0.85f, 0.85f, 1.0f};
constexpr Rgba TOP_LOCKED{0.55f, 0.65f, 0.72f, 1.0f};
constexpr Rgba WHITE{1.0f, 1.0f, 1.0f, 1.0f};

class BoardMeshesTest : public ::testing::Test {
protected:
    // Generated once per process and shared by every test, so only the per-instance arrays below
    // differ between tests.
    static const core::Tessaglobe& board() {
        static const core::Tessaglobe b = core::Tessaglobe::generate(6, 1.0f, 1.0f);
        return b;
    }
    std::size_t cells() const { return board().cells.size(); }

    // Default member initialisers call cells(), so each array starts with exactly one entry per
    // cell; ShortArraysStop removes one entry to reach the builder's length check.
    std::vector<float> heights = std::vector<float>(cells(), 0.0f);
    std::vector<std::uint8_t> locks = std::vector<std::uint8_t>(cells(), 0);
    // Filling with NO_TOKEN_GROUP means no cell starts with a group colour, which bevel_offsets
    // relies on.
    std::vector<std::uint8_t> groups = std::vector<std::uint8_t>(cells(), NO_TOKEN_GROUP);
    // Left empty, so no played word colours a start or outlines an edge unless a test fills it.
    std::vector<std::vector<std::size_t>> paths;

    // Wraps the current fields in spans at call time, so edits a test makes before calling are
    // what the builder sees.
    BoardMeshes build() const {
        return build_tessaglobe_meshes(board(), std::span<const float>(heights),
                                       std::span<const std::uint8_t>(locks), groups,
                                       std::span<const std::vector<std::size_t>>(paths));
    }

    // The first bevel vertex of each cell's side quads, when no cell has a token group colour.
    std::vector<std::size_t> bevel_offsets() const {
        // The bevels hold four vertices per corner in cell order. For example, a cell that follows
        // cells of 5 and 6 corners starts at 4 * (5 + 6) = 44.
        std::vector<std::size_t> offsets;
        std::size_t next = 0;
        for (const core::Cell& cell : board().cells) {
            offsets.push_back(next);
            next += 4 * cell.corners.size();
        }
        return offsets;
    }

    // Two cells that share an edge, found from the geometry rather than the mesh builder's
    // corner matching: the neighbour whose centre lies nearest to the edge's midpoint.
    std::size_t across(std::size_t cell, std::size_t edge) const {
        // Strict < keeps the earlier neighbour when two centres are equally near. Calling front()
        // requires the cell to have at least one neighbour.
        const core::Cell& c = board().cells[cell];
        // Edge k runs from corner k to corner k + 1, and the last edge wraps back to corner 0. On
        // a 6-corner cell, edge 5 ends at corner 0.
        const core::Vec3 mid = (c.corners[edge] + c.corners[(edge + 1) % c.corners.size()]) * 0.5f;
        std::size_t best = c.neighbors.front();
        for (const std::size_t n : c.neighbors) {
            if (core::length(board().cells[n].center - mid) <
                core::length(board().cells[best].center - mid)) {
                best = n;
            }
        }
        return best;
    }
};

// Passing std::nullopt for heights, locks and paths, with every group empty, must give no skirts,
// no locked tops and no token meshes at all.
TEST_F(BoardMeshesTest, FlushBoardHasNoSkirtsAndEveryTopSpansTheTexture) {
    const BoardMeshes meshes =
        build_tessaglobe_meshes(board(), std::nullopt, std::nullopt, groups, std::nullopt);
    EXPECT_TRUE(meshes.skirts.vertices.empty());
    EXPECT_TRUE(meshes.locked_tops.vertices.empty());
    EXPECT_TRUE(meshes.token_meshes.empty());
    std::size_t corner_total = 0;
    for (const core::Cell& cell : board().cells) corner_total += cell.corners.size();
    // The vertex totals below follow from this corner count: 4 * 2940 bevel vertices, and 2940
    // plus one per cell for the tops.
    EXPECT_EQ(corner_total, 2940u);
    EXPECT_EQ(meshes.bevels.vertices.size(), 4 * corner_total);
    EXPECT_EQ(meshes.tops.vertices.size(), corner_total + cells());

    // first walks the tops buffer cell by cell, since each cell's top fills corners + 1
    // consecutive vertices in board order.
    std::size_t first = 0;
    for (const core::Cell& cell : board().cells) {
        const std::size_t count = cell.corners.size() + 1;
        // Minima start at 1 and maxima at 0, so the first vertex sets both. A top that spans the
        // texture ends at exactly 0 and 1 on each axis.
        float u_min = 1, u_max = 0, v_min = 1, v_max = 0;
        for (std::size_t k = first; k < first + count; ++k) {
            const Vertex3D& v = meshes.tops.vertices[k];
            u_min = std::min(u_min, v.tex_coords.x), u_max = std::max(u_max, v.tex_coords.x);
            v_min = std::min(v_min, v.tex_coords.y), v_max = std::max(v_max, v.tex_coords.y);
            EXPECT_EQ(v.color, WHITE);
            // The top sits above the sphere and faces outwards.
            EXPECT_GT(zelkor::scene3d::length(v.position), 1.0f);
            EXPECT_GT(dot(v.normal, v.position), 0.0f);
        }
        EXPECT_FLOAT_EQ(u_min, 0.0f);
        EXPECT_FLOAT_EQ(u_max, 1.0f);
        EXPECT_FLOAT_EQ(v_min, 0.0f);
        EXPECT_FLOAT_EQ(v_max, 1.0f);
        first += count;
    }
    for (const Vertex3D& v : meshes.bevels.vertices) {
        EXPECT_EQ(v.color, SIDE_FREE);
        // Every bevel vertex carries the same fixed tangent, whatever its colour.
        EXPECT_EQ(v.tangent, (zelkor::scene3d::Vec4{1, 0, 0, 1}));
    }
}

TEST_F(BoardMeshesTest, RaisedAndSunkTilesGetSkirtsAndSunkTilesLoseTheirGroupColour) {
    struct Case {
        float height;
        bool grouped_sides;
    };
    // Each case resets every array and changes only cell 20, so the skirt count comes from that
    // one tile: four vertices per corner. A raised tile keeps its Endurance side mesh, but a tile
    // sunk at either depth gives token_meshes no entry.
    for (const Case c : {Case{0.025f, true}, Case{-0.025f, false}, Case{-0.05f, false}}) {
        std::fill(heights.begin(), heights.end(), 0.0f);
        std::fill(groups.begin(), groups.end(), NO_TOKEN_GROUP);
        heights[20] = c.height;
        groups[20] = static_cast<std::uint8_t>(TokenGroup::Endurance);
        const BoardMeshes meshes = build();
        EXPECT_EQ(meshes.skirts.vertices.size(), 4 * board().cells[20].corners.size());
        EXPECT_EQ(meshes.token_meshes.size(), c.grouped_sides ? 1u : 0u) << c.height;
        for (const Vertex3D& v : meshes.skirts.vertices) EXPECT_EQ(v.color, WHITE);
    }
}

// Cell 30 is locked and also in Tactical, while cell 31 is only in Fortune. The locked tile's top
// must move to locked_tops with n + 1 vertices, and its sides must show the locked colour on all
// 4n bevel vertices.
TEST_F(BoardMeshesTest, LockedTilesMoveToLockedTopsAndIgnoreTheirGroup) {
    locks[30] = static_cast<std::uint8_t>(LockState::Locked);
    groups[30] = static_cast<std::uint8_t>(TokenGroup::Tactical);
    groups[31] = static_cast<std::uint8_t>(TokenGroup::Fortune);
    const BoardMeshes meshes = build();
    const std::size_t n = board().cells[30].corners.size();
    ASSERT_EQ(meshes.locked_tops.vertices.size(), n + 1);
    for (const Vertex3D& v : meshes.locked_tops.vertices) EXPECT_EQ(v.color, TOP_LOCKED);
    // Only Fortune has a tile that shows its group; Tactical's only tile is locked.
    ASSERT_EQ(meshes.token_meshes.size(), 1u);
    EXPECT_EQ(meshes.token_meshes[0].first, TokenGroup::Fortune);
    EXPECT_EQ(meshes.token_meshes[0].second.vertices.size(), 4 * board().cells[31].corners.size());
    const auto locked_sides =
        std::count_if(meshes.bevels.vertices.begin(), meshes.bevels.vertices.end(),
                      [](const Vertex3D& v) { return v.color == SIDE_LOCKED; });
    EXPECT_EQ(static_cast<std::size_t>(locked_sides), 4 * n);
}

TEST_F(BoardMeshesTest, PlayedWordsColourTheirStartAndOutlineTheirBoundary) {
    // Two overlapping words: 40 -> a -> b and b -> c. Cell b belongs to both.
    const core::Cell& first = board().cells[40];
    // a is 40's first neighbour. b is then a neighbour of a that is neither 40 nor next to 40, so
    // the first word is a true three-cell chain rather than a triangle.
    const std::size_t a = first.neighbors[0];
    std::size_t b = 0;
    for (const std::size_t n : board().cells[a].neighbors) {
        if (n != 40 &&
            std::find(first.neighbors.begin(), first.neighbors.end(), n) == first.neighbors.end()) {
            b = n;
            break;
        }
    }
    // c is b's last neighbour, unless that neighbour is a; in that case c is b's first neighbour
    // instead.
    const std::size_t c = board().cells[b].neighbors.back() == a
                              ? board().cells[b].neighbors[0]
                              : board().cells[b].neighbors.back();
    paths = {{40, a, b}, {b, c}};
    // Locking b checks two things: the start colour also reaches locked tops, and b's unoutlined
    // edges fall back to the locked side colour.
    locks[b] = static_cast<std::uint8_t>(LockState::Locked);
    // The same words held as sets, so membership tests ignore order and repeated cells.
    const std::vector<std::set<std::size_t>> words{{40, a, b}, {b, c}};

    const BoardMeshes meshes = build();
    const auto offsets = bevel_offsets();
    // An edge counts as outlined when any word holding the cell lacks the neighbour across that
    // edge; otherwise it keeps the cell's side colour. Only the first bevel vertex of each edge's
    // quad is checked.
    for (std::size_t cell = 0; cell < cells(); ++cell) {
        std::vector<std::size_t> mine;
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (words[w].contains(cell)) mine.push_back(w);
        }
        for (std::size_t edge = 0; edge < board().cells[cell].corners.size(); ++edge) {
            const std::size_t other = across(cell, edge);
            const bool outline = std::any_of(
                mine.begin(), mine.end(), [&](std::size_t w) { return !words[w].contains(other); });
            const Rgba side = locks[cell] == 2 ? SIDE_LOCKED : SIDE_FREE;
            EXPECT_EQ(meshes.bevels.vertices[offsets[cell] + 4 * edge].color,
                      outline ? SIDE_OUTLINE : side)
                << "cell " << cell << " edge " << edge;
        }
    }
    // Starts are cyan whether locked (b, the second word's start) or not (40).
    std::size_t cyan_faces = 0;
    for (const auto* tops : {&meshes.tops, &meshes.locked_tops}) {
        cyan_faces += std::count_if(tops->vertices.begin(), tops->vertices.end(),
                                    [](const Vertex3D& v) { return v.color == TOP_START; });
    }
    // Each start top gives its corners plus one vertex, so the two starts yield corners(40) +
    // corners(b) + 2 cyan vertices.
    EXPECT_EQ(cyan_faces, board().cells[40].corners.size() + board().cells[b].corners.size() + 2);
}

TEST_F(BoardMeshesTest, PlayedWordLookup) {
    // Word 0 visits cell 3 twice, so cell_words[3] lists word 0 twice. The empty word 1 adds no
    // start cell but still keeps an empty word_cells entry. The starts are the first cells of the
    // non-empty words: 3 and 4.
    const std::vector<std::vector<std::size_t>> played{{3, 4, 3}, {}, {4, 9}};
    const PlayedWordInfo info = PlayedWordInfo::from_words(played);
    EXPECT_EQ(info.start_cells, (std::unordered_set<std::size_t>{3, 4}));
    EXPECT_EQ(info.cell_words.at(3), (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(info.cell_words.at(4), (std::vector<std::size_t>{0, 2}));
    ASSERT_EQ(info.word_cells.size(), 3u);
    EXPECT_TRUE(info.word_cells[1].empty());
}

TEST_F(BoardMeshesTest, MaterialsAreDoubleSidedAndTheOverlaysBlend) {
    const HighlightMaterials highlights = HighlightMaterials::create();
    const std::vector<Material> all{skirts_material(),
                                    bevels_material(),
                                    tops_material(4),
                                    locked_tops_material(),
                                    token_group_material(TokenGroup::Fortune, 1.25f),
                                    cell_overlay_material(),
                                    selection_connector_material(),
                                    played_connector_material(),
                                    highlights.first,
                                    highlights.middle,
                                    highlights.last};
    // Every material in the list must share these three settings, so any material added here has
    // to keep them too.
    for (const Material& m : all) {
        EXPECT_TRUE(m.double_sided);
        EXPECT_FALSE(m.name.has_value());
        EXPECT_EQ(m.alpha_cutoff, 0.5f);
    }
    EXPECT_EQ(tops_material(4).base_color_texture, 4u);
    EXPECT_EQ(tops_material(4).base_color[3], 0.0f);
    const Material fortune = token_group_material(TokenGroup::Fortune, 1.25f);
    EXPECT_EQ(fortune.emissive, (zelkor::scene3d::Rgb{0.3f, 0.75f, 0.35f}));
    EXPECT_EQ(fortune.emissive_strength, 1.25f);
    EXPECT_EQ(highlights.first.alpha_mode, zelkor::scene3d::AlphaMode::Blend);
    EXPECT_EQ(highlights.middle.base_color, (Rgba{0.2f, 0.85f, 0.3f, 0.55f}));
}

TEST_F(BoardMeshesTest, OverlayFloatsJustAboveTheFlushTop) {
    const core::Cell& cell = board().cells[100];
    // The mesh is built for a flush tile on a board of radius 1.
    const auto overlay = cell_overlay_mesh(cell, 1.0f);
    ASSERT_TRUE(overlay.has_value());
    const float d = core::length(cell.center - cell.corners[0]);
    // With d as the centre-to-corner distance, the overlay sits at 1 + 0.2d, the flush tile top,
    // plus 0.001.
    EXPECT_NEAR(zelkor::scene3d::length(overlay->vertices[0].position), 1.0f + 0.2f * d + 0.001f,
                1e-6f);
    // Three indices per corner means one triangle per corner.
    EXPECT_EQ(overlay->indices.size(), 3 * cell.corners.size());
    // A copy of the cell cut to two corners encloses no area, so it yields no mesh.
    core::Cell degenerate = cell;
    degenerate.corners.resize(2);
    EXPECT_FALSE(cell_overlay_mesh(degenerate, 1.0f).has_value());
}

TEST_F(BoardMeshesTest, WoodTextureIsDecodedOnceAndRegisteredOncePerScene) {
    SceneGraph scene, other;
    const std::uint32_t index = load_wood_texture(scene);
    const auto* pixels = scene.texture(index);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, 360u);
    EXPECT_EQ(pixels->height, 300u);
    // Decoded as four bytes per pixel: 360 * 300 * 4 = 432000 bytes.
    EXPECT_EQ(pixels->pixels.size(), 360u * 300u * 4u);
    // Every later load, in this scene or another, reuses the decoded pixels.
    EXPECT_EQ(load_wood_texture(scene), index);
    EXPECT_EQ(scene.texture_count(), 1u);
    // A different scene receives the very same pixel pointer, so the image is decoded once and
    // shared between scenes.
    EXPECT_EQ(other.texture(load_wood_texture(other)), pixels);
}

TEST_F(BoardMeshesTest, RebuildKeepsBoardNodesAndReplacesTokenNodes) {
    SceneGraph scene;
    WorldState world(cells());
    auto rng = zelkor::base::Random::from_seed(5);
    world.populate_random_letters(board().cells, words::LetterDistribution::english(), rng);
    const SymbolAtlas atlas;
    BoardScene board_scene =
        add_board_to_scene(scene, board(), world, atlas, letter_material(), 1.25f);
    const BoardNodes before = board_scene.nodes;
    const auto old_tops =
        std::get<zelkor::scene3d::node_content::Mesh>(scene.node(before.tops).content).mesh;
    // Hiding the tops node and saving its mesh lets the test show that the rebuild swaps only the
    // mesh content of existing board nodes.
    scene.node(before.tops).visible = false;

    const auto overlays = board_scene.cell_overlay_nodes;
    std::vector<std::size_t> path;
    // Gathers up to three cells without a token group, but only the first is played, as a one-cell
    // word that apply_play must accept.
    for (std::size_t i = 0; i < cells() && path.size() < 3; ++i) {
        if (!world.token_group(i)) path.push_back(i);
    }
    path = {path[0]};
    ASSERT_TRUE(world.apply_play(path).has_value());
    rebuild_hex_meshes(board(), world, scene, board_scene.nodes, board_scene.token_group_nodes,
                       2.0f);

    EXPECT_EQ(board_scene.cell_overlay_nodes, overlays);
    const auto& tops = scene.node(before.tops);
    EXPECT_FALSE(tops.visible);  // transform, visibility and material stay
    EXPECT_EQ(tops.material->base_color_texture, 0u);
    EXPECT_NE(std::get<zelkor::scene3d::node_content::Mesh>(tops.content).mesh, old_tops);
    EXPECT_FALSE(
        std::get<zelkor::scene3d::node_content::Mesh>(scene.node(before.locked_tops).content)
            .mesh->vertices.empty());
    EXPECT_FALSE(std::get<zelkor::scene3d::node_content::Mesh>(scene.node(before.skirts).content)
                     .mesh->vertices.empty());
    ASSERT_FALSE(board_scene.token_group_nodes.empty());
    for (const auto& [group, id] : board_scene.token_group_nodes) {
        // Each new token node glows at the 2.0 passed to the rebuild, not at the 1.25 used when
        // the board was added.
        EXPECT_EQ(scene.node(id).material->emissive_strength, 2.0f);
    }
    // The old token nodes are gone: every live node is the root, a board node, a token node,
    // a letter or an overlay.
    EXPECT_EQ(scene.node_count(), 1 + 4 + board_scene.token_group_nodes.size() + cells());
}

TEST_F(BoardMeshesTest, NewGameReplacesTheBoardButKeepsTheOneWoodTexture) {
    SceneGraph scene;
    WorldState world(cells());
    const SymbolAtlas atlas;
    BoardScene first = add_board_to_scene(scene, board(), world, atlas, letter_material(), 1.25f);
    const std::size_t nodes = scene.node_count();
    remove_board_from_scene(scene, first);
    // After removal only the root remains.
    EXPECT_EQ(scene.node_count(), 1u);
    BoardScene second = add_board_to_scene(scene, board(), world, atlas, letter_material(), 1.25f);
    // Adding a board again restores the same node count. The wood texture is reused at index 0
    // rather than registered a second time.
    EXPECT_EQ(scene.node_count(), nodes);
    EXPECT_EQ(scene.texture_count(), 1u);
    EXPECT_EQ(scene.node(second.nodes.tops).material->base_color_texture, 0u);

    // Once no node shows the wood any more, its pixels can be let go of.
    remove_board_from_scene(scene, second);
    EXPECT_EQ(scene.release_unused_textures(), 1u);
    EXPECT_EQ(scene.texture(0), nullptr);
}

TEST_F(BoardMeshesTest, CellsWithoutOverlayAreAbsentNotTheRoot) {
    // A board generated with parameter 1, where cell 3 is cut to two corners, so that cell gets no
    // overlay mesh.
    core::Tessaglobe small = core::Tessaglobe::generate(1, 1.0f, 1.0f);
    small.cells[3].corners.resize(2);
    SceneGraph scene;
    WorldState world(small.cells.size());
    BoardScene board_scene =
        add_board_to_scene(scene, small, world, SymbolAtlas{}, letter_material(), 1.25f);
    ASSERT_EQ(board_scene.cell_overlay_nodes.size(), small.cells.size());
    // The missing overlay is stored as an empty slot rather than as a node id, which keeps removal
    // from reaching ROOT_NODE.
    EXPECT_FALSE(board_scene.cell_overlay_nodes[3].has_value());
    for (std::size_t i = 0; i < small.cells.size(); ++i) {
        if (i == 3) continue;
        ASSERT_TRUE(board_scene.cell_overlay_nodes[i].has_value());
        EXPECT_NE(*board_scene.cell_overlay_nodes[i], zelkor::scene3d::ROOT_NODE);
        EXPECT_FALSE(scene.node(*board_scene.cell_overlay_nodes[i]).visible);
    }
    // Removing the board must not touch the root through an absent overlay.
    remove_board_from_scene(scene, board_scene);
    EXPECT_EQ(scene.node_count(), 1u);
}

TEST_F(BoardMeshesTest, ShortArraysStop) {
    heights.pop_back();
    // The death test matches the builder's message when heights has one entry fewer than there are
    // cells.
    EXPECT_DEATH(build(), "board array must cover every cell");
}

}  // namespace
}  // namespace tessaglobe::app
