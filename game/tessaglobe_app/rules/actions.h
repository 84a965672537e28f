#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/rules/game_state.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "zelkor/zelkor_base/random.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/commands/undo.h"

// The five tile actions that rearrange or renew the letters of the selected chain for coins.
// Each is an undoable command: execute refuses a chain with a locked tile and a player who
// cannot pay, and otherwise charges the game state and moves tiles in the world state; undo
// gives back both the tiles and the coins.
namespace tessaglobe::app {

enum class WordActionKind : std::uint8_t {
    SwapEnds = 0,
    Reverse = 1,
    CycleForward = 2,
    CycleBackward = 3,
    Randomize = 4,
};

// The variant name, as the game log writes it: "SwapEnds", "CycleForward", ...
std::string_view action_type_name(WordActionKind kind);

// The name the player reads: "Swap Ends", "Reverse", "Cycle Forward", "Cycle Backward",
// "Randomize" (command descriptions, tutorial steps and keyboard-event labels).
std::string_view action_label(WordActionKind kind);

// Coins charged for the action on a chain of n tiles:
//   Swap Ends max(0, 2n - 3); Reverse n(n - 1)/2; both Cycles n - 1 (0 for n = 0);
//   Randomize 3n. Costs beyond 32 bits saturate (no real chain comes near).
std::uint32_t action_cost(WordActionKind kind, std::size_t n);

inline constexpr std::string_view LOCKED_TILES_REFUSAL = "Selection contains locked tiles";
inline constexpr std::string_view INSUFFICIENT_COINS_REFUSAL = "Insufficient coins";

using SharedWorld = zelkor::base::SharedCell<WorldState>;
using SharedGame = zelkor::base::SharedCell<GameState>;
using SharedRandom = zelkor::base::SharedCell<zelkor::base::Random>;

// What the five actions share: the chain, the two records, the cost, and the checks and
// charge that come before each action's own effect.
class TileActionCommand : public zelkor::canvas::UndoableCommand {
public:
    zelkor::canvas::UndoCommandResult execute() final;
    zelkor::canvas::UndoCommandResult undo() final;
    std::string description() const final;
    std::string debug_string() const final;

    WordActionKind kind() const { return kind_; }
    const std::vector<std::size_t>& selection() const { return selection_; }
    std::uint32_t cost() const { return cost_; }

protected:
    TileActionCommand(WordActionKind kind, SharedWorld world, SharedGame game,
                      std::vector<std::size_t> selection);

    // The action's effect on the tiles as they are now (not on the snapshot).
    virtual void apply(WorldState& world) = 0;
    // Writes the snapshot taken at construction back.
    virtual void restore(WorldState& world) const = 0;

    WordActionKind kind_;
    SharedWorld world_;
    SharedGame game_;
    std::vector<std::size_t> selection_;
    std::uint32_t cost_;
};

// Exchanges the whole tiles of the first and last cell; the cells between keep theirs.
class SwapEndsCommand final : public TileActionCommand {
public:
    // An empty selection is a programming error and stops the program.
    SwapEndsCommand(SharedWorld world, SharedGame game, std::vector<std::size_t> selection);

private:
    void apply(WorldState& world) override;
    void restore(WorldState& world) const override;

    TileRecord first_;
    TileRecord last_;
};

// The actions that snapshot every tile of the chain and move whole records along it.
class ChainMoveCommand : public TileActionCommand {
protected:
    ChainMoveCommand(WordActionKind kind, SharedWorld world, SharedGame game,
                     std::vector<std::size_t> selection);
    void apply(WorldState& world) override;
    void restore(WorldState& world) const override;
    std::vector<TileRecord> current(const WorldState& world) const;

    std::vector<TileRecord> snapshot_;
};

// The cell at position k receives the record of position n - 1 - k.
class ReverseCommand final : public ChainMoveCommand {
public:
    ReverseCommand(SharedWorld world, SharedGame game, std::vector<std::size_t> selection);
};

// Every record moves one cell further along the chain; the last moves to the first.
class CycleForwardCommand final : public ChainMoveCommand {
public:
    CycleForwardCommand(SharedWorld world, SharedGame game, std::vector<std::size_t> selection);
};

// Every record moves one cell back; the first moves to the last.
class CycleBackwardCommand final : public ChainMoveCommand {
public:
    CycleBackwardCommand(SharedWorld world, SharedGame game, std::vector<std::size_t> selection);
};

// Deals fresh letters to the chain from the game's shared generator; groups, extra plays and
// heights stay. A redo draws new letters rather than repeating the first ones.
class RandomizeCommand final : public TileActionCommand {
public:
    RandomizeCommand(SharedWorld world, SharedGame game, SharedRandom rng,
                     std::shared_ptr<const words::LetterDistribution> letters,
                     std::vector<std::size_t> selection);

private:
    void apply(WorldState& world) override;
    void restore(WorldState& world) const override;

    SharedRandom rng_;
    std::shared_ptr<const words::LetterDistribution> letters_;
    std::vector<TilePayload> snapshot_;
};

}  // namespace tessaglobe::app
