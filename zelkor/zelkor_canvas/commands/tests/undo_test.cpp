#include "zelkor/zelkor_canvas/commands/undo.h"

#include <gtest/gtest.h>

namespace zelkor::canvas {
namespace {

TEST(UndoCommandResultTest, DebugForms) {
    EXPECT_EQ(debug(UndoCommandResult::validation_failed("abc")), "ValidationFailed(\"abc\")");
}

}  // namespace
}  // namespace zelkor::canvas
