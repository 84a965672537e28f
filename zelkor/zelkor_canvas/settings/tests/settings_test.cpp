#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "zelkor/zelkor_canvas/settings/frame_stats.h"
#include "zelkor/zelkor_canvas/settings/input_indicator_settings.h"
#include "zelkor/zelkor_canvas/settings/msaa_settings.h"
#include "zelkor/zelkor_canvas/settings/native_menu_actions.h"

namespace zelkor::canvas {
namespace {

using namespace std::chrono_literals;

TEST(MsaaSettings, DefaultsToX4AndFollowsTheLatestSignal) {
    // The settings are per thread: a fresh thread starts from their defaults.
    std::thread([] {
        EXPECT_EQ(get_msaa_level(), MsaaLevel::X4);
        auto first = init_msaa_system_with_level(MsaaLevel::X8);
        EXPECT_EQ(get_msaa_level(), MsaaLevel::X8);
        auto second = init_msaa_system_with_level(MsaaLevel::Off);
        EXPECT_NE(first.id(), second.id());
        EXPECT_EQ(get_msaa_level(), MsaaLevel::Off);
        init_msaa_system();
        EXPECT_EQ(get_msaa_level(), MsaaLevel::X4);
        EXPECT_EQ(to_string(MsaaLevel::X2), "X2");
        EXPECT_EQ(sample_count(MsaaLevel::Off), 1u);
    }).join();
}

TEST(InputIndicatorSettings, AbsentUntilInitialisedThenAllOn) {
    // The settings are per thread: a fresh thread starts from their defaults.
    std::thread([] {
        EXPECT_FALSE(input_indicator_state().has_value());
        init_input_indicator_system();
        init_input_indicator_system();
        auto state = input_indicator_state();
        ASSERT_TRUE(state.has_value());
        EXPECT_TRUE(state->show_mouse.get());
        EXPECT_TRUE(state->show_modifiers.get());
        EXPECT_TRUE(state->show_keys.get());
        EXPECT_TRUE(state->show_clicks.get());
    }).join();
}

TEST(FrameStats, AveragesOverWindowsOfFiveFrames) {
    // The settings are per thread: a fresh thread starts from their defaults.
    std::thread([] {
        auto t = FrameStats::Clock::now();
        end_frame(t);  // nothing in progress: no change
        EXPECT_EQ(frame_stats().window_frames, 0u);
        EXPECT_EQ(frame_stats().frame_count, 0u);
        for (int frame = 1; frame <= 5; ++frame) {
            begin_frame(t);
            t += 16ms;
            end_frame(t);
            FrameStats s = frame_stats();
            EXPECT_EQ(s.frame_count, static_cast<std::uint64_t>(frame));
            EXPECT_FALSE(s.frame_start.has_value());
            EXPECT_EQ(s.last_frame_time, 16ms);
            if (frame == 4) {
                EXPECT_EQ(s.window_frames, 4u);
                EXPECT_EQ(s.window_total, 64ms);
            }
            if (frame == 5) {
                EXPECT_EQ(s.window_frames, 0u);
                EXPECT_EQ(s.window_total, 0ms);
            }
        }
        // A frame abandoned before end_frame is overwritten by the next begin_frame.
        begin_frame(t);
        begin_frame(t + 100ms);
        end_frame(t + 110ms);
        EXPECT_EQ(frame_stats().last_frame_time, 10ms);
    }).join();
}

TEST(FrameStats, DrawCountersLastUntilTheNextFrame) {
    // The settings are per thread: a fresh thread starts from their defaults.
    std::thread([] {
        begin_frame();
        record_draw_call(6);
        record_draw_call(6);
        record_draw_call(4);
        end_frame();
        EXPECT_EQ(frame_stats().draw_calls, 3u);
        EXPECT_EQ(frame_stats().vertex_count, 16u);
        begin_frame();
        EXPECT_EQ(frame_stats().draw_calls, 0u);
        EXPECT_EQ(frame_stats().vertex_count, 0u);
    }).join();
}

TEST(NativeMenuActions, RunsTheActionOncePerCall) {
    process_native_menu_actions();  // nothing set: nothing happens
    int calls = 0;
    set_native_menu_action([&] { ++calls; });
    process_native_menu_actions();
    process_native_menu_actions();
    EXPECT_EQ(calls, 2);
    EXPECT_DEATH(
        {
            set_native_menu_action([] { set_native_menu_action({}); });
            process_native_menu_actions();
        },
        "The native-menu action slot is in use");
}

}  // namespace
}  // namespace zelkor::canvas
