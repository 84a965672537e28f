#include "game/tessaglobe_core/neighbor_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessaglobe::core::detail {
namespace {

float squared_distance(Vec3 p, Vec3 q) {
    const Vec3 d = p - q;
    return dot(d, d);
}

// Counts the corners of `low` that have some corner of `high` strictly within the tolerance.
// The count is taken from the lower-indexed cell's side, which is what decides adjacency.
bool corners_meet(const Cell& low, const Cell& high, float tolerance_squared) {
    int shared = 0;
    for (const Vec3& p : low.corners) {
        for (const Vec3& q : high.corners) {
            if (squared_distance(p, q) < tolerance_squared) {
                ++shared;
                break;
            }
        }
    }
    return shared >= 2;
}

void link(std::vector<Cell>& cells, std::size_t i, std::size_t j) {
    cells[i].neighbors.push_back(j);
    cells[j].neighbors.push_back(i);
}

void link_all_pairs(std::vector<Cell>& cells, float tolerance_squared) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            if (corners_meet(cells[i], cells[j], tolerance_squared)) link(cells, i, j);
        }
    }
}

// Two cells can only have corners within the tolerance when their centres are at most
// (reach of one + reach of the other + tolerance) apart, where a cell's reach is the distance
// from its centre to its farthest corner. Sorting the cells by height (y) and walking each
// cell's window of that width leaves a few dozen candidates per cell instead of all of them;
// the candidates then go through the very same corner test, so the lists equal the all-pairs
// lists. The bound carries a margin far above f32 rounding so that no meeting pair is lost.
void link_by_sweep(std::vector<Cell>& cells, float tolerance_squared) {
    float reach = 0.0f;
    bool finite = true;
    for (const Cell& cell : cells) {
        finite = finite && std::isfinite(cell.center.x) && std::isfinite(cell.center.y) &&
                 std::isfinite(cell.center.z);
        for (const Vec3& corner : cell.corners) {
            const float d = std::sqrt(squared_distance(corner, cell.center));
            finite = finite && std::isfinite(d);
            reach = std::max(reach, d);
        }
    }
    const float tolerance = std::sqrt(tolerance_squared);
    const float window = (2.0f * reach + tolerance) * 1.01f + tolerance;
    if (!finite || !std::isfinite(window) || !std::isfinite(window * window)) {
        // Non-finite geometry has no ordering to sweep; the plain rule still answers.
        link_all_pairs(cells, tolerance_squared);
        return;
    }
    const float window_squared = window * window;

    std::vector<std::size_t> by_height(cells.size());
    std::iota(by_height.begin(), by_height.end(), std::size_t{0});
    std::sort(by_height.begin(), by_height.end(),
              [&](std::size_t a, std::size_t b) { return cells[a].center.y < cells[b].center.y; });

    for (std::size_t p = 0; p < by_height.size(); ++p) {
        const Cell& first = cells[by_height[p]];
        for (std::size_t q = p + 1; q < by_height.size(); ++q) {
            const Cell& second = cells[by_height[q]];
            if (second.center.y - first.center.y > window) break;
            if (squared_distance(first.center, second.center) > window_squared) continue;
            const std::size_t i = std::min(by_height[p], by_height[q]);
            const std::size_t j = std::max(by_height[p], by_height[q]);
            if (corners_meet(cells[i], cells[j], tolerance_squared)) link(cells, i, j);
        }
    }
    // Pairs were found in height order; the all-pairs rule yields ascending lists.
    for (Cell& cell : cells) std::sort(cell.neighbors.begin(), cell.neighbors.end());
}

}  // namespace

void link_neighbors(std::vector<Cell>& cells, float radius, NeighborSearch search) {
    for (Cell& cell : cells) cell.neighbors.clear();
    const float tolerance = radius * 0.0001f;
    const float tolerance_squared = tolerance * tolerance;
    switch (search) {
        case NeighborSearch::AllPairs:
            link_all_pairs(cells, tolerance_squared);
            return;
        case NeighborSearch::Sweep:
            link_by_sweep(cells, tolerance_squared);
            return;
    }
}

}  // namespace tessaglobe::core::detail
