#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/commands/undo.h"

// The chain of tiles the player is spelling with. The selection knows nothing about letters
// or locks: whether a tile may be picked at all is WorldState::is_selectable, asked by the
// gestures before they change the selection.
namespace tessaglobe::app {

// Invariant: `members` holds exactly the cells of `path`. Change it only through the
// operations below, which keep the two in step.
struct SelectionState {
    // The selected cells in selection order; the word reads in this order.
    std::vector<std::size_t> path;
    std::unordered_set<std::size_t> members;

    bool is_selected(std::size_t cell) const { return members.contains(cell); }
    void set_selection_ordered(std::vector<std::size_t> cells);
    // The path takes the set's own iteration order, which nothing relies on.
    void set_selection_unordered(std::unordered_set<std::size_t> cells);
    void clear();
};

// Whether the chain may stand: no cell twice, and each cell a neighbour of the one before.
// Chains of fewer than two cells always stand. Only the earlier cell's neighbour list is read
// (the relation is symmetric); a cell outside the board stops the program.
bool is_valid_selection(std::span<const std::size_t> path, std::span<const core::Cell> cells);

// One selection change on the undo history. The gesture has already changed the selection
// when it builds this, so the history only ever runs execute again for a redo.
class SelectionCommand final : public zelkor::canvas::UndoableCommand {
public:
    SelectionCommand(std::vector<std::size_t> new_path, std::vector<std::size_t> old_path,
                     zelkor::base::SharedCell<SelectionState> selection);

    std::string debug_string() const override;
    zelkor::canvas::UndoCommandResult execute() override;
    zelkor::canvas::UndoCommandResult undo() override;
    std::string description() const override;

    const std::vector<std::size_t>& new_path() const { return new_path_; }
    const std::vector<std::size_t>& old_path() const { return old_path_; }

private:
    std::vector<std::size_t> new_path_;
    std::vector<std::size_t> old_path_;
    zelkor::base::SharedCell<SelectionState> selection_;
};

}  // namespace tessaglobe::app
