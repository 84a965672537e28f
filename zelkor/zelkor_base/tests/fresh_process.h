#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Runs `body` in a new copy of the test program, re-executed for this one case, so that
// process-wide state (registries filled once, a graphics driver already loaded, environment
// variables the body changes) starts as it does at program start and dies with the copy.
// The copy's failed expectations fail the calling test.
namespace zelkor::testing_support {

template <typename Body>
void in_fresh_process(Body&& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the case failed in its own process; its output is above";
}

}  // namespace zelkor::testing_support
