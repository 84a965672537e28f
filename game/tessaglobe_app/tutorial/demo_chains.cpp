/*
 * Chooses demo chains of cells for tutorials. Each chain is a greedy walk that starts at the
 * unvisited cell scoring highest against TUTORIAL_VIEW_DIRECTION and steps each time to the
 * best-scoring unvisited neighbour. DemoChains::build asks for a primary chain of 20 cells and a
 * secondary chain of 20 that avoids every primary cell. It then records sorted neighbour lists
 * keyed by chain position. The resolve methods turn positions and CellRefs into board cell indices
 * and drop any that do not resolve.
 */
#include "game/tessaglobe_app/tutorial/demo_chains.h"

#include <limits>
#include <unordered_set>
#include <utility>

namespace tessaglobe::app {
namespace {

// Written out in this order, in f32, so the same board always gives the same chains.
float facing_score(const core::Vec3& c) {
    // The score is a dot product: the higher it is, the more the cell's centre points along the
    // view direction.
    const core::Vec3 d = TUTORIAL_VIEW_DIRECTION;
    return d.x * c.x + d.y * c.y + d.z * c.z;
}

std::vector<std::size_t> grow_chain(const core::Tessaglobe& board, std::size_t n,
                                    std::unordered_set<std::size_t> visited) {
    std::vector<std::size_t> chain;
    // Asking for no cells, or passing an empty board, gives an empty chain.
    if (n == 0 || board.cells.empty()) return chain;
    std::optional<std::size_t> start;
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& cell : board.cells) {
        if (visited.contains(cell.index)) continue;
        const float score = facing_score(cell.center);
        // The comparison is strict, so among equal scores the first cell in board order wins, and
        // the choice stays stable from run to run.
        if (!start || score > best) {
            best = score;
            start = cell.index;
        }
    }
    // Every cell is already in `visited`, so there is nowhere to start.
    if (!start) return chain;
    chain.push_back(*start);
    visited.insert(*start);
    while (chain.size() < n) {
        // Cells are looked up by their index in board.cells, so each cell's index must equal its
        // position there.
        const auto& last = board.cells[chain.back()];
        std::optional<std::size_t> next;
        float next_score = -std::numeric_limits<float>::infinity();
        for (std::size_t neighbor : last.neighbors) {
            if (visited.contains(neighbor)) continue;
            const float score = facing_score(board.cells[neighbor].center);
            if (!next || score > next_score) {
                next_score = score;
                next = neighbor;
            }
        }
        // The walk stops at a dead end, where every neighbour is already visited, so the chain can
        // be shorter than n.
        if (!next) break;
        chain.push_back(*next);
        visited.insert(*next);
    }
    return chain;
}

}  // namespace

std::vector<std::size_t> front_facing_chain(const core::Tessaglobe& board, std::size_t n) {
    return grow_chain(board, n, {});
}

std::vector<std::size_t> second_chain(const core::Tessaglobe& board, std::size_t n,
                                      std::span<const std::size_t> avoid) {
    return grow_chain(board, n, std::unordered_set<std::size_t>(avoid.begin(), avoid.end()));
}

DemoChains DemoChains::build(const core::Tessaglobe& board) {
    auto primary = front_facing_chain(board, 20);
    // The secondary chain starts from the best-facing cell not in the primary and never reuses a
    // primary cell.
    auto secondary = second_chain(board, 20, primary);
    return from_chains(board, std::move(primary), std::move(secondary));
}

DemoChains DemoChains::from_chains(const core::Tessaglobe& board, std::vector<std::size_t> primary,
                                   std::vector<std::size_t> secondary) {
    DemoChains chains;
    chains.primary_chain = std::move(primary);
    chains.secondary_chain = std::move(secondary);
    for (std::size_t i = 0; i < chains.primary_chain.size(); ++i) {
        chains.neighbor_map[static_cast<std::uint32_t>(i)] =
            board.sorted_neighbors(chains.primary_chain[i]);
    }
    for (std::size_t i = 0; i < chains.secondary_chain.size(); ++i) {
        chains.neighbor_map[static_cast<std::uint32_t>(10 + i)] =
            board.sorted_neighbors(chains.secondary_chain[i]);
    }
    return chains;
}

std::optional<std::size_t> DemoChains::resolve_position(std::uint32_t position) const {
    // Positions below 10 read the primary chain and the rest read the secondary chain, offset by
    // 10. For example, 3 gives primary[3] and 12 gives secondary[2]. A position past the end of
    // its chain gives nullopt.
    const auto& chain = position < 10 ? primary_chain : secondary_chain;
    const std::size_t i = position < 10 ? position : position - 10;
    if (i >= chain.size()) return std::nullopt;
    return chain[i];
}

std::optional<std::size_t> DemoChains::resolve_cell_ref(const CellRef& ref) const {
    // A non-chain reference picks entry `neighbor` from the sorted neighbour list stored under its
    // position. It gives nullopt if no list is stored there or the list is too short.
    if (ref.tag == CellRef::Tag::Chain) return resolve_position(ref.position);
    const auto it = neighbor_map.find(ref.position);
    if (it == neighbor_map.end() || ref.neighbor >= it->second.size()) return std::nullopt;
    return it->second[ref.neighbor];
}

std::vector<std::size_t> DemoChains::resolve_positions(
    std::span<const std::uint32_t> positions) const {
    std::vector<std::size_t> cells;
    for (std::uint32_t p : positions) {
        // Positions that do not resolve are dropped, so the result can be shorter than the input
        // and its entries need not line up with the input's.
        if (auto cell = resolve_position(p)) cells.push_back(*cell);
    }
    return cells;
}

std::vector<std::size_t> DemoChains::resolve_cell_refs(std::span<const CellRef> refs) const {
    std::vector<std::size_t> cells;
    for (const auto& ref : refs) {
        if (auto cell = resolve_cell_ref(ref)) cells.push_back(*cell);
    }
    return cells;
}

}  // namespace tessaglobe::app
