/*
 * Keeps the tile layer of the board as parallel per-cell vectors indexed by cell number, each
 * access going through check_cell first. populate_random_letters deals letters and token groups
 * onto listed cells from a letter distribution. The accessors and the tile record functions read
 * and move that state one cell at a time. A play is checked by play_refusal and then applied by
 * apply_play, which calls the check itself before it changes anything, so callers need no set
 * order between the two.
 */
#include "game/tessaglobe_app/rules/world_state.h"

#include <algorithm>
#include <unordered_set>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

// A value outside the four enumerators falls out of the switch and gets "?".
std::string_view describe(PlayRefusal refusal) {
    switch (refusal) {
        case PlayRefusal::EmptyPath:
            return "Nothing selected";
        case PlayRefusal::LockedTile:
            return "Selection contains locked tiles";
        case PlayRefusal::EmptyTile:
            return "Selection contains empty tiles";
        case PlayRefusal::RepeatedTile:
            return "Selection repeats a tile";
    }
    return "?";
}

WorldState::WorldState(std::size_t cell_count)
    : payloads_(cell_count),
      lock_states_(cell_count, LockState::Free),
      heights_(cell_count, 0.0f),
      extra_plays_(cell_count, 0),
      token_groups_(cell_count) {}

// The payload vector stands for the board's size here because every per-cell vector is built with
// the same length.
void WorldState::check_cell(std::size_t cell) const {
    zelkor::base::check(cell < payloads_.size(), "cell index must lie on the board");
}

void WorldState::populate_random_letters(std::span<const core::Cell> cells,
                                         const words::LetterDistribution& letters) {
    // A fresh generator of its own, so that dealing a board never shifts the draws of the
    // game's shared generator.
    auto rng = zelkor::base::Random::from_entropy();
    populate_random_letters(cells, letters, rng);
}

// All letters are dealt and all cells freed before any group is drawn, so a given generator state
// always yields the same letters and then the same groups.
void WorldState::populate_random_letters(std::span<const core::Cell> cells,
                                         const words::LetterDistribution& letters,
                                         zelkor::base::Random& rng) {
    for (const core::Cell& cell : cells) {
        check_cell(cell.index);
        payloads_[cell.index] = TilePayload::letter(letters.random_letter(rng));
        lock_states_[cell.index] = LockState::Free;
    }
    // Counts only the cells picked for a group. If picks fall on the 4th, 9th, 17th and 30th
    // listed cells, they get groups 0, 1, 2 and 0.
    std::size_t chosen = 0;
    for (const core::Cell& cell : cells) {
        // One draw per listed cell, each with a one-in-ten chance, so the number of grouped cells
        // varies from board to board.
        if (rng.bernoulli(0.1)) {
            token_groups_[cell.index] = static_cast<TokenGroup>(chosen % 3);
            ++chosen;
        }
    }
}

bool WorldState::is_selectable(std::size_t cell) const {
    check_cell(cell);
    return lock_states_[cell] == LockState::Free && !payloads_[cell].is_empty();
}

TilePayload WorldState::letter(std::size_t cell) const {
    check_cell(cell);
    return payloads_[cell];
}

void WorldState::set_letter(std::size_t cell, TilePayload payload) {
    check_cell(cell);
    payloads_[cell] = payload;
}

LockState WorldState::lock_state(std::size_t cell) const {
    check_cell(cell);
    return lock_states_[cell];
}

bool WorldState::is_locked(std::size_t cell) const {
    return lock_state(cell) == LockState::Locked;
}

std::uint8_t WorldState::extra_plays(std::size_t cell) const {
    check_cell(cell);
    return extra_plays_[cell];
}

void WorldState::set_extra_plays(std::size_t cell, std::uint8_t plays) {
    check_cell(cell);
    extra_plays_[cell] = plays;
}

float WorldState::height(std::size_t cell) const {
    check_cell(cell);
    return heights_[cell];
}

void WorldState::lock(std::size_t cell) {
    check_cell(cell);
    lock_states_[cell] = LockState::Locked;
}

void WorldState::set_height(std::size_t cell, float height) {
    check_cell(cell);
    heights_[cell] = height;
}

std::optional<TokenGroup> WorldState::token_group(std::size_t cell) const {
    check_cell(cell);
    return token_groups_[cell];
}

TileRecord WorldState::tile(std::size_t cell) const {
    check_cell(cell);
    return TileRecord{payloads_[cell], token_groups_[cell], extra_plays_[cell], heights_[cell]};
}

void WorldState::set_tile(std::size_t cell, const TileRecord& record) {
    check_cell(cell);
    payloads_[cell] = record.payload;
    token_groups_[cell] = record.token_group;
    extra_plays_[cell] = record.extra_plays;
    heights_[cell] = record.height;
}

void WorldState::swap_tiles(std::size_t a, std::size_t b) {
    check_cell(a);
    check_cell(b);
    std::swap(payloads_[a], payloads_[b]);
    std::swap(token_groups_[a], token_groups_[b]);
    std::swap(extra_plays_[a], extra_plays_[b]);
    std::swap(heights_[a], heights_[b]);
}

// The answer is the first problem met in path order, and each cell is checked for repetition, then
// lock, then emptiness. With cell 3 locked, the path [3, 3] answers LockedTile, because the first
// visit already stops there.
std::optional<PlayRefusal> WorldState::play_refusal(std::span<const std::size_t> path) const {
    if (path.empty()) return PlayRefusal::EmptyPath;
    std::unordered_set<std::size_t> seen;
    for (std::size_t cell : path) {
        check_cell(cell);
        if (!seen.insert(cell).second) return PlayRefusal::RepeatedTile;
        if (lock_states_[cell] == LockState::Locked) return PlayRefusal::LockedTile;
        if (payloads_[cell].is_empty()) return PlayRefusal::EmptyTile;
    }
    return std::nullopt;
}

std::expected<std::vector<TokenGroup>, PlayRefusal> WorldState::apply_play(
    std::span<const std::size_t> path, PlayedPath played) {
    // Validation runs before any change, so a refused path leaves every vector and the played
    // paths untouched.
    if (auto refusal = play_refusal(path)) return std::unexpected(*refusal);
    std::vector<TokenGroup> collected;
    for (std::size_t cell : path) {
        // With extra_plays 2 and height -0.05, one play leaves 1 and -0.025, and a second leaves 0
        // and 0.0. Only a third play locks the tile and pays its group.
        if (extra_plays_[cell] > 0) {
            extra_plays_[cell] -= 1;
            heights_[cell] += PLAY_HEIGHT_STEP;
            continue;
        }
        if (token_groups_[cell]) collected.push_back(*token_groups_[cell]);
        lock_states_[cell] = LockState::Locked;
        // Assigned rather than added, so a locking tile ends at one step above flush whatever its
        // height was.
        heights_[cell] = PLAY_HEIGHT_STEP;
    }
    // Stores a copy of the path's cells in selection order.
    if (played == PlayedPath::Recorded) played_paths_.emplace_back(path.begin(), path.end());
    return collected;
}

}  // namespace tessaglobe::app
