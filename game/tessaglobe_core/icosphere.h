#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "game/tessaglobe_core/vec3.h"

// The geodesic icosphere that the board is the dual of: an icosahedron whose faces are cut into
// a triangular lattice and pushed onto the unit sphere. Internal to the board module; exposed
// in `detail` so its counts can be tested on their own.
namespace tessaglobe::core::detail {

struct Icosphere {
    // Unit positions of the lattice vertices; a vertex's position here is its cell's index.
    std::vector<Vec3> vertices;
    // The lattice triangles, each as three vertex indices in a fixed order (the centroid of a
    // triangle is summed in this order).
    std::vector<std::array<std::size_t, 3>> triangles;
};

// 10(n + 1)^2 + 2, the vertex (cell) count of level n. Stops the program when the count does
// not fit a size: no allocation could hold such a board anyway, and a wrapped count would make
// every later index wrong.
std::size_t vertex_count(std::size_t subdivisions);

// Subdivides the icosahedron at level n (n + 1 lattice steps per base edge).
Icosphere subdivide_icosahedron(std::size_t subdivisions);

}  // namespace tessaglobe::core::detail
