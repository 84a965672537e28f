/*
 * Places thin connector cylinders between consecutive cells of a path. A per-kind lambda gives
 * each cell's end point by lifting its centre to the tile top. connector_between turns a pair of
 * points into a midpoint, rotation and scale for a cylinder whose axis is local y, and
 * add_connector puts a node of the shared mesh there. Pairs whose ends coincide get no node, so a
 * path can yield fewer connectors than pairs.
 */
#include "game/tessaglobe_app/board3d/connectors.h"

#include <cmath>

#include "game/tessaglobe_app/board3d/scene_vec.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

namespace {

using zelkor::scene3d::Mat4;
using zelkor::scene3d::Quat;

// How far above the sphere a cell's connector end stands, in board radii, over the cell's
// own lift: a fifth of its centre-to-corner distance, the height of a tile top.
float tile_top(const core::Cell& cell, float radius) {
    zelkor::base::check(!cell.corners.empty(), "a connected cell must have corners");
    // Example: a corner 0.1 from the centre on a board of radius 1 gives 0.2 * 0.1 / 1 = 0.02,
    // which is added to the 1 + height factor that scales the centre.
    return 0.2f * core::length(cell.center - cell.corners[0]) / radius;
}

template <typename EndPoint>
std::vector<NodeId> add_path_connectors(SceneGraph& scene, const zelkor::scene3d::SharedMesh& mesh,
                                        const Material& material, const core::Tessaglobe& board,
                                        std::span<const std::size_t> path, EndPoint end_point) {
    std::vector<NodeId> added;
    // Written as k + 1 < size so an empty path does not underflow; a path of n cells gives at most
    // n - 1 connectors.
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        // Checked before the end_point lambda indexes board.cells with these values.
        zelkor::base::check(path[k] < board.cells.size() && path[k + 1] < board.cells.size(),
                            "connected cells must lie on the board");
        if (auto id = add_connector(scene, mesh, material, end_point(path[k]),
                                    end_point(path[k + 1]), board.radius)) {
            added.push_back(*id);
        }
    }
    return added;
}

}  // namespace

std::optional<ConnectorTransform> connector_between(core::Vec3 a, core::Vec3 b,
                                                    float board_radius) {
    const zelkor::scene3d::Vec3 ea = to_scene(a);
    const zelkor::scene3d::Vec3 eb = to_scene(b);
    const zelkor::scene3d::Vec3 delta = eb - ea;
    const float length = zelkor::scene3d::length(delta);
    if (length < 0.000001f) return std::nullopt;
    const zelkor::scene3d::Vec3 dir = delta / length;
    // The reference is world up unless the segment is almost vertical, where its cross product
    // with up would be near zero; the x axis is used then.
    const zelkor::scene3d::Vec3 reference =
        std::abs(dir.y) < 0.99f ? zelkor::scene3d::Vec3{0, 1, 0} : zelkor::scene3d::Vec3{1, 0, 0};
    const zelkor::scene3d::Vec3 x =
        zelkor::scene3d::normalize_or(cross(dir, reference), zelkor::scene3d::Vec3{}, 1e-10f);
    // Columns x, dir, z form an orthonormal basis with dir as the y column, so the cylinder's
    // local y axis turns along the segment.
    const zelkor::scene3d::Vec3 z = cross(x, dir);
    const Quat rotation = Quat::from_rotation_matrix(Mat4::from_columns(x, dir, z));
    // The mesh has radius 1 and height 1, so the x and z scales are the thickness and the y scale
    // is the segment length; on a board of radius 2 the thickness is 0.012.
    const float thickness = 0.006f * board_radius;
    return ConnectorTransform{
        (ea + eb) * 0.5f, Quat::to_euler(rotation), {thickness, length, thickness}};
}

std::optional<NodeId> add_connector(SceneGraph& scene, const zelkor::scene3d::SharedMesh& mesh,
                                    const Material& material, core::Vec3 a, core::Vec3 b,
                                    float board_radius) {
    const auto transform = connector_between(a, b, board_radius);
    if (!transform) return std::nullopt;
    const NodeId id = scene.add_shared_mesh_with_material(mesh, material);
    auto& node = scene.node(id);
    node.position = transform->position;
    node.rotation = transform->rotation;
    node.scale = transform->scale;
    return id;
}

std::vector<NodeId> add_selection_connectors(SceneGraph& scene,
                                             const zelkor::scene3d::SharedMesh& mesh,
                                             const Material& material,
                                             const core::Tessaglobe& board,
                                             std::span<const std::size_t> path) {
    // At the height of the highlight overlay, which floats over the flush tile top.
    return add_path_connectors(scene, mesh, material, board, path, [&](std::size_t index) {
        const core::Cell& cell = board.cells[index];
        // The extra 0.001 lifts the line just off the tile top; the lift uses the cell's own
        // stored height, not the world state's.
        return cell.center * (1.0f + cell.height + tile_top(cell, board.radius) + 0.001f);
    });
}

std::vector<NodeId> add_played_connectors(SceneGraph& scene,
                                          const zelkor::scene3d::SharedMesh& mesh,
                                          const Material& material, const core::Tessaglobe& board,
                                          const WorldState& world,
                                          std::span<const std::size_t> path) {
    return add_path_connectors(scene, mesh, material, board, path, [&](std::size_t index) {
        const core::Cell& cell = board.cells[index];
        // The world state's current height for the cell is used, so the line sits on the tile as
        // it now stands.
        return cell.center * (1.0f + world.height(index) + tile_top(cell, board.radius));
    });
}

}  // namespace tessaglobe::app
