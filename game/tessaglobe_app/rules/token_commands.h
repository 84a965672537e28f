#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/commands/undo.h"

// The effects that a token buys for free. The commands do not take the token themselves: the
// token key spends it after a successful execute (and again after a redo), and undo gives it
// back with TokenInventory::restore_token.
namespace tessaglobe::app {

using SharedInventory = zelkor::base::SharedCell<TokenInventory>;

inline constexpr std::string_view TARGET_LOCKED_REFUSAL = "Target tile is locked";

// Exchanges the letters (only the letters) of the first and last selected tiles; groups, extra
// plays, heights and locks stay on their cells.
class MagicSwapCommand final : public zelkor::canvas::UndoableCommand {
public:
    // An empty selection is a programming error and stops the program.
    MagicSwapCommand(SharedWorld world, SharedInventory inventory,
                     std::vector<std::size_t> selection);

    std::string debug_string() const override;
    zelkor::canvas::UndoCommandResult execute() override;
    zelkor::canvas::UndoCommandResult undo() override;
    std::string description() const override { return "Magic Swap"; }

private:
    std::vector<std::size_t> selection_;
    SharedWorld world_;
    SharedInventory inventory_;
    TilePayload first_letter_;
    TilePayload last_letter_;
};

// Double Play (one more play, one step down) and Triple Play (two more plays, two steps down).
// The state is set outright, not added: a Double Play on a tile that owes two plays leaves it
// owing one.
class ExtraPlayCommand : public zelkor::canvas::UndoableCommand {
public:
    std::string debug_string() const final;
    zelkor::canvas::UndoCommandResult execute() final;
    zelkor::canvas::UndoCommandResult undo() final;
    std::string description() const final { return std::string(display_name(kind_)); }

    TokenKind kind() const { return kind_; }
    std::size_t target_cell() const { return target_cell_; }

protected:
    ExtraPlayCommand(TokenKind kind, std::uint8_t extra_plays, SharedWorld world,
                     SharedInventory inventory, std::size_t target_cell);

private:
    TokenKind kind_;
    std::uint8_t extra_plays_;
    SharedWorld world_;
    SharedInventory inventory_;
    std::size_t target_cell_;
    float old_height_;
    std::uint8_t old_extra_plays_;
};

class DoublePlayCommand final : public ExtraPlayCommand {
public:
    DoublePlayCommand(SharedWorld world, SharedInventory inventory, std::size_t target_cell);
};

class TriplePlayCommand final : public ExtraPlayCommand {
public:
    TriplePlayCommand(SharedWorld world, SharedInventory inventory, std::size_t target_cell);
};

// Pays out 25 to 75 coins, drawn once when the command is built so that every redo pays the
// same. Undo takes the amount back only when the balance still holds it.
class AtmCommand final : public zelkor::canvas::UndoableCommand {
public:
    AtmCommand(SharedGame game, SharedInventory inventory, zelkor::base::Random& rng);
    AtmCommand(SharedGame game, SharedInventory inventory, SharedRandom rng);

    std::string debug_string() const override;
    zelkor::canvas::UndoCommandResult execute() override;
    zelkor::canvas::UndoCommandResult undo() override;
    std::string description() const override { return "ATM"; }

    std::uint32_t amount() const { return amount_; }

    static constexpr std::int64_t MIN_AMOUNT = 25;
    static constexpr std::int64_t MAX_AMOUNT = 75;

private:
    SharedGame game_;
    SharedInventory inventory_;
    std::uint32_t amount_;
};

}  // namespace tessaglobe::app
