/*
 * Builds the 3D board's meshes from a tessaglobe board and optional per-cell heights, lock states
 * and played word paths, plus required token group codes, and supplies the materials they are
 * drawn with. build_tessaglobe_meshes visits each cell with at least three corners. It raises a
 * base ring and a shrunk top ring by the cell's height, then appends skirt quads for non-zero
 * heights, side quads to the bevel mesh or a token group mesh, and a fan-triangulated top to the
 * tops or locked tops. PlayedWordInfo indexes the played paths, so word start cells get the start
 * top colour and sides on a word's outer edge get the outline colour. rebuild_hex_meshes reads the
 * world, rebuilds everything, swaps the meshes of the four fixed nodes and recreates the token
 * group nodes.
 */
#include "game/tessaglobe_app/board3d/board_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "game/tessaglobe_app/board3d/scene_vec.h"
#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_scene3d/png_texture.h"

namespace tessaglobe::app {

namespace {

using zelkor::scene3d::AlphaMode;
using zelkor::scene3d::Rgba;
using zelkor::scene3d::Vec2;
using zelkor::scene3d::Vec3;
using zelkor::scene3d::Vec4;
using zelkor::scene3d::Vertex3D;

// ---- Colours ----

constexpr Rgba TOP_START{0.15f, 0.85f, 0.85f, 1.0f};
constexpr Rgba TOP_LOCKED{0.55f, 0.65f, 0.72f, 1.0f};
constexpr Rgba TOP_FREE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba SIDE_OUTLINE{0.85f, 0.95f, 0.9f, 1.0f};
constexpr Rgba SIDE_LOCKED{0.25f, 0.38f, 0.33f, 1.0f};
constexpr Rgba SIDE_FREE{0.55f, 0.45f, 0.32f, 1.0f};
constexpr Rgba WHITE{1.0f, 1.0f, 1.0f, 1.0f};
// Every vertex gets the same +x tangent with w = 1; nothing here derives a tangent per face.
constexpr Vec4 TANGENT{1.0f, 0.0f, 0.0f, 1.0f};
// Used whenever normalize_or receives a vector too short to normalise, such as a zero cross
// product.
constexpr Vec3 FALLBACK_NORMAL{0.0f, 0.0f, 1.0f};
// Corner k of a quad gets QUAD_UV[k], so the four corners must go around the quad in order.
constexpr std::array<Vec2, 4> QUAD_UV{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// ---- Geometry ----

void append_quad(Mesh& mesh, const std::array<Vec3, 4>& corners, Vec3 normal, Rgba colour) {
    // The first new vertex's index; the triangles (0,1,2) and (0,2,3) of the quad split it along
    // the diagonal from corner 0 to corner 2.
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t k = 0; k < 4; ++k) {
        mesh.vertices.push_back({corners[k], normal, QUAD_UV[k], colour, TANGENT});
    }
    mesh.indices.insert(mesh.indices.end(),
                        {first, first + 1, first + 2, first, first + 2, first + 3});
}

// The fan of a flat cap: the centre, then the ring, triangles (centre, k, k + 1).
void append_fan_indices(Mesh& mesh, std::uint32_t centre, std::size_t ring_size) {
    const auto n = static_cast<std::uint32_t>(ring_size);
    for (std::uint32_t k = 0; k < n; ++k) {
        // For a ring of 6 with the centre at c, this gives (c,c+1,c+2) up to (c,c+6,c+1); the
        // modulo closes the fan. The ring must directly follow the centre.
        mesh.indices.insert(mesh.indices.end(), {centre, centre + 1 + k, centre + 1 + (k + 1) % n});
    }
}

void append_top(Mesh& mesh, Vec3 top_centre, std::span<const Vec3> ring, Rgba colour) {
    // The outward direction from the origin to the top's centre; the whole top is flat, with this
    // one normal.
    const Vec3 normal = zelkor::scene3d::normalize_or(top_centre, FALLBACK_NORMAL, 1e-12f);
    // Picks an axis that is not nearly parallel to the normal; otherwise the cross product below
    // would shrink towards zero.
    const Vec3 reference = std::fabs(normal.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 tangent =
        zelkor::scene3d::normalize_or(cross(normal, reference), FALLBACK_NORMAL, 1e-12f);
    const Vec3 bitangent = cross(normal, tangent);

    // Every top spans the texture from 0 to 1 on both axes, whatever its size or shape.
    std::array<Vec2, 8> uv{};
    const std::size_t count = ring.size() + 1;
    float u_min = 0, u_max = 0, v_min = 0, v_max = 0;
    // The points are projected onto the tangent plane; the centre at k = 0 seeds the bounds.
    for (std::size_t k = 0; k < count; ++k) {
        const Vec3 p = k == 0 ? top_centre : ring[k - 1];
        uv[k] = {dot(p - top_centre, tangent), dot(p - top_centre, bitangent)};
        u_min = k == 0 ? uv[k].x : std::min(u_min, uv[k].x);
        u_max = k == 0 ? uv[k].x : std::max(u_max, uv[k].x);
        v_min = k == 0 ? uv[k].y : std::min(v_min, uv[k].y);
        v_max = k == 0 ? uv[k].y : std::max(v_max, uv[k].y);
    }
    // The floor stops a division by zero when every point projects to the same coordinate.
    const float u_range = std::max(u_max - u_min, 1e-8f);
    const float v_range = std::max(v_max - v_min, 1e-8f);
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t k = 0; k < count; ++k) {
        const Vec3 p = k == 0 ? top_centre : ring[k - 1];
        // If u runs from -3 to 5, the range is 8, and a point at u = 1 maps to (1 + 3) / 8 = 0.5.
        const Vec2 t{(uv[k].x - u_min) / u_range, (uv[k].y - v_min) / v_range};
        mesh.vertices.push_back({p, normal, t, colour, TANGENT});
    }
    append_fan_indices(mesh, centre, ring.size());
}

// Comparing squared lengths avoids a square root.
bool same_corner(core::Vec3 a, core::Vec3 b, float tolerance_sq) {
    const core::Vec3 d = a - b;
    return core::dot(d, d) < tolerance_sq;
}

// Whether the edge from corner i to corner j of `cell` borders a played word's outside: there
// is no neighbour across it, or some word of this cell does not hold that neighbour.
bool is_outline_edge(const core::Tessaglobe& board, const core::Cell& cell, std::size_t i,
                     std::size_t j, const PlayedWordInfo& info,
                     const std::vector<std::size_t>& words) {
    // Relative to the board's size: with radius 2 the tolerance is 0.0002, and its square is 4e-8.
    const float tolerance = board.radius * 0.0001f;
    const float tolerance_sq = tolerance * tolerance;
    const core::Vec3 ci = cell.corners[i], cj = cell.corners[j];
    std::optional<std::size_t> across;
    // The neighbour across the edge is the first one that holds both of the edge's corners.
    for (const std::size_t n : cell.neighbors) {
        const auto& corners = board.cells[n].corners;
        const auto has = [&](core::Vec3 c) {
            return std::any_of(corners.begin(), corners.end(),
                               [&](core::Vec3 k) { return same_corner(k, c, tolerance_sq); });
        };
        if (has(ci) && has(cj)) {
            across = n;
            break;
        }
    }
    // No neighbour shares this edge, so it is the board's boundary and always outlined.
    if (!across) return true;
    // One word is enough: if word A covers this cell and the neighbour but word B covers only this
    // cell, the edge is outlined because of B.
    return std::any_of(words.begin(), words.end(), [&](std::size_t w) {
        const auto& cells = info.word_cells[w];
        return cells.empty() || !cells.contains(*across);
    });
}

// Every board material is double-sided.
Material board_material(Rgba base_color, float roughness, float metallic) {
    Material m;
    m.base_color = base_color;
    m.roughness = roughness;
    m.metallic = metallic;
    m.double_sided = true;
    return m;
}

// Blend mode with roughness 0.5 and no metal; transparency comes from the colour's alpha.
Material blended(Rgba base_color) {
    Material m = board_material(base_color, 0.5f, 0.0f);
    m.alpha_mode = AlphaMode::Blend;
    return m;
}

template <typename T>
T checked_at(std::span<const T> values, std::size_t index) {
    // Guards the read against a per-cell array shorter than the board's cell indices.
    zelkor::base::check(index < values.size(), "board array must cover every cell");
    return values[index];
}

}  // namespace

// start_cells takes the first cell of each non-empty path, and cell_words lists word indices per
// cell in path order. word_cells keeps one entry per path, empty ones included, so entry w matches
// played_paths[w].
PlayedWordInfo PlayedWordInfo::from_words(std::span<const std::vector<std::size_t>> played_paths) {
    PlayedWordInfo info;
    info.word_cells.reserve(played_paths.size());
    for (std::size_t w = 0; w < played_paths.size(); ++w) {
        const auto& path = played_paths[w];
        if (!path.empty()) info.start_cells.insert(path.front());
        for (const std::size_t c : path) info.cell_words[c].push_back(w);
        info.word_cells.emplace_back(path.begin(), path.end());
    }
    return info;
}

BoardMeshes build_tessaglobe_meshes(
    const core::Tessaglobe& board, std::optional<std::span<const float>> heights,
    std::optional<std::span<const std::uint8_t>> lock_states,
    std::span<const std::uint8_t> token_groups,
    std::optional<std::span<const std::vector<std::size_t>>> played_paths) {
    std::optional<PlayedWordInfo> info;
    // With no played paths there is no info, so no top gets the start colour and no side is
    // outlined.
    if (played_paths && !played_paths->empty()) info = PlayedWordInfo::from_words(*played_paths);

    BoardMeshes out;
    std::array<Mesh, 3> group_meshes;
    // A hexagon adds 6 side quads and a 7-vertex top; reserving for all-hexagon boards
    // avoids regrowing the big lists.
    const std::size_t cells = board.cells.size();
    // Per hexagon: 6 quads × 4 vertices = 24 and 6 × 6 indices = 36 for the sides; a 7-vertex top
    // with 6 triangles × 3 = 18 indices.
    out.bevels.vertices.reserve(cells * 24);
    out.bevels.indices.reserve(cells * 36);
    out.tops.vertices.reserve(cells * 7);
    out.tops.indices.reserve(cells * 18);

    const float radius = board.radius;
    std::array<Vec3, 6> base_ring{}, top_ring{};
    for (const core::Cell& cell : board.cells) {
        const std::size_t n = cell.corners.size();
        // Fewer than three corners makes no polygon, so the cell adds no geometry.
        if (n < 3) continue;
        zelkor::base::check(n <= base_ring.size(), "a cell has at most six corners");
        const std::size_t index = cell.index;
        // A heights span overrides the cell's own height; lock states are optional, but
        // token_groups must cover every cell.
        const float h = heights ? checked_at(*heights, index) : cell.height;
        const bool locked = lock_states && checked_at(*lock_states, index) ==
                                               static_cast<std::uint8_t>(LockState::Locked);
        const bool start = info && info->start_cells.contains(index);
        // The start colour wins over the locked colour on tops; side colour depends only on the
        // lock.
        const Rgba top_colour = start ? TOP_START : locked ? TOP_LOCKED : TOP_FREE;
        const Rgba side_colour = locked ? SIDE_LOCKED : SIDE_FREE;
        const std::uint8_t group_code = checked_at(token_groups, index);
        // Only cells that are not sunk below zero, are unlocked and have a real group code move
        // their sides to a token group mesh.
        const bool grouped = !(h < 0.0f) && !locked && group_code < NO_TOKEN_GROUP;

        const float d = core::length(cell.center - cell.corners[0]);
        const float base_factor = 1.0f + h;
        // With h = 0, d = 0.1 and radius 1, the base ring stays at factor 1 and the top rises to
        // 1.02, so larger cells get taller bevels.
        const float top_factor = (1.0f + h) + 0.2f * d / radius;
        for (std::size_t k = 0; k < n; ++k) {
            const core::Vec3 c = cell.corners[k];
            base_ring[k] = to_scene(c * base_factor);
            // Top corners sit 85% of the way from the centre to each corner; this inset gives the
            // sides their slope.
            top_ring[k] = to_scene((cell.center + (c - cell.center) * 0.85f) * top_factor);
        }
        const Vec3 top_centre = to_scene(cell.center * top_factor);

        // Tiny positive heights count as flat; raised or sunk cells get a skirt from their
        // unscaled corners to the scaled base ring.
        if (h > 0.000001f || h < 0.0f) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t j = (i + 1) % n;
                const Vec3 ci = to_scene(cell.corners[i]), cj = to_scene(cell.corners[j]);
                // The outward direction at the edge's midpoint; crossing the edge with it gives a
                // normal along the surface, perpendicular to the edge.
                const Vec3 up =
                    zelkor::scene3d::normalize_or((ci + cj) * 0.5f, FALLBACK_NORMAL, 1e-12f);
                const Vec3 normal =
                    zelkor::scene3d::normalize_or(cross(cj - ci, up), FALLBACK_NORMAL, 1e-12f);
                append_quad(out.skirts, {ci, cj, base_ring[j], base_ring[i]}, normal, WHITE);
            }
        }

        // Side quads of grouped cells go to that group's mesh, which later gets its own glowing
        // material.
        Mesh& sides = grouped ? group_meshes[group_code] : out.bevels;
        const std::vector<std::size_t>* words = nullptr;
        if (info) {
            const auto it = info->cell_words.find(index);
            if (it != info->cell_words.end()) words = &it->second;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const Vec3 normal = zelkor::scene3d::normalize_or(
                cross(base_ring[j] - base_ring[i], top_ring[i] - base_ring[i]), FALLBACK_NORMAL,
                1e-12f);
            // Only cells that belong to some played word are checked for outline edges.
            const bool outline = words && is_outline_edge(board, cell, i, j, *info, *words);
            append_quad(sides, {base_ring[i], base_ring[j], top_ring[j], top_ring[i]}, normal,
                        outline ? SIDE_OUTLINE : side_colour);
        }

        // Locked tops go to a separate mesh, which gets the untextured locked_tops_material.
        append_top(locked ? out.locked_tops : out.tops, top_centre,
                   std::span<const Vec3>(top_ring.data(), n), top_colour);
    }
    // Only groups that received geometry become token meshes, tagged with their code as a
    // TokenGroup.
    for (std::uint8_t g = 0; g < group_meshes.size(); ++g) {
        if (!group_meshes[g].vertices.empty()) {
            out.token_meshes.emplace_back(static_cast<TokenGroup>(g), std::move(group_meshes[g]));
        }
    }
    return out;
}

std::vector<std::uint8_t> token_group_codes(const WorldState& world) {
    // Each cell starts as NO_TOKEN_GROUP and gets a code only where the world reports a group.
    std::vector<std::uint8_t> codes(world.cell_count(), NO_TOKEN_GROUP);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (const auto group = world.token_group(i)) codes[i] = static_cast<std::uint8_t>(*group);
    }
    return codes;
}

Material skirts_material() {
    return board_material({0.45f, 0.42f, 0.38f, 1.0f}, 0.5f, 0.0f);
}

Material bevels_material() {
    return board_material({0, 0, 0, 0}, 0.6f, 0.4f);
}

Material tops_material(std::uint32_t wood_texture) {
    Material m = board_material({0, 0, 0, 0}, 0.7f, 0.0f);
    m.base_color_texture = wood_texture;
    return m;
}

Material locked_tops_material() {
    return board_material({0, 0, 0, 0}, 0.7f, 0.0f);
}

// The group's numeric value indexes LOOKS directly, so it must be 0, 1 or 2.
Material token_group_material(TokenGroup group, float emissive_strength) {
    struct Look {
        Rgba base;
        zelkor::scene3d::Rgb emissive;
    };
    static constexpr std::array<Look, 3> LOOKS{{
        {{0.15f, 0.3f, 0.5f, 1.0f}, {0.3f, 0.55f, 0.85f}},   // Tactical
        {{0.5f, 0.38f, 0.1f, 1.0f}, {0.85f, 0.65f, 0.2f}},   // Endurance
        {{0.15f, 0.4f, 0.18f, 1.0f}, {0.3f, 0.75f, 0.35f}},  // Fortune
    }};
    const Look& look = LOOKS[static_cast<std::size_t>(group)];
    Material m = board_material(look.base, 0.3f, 0.5f);
    m.emissive = look.emissive;
    m.emissive_strength = emissive_strength;
    return m;
}

Material cell_overlay_material() {
    return blended({0.3f, 0.7f, 1.0f, 0.4f});
}
Material selection_connector_material() {
    return blended({1.0f, 1.0f, 1.0f, 0.35f});
}
Material played_connector_material() {
    return blended({0.45f, 0.75f, 0.65f, 0.5f});
}

// Three blended materials, in the order of HighlightMaterials' members.
HighlightMaterials HighlightMaterials::create() {
    return {blended({0.52f, 0.35f, 0.92f, 0.65f}), blended({0.2f, 0.85f, 0.3f, 0.55f}),
            blended({0.1f, 0.55f, 0.2f, 0.6f})};
}

void rebuild_hex_meshes(const core::Tessaglobe& board, const WorldState& world, SceneGraph& scene,
                        const BoardNodes& nodes, TokenGroupNodes& token_group_nodes,
                        float glow_strength) {
    const std::size_t cells = world.cell_count();
    // The world's per-cell heights and locks are copied into flat arrays, because the mesh builder
    // takes spans.
    std::vector<float> heights(cells);
    std::vector<std::uint8_t> locks(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        heights[i] = world.height(i);
        locks[i] = static_cast<std::uint8_t>(world.lock_state(i));
    }
    const std::vector<std::uint8_t> groups = token_group_codes(world);
    BoardMeshes meshes = build_tessaglobe_meshes(
        board, std::span<const float>(heights), std::span<const std::uint8_t>(locks), groups,
        std::span<const std::vector<std::size_t>>(world.played_paths()));

    // Each of the four fixed nodes keeps its id and only swaps its content for a shared, immutable
    // copy of the new mesh.
    auto replace = [&](NodeId id, Mesh mesh) {
        scene.node(id).content =
            zelkor::scene3d::node_content::Mesh{std::make_shared<const Mesh>(std::move(mesh))};
    };
    replace(nodes.skirts, std::move(meshes.skirts));
    replace(nodes.bevels, std::move(meshes.bevels));
    replace(nodes.tops, std::move(meshes.tops));
    replace(nodes.locked_tops, std::move(meshes.locked_tops));

    // The set of non-empty groups can change between rebuilds, so every old group node is removed
    // and the list then holds only the new ids.
    for (const auto& [group, id] : token_group_nodes) scene.remove_node(id);
    token_group_nodes.clear();
    for (auto& [group, mesh] : meshes.token_meshes) {
        const NodeId id = scene.add_mesh_with_material(std::move(mesh),
                                                       token_group_material(group, glow_strength));
        token_group_nodes.emplace_back(group, id);
    }
}

std::uint32_t load_wood_texture(SceneGraph& scene) {
    // Decoded on first use and kept for the process: every scene and every new game shares
    // these pixels instead of decoding and storing the image again.
    static const std::shared_ptr<const zelkor::scene3d::TextureData> wood = [] {
        auto decoded =
            zelkor::scene3d::decode_png_texture(zelkor::assets::require("textures/wood.png"));
        zelkor::base::check(decoded.has_value(), "failed to decode wood texture");
        return std::make_shared<const zelkor::scene3d::TextureData>(std::move(*decoded));
    }();
    // Looking up by pointer keeps a scene from registering the same shared pixels twice.
    if (const auto index = scene.find_texture(wood.get())) return *index;
    return scene.add_shared_texture(wood);
}

std::optional<Mesh> cell_overlay_mesh(const core::Cell& cell, float board_radius) {
    const std::size_t n = cell.corners.size();
    if (n < 3) return std::nullopt;
    const float d = core::length(cell.center - cell.corners[0]);
    // Uses the cell's own height, not the world's, and sits 0.001 above the top factor, so the
    // overlay lies just over the top surface.
    const float lift = 1.0f + cell.height + 0.2f * d / board_radius + 0.001f;
    const Vec3 centre = to_scene(cell.center * lift);
    const Vec3 normal = zelkor::scene3d::normalize_or(centre, FALLBACK_NORMAL, 1e-12f);
    Mesh mesh;
    mesh.vertices.reserve(n + 1);
    // The centre gets UV (0.5, 0.5) and every ring corner (0, 0); all vertices share one outward
    // normal.
    mesh.vertices.push_back({centre, normal, {0.5f, 0.5f}, WHITE, TANGENT});
    for (const core::Vec3 corner : cell.corners) {
        const Vec3 p = to_scene((cell.center + (corner - cell.center) * 0.85f) * lift);
        mesh.vertices.push_back({p, normal, {0.0f, 0.0f}, WHITE, TANGENT});
    }
    append_fan_indices(mesh, 0, n);
    return mesh;
}

}  // namespace tessaglobe::app
