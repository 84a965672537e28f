/*
 * Owns commands as unique pointers and moves them between two vectors whose backs are the tops; a
 * command changes stacks only after its execute or undo succeeds.
 */
#include "game/tessaglobe_app/rules/command_history.h"

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {

bool CommandHistory::execute(CommandPtr command) {
    zelkor::base::check(command != nullptr, "executed command must exist");
    auto result = command->execute();
    if (!result.is_success()) {
        zelkor::log::warn("Command execution failed: {}", zelkor::canvas::debug(result));
        return false;
    }
    // The redo stack is cleared only after success, so a refused command leaves both stacks
    // untouched.
    redo_stack_.clear();
    undo_stack_.push_back(std::move(command));
    return true;
}

bool CommandHistory::undo() {
    if (undo_stack_.empty()) return false;
    // The command stays on its stack while it runs, so a refusal leaves it exactly where it was.
    if (!undo_stack_.back()->undo().is_success()) return false;
    redo_stack_.push_back(std::move(undo_stack_.back()));
    undo_stack_.pop_back();
    return true;
}

bool CommandHistory::redo() {
    if (redo_stack_.empty()) return false;
    // Redo calls execute again, so the command's own checks run anew.
    if (!redo_stack_.back()->execute().is_success()) return false;
    undo_stack_.push_back(std::move(redo_stack_.back()));
    redo_stack_.pop_back();
    return true;
}

void CommandHistory::push_already_executed(CommandPtr command) {
    zelkor::base::check(command != nullptr, "pushed command must exist");
    redo_stack_.clear();
    // Nothing is executed here; the command is only stored so that a later undo can reverse it.
    undo_stack_.push_back(std::move(command));
}

void CommandHistory::clear() {
    undo_stack_.clear();
    redo_stack_.clear();
}

const zelkor::canvas::UndoableCommand* CommandHistory::next_undo() const {
    // The pointer does not own the command and stays valid only until the stacks change.
    return undo_stack_.empty() ? nullptr : undo_stack_.back().get();
}

const zelkor::canvas::UndoableCommand* CommandHistory::next_redo() const {
    return redo_stack_.empty() ? nullptr : redo_stack_.back().get();
}

}  // namespace tessaglobe::app
