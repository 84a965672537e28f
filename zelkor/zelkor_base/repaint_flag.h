#pragma once

#include <atomic>

// The process-wide "repaint everything" request. Whoever changes something every view paints
// with (a theme switch) raises it; the frame loop's bridge takes it once per frame and marks
// all views for layout and paint. An atomic, since any thread may ask.
namespace zelkor::base {

namespace detail {
inline std::atomic<bool> GLOBAL_REPAINT_REQUESTED{false};
}  // namespace detail

inline void request_global_repaint() {
    detail::GLOBAL_REPAINT_REQUESTED.store(true, std::memory_order_release);
}

inline bool global_repaint_requested() {
    return detail::GLOBAL_REPAINT_REQUESTED.load(std::memory_order_acquire);
}

// Clears the request and says whether there was one.
inline bool take_global_repaint_request() {
    return detail::GLOBAL_REPAINT_REQUESTED.exchange(false, std::memory_order_acq_rel);
}

}  // namespace zelkor::base
