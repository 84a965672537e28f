/*
 * Keeps the selection as an ordered path plus a membership set, checks that a path is a chain of
 * distinct neighboring board cells, and wraps a path change as an undoable command that switches
 * the shared selection between two paths.
 */
#include "game/tessaglobe_app/rules/selection.h"

#include <fmt/format.h>

#include <algorithm>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

using zelkor::canvas::UndoCommandResult;

void SelectionState::set_selection_ordered(std::vector<std::size_t> cells) {
    path = std::move(cells);
    // Membership is rebuilt from the path, so a repeated cell appears once in members but stays
    // twice in path.
    members = std::unordered_set<std::size_t>(path.begin(), path.end());
}

void SelectionState::set_selection_unordered(std::unordered_set<std::size_t> cells) {
    members = std::move(cells);
    // The path's order then follows the set's iteration order, which is unspecified.
    path.assign(members.begin(), members.end());
}

void SelectionState::clear() {
    path.clear();
    members.clear();
}

bool is_valid_selection(std::span<const std::size_t> path, std::span<const core::Cell> cells) {
    for (std::size_t cell : path) {
        // Every cell is range-checked first, even in paths too short to need adjacency; a path of
        // zero or one cell then counts as valid.
        zelkor::base::check(cell < cells.size(), "selected cell must lie on the board");
    }
    if (path.size() < 2) return true;
    std::unordered_set<std::size_t> seen;
    for (std::size_t cell : path) {
        // A repeated cell makes the path invalid, as in 3, 4, 3.
        if (!seen.insert(cell).second) return false;
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const auto& neighbors = cells[path[i]].neighbors;
        if (std::find(neighbors.begin(), neighbors.end(), path[i + 1]) == neighbors.end()) {
            return false;
        }
    }
    return true;
}

SelectionCommand::SelectionCommand(std::vector<std::size_t> new_path,
                                   std::vector<std::size_t> old_path,
                                   zelkor::base::SharedCell<SelectionState> selection)
    : new_path_(std::move(new_path)),
      old_path_(std::move(old_path)),
      selection_(std::move(selection)) {}

std::string SelectionCommand::debug_string() const {
    return fmt::format("SelectionCommand {{ new_count: {}, old_count: {} }}", new_path_.size(),
                       old_path_.size());
}

UndoCommandResult SelectionCommand::execute() {
    // execute and undo each copy a stored path, so a redo after an undo restores the same
    // selection.
    selection_.borrow_mut()->set_selection_ordered(new_path_);
    return UndoCommandResult::success();
}

UndoCommandResult SelectionCommand::undo() {
    selection_.borrow_mut()->set_selection_ordered(old_path_);
    return UndoCommandResult::success();
}

std::string SelectionCommand::description() const {
    return new_path_.empty() ? "Clear Selection" : "Select Cells";
}

}  // namespace tessaglobe::app
