/*
 * Implements the undoable commands behind the four tokens. Each constructor records what undo will
 * need: the swapped letters, the target's old height and owed plays, or the ATM amount. Execute
 * checks locks where they matter and applies the effect to the shared world or game. Undo writes
 * the recorded state back and then returns the token to the inventory, while execute never touches
 * the inventory.
 */
#include "game/tessaglobe_app/rules/token_commands.h"

#include <fmt/format.h>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

using zelkor::canvas::UndoCommandResult;

// ---- Magic Swap ----

MagicSwapCommand::MagicSwapCommand(SharedWorld world, SharedInventory inventory,
                                   std::vector<std::size_t> selection)
    : selection_(std::move(selection)), world_(std::move(world)), inventory_(std::move(inventory)) {
    // Checked first because the next lines read front() and back(), which an empty vector does not
    // allow.
    zelkor::base::check(!selection_.empty(), "Magic Swap needs a non-empty selection");
    auto w = world_.borrow();
    // Letters are captured at construction, not at execute, so undo restores them as they stood
    // when the command was built. In a one-tile selection both are the same cell.
    first_letter_ = w->letter(selection_.front());
    last_letter_ = w->letter(selection_.back());
}

std::string MagicSwapCommand::debug_string() const {
    return fmt::format("MagicSwapCommand {{ selection_len: {} }}", selection_.size());
}

UndoCommandResult MagicSwapCommand::execute() {
    auto world = world_.borrow_mut();
    for (std::size_t cell : selection_) {
        // Any locked cell anywhere in the selection refuses the whole swap before a letter moves.
        if (world->is_locked(cell)) {
            return UndoCommandResult::validation_failed(std::string(LOCKED_TILES_REFUSAL));
        }
    }
    const std::size_t first = selection_.front();
    const std::size_t last = selection_.back();
    // The first letter is read before it is overwritten. The swap uses the current letters, not
    // the captured ones.
    const TilePayload first_now = world->letter(first);
    world->set_letter(first, world->letter(last));
    world->set_letter(last, first_now);
    return UndoCommandResult::success();
}

UndoCommandResult MagicSwapCommand::undo() {
    {
        auto world = world_.borrow_mut();
        world->set_letter(selection_.front(), first_letter_);
        world->set_letter(selection_.back(), last_letter_);
    }
    inventory_.borrow_mut()->restore_token(TokenKind::MagicSwap);
    return UndoCommandResult::success();
}

// ---- Double and Triple Play ----

ExtraPlayCommand::ExtraPlayCommand(TokenKind kind, std::uint8_t extra_plays, SharedWorld world,
                                   SharedInventory inventory, std::size_t target_cell)
    : kind_(kind),
      extra_plays_(extra_plays),
      world_(std::move(world)),
      inventory_(std::move(inventory)),
      target_cell_(target_cell) {
    // The target's height and owed plays are read here so that undo can put them back exactly as
    // they were.
    auto w = world_.borrow();
    old_height_ = w->height(target_cell_);
    old_extra_plays_ = w->extra_plays(target_cell_);
}

std::string ExtraPlayCommand::debug_string() const {
    return fmt::format("{} {{ target_cell: {} }}",
                       kind_ == TokenKind::DoublePlay ? "DoublePlayCommand" : "TriplePlayCommand",
                       target_cell_);
}

UndoCommandResult ExtraPlayCommand::execute() {
    auto world = world_.borrow_mut();
    if (world->is_locked(target_cell_)) {
        return UndoCommandResult::validation_failed(std::string(TARGET_LOCKED_REFUSAL));
    }
    world->set_extra_plays(target_cell_, extra_plays_);
    // Height follows the owed plays. A Triple Play sets 2 and lowers the tile to two steps below
    // 0, replacing any earlier depth.
    world->set_height(target_cell_, -PLAY_HEIGHT_STEP * static_cast<float>(extra_plays_));
    return UndoCommandResult::success();
}

UndoCommandResult ExtraPlayCommand::undo() {
    {
        auto world = world_.borrow_mut();
        world->set_extra_plays(target_cell_, old_extra_plays_);
        world->set_height(target_cell_, old_height_);
    }
    inventory_.borrow_mut()->restore_token(kind_);
    return UndoCommandResult::success();
}

DoublePlayCommand::DoublePlayCommand(SharedWorld world, SharedInventory inventory,
                                     std::size_t target_cell)
    : ExtraPlayCommand(TokenKind::DoublePlay, 1, std::move(world), std::move(inventory),
                       target_cell) {}

TriplePlayCommand::TriplePlayCommand(SharedWorld world, SharedInventory inventory,
                                     std::size_t target_cell)
    : ExtraPlayCommand(TokenKind::TriplePlay, 2, std::move(world), std::move(inventory),
                       target_cell) {}

// ---- ATM ----

AtmCommand::AtmCommand(SharedGame game, SharedInventory inventory, zelkor::base::Random& rng)
    : game_(std::move(game)),
      inventory_(std::move(inventory)),
      amount_(static_cast<std::uint32_t>(rng.between(MIN_AMOUNT, MAX_AMOUNT))) {}

// Borrows the shared generator only for the single draw the other constructor makes.
AtmCommand::AtmCommand(SharedGame game, SharedInventory inventory, SharedRandom rng)
    : AtmCommand(std::move(game), std::move(inventory), *rng.borrow_mut()) {}

std::string AtmCommand::debug_string() const {
    return fmt::format("AtmCommand {{ amount: {} }}", amount_);
}

UndoCommandResult AtmCommand::execute() {
    auto game = game_.borrow_mut();
    game->coins += amount_;
    return UndoCommandResult::success();
}

UndoCommandResult AtmCommand::undo() {
    {
        auto game = game_.borrow_mut();
        // Example: after a 40-coin payout the balance dropped to 30. Undo leaves it at 30 but
        // still gives the token back.
        if (game->coins >= amount_) game->coins -= amount_;
    }
    inventory_.borrow_mut()->restore_token(TokenKind::Atm);
    return UndoCommandResult::success();
}

}  // namespace tessaglobe::app
