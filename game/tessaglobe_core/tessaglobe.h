#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/tessaglobe_core/vec3.h"

// The game board: a sphere tiled by twelve pentagonal and otherwise hexagonal cells, the dual
// of a geodesic icosphere. The board is plain data owned by its caller; the game reads the
// fields directly and replaces the whole board for a new game.
//
// The cell numbering is a contract: the same level always gives the same cells in the same
// order with the same neighbour lists, because tutorials and saved selections name cells by
// index. Cells 0 to 11 are always the pentagons.
namespace tessaglobe::core {

struct Cell {
    // Counter-clockwise as seen from outside the sphere; 5 for a pentagon, 6 for a hexagon.
    // The first corner is the game's size reference for the tile.
    std::vector<Vec3> corners;
    // Adjacent cells in ascending index order; the relation is symmetric.
    std::vector<std::size_t> neighbors;
    // Equals the cell's position in `Tessaglobe::cells`.
    std::size_t index = 0;
    // The lattice vertex on the unit sphere times the board radius.
    Vec3 center;
    // Elevation of the tile above the sphere in units of the radius; 0 on a generated board.
    float height = 0.0f;
    bool is_hexagon = false;
};

struct Tessaglobe {
    std::vector<Cell> cells;
    std::size_t subdivisions = 0;
    // Cell centres lie this far from the origin.
    float radius = 1.0f;
    // Pulls every corner towards its own cell's centre; 1.0 makes corners of adjacent cells
    // meet, and only meeting corners make cells neighbours.
    float tile_scale = 1.0f;

    // Builds the level-n board: 10(n + 1)^2 + 2 cells (12, 42, 92, ... 492 at level 6, 1212 at
    // level 10). Any level is accepted; the cost grows with the cell count.
    static Tessaglobe generate(std::size_t subdivisions, float radius, float tile_scale);

    // The number of neighbour steps on a shortest path, or none when `to` cannot be reached
    // (an index outside the board is never reached). 0 when both are the same index.
    // `from` outside the board stops the program.
    std::optional<std::size_t> bfs_distance(std::size_t from, std::size_t to) const;

    // The cells whose centres lie within half a cell spacing of the great circle through the
    // centres of `a` and `b`, in angular order around the circle from -pi to pi with `a` at
    // angle 0 and `b`'s side positive. The same or opposite cells fall back to a fixed circle
    // through `a`. Either index outside the board stops the program.
    std::vector<std::size_t> great_circle(std::size_t a, std::size_t b) const;

    // The cells at exactly `distance` neighbour steps from `center`, in breadth-first discovery
    // order; [center] for distance 0, empty beyond the farthest cell. A `center` outside the
    // board with a distance of at least 1 stops the program.
    std::vector<std::size_t> halo(std::size_t center, std::size_t distance) const;

    // The cell's neighbours ordered counter-clockwise (seen from outside) by the angle of their
    // centres in the cell's tangent frame. The order is fixed per board, so "the k-th neighbour"
    // names the same cell every time. An index outside the board stops the program.
    std::vector<std::size_t> sorted_neighbors(std::size_t cell) const;
};

}  // namespace tessaglobe::core
