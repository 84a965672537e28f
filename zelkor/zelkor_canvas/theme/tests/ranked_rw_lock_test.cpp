/*
 * Tests for RankedRwLock. Nested reads taken in rank order succeed, and so does reading the same
 * lock again inside its own read. Writers that replace a whole vector never let concurrent readers
 * see mixed values. Taking locks out of rank order, writing a lock this thread is reading, and
 * reading after a writer threw each end the process with a message naming the lock. The last case
 * resolves components tokens through the snapshot, which takes the snapshot lock and then the
 * deriver registry's lock, and expects it to run.
 */
#include "zelkor/zelkor_canvas/theme/ranked_rw_lock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "zelkor/zelkor_canvas/theme/derive.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"

namespace zelkor::canvas::detail {
namespace {

TEST(RankedRwLock, NestedLocksInRankOrderAndNestedReadsAreAllowed) {
    RankedRwLock<int> low("LOW", 1, 5);
    RankedRwLock<int> high("HIGH", 2, 7);
    int sum = low.read([&](const int& a) {
        return high.read(
            [&](const int& b) { return a + b + low.read([](const int& c) { return c; }); });
    });
    // 5 from LOW, 7 from HIGH and 5 again from the nested re-read of LOW: 5 + 7 + 5 = 17.
    EXPECT_EQ(sum, 17);
    high.write([](int& v) { v = 8; });
    EXPECT_EQ(high.read([](const int& v) { return v; }), 8);
}

TEST(RankedRwLock, ConcurrentReadersAndWritersSeeWholeValues) {
    RankedRwLock<std::vector<int>> lock("VALUES", 1, std::vector<int>(64, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (i % 10 == 0) {
                    // Every tenth iteration writes all 64 slots with one value unique to the
                    // thread and iteration, e.g. thread 2 at i = 30 writes 20030.
                    lock.write([&](std::vector<int>& v) { v.assign(64, t * 10000 + i); });
                } else {
                    lock.read([](const std::vector<int>& v) {
                        // A reader that saw a half-finished assign would find an element differing
                        // from the first one.
                        for (int x : v) ASSERT_EQ(x, v.front());
                    });
                }
            }
        });
    }
    for (auto& th : threads) th.join();
}

TEST(RankedRwLockDeathTest, TakingLocksOutOfOrderStops) {
    RankedRwLock<int> low("LOW", 1, 0);
    RankedRwLock<int> high("HIGH", 2, 0);
    // HIGH has rank 2 and is held when LOW, rank 1, is requested, so the order check stops the
    // process.
    EXPECT_DEATH(high.read([&](const int&) { return low.read([](const int& v) { return v; }); }),
                 "lock order violated: LOW taken while HIGH is held");
}

TEST(RankedRwLockDeathTest, WritingALockThisThreadReadsStops) {
    RankedRwLock<int> lock("ONE", 1, 0);
    EXPECT_DEATH(lock.read([&](const int&) { lock.write([](int& v) { v = 1; }); }),
                 "ONE lock taken for writing while this thread already holds it");
}

TEST(RankedRwLockDeathTest, AFailedWriterPoisonsTheLock) {
    RankedRwLock<int> lock("CELL", 1, 0);
    // The writer's exception reaches the caller; afterwards failed() reports the lock as poisoned
    // and any read stops.
    EXPECT_THROW(lock.write([](int&) { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_TRUE(lock.failed());
    EXPECT_DEATH(lock.read([](const int& v) { return v; }),
                 "CELL lock poisoned: a writer failed while holding it");
}

// The snapshot's lock ranks before the deriver registry's: a components token resolved
// through the snapshot takes both, in that order, and runs.
TEST(RankedRwLock, SnapshotResolutionTakesTheDeriverRegistryAfterTheSnapshot) {
    set_current_theme_snapshot({"Light", {}, {}});
    for (auto token : {"components.button.primary.bg:idle", "components.text_view.selection",
                       "components.menu.item:hover"}) {
        EXPECT_TRUE(resolve_tintora_token(token)) << token;
    }
}

}  // namespace
}  // namespace zelkor::canvas::detail
