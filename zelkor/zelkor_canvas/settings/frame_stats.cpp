/*
 * Keeps one FrameStats record for each thread. begin_frame zeroes the per-frame counters, and the
 * record functions add to them until end_frame takes the frame's duration and adds it to the
 * window totals. frame_stats returns a copy of the record.
 */
#include "zelkor/zelkor_canvas/settings/frame_stats.h"

namespace zelkor::canvas {
namespace {

// thread_local gives each thread its own record, built on first use.
FrameStats& stats() {
    thread_local FrameStats FRAME_STATS;
    return FRAME_STATS;
}

}  // namespace

void begin_frame(FrameStats::Clock::time_point now) {
    FrameStats& s = stats();
    ++s.frame_count;
    s.draw_calls = 0;
    s.vertex_count = 0;
    s.gpu_draws = 0;
    s.frame_start = now;
}

void end_frame(FrameStats::Clock::time_point now) {
    FrameStats& s = stats();
    // Without a begin_frame there is no start time, so the call changes nothing.
    if (!s.frame_start) return;
    FrameStats::Clock::time_point start = *s.frame_start;
    s.frame_start.reset();
    s.last_frame_time = now - start;
    s.window_total += s.last_frame_time;
    ++s.window_frames;
    // The totals are cleared on the frame whose count is a multiple of the window size. With size
    // 5, frame 5 ends with total 0 and 0 frames. A window size of 0 means the totals are never
    // cleared, and it also avoids a modulo by zero.
    if (s.window_size != 0 && s.frame_count % s.window_size == 0) {
        s.window_total = FrameStats::Clock::duration{0};
        s.window_frames = 0;
    }
}

void record_draw_call(std::uint64_t vertices) {
    FrameStats& s = stats();
    ++s.draw_calls;
    s.vertex_count += vertices;
}

void record_gpu_draw() {
    ++stats().gpu_draws;
}

FrameStats frame_stats() {
    return stats();
}

}  // namespace zelkor::canvas
