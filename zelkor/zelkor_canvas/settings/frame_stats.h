#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// Frame timing and draw counters of the UI thread. Frame times are averaged over windows of
// five frames; the window restarts whenever the frame count reaches a multiple of its size.
namespace zelkor::canvas {

struct FrameStats {
    using Clock = std::chrono::steady_clock;

    std::optional<Clock::time_point> frame_start;  // the frame in progress
    std::uint64_t frame_count = 0;                 // frames begun since the thread started
    std::uint64_t draw_calls = 0;                  // GPU draw calls of the current frame
    std::uint64_t vertex_count = 0;                // vertices drawn in the current frame
    // Every draw issued to the GPU in the current frame (`draw_calls` counts only image,
    // rotated-text, glass and texture-view draws); batched shapes count once per batch.
    std::uint64_t gpu_draws = 0;
    std::uint64_t window_frames = 0;
    std::uint64_t window_size = 5;
    Clock::duration last_frame_time{0};
    Clock::duration window_total{0};
};

// Starts timing a frame and resets the draw counters.
void begin_frame(FrameStats::Clock::time_point now = FrameStats::Clock::now());
// Ends the frame begun last; does nothing when none is in progress.
void end_frame(FrameStats::Clock::time_point now = FrameStats::Clock::now());
// Counts one draw call of `vertices` vertices in the current frame.
void record_draw_call(std::uint64_t vertices);
// Counts one draw issued to the GPU in the current frame.
void record_gpu_draw();
// A copy of the thread's statistics.
FrameStats frame_stats();

}  // namespace zelkor::canvas
