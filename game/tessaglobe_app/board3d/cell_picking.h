#pragma once

#include <cstddef>
#include <optional>

#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

namespace tessaglobe::app {

// The cell under the pointer: the active camera's ray through the pointer meets the board's
// ideal sphere (tile heights, bevels and letters play no part), and the cell whose centre is
// nearest to that point wins, the lower index on a tie. Pointer and view size in logical
// pixels from the view's top-left corner. None when the ray misses the sphere, the sphere lies
// behind the camera or the board has no cells. Cheap enough for every pointer move.
std::optional<std::size_t> pick_cell(const zelkor::scene3d::SceneGraph& scene,
                                     const core::Tessaglobe& board, float x, float y, float width,
                                     float height);

}  // namespace tessaglobe::app
