#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "zelkor/zelkor_canvas/commands/undo.h"

// The one undo history of a game: tile actions, token uses and selection changes. Two stacks
// without a depth limit, merging or grouping.
namespace tessaglobe::app {

class CommandHistory {
public:
    using CommandPtr = std::unique_ptr<zelkor::canvas::UndoableCommand>;

    // Runs the command and keeps it when it succeeds, which discards everything that could
    // have been redone. A refusal is logged as a warning ("Command execution failed: {:?}")
    // and the command is dropped; the stacks stay as they were.
    bool execute(CommandPtr command);

    // Undoes the newest kept command and moves it to the redo stack. A refused undo leaves the
    // command on top of the undo stack, so it can be tried again later. Logs nothing.
    bool undo();

    // The mirror of undo: executes the most recently undone command again. A refused redo (for
    // want of coins, say) leaves it on the redo stack. A redo never clears the redo stack.
    bool redo();

    // Records a change that already took effect outside the history (a finished selection
    // gesture) without executing it; clears the redo stack.
    void push_already_executed(CommandPtr command);

    // Forgets both stacks. A scored word calls this: a play is permanent, so nothing done
    // before it may be taken back or replayed over the tiles it locked.
    void clear();

    bool can_undo() const { return !undo_stack_.empty(); }
    bool can_redo() const { return !redo_stack_.empty(); }
    std::size_t undo_depth() const { return undo_stack_.size(); }
    std::size_t redo_depth() const { return redo_stack_.size(); }
    // The command the next undo or redo would take, if any.
    const zelkor::canvas::UndoableCommand* next_undo() const;
    const zelkor::canvas::UndoableCommand* next_redo() const;

private:
    std::vector<CommandPtr> undo_stack_;  // oldest first
    std::vector<CommandPtr> redo_stack_;  // most recently undone last
};

}  // namespace tessaglobe::app
