/*
 * Tests the process-wide animation frame request. An immediate request is taken once however often
 * it was made. Of several timed requests only the earliest instant is kept, and it is taken once
 * the given time reaches it. Taking an immediate request leaves a pending timed one waiting.
 */
#include "zelkor/zelkor_base/animation_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace zelkor::base {
namespace {

using namespace std::chrono_literals;

// The requests are process-wide: every case starts and ends with none left.
class AnimationFrame : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    // Taken at the latest representable instant, a timed request of any deadline counts as due.
    static void clear() { (void)take_animation_frame_request(AnimationClock::time_point::max()); }

    const AnimationClock::time_point t0 = AnimationClock::now();
};

TEST_F(AnimationFrame, AnImmediateRequestIsTakenOnce) {
    EXPECT_FALSE(take_animation_frame_request(t0));
    request_animation_frame();
    request_animation_frame();
    EXPECT_TRUE(take_animation_frame_request(t0));
    EXPECT_FALSE(take_animation_frame_request(t0));
}

TEST_F(AnimationFrame, ATimedRequestWaitsForItsInstant) {
    struct Case {
        const char* name;
        std::vector<AnimationClock::duration> requested;  // after t0, in order
        std::optional<AnimationClock::duration> kept;     // the earliest
    };
    // The past case shows a deadline is kept as given, not moved to now: one nanosecond before it,
    // nothing is due yet.
    const std::vector<Case> cases = {
        {"one", {1s}, 1s},
        {"earlier second", {1s, 300ms}, 300ms},
        {"later second", {300ms, 1s}, 300ms},
        {"in the past", {-2s}, -2s},
    };
    for (const Case& c : cases) {
        for (const auto after : c.requested) request_animation_frame_at(t0 + after);
        ASSERT_EQ(next_animation_frame_deadline(), t0 + *c.kept) << c.name;
        const auto due = t0 + *c.kept;
        // The deadline is inclusive: due - 1ns finds nothing and leaves it set, and due itself is
        // taken.
        EXPECT_FALSE(take_animation_frame_request(due - 1ns)) << c.name << ": early";
        EXPECT_EQ(next_animation_frame_deadline(), due) << c.name << ": kept while early";
        EXPECT_TRUE(take_animation_frame_request(due)) << c.name << ": due";
        EXPECT_FALSE(next_animation_frame_deadline()) << c.name << ": cleared";
        EXPECT_FALSE(take_animation_frame_request(due + 1h)) << c.name << ": taken once";
    }
}

TEST_F(AnimationFrame, AnImmediateRequestLeavesATimedOneWaiting) {
    request_animation_frame_at(t0 + 1s);
    request_animation_frame();
    // Only the immediate request is taken here; the timed one is not due at t0 and stays pending
    // until t0 + 1s.
    EXPECT_TRUE(take_animation_frame_request(t0));
    EXPECT_EQ(next_animation_frame_deadline(), t0 + 1s);
    EXPECT_FALSE(take_animation_frame_request(t0 + 500ms));
    EXPECT_TRUE(take_animation_frame_request(t0 + 1s));
}

}  // namespace
}  // namespace zelkor::base
