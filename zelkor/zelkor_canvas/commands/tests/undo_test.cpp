/*
 * Tests UndoCommandResult's kinds, texts, debug forms and equality, and the default operations
 * UndoableCommand provides. AddCommand stands in as a real command that changes a counter owned by
 * the test. The last test keeps a plain vector as history: a command is recorded only when it
 * executes successfully, and undo and a repeated execute reverse each other.
 */
#include "zelkor/zelkor_canvas/commands/undo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelkor::canvas {
namespace {

// The smallest real command: adds `amount` to a shared counter, refusing to take it below zero.
// It implements only the required operations, as every command of the game does.
class AddCommand : public UndoableCommand {
public:
    // The counter is held by reference, so it must outlive the command. The optional flag lets a
    // test see when the command is destroyed.
    AddCommand(int& counter, int amount, bool* destroyed = nullptr)
        : counter_(counter), amount_(amount), destroyed_(destroyed) {}
    ~AddCommand() override {
        if (destroyed_) {
            *destroyed_ = true;
        }
    }

    std::string debug_string() const override {
        return "AddCommand { amount: " + std::to_string(amount_) + " }";
    }
    UndoCommandResult execute() override { return apply(amount_); }
    UndoCommandResult undo() override { return apply(-amount_); }
    std::string description() const override { return "Add to the counter"; }

private:
    // The check comes before the change, so a refused delta leaves the counter as it was. For
    // example, a counter of 5 with a delta of -9 would give -4, so the delta is refused and the
    // counter stays at 5.
    UndoCommandResult apply(int delta) {
        if (counter_ + delta < 0) {
            return UndoCommandResult::validation_failed("The counter cannot go below zero");
        }
        counter_ += delta;
        return UndoCommandResult::success();
    }

    int& counter_;
    int amount_;
    bool* destroyed_;
};

TEST(UndoCommandResult, KindsTextsAndDebugForms) {
    struct Case {
        UndoCommandResult result;
        UndoCommandResult::Kind kind;
        const char* text;
        const char* debug_form;
    };
    // Success and InvalidTarget carry empty text. The debug form quotes the text and escapes any
    // quotes inside it.
    const Case cases[] = {
        {UndoCommandResult::success(), UndoCommandResult::Kind::Success, "", "Success"},
        {UndoCommandResult::failed("disk \"full\""), UndoCommandResult::Kind::Failed,
         "disk \"full\"", "Failed(\"disk \\\"full\\\"\")"},
        {UndoCommandResult::invalid_target(), UndoCommandResult::Kind::InvalidTarget, "",
         "InvalidTarget"},
        {UndoCommandResult::validation_failed("abc"), UndoCommandResult::Kind::ValidationFailed,
         "abc", "ValidationFailed(\"abc\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.kind(), c.kind);
        EXPECT_EQ(c.result.text(), c.text);
        EXPECT_EQ(debug(c.result), c.debug_form);
        EXPECT_EQ(c.result.is_success(), c.kind == UndoCommandResult::Kind::Success);
    }
    // The kind is part of equality: the same text under different kinds does not compare equal.
    EXPECT_NE(UndoCommandResult::failed("a"), UndoCommandResult::validation_failed("a"));
    EXPECT_EQ(UndoCommandResult::failed("a"), UndoCommandResult::failed("a"));
}

TEST(UndoableCommand, ProvidedOperationsMergeNothingAndHaveNoInverse) {
    int counter = 0;
    bool other_destroyed = false;
    std::unique_ptr<UndoableCommand> command = std::make_unique<AddCommand>(counter, 2);
    // Only this command gets the flag, so the test can see that merge destroys the command it was
    // given.
    auto other = std::make_unique<AddCommand>(counter, 3, &other_destroyed);

    EXPECT_FALSE(command->can_merge(*other));
    EXPECT_FALSE(command->merge(std::move(other)));
    EXPECT_TRUE(other_destroyed) << "the command given to merge is discarded";
    // By default there is no inverse, and summary repeats description.
    EXPECT_EQ(command->inverse(), nullptr);
    EXPECT_EQ(command->summary(), command->description());
    EXPECT_EQ(debug(*command), "AddCommand { amount: 2 }");
}

TEST(UndoableCommand, AHistoryCanUndoAndRedoThroughTheInterface) {
    int counter = 0;
    std::vector<std::unique_ptr<UndoableCommand>> history;
    // Only a successful execute is pushed, so the refused -9 never enters history.
    auto run = [&](std::unique_ptr<UndoableCommand> command) {
        UndoCommandResult result = command->execute();
        if (result.is_success()) {
            history.push_back(std::move(command));
        }
        return result;
    };

    EXPECT_EQ(run(std::make_unique<AddCommand>(counter, 5)), UndoCommandResult::success());
    EXPECT_EQ(run(std::make_unique<AddCommand>(counter, -9)),
              UndoCommandResult::validation_failed("The counter cannot go below zero"));
    EXPECT_EQ(counter, 5);
    ASSERT_EQ(history.size(), 1u);

    EXPECT_TRUE(history.back()->undo().is_success());
    EXPECT_EQ(counter, 0);
    // Redo is done by calling execute again on the same command.
    EXPECT_TRUE(history.back()->execute().is_success());  // redo
    EXPECT_EQ(counter, 5);
}

}  // namespace
}  // namespace zelkor::canvas
