#pragma once

#include <atomic>

// The "draw another frame" request of whatever paints with the time (a fade, a delay that is
// running out) while nothing else changes: an idle window otherwise draws no new frames. Asked
// again every frame for as long as it lasts; the frame loop takes it once per turn. An atomic,
// since any thread may ask.
namespace zelkor::base {

namespace detail {
inline std::atomic<bool> ANIMATION_FRAME_REQUESTED{false};
}  // namespace detail

inline void request_animation_frame() {
    detail::ANIMATION_FRAME_REQUESTED.store(true, std::memory_order_release);
}

// Clears the request and says whether there was one.
inline bool take_animation_frame_request() {
    return detail::ANIMATION_FRAME_REQUESTED.exchange(false, std::memory_order_acq_rel);
}

}  // namespace zelkor::base
