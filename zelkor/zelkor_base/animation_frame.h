#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

// The "draw another frame" request of whatever paints with the time while nothing else
// changes: an idle window otherwise draws no new frames. Two kinds:
// - at once, for what moves every frame (a fade, a delay that is running out), asked again
//   every frame for as long as it lasts;
// - at an instant of the steady clock, for what changes in steps (a clock that shows whole
//   seconds asks for the frame at the next second and none in between).
// The frame loop takes the requests once per turn; a timed one that is not due yet stays. Of
// several timed requests only the earliest is kept: every painter asks again, for its own next
// change, whenever a frame is drawn. Atomics, since any thread may ask.
namespace zelkor::base {

using AnimationClock = std::chrono::steady_clock;

namespace detail {
inline constexpr AnimationClock::rep NO_ANIMATION_DEADLINE =
    std::numeric_limits<AnimationClock::rep>::max();
inline std::atomic<bool> ANIMATION_FRAME_REQUESTED{false};
// The earliest timed request as ticks since the clock's epoch; NO_ANIMATION_DEADLINE without
// one.
inline std::atomic<AnimationClock::rep> ANIMATION_FRAME_DEADLINE{NO_ANIMATION_DEADLINE};
}  // namespace detail

inline void request_animation_frame() {
    detail::ANIMATION_FRAME_REQUESTED.store(true, std::memory_order_release);
}

// Asks for a frame once the steady clock reaches `at`; one in the past is due at once.
inline void request_animation_frame_at(AnimationClock::time_point at) {
    const AnimationClock::rep ticks = at.time_since_epoch().count();
    AnimationClock::rep held = detail::ANIMATION_FRAME_DEADLINE.load(std::memory_order_acquire);
    while (ticks < held && !detail::ANIMATION_FRAME_DEADLINE.compare_exchange_weak(
                               held, ticks, std::memory_order_acq_rel)) {
    }
}

// The instant of the earliest timed request, if there is one.
inline std::optional<AnimationClock::time_point> next_animation_frame_deadline() {
    const AnimationClock::rep ticks =
        detail::ANIMATION_FRAME_DEADLINE.load(std::memory_order_acquire);
    if (ticks == detail::NO_ANIMATION_DEADLINE) return std::nullopt;
    return AnimationClock::time_point(AnimationClock::duration(ticks));
}

// Says whether a frame is wanted at `now`: a request for one at once, or a timed request that
// is due. Clears what it answers for; a timed request still to come stays.
inline bool take_animation_frame_request(AnimationClock::time_point now = AnimationClock::now()) {
    bool wanted = detail::ANIMATION_FRAME_REQUESTED.exchange(false, std::memory_order_acq_rel);
    const AnimationClock::rep ticks = now.time_since_epoch().count();
    AnimationClock::rep held = detail::ANIMATION_FRAME_DEADLINE.load(std::memory_order_acquire);
    // Another thread may meanwhile ask for an earlier instant (due as well) or take the
    // request itself; whichever value is held is cleared only while it is due.
    while (held != detail::NO_ANIMATION_DEADLINE && held <= ticks) {
        if (detail::ANIMATION_FRAME_DEADLINE.compare_exchange_weak(
                held, detail::NO_ANIMATION_DEADLINE, std::memory_order_acq_rel)) {
            wanted = true;
            break;
        }
    }
    return wanted;
}

}  // namespace zelkor::base
