#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// The interface of commands kept in an undo history. The history owns each command through a
// std::unique_ptr<UndoableCommand> (one heap object per command), executes it once, and may
// afterwards undo and re-execute it any number of times. A command whose first execute does not
// succeed is dropped by the history and never recorded.
namespace zelkor::canvas {

// The outcome of UndoableCommand::execute or undo. Failures are values: a command never stops
// the program because it may not run.
class UndoCommandResult {
public:
    enum class Kind : std::uint8_t { Success, Failed, InvalidTarget, ValidationFailed };

    static UndoCommandResult success() { return UndoCommandResult(Kind::Success, {}); }
    // The command tried and failed; `error` says why.
    static UndoCommandResult failed(std::string error) {
        return UndoCommandResult(Kind::Failed, std::move(error));
    }
    // What the command acts on no longer exists.
    static UndoCommandResult invalid_target() { return UndoCommandResult(Kind::InvalidTarget, {}); }
    // The command may not run in the current state (for example a selection with locked tiles);
    // `reason` is shown to the player.
    static UndoCommandResult validation_failed(std::string reason) {
        return UndoCommandResult(Kind::ValidationFailed, std::move(reason));
    }

    Kind kind() const { return kind_; }
    bool is_success() const { return kind_ == Kind::Success; }
    // The error of Failed or the reason of ValidationFailed; empty for the other two kinds.
    const std::string& text() const { return text_; }

    friend bool operator==(const UndoCommandResult&, const UndoCommandResult&) = default;

private:
    UndoCommandResult(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_ = Kind::Success;
    std::string text_;
};

// Debug form: Success, InvalidTarget, Failed("why") or ValidationFailed("why"), the text quoted
// and escaped.
std::string debug(const UndoCommandResult& result);

class UndoableCommand {
public:
    virtual ~UndoableCommand() = default;

    // The debug form of the implementing record, such as ReverseCommand { cells: [3, 4] }.
    virtual std::string debug_string() const = 0;

    virtual UndoCommandResult execute() = 0;
    virtual UndoCommandResult undo() = 0;

    // A display text naming what the command does ("Reverse tiles").
    virtual std::string description() const = 0;

    // A short text for history lists; the description unless a command has a better one.
    virtual std::string summary() const { return description(); }

    // Whether `other` could be folded into this command. No command merges by default.
    virtual bool can_merge(const UndoableCommand& other) const {
        (void)other;
        return false;
    }

    // Folds `other` into this command and reports whether it did. The caller gives `other` up
    // either way; by default it is discarded and nothing merges.
    virtual bool merge(std::unique_ptr<UndoableCommand> other) {
        other.reset();
        return false;
    }

    // A command that undoes this one, when the command can build one; none by default.
    virtual std::unique_ptr<UndoableCommand> inverse() const { return nullptr; }
};

// The command's own debug form (debug_string).
std::string debug(const UndoableCommand& command);

}  // namespace zelkor::canvas
