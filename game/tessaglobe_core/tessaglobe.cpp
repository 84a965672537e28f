/*
 * Builds a board from a subdivided icosahedron, turning each lattice vertex into one cell whose
 * corners are the centroids of the triangles that touch it. A first pass over the triangles
 * gathers each vertex's centroids. A second pass sorts them counter-clockwise around the vertex,
 * pulls them towards it by tile_scale, scales everything by radius and appends the cells in vertex
 * order, so a cell's index is its vertex's index. Neighbour lists come last because the search
 * compares finished corners.
 */
#include "game/tessaglobe_core/tessaglobe.h"

#include <array>
#include <cstdint>
#include <span>

#include "game/tessaglobe_core/icosphere.h"
#include "game/tessaglobe_core/math.h"
#include "game/tessaglobe_core/neighbor_search.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::core {

Tessaglobe Tessaglobe::generate(std::size_t subdivisions, float radius, float tile_scale) {
    const detail::Icosphere sphere = detail::subdivide_icosahedron(subdivisions);
    const std::size_t count = sphere.vertices.size();

    // A cell's corners are the centroids of the lattice triangles around its vertex: five at the
    // twelve base vertices, six everywhere else. Centroids stay off the sphere (plain averages),
    // and each is computed once so neighbouring cells start from the very same point.
    std::vector<std::array<Vec3, 6>> around(count);
    // How many slots of `around` each vertex has filled; the check before each write keeps it at
    // six or below, so a byte is enough.
    std::vector<std::uint8_t> around_count(count, 0);
    for (const auto& triangle : sphere.triangles) {
        const Vec3 centroid = ((sphere.vertices[triangle[0]] + sphere.vertices[triangle[1]]) +
                               sphere.vertices[triangle[2]]) /
                              3.0f;
        for (const std::size_t v : triangle) {
            zelkor::base::check(around_count[v] < 6,
                                "Tessaglobe::generate: a lattice vertex has more than six "
                                "triangles");
            // The check above runs before this write, so a seventh triangle stops the program
            // instead of writing past the six-slot array.
            around[v][around_count[v]++] = centroid;
        }
    }

    Tessaglobe board;
    board.subdivisions = subdivisions;
    board.radius = radius;
    board.tile_scale = tile_scale;
    board.cells.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        zelkor::base::check(around_count[j] == 5 || around_count[j] == 6,
                            "Tessaglobe::generate: a lattice vertex has fewer than five "
                            "triangles");
        const Vec3 v = sphere.vertices[j];
        const std::vector<Vec3> ordered = math::order_points_around_normal(
            v, std::span<const Vec3>(around[j].data(), around_count[j]));
        Cell cell;
        cell.corners.reserve(ordered.size());
        for (const Vec3& g : ordered) {
            // Worked example: v = (0, 1, 0), g = (0.1, 0.99, 0), tile_scale 0.5, radius 2 gives
            // offset (0.05, -0.005, 0), point (0.05, 0.995, 0), corner (0.1, 1.99, 0); at
            // tile_scale 1 the corner is just g * radius, shared exactly with the neighbouring
            // cells.
            cell.corners.push_back(((g - v) * tile_scale + v) * radius);
        }
        cell.index = j;
        cell.center = v * radius;
        cell.height = 0.0f;
        // Derived from the corner count, so the pentagons are exactly the vertices with five
        // triangles.
        cell.is_hexagon = cell.corners.size() != 5;
        board.cells.push_back(std::move(cell));
    }

    // The search takes the radius so its meeting tolerance (radius * 0.0001) grows with the board;
    // the tests require this sweep to match the all-pairs search.
    detail::link_neighbors(board.cells, radius, detail::NeighborSearch::Sweep);
    return board;
}

}  // namespace tessaglobe::core
