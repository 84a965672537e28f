// The read-only queries that the game's selection gestures and the tutorials ask of a board.
#include <fmt/format.h>

#include <cmath>

#include "game/tessaglobe_core/math.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::core {
namespace {

// Callers pass cells they picked or listed from this board; anything else is a programming
// error, and indexing past the cells would read foreign memory.
void require_cell(const Tessaglobe& board, std::size_t cell, const char* query) {
    if (cell >= board.cells.size()) {
        zelkor::base::stop(fmt::format("Tessaglobe::{}: cell {} is outside the board of {} cells",
                                       query, cell, board.cells.size()));
    }
}

// Neighbour lists are public data; a list pointing off the board is a broken board, not a
// reason to read past it.
void require_neighbor(const Tessaglobe& board, std::size_t cell, std::size_t neighbor,
                      const char* query) {
    if (neighbor >= board.cells.size()) {
        zelkor::base::stop(
            fmt::format("Tessaglobe::{}: cell {} lists neighbour {}, outside the board of {} cells",
                        query, cell, neighbor, board.cells.size()));
    }
}

}  // namespace

std::optional<std::size_t> Tessaglobe::bfs_distance(std::size_t from, std::size_t to) const {
    if (from == to) return 0;
    require_cell(*this, from, "bfs_distance");

    struct Entry {
        std::size_t cell;
        std::size_t distance;
    };
    std::vector<bool> visited(cells.size(), false);
    std::vector<Entry> queue;
    queue.reserve(cells.size());
    visited[from] = true;
    queue.push_back({from, 0});
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const Entry entry = queue[head];
        for (const std::size_t m : cells[entry.cell].neighbors) {
            require_neighbor(*this, entry.cell, m, "bfs_distance");
            if (m == to) return entry.distance + 1;
            if (!visited[m]) {
                visited[m] = true;
                queue.push_back({m, entry.distance + 1});
            }
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> Tessaglobe::great_circle(std::size_t a, std::size_t b) const {
    require_cell(*this, a, "great_circle");
    require_cell(*this, b, "great_circle");
    const Vec3 start = cells[a].center;
    const Vec3 end = cells[b].center;

    const Vec3 plane = cross(start, end);
    const float plane_length = length(plane);
    Vec3 normal;
    if (plane_length > 0.000001f) {
        normal = plane / plane_length;
    } else {
        // The same or opposite cells span no plane: take a fixed circle through `a`.
        const Vec3 reference =
            std::fabs(start.y) < 0.99f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
        normal = normalize(cross(start, reference));
    }

    // About half a cell spacing on each side: 4 pi / cell count is the area of one cell.
    const float half_width =
        std::sqrt(12.566371f / static_cast<float>(cells.size())) * radius * 0.5f;
    std::vector<std::size_t> band;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (std::fabs(dot(cells[c].center, normal)) < half_width) band.push_back(c);
    }

    const Vec3 s = start / length(start);
    const Vec3 t = cross(normal, s);
    std::vector<float> angles;
    angles.reserve(band.size());
    for (const std::size_t c : band) {
        angles.push_back(std::atan2(dot(cells[c].center, t), dot(cells[c].center, s)));
    }
    std::vector<std::size_t> ordered;
    ordered.reserve(band.size());
    for (const std::size_t i : math::ascending_angle_order(angles, "Tessaglobe::great_circle")) {
        ordered.push_back(band[i]);
    }
    return ordered;
}

std::vector<std::size_t> Tessaglobe::halo(std::size_t center, std::size_t distance) const {
    if (distance == 0) return {center};
    require_cell(*this, center, "halo");

    std::vector<bool> visited(cells.size(), false);
    visited[center] = true;
    std::vector<std::size_t> ring = {center};
    for (std::size_t step = 0; step < distance && !ring.empty(); ++step) {
        std::vector<std::size_t> next;
        for (const std::size_t c : ring) {
            for (const std::size_t m : cells[c].neighbors) {
                require_neighbor(*this, c, m, "halo");
                if (!visited[m]) {
                    visited[m] = true;
                    next.push_back(m);
                }
            }
        }
        ring = std::move(next);
    }
    return ring;
}

std::vector<std::size_t> Tessaglobe::sorted_neighbors(std::size_t cell) const {
    require_cell(*this, cell, "sorted_neighbors");
    const Cell& self = cells[cell];
    const math::TangentFrame frame = math::tangent_frame(self.center);
    std::vector<float> angles;
    angles.reserve(self.neighbors.size());
    for (const std::size_t m : self.neighbors) {
        require_neighbor(*this, cell, m, "sorted_neighbors");
        angles.push_back(math::angle_around(frame, self.center, cells[m].center));
    }
    std::vector<std::size_t> ordered;
    ordered.reserve(self.neighbors.size());
    for (const std::size_t i :
         math::ascending_angle_order(angles, "Tessaglobe::sorted_neighbors")) {
        ordered.push_back(self.neighbors[i]);
    }
    return ordered;
}

}  // namespace tessaglobe::core
