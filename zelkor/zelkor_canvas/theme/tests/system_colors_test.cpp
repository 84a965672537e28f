/*
 * Tests the system colour helpers: the log line printed for a detected colour, the empty table and
 * warning returned when the query runs off the main thread, and that init_system_colors returns
 * the same table on every call.
 */
#include "zelkor/zelkor_canvas/theme/system_colors.h"

#include <gtest/gtest.h>

#include <thread>

#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas {
namespace {

TEST(SystemColors, LogLineShowsThreeDecimalsAndTruncatedHex) {
    log::set_level(log::Level::Info);
    log::Capture capture;
    log_color("controlAccentColor", {0.0f, 0.5f, 1.0f, 1.0f});
    EXPECT_TRUE(capture.contains(
        log::Level::Info,
        "macOS controlAccentColor detected: rgba(0.000, 0.500, 1.000, 1.000) = #007FFF"));
}

TEST(SystemColors, OffTheMainThreadTheTableIsEmptyWithAWarning) {
    SystemColors colors;
    bool warned = false;
    // The query runs on a newly started thread, which is not the main thread.
    std::thread([&] {
        log::Capture capture;
        colors = query_system_colors();
        warned =
            capture.contains(log::Level::Warn,
                             "query_system_colors called from non-main thread, returning defaults");
    }).join();
    EXPECT_TRUE(warned);
    EXPECT_FALSE(colors.control_accent);
    EXPECT_FALSE(colors.selected_menu_item);
    EXPECT_FALSE(colors.is_dark);
}

TEST(SystemColors, TheTableIsFilledOnce) {
    const SystemColors& first = init_system_colors();
    const SystemColors& second = init_system_colors();
    // Equal addresses show the table is filled once and then handed out by reference.
    EXPECT_EQ(&first, &second);
    // This platform names no system colours.
    EXPECT_FALSE(first.control_accent);
    EXPECT_FALSE(first.is_dark);
}

}  // namespace
}  // namespace zelkor::canvas
