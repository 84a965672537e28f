#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// The thin cylinders drawn from tile to tile along a chain: the selection's, at the height of
// the highlight overlays, and a played word's, at the height of its played tiles. Both use one
// shared cylinder mesh (radius 1, height 1 along its y axis), placed and stretched per pair.
namespace tessaglobe::app {

// Where a connector cylinder goes to join two points.
struct ConnectorTransform {
    zelkor::scene3d::Vec3 position;
    // Euler angles as the scene's node rotation takes them.
    zelkor::scene3d::Vec3 rotation;
    zelkor::scene3d::Vec3 scale;
};

// A thin cylinder from a to b: 0.006 board radii thick. None when the points (nearly)
// coincide.
std::optional<ConnectorTransform> connector_between(core::Vec3 a, core::Vec3 b, float board_radius);

// Adds a connector node holding the shared cylinder; none when the points coincide.
std::optional<NodeId> add_connector(SceneGraph& scene, const zelkor::scene3d::SharedMesh& mesh,
                                    const Material& material, core::Vec3 a, core::Vec3 b,
                                    float board_radius);

// One connector per consecutive pair of the selection path, floating at the height of the
// cells' highlight overlays; answers the new nodes. A cell off the board, or one without
// corners, stops the program.
std::vector<NodeId> add_selection_connectors(SceneGraph& scene,
                                             const zelkor::scene3d::SharedMesh& mesh,
                                             const Material& material,
                                             const core::Tessaglobe& board,
                                             std::span<const std::size_t> path);

// One connector per consecutive pair of a played path, at the height of the played tiles;
// answers the new nodes.
std::vector<NodeId> add_played_connectors(SceneGraph& scene,
                                          const zelkor::scene3d::SharedMesh& mesh,
                                          const Material& material, const core::Tessaglobe& board,
                                          const WorldState& world,
                                          std::span<const std::size_t> path);

}  // namespace tessaglobe::app
