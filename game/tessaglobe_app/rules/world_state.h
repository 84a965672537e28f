#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "zelkor/zelkor_base/random.h"

// The board's tile layer: what every cell holds, and the cells of every word played so far.
// It draws nothing and knows no user interface; the actions, the play road, the meshes and
// the HUD read and change it through the content's shared handle.
namespace tessaglobe::app {

// The letter of one tile, or none. One 32-bit word: a Unicode scalar value, or 0x110000 (the
// first value above Unicode) for an empty tile.
struct TilePayload {
    static constexpr char32_t EMPTY_VALUE = 0x110000;

    char32_t value = EMPTY_VALUE;

    static constexpr TilePayload empty() { return TilePayload{}; }
    static constexpr TilePayload letter(char32_t c) { return TilePayload{c}; }

    constexpr bool is_empty() const { return value == EMPTY_VALUE; }
    constexpr std::optional<char32_t> as_letter() const {
        if (is_empty()) return std::nullopt;
        return value;
    }

    friend constexpr bool operator==(TilePayload, TilePayload) = default;
};

// Only 0 and 2 are ever stored; 1 is deliberately unused.
enum class LockState : std::uint8_t { Free = 0, Locked = 2 };

// Per-play rise and per-owed-play drop of a tile top, in board units.
inline constexpr float PLAY_HEIGHT_STEP = 0.025f;

// What tile actions move and restore. The lock state is not part of it: locks belong to
// cells, while letters, groups, extra plays and heights travel with the tile.
struct TileRecord {
    TilePayload payload;
    std::optional<TokenGroup> token_group;
    std::uint8_t extra_plays = 0;
    float height = 0.0f;

    friend bool operator==(const TileRecord&, const TileRecord&) = default;
};

// Why a play was refused by the board.
enum class PlayRefusal : std::uint8_t {
    EmptyPath,    // nothing selected
    LockedTile,   // a cell of the path is locked: it was scored already
    EmptyTile,    // a cell of the path holds no letter
    RepeatedTile  // a cell appears twice in the path
};

std::string_view describe(PlayRefusal refusal);

// Whether a played path joins the world's played paths.
enum class PlayedPath : std::uint8_t { Recorded, Unrecorded };

// The per-cell data lives in parallel arrays that are always as long as the board has cells;
// they stay private so that no caller can break that invariant or store a lock state other
// than 0 and 2. A cell index outside the board is a programming error and stops the program.
class WorldState {
public:
    WorldState() = default;
    // Empty, free, flush tiles without extra plays or groups, and no played paths.
    explicit WorldState(std::size_t cell_count);

    std::size_t cell_count() const { return payloads_.size(); }

    // Deals a letter to every listed cell and frees it, then gives about one cell in ten a
    // token group, the k-th chosen cell getting Tactical, Endurance, Fortune in rotation so the
    // groups stay evenly spread. Draws from a fresh generator seeded from the system's entropy.
    void populate_random_letters(std::span<const core::Cell> cells,
                                 const words::LetterDistribution& letters);
    // The same with a given generator (reproducible boards in tests and tools).
    void populate_random_letters(std::span<const core::Cell> cells,
                                 const words::LetterDistribution& letters,
                                 zelkor::base::Random& rng);

    // Free and lettered: the only tiles a selection gesture may pick.
    bool is_selectable(std::size_t cell) const;

    TilePayload letter(std::size_t cell) const;
    void set_letter(std::size_t cell, TilePayload payload);
    LockState lock_state(std::size_t cell) const;
    bool is_locked(std::size_t cell) const;
    // Locks one cell outside a play (the tutorial's play locks tiles without booking a path).
    void lock(std::size_t cell);
    std::uint8_t extra_plays(std::size_t cell) const;
    void set_extra_plays(std::size_t cell, std::uint8_t plays);
    // Offset of the tile top from the sphere surface in board units: 0 flush, +0.025 locked,
    // -0.025 per play still owed.
    float height(std::size_t cell) const;
    void set_height(std::size_t cell, float height);
    // The group the tile pays out when it locks; locking does not clear it.
    std::optional<TokenGroup> token_group(std::size_t cell) const;

    TileRecord tile(std::size_t cell) const;
    // Writes payload, group, extra plays and height; the cell's lock state stays.
    void set_tile(std::size_t cell, const TileRecord& record);
    // Exchanges the two tiles' records; both lock states stay with their cells.
    void swap_tiles(std::size_t a, std::size_t b);

    // One entry per played word, in play order: its cells in selection order.
    const std::vector<std::vector<std::size_t>>& played_paths() const { return played_paths_; }

    // Why the path may not be played, or nothing when it is a non-empty path of distinct free
    // lettered tiles. Locked tiles were scored already and empty tiles spell nothing, so the
    // play road must never score either.
    std::optional<PlayRefusal> play_refusal(std::span<const std::size_t> path) const;

    // The board side of a scored word. A path that play_refusal refuses changes nothing and
    // answers the refusal. Otherwise, in path order, a tile that still owes plays loses one and
    // rises by one step; any other tile locks at +0.025 and its group, if any, is collected
    // (the group stays on the tile). With PlayedPath::Recorded the path joins the played paths
    // (the board outlines it); a lesson's demo play leaves them as they are. Answers the
    // collected groups in play order.
    std::expected<std::vector<TokenGroup>, PlayRefusal> apply_play(
        std::span<const std::size_t> path, PlayedPath played = PlayedPath::Recorded);

private:
    void check_cell(std::size_t cell) const;

    std::vector<TilePayload> payloads_;
    std::vector<LockState> lock_states_;
    std::vector<float> heights_;
    std::vector<std::uint8_t> extra_plays_;
    std::vector<std::optional<TokenGroup>> token_groups_;
    std::vector<std::vector<std::size_t>> played_paths_;
};

}  // namespace tessaglobe::app
