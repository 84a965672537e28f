#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// Every lettered cell shows its letter as a thin dark slab lying on the tile's top, upright
// with respect to the world's up direction and scaled to the tile. The glyph meshes are built
// once and shared, so a board of hundreds of tiles holds at most 26 of them.
namespace tessaglobe::app {

// Glyph meshes by character.
class SymbolAtlas {
public:
    SymbolAtlas() = default;

    // One mesh per character that the font can draw, with the given slab depth (in the glyph's
    // normalised unit, where its larger extent is 1); characters without a glyph are left out.
    // Logs how many glyphs it holds.
    static SymbolAtlas create(std::span<const std::uint8_t> font_data,
                              std::u32string_view characters, float slab_depth);
    // The game's atlas: "A" to "Z" from the embedded letter font, slab depth 0.15.
    static SymbolAtlas create_letters();

    const zelkor::scene3d::SharedMesh* find(char32_t character) const;
    std::size_t size() const { return meshes_.size(); }

private:
    std::map<char32_t, zelkor::scene3d::SharedMesh> meshes_;
};

// The one material cloned into every letter node: dark, rough, double-sided.
Material letter_material();

struct SymbolTransform {
    zelkor::scene3d::Vec3 position;
    // Euler angles as the scene's node rotation takes them.
    zelkor::scene3d::Vec3 rotation;
    zelkor::scene3d::Vec3 scale;
};

// The letter's place on the top of the cell's tile raised by `height`: centred on the top,
// its face along the outward normal, its up as close to world up as the normal allows (world
// z at the poles), sized 0.55 of the cell's centre-to-corner distance. A cell without corners
// stops the program.
SymbolTransform compute_symbol_transform(const core::Cell& cell, float board_radius, float height);

// Brings one cell's letter node up to date with the world state: removes the old node, and
// adds a new one when the cell holds a letter that the atlas can draw. A cell index outside
// the letter nodes, the board or the world stops the program.
void update_cell_symbol(SceneGraph& scene, CellNodes& letter_nodes, const SymbolAtlas& atlas,
                        const Material& material, const WorldState& world,
                        const core::Tessaglobe& board, std::size_t cell);

// Removes every letter node and recreates all of them from the world state.
void rebuild_all_symbols(SceneGraph& scene, const core::Tessaglobe& board, const WorldState& world,
                         CellNodes& letter_nodes, const SymbolAtlas& atlas,
                         const Material& material);

// ---- The whole board in a scene ----

// Every node the board puts into a scene.
struct BoardScene {
    BoardNodes nodes;
    TokenGroupNodes token_group_nodes;
    CellNodes letter_nodes;
    // Hidden highlight polygons, one per cell.
    CellNodes cell_overlay_nodes;
};

// Adds a freshly dealt board to the scene: the board meshes from the token groups alone (every
// tile flush and free), the wood texture, the token-group nodes shining at `glow_strength`,
// one letter node per lettered cell at the cell's own height, and one hidden overlay per cell.
BoardScene add_board_to_scene(SceneGraph& scene, const core::Tessaglobe& board,
                              const WorldState& world, const SymbolAtlas& atlas,
                              const Material& letter_material, float glow_strength);

// Removes every node of the board from the scene and empties the record.
void remove_board_from_scene(SceneGraph& scene, BoardScene& board_scene);

}  // namespace tessaglobe::app
