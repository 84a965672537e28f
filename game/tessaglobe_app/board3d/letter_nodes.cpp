/*
 * Builds letter glyph meshes once into an atlas keyed by character, and stands a node of the
 * matching shared mesh on each lettered tile, facing out from the sphere centre.
 * add_board_to_scene creates every board node at once: the four board meshes, the token-group
 * nodes, the letter nodes and a hidden overlay per cell, and returns their ids in a BoardScene.
 * update_cell_symbol and rebuild_all_symbols replace letter nodes as letters or heights change.
 * remove_board_from_scene removes everything add_board_to_scene made and empties the record.
 */
#include "game/tessaglobe_app/board3d/letter_nodes.h"

#include <cmath>
#include <memory>

#include "game/tessaglobe_app/board3d/scene_vec.h"
#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_scene3d/glyph_mesh.h"

namespace tessaglobe::app {

namespace {

using zelkor::scene3d::Mat4;
using zelkor::scene3d::Quat;
using zelkor::scene3d::Vec3;

// Depth handed to glyph_mesh by create_letters; like the glyph outline, it is multiplied by the
// per-cell symbol size.
constexpr float LETTER_SLAB_DEPTH = 0.15f;
constexpr float GLYPH_TOLERANCE = 0.02f;

NodeId add_letter_node(SceneGraph& scene, const zelkor::scene3d::SharedMesh& mesh,
                       const Material& material, const SymbolTransform& transform) {
    const NodeId id = scene.add_shared_mesh_with_material(mesh, material);
    auto& node = scene.node(id);
    node.position = transform.position;
    node.rotation = transform.rotation;
    node.scale = transform.scale;
    return id;
}

}  // namespace

SymbolAtlas SymbolAtlas::create(std::span<const std::uint8_t> font_data,
                                std::u32string_view characters, float slab_depth) {
    SymbolAtlas atlas;
    // A character with no glyph mesh is skipped, so find answers null for it later; a repeated
    // character replaces its earlier mesh. The logged count shows how many requested characters
    // were loaded.
    for (const char32_t ch : characters) {
        if (auto mesh = zelkor::scene3d::glyph_mesh(font_data, ch, slab_depth, GLYPH_TOLERANCE)) {
            atlas.meshes_[ch] = std::make_shared<const Mesh>(std::move(*mesh));
        }
    }
    zelkor::log::info("SymbolAtlas: {} glyphs loaded", atlas.meshes_.size());
    return atlas;
}

SymbolAtlas SymbolAtlas::create_letters() {
    return create(zelkor::assets::require("fonts/Roboto-Black.ttf"), U"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                  LETTER_SLAB_DEPTH);
}

// Answers a pointer to the stored shared mesh, or null for a character that was never loaded.
const zelkor::scene3d::SharedMesh* SymbolAtlas::find(char32_t character) const {
    const auto it = meshes_.find(character);
    return it == meshes_.end() ? nullptr : &it->second;
}

Material letter_material() {
    Material m;
    m.base_color = {0.12f, 0.10f, 0.08f, 1.0f};
    m.roughness = 0.8f;
    m.metallic = 0.0f;
    m.double_sided = true;
    return m;
}

SymbolTransform compute_symbol_transform(const core::Cell& cell, float board_radius, float height) {
    zelkor::base::check(!cell.corners.empty(), "a lettered cell must have corners");
    // The centre-to-corner distance sets both the lift and the letter size: with d = 0.1, radius 1
    // and height 0.05, the lift is 1.05 + 0.02 = 1.07 and the size 0.055.
    const float d = core::length(cell.center - cell.corners[0]);
    const float lift = (1.0f + height) + 0.2f * d / board_radius;
    const Vec3 position = to_scene(cell.center * lift);
    const Vec3 normal = zelkor::scene3d::normalize_or(position, Vec3{}, 1e-10f);

    // Up is world y projected onto the tangent plane, so letters stand upright toward the +y pole;
    // at the poles that projection vanishes and world z is projected instead.
    Vec3 up = Vec3{0, 1, 0} - normal * normal.y;
    if (!(length(up) > 0.000001f)) up = Vec3{0, 0, 1} - normal * normal.z;
    up = zelkor::scene3d::normalize_or(up, up, 1e-10f);
    // right = up × normal, and the columns right, up, normal map the glyph's local z onto the
    // outward normal and its y onto the projected up.
    const Vec3 right = cross(up, normal);

    const Quat rotation = Quat::from_rotation_matrix(Mat4::from_columns(right, up, normal));
    const float size = 0.55f * d;
    return {position, Quat::to_euler(rotation), {size, size, size}};
}

void update_cell_symbol(SceneGraph& scene, CellNodes& letter_nodes, const SymbolAtlas& atlas,
                        const Material& material, const WorldState& world,
                        const core::Tessaglobe& board, std::size_t cell) {
    zelkor::base::check(cell < letter_nodes.size(), "cell index must lie within the letter nodes");
    // The old node is removed first, so a cell never holds two letters and stays empty when it has
    // no letter or the atlas lacks its glyph.
    if (const auto old = letter_nodes[cell]) {
        scene.remove_node(*old);
        letter_nodes[cell].reset();
    }
    const auto letter = world.letter(cell).as_letter();
    if (!letter) return;
    const auto* mesh = atlas.find(*letter);
    if (!mesh) return;
    zelkor::base::check(cell < board.cells.size(), "cell index must lie on the board");
    // Placed at the world state's height, so a changed height moves the letter.
    const SymbolTransform transform =
        compute_symbol_transform(board.cells[cell], board.radius, world.height(cell));
    letter_nodes[cell] = add_letter_node(scene, *mesh, material, transform);
}

void rebuild_all_symbols(SceneGraph& scene, const core::Tessaglobe& board, const WorldState& world,
                         CellNodes& letter_nodes, const SymbolAtlas& atlas,
                         const Material& material) {
    // Every slot is emptied first; the slots are not resized, so letter_nodes must already cover
    // every cell index, or the check in update_cell_symbol stops the program.
    for (auto& slot : letter_nodes) {
        if (slot) scene.remove_node(*slot);
        slot.reset();
    }
    for (const core::Cell& cell : board.cells) {
        update_cell_symbol(scene, letter_nodes, atlas, material, world, board, cell.index);
    }
}

BoardScene add_board_to_scene(SceneGraph& scene, const core::Tessaglobe& board,
                              const WorldState& world, const SymbolAtlas& atlas,
                              const Material& letter_material, float glow_strength) {
    const std::vector<std::uint8_t> groups = token_group_codes(world);
    BoardMeshes meshes =
        build_tessaglobe_meshes(board, std::nullopt, std::nullopt, groups, std::nullopt);
    BoardScene out;
    // Four board nodes, at most three token groups, a letter and an overlay per cell.
    scene.reserve_slots(scene.slot_count() + 7 + 2 * board.cells.size());
    out.nodes.skirts = scene.add_mesh_with_material(std::move(meshes.skirts), skirts_material());
    out.nodes.bevels = scene.add_mesh_with_material(std::move(meshes.bevels), bevels_material());
    // The wood texture is registered before the tops material, which needs its index.
    const std::uint32_t wood = load_wood_texture(scene);
    out.nodes.tops = scene.add_mesh_with_material(std::move(meshes.tops), tops_material(wood));
    out.nodes.locked_tops =
        scene.add_mesh_with_material(std::move(meshes.locked_tops), locked_tops_material());
    for (auto& [group, mesh] : meshes.token_meshes) {
        out.token_group_nodes.emplace_back(
            group, scene.add_mesh_with_material(std::move(mesh),
                                                token_group_material(group, glow_strength)));
    }

    out.letter_nodes.resize(board.cells.size());
    for (const core::Cell& cell : board.cells) {
        // Cells with fewer than three corners get neither a letter nor an overlay; here a missing
        // letter or glyph also leaves the slot empty.
        if (cell.corners.size() < 3) continue;
        const auto letter = world.letter(cell.index).as_letter();
        const auto* mesh = letter ? atlas.find(*letter) : nullptr;
        if (!mesh) continue;
        out.letter_nodes[cell.index] =
            add_letter_node(scene, *mesh, letter_material,
                            compute_symbol_transform(cell, board.radius, cell.height));
    }

    out.cell_overlay_nodes.resize(board.cells.size());
    const Material overlay = cell_overlay_material();
    for (const core::Cell& cell : board.cells) {
        auto mesh = cell_overlay_mesh(cell, board.radius);
        if (!mesh) continue;
        const NodeId id = scene.add_mesh_with_material(std::move(*mesh), overlay);
        // Overlays start hidden and are stored by cell index, so highlighting can reach a cell's
        // overlay directly.
        scene.node(id).visible = false;
        out.cell_overlay_nodes[cell.index] = id;
    }
    return out;
}

void remove_board_from_scene(SceneGraph& scene, BoardScene& board_scene) {
    for (const auto& slot : board_scene.letter_nodes) {
        if (slot) scene.remove_node(*slot);
    }
    for (const auto& slot : board_scene.cell_overlay_nodes) {
        if (slot) scene.remove_node(*slot);
    }
    for (const NodeId id : {board_scene.nodes.skirts, board_scene.nodes.bevels,
                            board_scene.nodes.tops, board_scene.nodes.locked_tops}) {
        scene.remove_node(id);
    }
    for (const auto& [group, id] : board_scene.token_group_nodes) scene.remove_node(id);
    // Resetting drops every stale id and token-group entry from the record.
    board_scene = BoardScene{};
}

}  // namespace tessaglobe::app
