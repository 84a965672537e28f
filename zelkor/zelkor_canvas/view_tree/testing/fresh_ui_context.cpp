// Compiled into every test program that uses the view tree (view_tree/CMakeLists.txt): each
// test case runs in a UI context of its own, made before its fixture and destroyed after it, so
// no registry, queue or shortcut one case leaves behind reaches another. Code that runs outside
// a case (a suite's set-up, a global environment, the child process of a death test, where
// GoogleTest tells listeners nothing) finds the program's own context under it
// (program_ui_context.cpp).
#include <gtest/gtest.h>

#include <optional>

#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::canvas {
namespace {

class FreshUiContext : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { test_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { test_.reset(); }

private:
    std::optional<InstalledUiContext> test_;
};

// Registered before `main` runs; GoogleTest owns the listener from then on.
[[maybe_unused]] const bool REGISTERED = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUiContext);
    return true;
}();

}  // namespace
}  // namespace zelkor::canvas
