#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

namespace zelkor::canvas {
namespace {

using namespace std::chrono_literals;

TEST(MsaaSettings, DefaultsToX4AndFollowsTheLatestSignal) {
    // Every case starts in a fresh context, with the settings at their defaults.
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
}

TEST(InputIndicatorSettings, AbsentUntilInitialisedThenAllOn) {
    // Every case starts in a fresh context, with the settings at their defaults.
    EXPECT_FALSE(input_indicator_state().has_value());
    init_input_indicator_system();
    init_input_indicator_system();
    auto state = input_indicator_state();
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->show_mouse.get());
    EXPECT_TRUE(state->show_modifiers.get());
    EXPECT_TRUE(state->show_keys.get());
    EXPECT_TRUE(state->show_clicks.get());
}

TEST(FrameStats, AveragesOverWindowsOfFiveFrames) {
    // Every case starts in a fresh context, with the settings at their defaults.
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
}

TEST(FrameStats, DrawCountersLastUntilTheNextFrame) {
    // Every case starts in a fresh context, with the settings at their defaults.
    begin_frame();
    record_draws(2, 12, 5);
    record_draws(1, 4, 1);
    end_frame();
    EXPECT_EQ(frame_stats().draw_calls, 3u);
    EXPECT_EQ(frame_stats().vertex_count, 16u);
    EXPECT_EQ(frame_stats().gpu_draws, 6u);
    begin_frame();
    EXPECT_EQ(frame_stats().draw_calls, 0u);
    EXPECT_EQ(frame_stats().vertex_count, 0u);
}

TEST(NativeMenuActions, RunsTheActionOncePerCall) {
    process_native_menu_actions(ui_context());  // nothing set: nothing happens
    int calls = 0;
    set_native_menu_action([&] { ++calls; });
    process_native_menu_actions(ui_context());
    process_native_menu_actions(ui_context());
    EXPECT_EQ(calls, 2);
    EXPECT_DEATH(
        {
            set_native_menu_action([] { set_native_menu_action({}); });
            process_native_menu_actions(ui_context());
        },
        "The native-menu action slot is in use");
}

// An owner's context holds everything put in it while it is installed; the context installed
// before comes back, untouched, when the owner ends.
TEST(UiContext, AnOwnerInstallsAFreshContextAndRestoresTheOneBefore) {
    UiContext& outer = ui_context();
    register_menu_shortcut(KeyCode::KeyA, false, false, false, true, nullptr);
    const std::uint64_t outer_txn = begin_transaction();
    queue_stable_action(StableAction{StableAction::Exit{}});
    init_input_indicator_system();
    {
        InstalledUiContext inner;
        EXPECT_EQ(&ui_context(), &inner.context());
        EXPECT_NE(&ui_context(), &outer);
        EXPECT_TRUE(ui_context().menu_shortcuts.empty());
        EXPECT_FALSE(has_pending_stable_actions());
        EXPECT_FALSE(input_indicator_state().has_value());
        EXPECT_EQ(get_msaa_level(), MsaaLevel::X4);
        // Transaction ids count per context.
        EXPECT_EQ(begin_transaction(), 1u);
        register_menu_shortcut(KeyCode::KeyB, false, false, false, true, nullptr);
        init_msaa_system_with_level(MsaaLevel::Off);
    }
    EXPECT_EQ(&ui_context(), &outer);
    ASSERT_EQ(ui_context().menu_shortcuts.size(), 1u);
    EXPECT_EQ(ui_context().menu_shortcuts[0].key, KeyCode::KeyA);
    EXPECT_TRUE(has_pending_stable_actions());
    EXPECT_TRUE(input_indicator_state().has_value());
    EXPECT_EQ(get_msaa_level(), MsaaLevel::X4);
    EXPECT_GT(begin_transaction(), outer_txn);
}

struct Probe {
    explicit Probe(std::vector<std::string>* log = nullptr) : log(log) {}
    ~Probe() {
        if (log == nullptr) return;
        // What a kit's state reaches on its way out is the context it belongs to, whole.
        log->push_back(ui_context().menu_shortcuts.empty() ? "empty" : "shortcuts");
    }
    std::vector<std::string>* log = nullptr;
    int value = 0;
};

struct OtherProbe {
    int value = 0;
};

// A kit's part is made on first use, one per context, and destroyed with its context while that
// context is still the installed one.
TEST(UiContext, PartsAreMadeOncePerContextAndGoWithIt) {
    std::vector<std::string> log;
    {
        InstalledUiContext owner;
        Probe& probe = ui_context().part<Probe>();
        probe.log = &log;
        probe.value = 7;
        EXPECT_EQ(&ui_context().part<Probe>(), &probe);
        EXPECT_EQ(ui_context().part<OtherProbe>().value, 0);
        register_menu_shortcut(KeyCode::KeyA, false, false, false, true, nullptr);
        {
            InstalledUiContext nested;
            EXPECT_EQ(ui_context().part<Probe>().value, 0);
        }
        EXPECT_EQ(ui_context().part<Probe>().value, 7);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, std::vector<std::string>{"shortcuts"});
}

TEST(UiContextDeathTest, UsingTheViewLayerWithoutAContextStopsWithItsReason) {
    EXPECT_DEATH(
        {
            // A thread of its own has no context installed.
            std::thread([] { (void)ui_context(); }).join();
        },
        "no UI context installed on this thread");
}

TEST(UiContextDeathTest, OwnersEndInTheReverseOrderOfTheirMaking) {
    EXPECT_DEATH(
        {
            auto first = std::make_unique<InstalledUiContext>();
            auto second = std::make_unique<InstalledUiContext>();
            first.reset();
        },
        "reverse order of their installation");
}

}  // namespace
}  // namespace zelkor::canvas
