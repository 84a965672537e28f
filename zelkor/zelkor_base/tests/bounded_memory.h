#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

// Runs `body` in a copy of the test program whose address space may grow by no more than
// `headroom` bytes, so that a reader which allocates what a hostile file declares fails the
// case instead of passing on a machine with memory to spare. The address sanitizer reserves
// terabytes of shadow memory and cannot run under such a limit; there the body runs in the
// test's own process, unlimited.
namespace zelkor::testing_support {

inline constexpr bool ADDRESS_SPACE_CAN_BE_LIMITED =
#if defined(__SANITIZE_ADDRESS__)
    false;
#else
    true;
#endif

inline std::uint64_t address_space_in_use() {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Lets the address space grow by `headroom` bytes from here on; false when the limit is refused.
inline bool limit_address_space(std::uint64_t headroom) {
    const rlim_t most = address_space_in_use() + headroom;
    const rlimit limit{most, most};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Googletest silences its own report inside a death-test child; the child's failures are
// caught here and put on standard error, which the parent shows with the child's exit.
inline int report_failures(const ::testing::TestPartResultArray& results) {
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    return failed;
}

template <typename Body>
void with_bounded_memory(std::uint64_t headroom, Body&& body) {
    if constexpr (!ADDRESS_SPACE_CAN_BE_LIMITED) {
        body();
    } else {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                if (!limit_address_space(headroom)) std::_Exit(3);
                ::testing::TestPartResultArray results;
                {
                    const ::testing::ScopedFakeTestPartResultReporter catcher(
                        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                        &results);
                    body();
                }
                std::exit(report_failures(results) == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "the case failed, or needed more than " << headroom << " bytes";
    }
}

}  // namespace zelkor::testing_support
