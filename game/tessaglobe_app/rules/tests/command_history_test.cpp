/*
 * Tests CommandHistory using Scripted commands. Each Scripted command writes its executes, undos
 * and its destruction into a shared Journal, and returns results queued there, or success once the
 * queue is empty. The journal shows when the history runs or destroys a command and in which
 * order. The queued failures drive refused executes, undos and redos, and a log Capture checks
 * which of these paths warn.
 */
#include "game/tessaglobe_app/rules/command_history.h"

#include <gtest/gtest.h>

#include <deque>

#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {
namespace {

using zelkor::canvas::UndoCommandResult;

// A command that writes what it does into a shared journal and answers scripted results.
struct Journal {
    // Every call and every destruction, in order, written as "execute A", "undo A" or "drop A".
    std::vector<std::string> calls;
    // Queues shared by all commands of one journal; each call takes the front result.
    std::deque<UndoCommandResult> execute_results;
    std::deque<UndoCommandResult> undo_results;
};

class Scripted final : public zelkor::canvas::UndoableCommand {
public:
    Scripted(std::string name, std::shared_ptr<Journal> journal)
        : name_(std::move(name)), journal_(std::move(journal)) {}
    // Records the destruction, so a test can tell when the history has discarded a command.
    ~Scripted() override { journal_->calls.push_back("drop " + name_); }
    std::string debug_string() const override { return "Scripted"; }
    UndoCommandResult execute() override {
        journal_->calls.push_back("execute " + name_);
        return next(journal_->execute_results);
    }
    UndoCommandResult undo() override {
        journal_->calls.push_back("undo " + name_);
        return next(journal_->undo_results);
    }
    std::string description() const override { return name_; }

private:
    // Hands out the next scripted result; an empty queue means success.
    static UndoCommandResult next(std::deque<UndoCommandResult>& results) {
        if (results.empty()) return UndoCommandResult::success();
        auto result = results.front();
        results.pop_front();
        return result;
    }
    std::string name_;
    std::shared_ptr<Journal> journal_;
};

struct CommandHistoryTest : ::testing::Test {
    // Held by shared pointer so commands can still write to it while the history destroys them.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    CommandHistory history;
    std::unique_ptr<Scripted> command(std::string name) {
        return std::make_unique<Scripted>(std::move(name), journal);
    }
};

TEST_F(CommandHistoryTest, EmptyStacksUndoAndRedoNothing) {
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.undo_depth(), 0u);
    EXPECT_EQ(history.redo_depth(), 0u);
    EXPECT_EQ(history.next_undo(), nullptr);
}

TEST_F(CommandHistoryTest, RedoReplaysInTheOrderOfTheOriginalExecutes) {
    EXPECT_TRUE(history.execute(command("A")));
    EXPECT_TRUE(history.execute(command("B")));
    EXPECT_TRUE(history.undo());
    EXPECT_TRUE(history.undo());
    journal->calls.clear();
    EXPECT_TRUE(history.redo());
    EXPECT_TRUE(history.redo());
    EXPECT_FALSE(history.redo());
    // The two undos put B on top of A on the redo side, so redo replays A before B.
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"execute A", "execute B"}));
}

TEST_F(CommandHistoryTest, ANewExecuteDropsWhatCouldHaveBeenRedone) {
    EXPECT_TRUE(history.execute(command("A")));
    EXPECT_TRUE(history.undo());
    // Executing C after undoing A clears the redo stack and destroys A.
    EXPECT_TRUE(history.execute(command("C")));
    EXPECT_NE(std::find(journal->calls.begin(), journal->calls.end(), "drop A"),
              journal->calls.end());
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.undo_depth(), 1u);
}

TEST_F(CommandHistoryTest, RefusedExecuteIsLoggedDroppedAndLeavesTheRedoStack) {
    EXPECT_TRUE(history.execute(command("A")));
    EXPECT_TRUE(history.undo());
    zelkor::log::Capture capture;
    // The next execute is refused with this validation message.
    journal->execute_results.push_back(UndoCommandResult::validation_failed("Insufficient coins"));
    EXPECT_FALSE(history.execute(command("B")));
    EXPECT_TRUE(
        capture.contains(zelkor::log::Level::Warn,
                         "Command execution failed: ValidationFailed(\"Insufficient coins\")"));
    // The refused command is destroyed at once and kept on neither stack.
    EXPECT_EQ(journal->calls.back(), "drop B");
    // A refused execute leaves the redo stack as it was, so A can still be redone.
    EXPECT_EQ(history.redo_depth(), 1u);
    EXPECT_EQ(history.undo_depth(), 0u);
}

TEST_F(CommandHistoryTest, RefusedUndoOrRedoLeavesTheCommandWhereItWasForALaterTry) {
    EXPECT_TRUE(history.execute(command("A")));
    EXPECT_TRUE(history.execute(command("B")));
    zelkor::log::Capture capture;
    // B's first undo fails; B stays on top of the undo stack, so the next undo retries it.
    journal->undo_results.push_back(UndoCommandResult::invalid_target());
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(history.undo_depth(), 2u);
    EXPECT_EQ(history.next_undo()->description(), "B");
    EXPECT_TRUE(history.undo());  // tried again, now it works
    EXPECT_EQ(history.next_redo()->description(), "B");

    // A failing redo leaves B on the redo stack; the next redo finds the queue empty and succeeds.
    journal->execute_results.push_back(UndoCommandResult::validation_failed("Insufficient coins"));
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.redo_depth(), 1u);
    EXPECT_EQ(history.undo_depth(), 1u);
    EXPECT_TRUE(history.redo());
    EXPECT_TRUE(capture.records().empty());  // undo and redo log nothing
}

TEST_F(CommandHistoryTest, PushAlreadyExecutedDoesNotRunTheCommandAndClearsRedo) {
    EXPECT_TRUE(history.execute(command("action")));
    EXPECT_TRUE(history.undo());
    journal->calls.clear();
    history.push_already_executed(command("selection"));
    // The only journal entry is the destruction of the undone action: pushing does not execute the
    // pushed command, but it does clear redo.
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"drop action"}));
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.undo_depth(), 1u);
}

TEST_F(CommandHistoryTest, HundredsOfCommandsAreAllKept) {
    // Five hundred commands all stay undoable; nothing trims the stack at this size.
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(history.execute(command(std::to_string(i))));
    int undone = 0;
    while (history.undo()) ++undone;
    EXPECT_EQ(undone, 500);
}

TEST(CommandHistoryDeathTest, AMissingCommandStops) {
    CommandHistory history;
    EXPECT_DEATH(history.execute(nullptr), "executed command must exist");
}

}  // namespace
}  // namespace tessaglobe::app
