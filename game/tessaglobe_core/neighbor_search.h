#pragma once

#include <vector>

#include "game/tessaglobe_core/tessaglobe.h"

// How the board finds adjacent cells. Two cells are neighbours when at least two corners of the
// lower-indexed cell each have some corner of the other within radius * 0.0001 (squared
// distance strictly below the squared tolerance). The all-pairs form compares every pair of
// cells; the sweep skips pairs whose corners provably cannot come that close and gives the same
// lists. Internal to the board module; exposed so tests can hold the two against each other.
namespace tessaglobe::core::detail {

enum class NeighborSearch { AllPairs, Sweep };

// Replaces every cell's `neighbors` with its ascending neighbour list.
void link_neighbors(std::vector<Cell>& cells, float radius, NeighborSearch search);

}  // namespace tessaglobe::core::detail
