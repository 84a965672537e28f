/*
 * Implements the five tile-action commands and the name, label and cost lookups; all three lookups
 * read the action table's rows. TileActionCommand::execute checks every selected cell for a lock,
 * charges the coins, and only then calls the subclass's apply; undo calls restore and refunds the
 * same cost. Each subclass snapshots in its constructor what restore writes back: Swap Ends the
 * two end records, the chain moves every record, and Randomize only the letters. Reverse and both
 * Cycles share one apply, which takes its reordering from the row's source function.
 */
#include "game/tessaglobe_app/rules/actions.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/tessaglobe_app/rules/action_table.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

using zelkor::canvas::UndoCommandResult;

// The lookups hold no data of their own, so a name or a cost changes in the action table only.
std::string_view action_type_name(WordActionKind kind) {
    return tile_action(kind).type_name;
}

std::uint32_t action_cost(WordActionKind kind, std::size_t n) {
    return tile_action(kind).cost(n);
}

std::string_view action_label(WordActionKind kind) {
    return tile_action(kind).label;
}

// ---- Shared steps ----

TileActionCommand::TileActionCommand(WordActionKind kind, SharedWorld world, SharedGame game,
                                     std::vector<std::size_t> selection)
    : kind_(kind),
      world_(std::move(world)),
      game_(std::move(game)),
      selection_(std::move(selection)),
      cost_(action_cost(kind, selection_.size())) {}

UndoCommandResult TileActionCommand::execute() {
    {
        // The read borrow lives in its own block, so it has ended before apply takes the world
        // mutably below.
        auto world = world_.borrow();
        for (std::size_t cell : selection_) {
            // Locks are checked before any coins move, so a refused chain costs nothing and leaves
            // the game state as it was.
            if (world->is_locked(cell)) {
                return UndoCommandResult::validation_failed(std::string(LOCKED_TILES_REFUSAL));
            }
        }
    }
    {
        auto game = game_.borrow_mut();
        if (game->coins < cost_) {
            return UndoCommandResult::validation_failed(std::string(INSUFFICIENT_COINS_REFUSAL));
        }
        game->coins -= cost_;
        game->spent_since_last_play += cost_;
    }
    // Both refusals return above, so apply runs only after the charge, and a refused command never
    // touches the tiles.
    apply(*world_.borrow_mut());
    return UndoCommandResult::success();
}

// Undo neither rechecks locks nor validates; a redo goes through execute again, so it rechecks and
// recharges.
UndoCommandResult TileActionCommand::undo() {
    restore(*world_.borrow_mut());
    auto game = game_.borrow_mut();
    game->coins += cost_;
    // Clamped so the counter cannot wrap: spent 2 with a cost of 5 leaves 0.
    game->spent_since_last_play -= std::min(game->spent_since_last_play, cost_);
    return UndoCommandResult::success();
}

std::string TileActionCommand::description() const {
    return std::string(action_label(kind_));
}

std::string TileActionCommand::debug_string() const {
    return fmt::format("{}Command {{ selection_len: {}, cost: {} }}", action_type_name(kind_),
                       selection_.size(), cost_);
}

// ---- Swap Ends ----

SwapEndsCommand::SwapEndsCommand(SharedWorld world, SharedGame game,
                                 std::vector<std::size_t> selection)
    : TileActionCommand(WordActionKind::SwapEnds, std::move(world), std::move(game),
                        std::move(selection)) {
    // Checked before front() and back() below, which an empty vector must not reach; the base has
    // already computed the cost for n = 0.
    zelkor::base::check(!selection_.empty(), "Swap Ends needs a non-empty selection");
    auto w = world_.borrow();
    // The ends are read when the command is built, not when it executes, so undo writes back the
    // records as they stood at construction.
    first_ = w->tile(selection_.front());
    last_ = w->tile(selection_.back());
}

void SwapEndsCommand::apply(WorldState& world) {
    world.swap_tiles(selection_.front(), selection_.back());
}

void SwapEndsCommand::restore(WorldState& world) const {
    world.set_tile(selection_.front(), first_);
    world.set_tile(selection_.back(), last_);
}

// ---- Reverse and the Cycles ----

ChainMoveCommand::ChainMoveCommand(WordActionKind kind, SharedWorld world, SharedGame game,
                                   std::vector<std::size_t> selection)
    : TileActionCommand(kind, std::move(world), std::move(game), std::move(selection)) {
    // Runs after the base constructor has moved the chain into selection_, so the snapshot matches
    // it cell for cell, which restore relies on.
    snapshot_ = current(*world_.borrow());
}

std::vector<TileRecord> ChainMoveCommand::current(const WorldState& world) const {
    std::vector<TileRecord> records;
    records.reserve(selection_.size());
    for (std::size_t cell : selection_) records.push_back(world.tile(cell));
    return records;
}

void ChainMoveCommand::restore(WorldState& world) const {
    for (std::size_t i = 0; i < selection_.size(); ++i) world.set_tile(selection_[i], snapshot_[i]);
}

// Every record moves to the position the action's row says; Reverse and both Cycles differ in
// that row only.
void ChainMoveCommand::apply(WorldState& world) {
    // The records are copied first, so each destination reads the record from before the move:
    // reversing A, B, C in place without the copy would write C into the first cell and then read
    // that C back for the last, giving C, B, C.
    const auto records = current(world);
    const std::size_t n = records.size();
    const auto source = tile_action(kind_).source;
    for (std::size_t k = 0; k < n; ++k) world.set_tile(selection_[k], records[source(k, n)]);
}

ReverseCommand::ReverseCommand(SharedWorld world, SharedGame game,
                               std::vector<std::size_t> selection)
    : ChainMoveCommand(WordActionKind::Reverse, std::move(world), std::move(game),
                       std::move(selection)) {}

CycleForwardCommand::CycleForwardCommand(SharedWorld world, SharedGame game,
                                         std::vector<std::size_t> selection)
    : ChainMoveCommand(WordActionKind::CycleForward, std::move(world), std::move(game),
                       std::move(selection)) {}

CycleBackwardCommand::CycleBackwardCommand(SharedWorld world, SharedGame game,
                                           std::vector<std::size_t> selection)
    : ChainMoveCommand(WordActionKind::CycleBackward, std::move(world), std::move(game),
                       std::move(selection)) {}

// ---- Randomize ----

RandomizeCommand::RandomizeCommand(SharedWorld world, SharedGame game, SharedRandom rng,
                                   std::shared_ptr<const words::LetterDistribution> letters,
                                   std::vector<std::size_t> selection)
    : TileActionCommand(WordActionKind::Randomize, std::move(world), std::move(game),
                        std::move(selection)),
      rng_(std::move(rng)),
      letters_(std::move(letters)) {
    zelkor::base::check(letters_ != nullptr, "Randomize needs a letter distribution");
    auto w = world_.borrow();
    snapshot_.reserve(selection_.size());
    // Only the letter payloads are kept, and restore writes them back with set_letter, so the
    // tiles themselves are not touched.
    for (std::size_t cell : selection_) snapshot_.push_back(w->letter(cell));
}

void RandomizeCommand::apply(WorldState& world) {
    // One mutable borrow of the generator serves the whole chain; letters are drawn in chain
    // order, one per cell, and may repeat.
    auto rng = rng_.borrow_mut();
    for (std::size_t cell : selection_) {
        world.set_letter(cell, TilePayload::letter(letters_->random_letter(*rng)));
    }
}

void RandomizeCommand::restore(WorldState& world) const {
    for (std::size_t i = 0; i < selection_.size(); ++i)
        world.set_letter(selection_[i], snapshot_[i]);
}

}  // namespace tessaglobe::app
