/*
 * Builds the debug text of undo results and commands: a result prints its kind, adding its quoted
 * text for Failed and ValidationFailed, and a command prints its own debug_string.
 */
#include "zelkor/zelkor_canvas/commands/undo.h"

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {

std::string debug(const UndoCommandResult& result) {
    switch (result.kind()) {
        case UndoCommandResult::Kind::Success:
            return "Success";
        case UndoCommandResult::Kind::Failed:
            return "Failed(" + base::debug(result.text()) + ")";
        case UndoCommandResult::Kind::InvalidTarget:
            return "InvalidTarget";
        case UndoCommandResult::Kind::ValidationFailed:
            return "ValidationFailed(" + base::debug(result.text()) + ")";
    }
    // Reached only for a kind outside the four enumerators.
    return "Success";
}

std::string debug(const UndoableCommand& command) {
    return command.debug_string();
}

}  // namespace zelkor::canvas
