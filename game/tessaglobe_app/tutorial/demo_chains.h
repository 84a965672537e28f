#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "game/tessaglobe_app/tutorial/scripts.h"
#include "game/tessaglobe_core/tessaglobe.h"

// The two demo chains that tutorial lessons name their cells by. The primary chain starts at
// the cell that faces the camera's home view most directly and grows greedily towards that
// view, so the lesson's letters sit where the viewer looks; the secondary chain does the same
// on the cells the first one left free.
namespace tessaglobe::app {

// The camera's home view direction (azimuth 0.6, elevation 0.4) in board coordinates.
inline constexpr core::Vec3 TUTORIAL_VIEW_DIRECTION{0.52007014f, 0.38941833f, 0.7601844f};

// A path of at most `n` neighbouring cells without repeats, starting at the cell with the
// highest facing score (lowest index on ties) and always stepping to the unvisited neighbour
// with the highest score (earliest in the stored neighbour order on ties). Ends early when the
// last cell has no unvisited neighbour.
std::vector<std::size_t> front_facing_chain(const core::Tessaglobe& board, std::size_t n);

// The same walk over the cells outside `avoid`; empty when every cell is avoided.
std::vector<std::size_t> second_chain(const core::Tessaglobe& board, std::size_t n,
                                      std::span<const std::size_t> avoid);

// Both chains of one board and the sorted neighbours of their cells, the way a lesson
// resolves its chain positions and cell references.
struct DemoChains {
    std::vector<std::size_t> primary_chain;
    std::vector<std::size_t> secondary_chain;
    // Chain position to that chain cell's neighbours in sorted order. Keys 0 to 19 first come
    // from the primary chain; keys 10 upwards are then replaced by the secondary chain's, so
    // where the secondary chain is short the primary's later keys stay.
    std::map<std::uint32_t, std::vector<std::size_t>> neighbor_map;

    // Chains of 20 cells each, as every lesson starts with.
    static DemoChains build(const core::Tessaglobe& board);
    // The neighbour map of two given chains of `board`.
    static DemoChains from_chains(const core::Tessaglobe& board, std::vector<std::size_t> primary,
                                  std::vector<std::size_t> secondary);

    std::optional<std::size_t> resolve_position(std::uint32_t position) const;
    std::optional<std::size_t> resolve_cell_ref(const CellRef& ref) const;
    // The resolved cells in order; positions that do not resolve are dropped.
    std::vector<std::size_t> resolve_positions(std::span<const std::uint32_t> positions) const;
    std::vector<std::size_t> resolve_cell_refs(std::span<const CellRef> refs) const;
};

}  // namespace tessaglobe::app
