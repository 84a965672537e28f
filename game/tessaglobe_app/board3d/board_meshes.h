#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

// The board as a handful of meshes: one bevelled tile per cell, standing on the sphere, raised
// or sunk by its height, its top textured with wood. Tile state (locked, first cell of a
// played word, outline of a played word) is baked into vertex colours, so any board change is
// answered by rebuilding everything at once; the renderer then issues a few draws however many
// tiles there are. Also every material the game puts into the scene for the board.
namespace tessaglobe::app {

using zelkor::scene3d::Material;
using zelkor::scene3d::Mesh;
using zelkor::scene3d::NodeId;
using zelkor::scene3d::SceneGraph;

// Token group codes as the mesh builder reads them; 3 (or anything above 2) is no group.
inline constexpr std::uint8_t NO_TOKEN_GROUP = 3;

// Which played words each cell belongs to, for colouring starts and word outlines.
struct PlayedWordInfo {
    // For each played word, its cells.
    std::vector<std::unordered_set<std::size_t>> word_cells;
    // For each cell in some played word, the words containing it (a cell twice in one path
    // lists that word twice).
    std::unordered_map<std::size_t, std::vector<std::size_t>> cell_words;
    // The first cell of every non-empty path.
    std::unordered_set<std::size_t> start_cells;

    static PlayedWordInfo from_words(std::span<const std::vector<std::size_t>> played_paths);
};

struct BoardMeshes {
    // Walls from the sphere to the base of raised or sunk tiles.
    Mesh skirts;
    // Slanted sides of every tile that shows no token group.
    Mesh bevels;
    Mesh tops;
    Mesh locked_tops;
    // The sides of each group's tiles, for groups with at least one such tile, in group order.
    std::vector<std::pair<TokenGroup, Mesh>> token_meshes;
};

// Builds every board mesh. Without heights each cell's own height is used, without lock states
// every tile is free, without played paths (or with none) nothing is outlined. Every given
// array must cover every cell; a shorter one stops the program.
BoardMeshes build_tessaglobe_meshes(
    const core::Tessaglobe& board, std::optional<std::span<const float>> heights,
    std::optional<std::span<const std::uint8_t>> lock_states,
    std::span<const std::uint8_t> token_groups,
    std::optional<std::span<const std::vector<std::size_t>>> played_paths);

// The world state's token groups as mesh codes (NO_TOKEN_GROUP where a tile has none).
std::vector<std::uint8_t> token_group_codes(const WorldState& world);

// ---- Materials ----

Material skirts_material();
Material bevels_material();
// The wood texture is the only texture the board uses; its index lives in this material alone.
Material tops_material(std::uint32_t wood_texture);
Material locked_tops_material();
Material token_group_material(TokenGroup group, float emissive_strength);
Material cell_overlay_material();
Material selection_connector_material();
Material played_connector_material();

// The three selection highlights applied to the overlay nodes of the selected cells.
struct HighlightMaterials {
    Material first;
    Material middle;
    Material last;

    static HighlightMaterials create();
};

// ---- Scene nodes ----

// The four board nodes; their ids stay fixed from one rebuild to the next until a new game.
struct BoardNodes {
    NodeId skirts = 0;
    NodeId bevels = 0;
    NodeId tops = 0;
    NodeId locked_tops = 0;
};

// Replaced on every rebuild.
using TokenGroupNodes = std::vector<std::pair<TokenGroup, NodeId>>;

// One slot per cell. Node 0 is the scene root, so a cell without a node is absent, never 0.
using CellNodes = std::vector<std::optional<NodeId>>;

// Rebuilds the meshes from the world state into the existing board nodes (their materials,
// transforms and visibility stay) and replaces the token-group nodes, new ones shining at
// `glow_strength`. A board node that no longer exists stops the program.
void rebuild_hex_meshes(const core::Tessaglobe& board, const WorldState& world, SceneGraph& scene,
                        const BoardNodes& nodes, TokenGroupNodes& token_group_nodes,
                        float glow_strength);

// Registers the embedded wood texture with the scene and answers its index. The image is
// decoded once per process and its pixels shared; a scene that already holds it gets the index
// it has, so loading again for every new game adds nothing. A texture that fails to decode
// stops the program ("failed to decode wood texture").
std::uint32_t load_wood_texture(SceneGraph& scene);

// The hidden highlight polygon floating just above a cell's flush top; none for a cell with
// fewer than three corners.
std::optional<Mesh> cell_overlay_mesh(const core::Cell& cell, float board_radius);

}  // namespace tessaglobe::app
