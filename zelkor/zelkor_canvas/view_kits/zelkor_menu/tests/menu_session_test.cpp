/*
 * Tests MenuBarCoordinator with three registered title buttons and no view tree. A mirror effect
 * reads the active index, the session flag and the active button, and counts its runs, so a test
 * can tell both whether a call wrote signals and whether it flushed them. request_session writes
 * and flushes at once, end_session writes without flushing, and move_to shifts the shown title
 * without raising the session flag. Unknown buttons and out-of-range indices are ignored, and
 * anchors follow the last reported bounds.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_session.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::menu {
namespace {

using canvas::Point;
using canvas::Rect;
using canvas::ViewId;

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        for (std::size_t i = 0; i < 3; ++i) coordinator.register_button(i, title(i));
        // The bar's mirror: follows all three signals, counting its runs.
        mirror = reactive::create_effect_with_kind([this] {
            ++mirror_runs;
            seen_index = coordinator.state().active_index.get();
            seen_active = coordinator.is_session_active();
            seen_button = coordinator.active_button();
        });
        // The flush gives the effect its first run here; zeroing the counter afterwards means
        // tests count only the runs they cause.
        reactive::flush_sync();
        mirror_runs = 0;
    }
    void TearDown() override { reactive::dispose_effect(mirror); }

    // Titles 0 to 2 get ids 10, 11 and 12, apart from the bar's own id.
    static ViewId title(std::size_t i) { return ViewId{static_cast<std::uint32_t>(10 + i), 1}; }

    // Bar view id and a title count of 3, matching the three register_button calls in SetUp.
    MenuBarCoordinator coordinator{ViewId{1, 1}, 3};
    reactive::EffectId mirror{};
    int mirror_runs = 0;
    std::optional<std::size_t> seen_index;
    bool seen_active = false;
    std::optional<ViewId> seen_button;
};

TEST_F(Session, RequestsStartAndMoveTheSessionAndFlushAtOnce) {
    coordinator.request_session(title(1));
    EXPECT_EQ(mirror_runs, 1);  // flushed before returning
    EXPECT_EQ(seen_index, 1u);
    EXPECT_TRUE(seen_active);
    EXPECT_EQ(seen_button, title(1));

    coordinator.request_session(title(1));  // the shown title again: nothing written
    reactive::flush_sync();
    EXPECT_EQ(mirror_runs, 1);

    coordinator.request_session(title(2));
    EXPECT_EQ(mirror_runs, 2);
    EXPECT_EQ(seen_index, 2u);
    EXPECT_EQ(seen_button, title(2));
}

TEST_F(Session, EndingWritesNoFlushAndIdleEndIsANoOp) {
    coordinator.end_session();
    reactive::flush_sync();
    EXPECT_EQ(mirror_runs, 0);

    coordinator.request_session(title(0));
    coordinator.end_session();
    EXPECT_EQ(seen_index, 0u);  // not flushed yet
    reactive::flush_sync();
    EXPECT_FALSE(seen_index);
    EXPECT_FALSE(seen_active);
    EXPECT_FALSE(seen_button);
}

// The bar's arrow keys move the shown title without raising the session flag; ending the
// session must still clear them, or the last title would stay pressed with no menu open.
TEST_F(Session, EndingClearsATitleMovedToByKeysWithoutASessionFlag) {
    coordinator.move_to(2);
    reactive::flush_sync();
    EXPECT_EQ(seen_index, 2u);
    EXPECT_EQ(seen_button, title(2));
    EXPECT_FALSE(seen_active);

    coordinator.move_to(7);  // out of range: nothing shown
    reactive::flush_sync();
    // The index is stored as given, 7, but no title matches it, so active_button is empty.
    EXPECT_EQ(seen_index, 7u);
    EXPECT_FALSE(seen_button);

    coordinator.move_to(1);
    coordinator.end_session();
    reactive::flush_sync();
    EXPECT_FALSE(seen_index);
    EXPECT_FALSE(seen_button);
}

TEST_F(Session, UnknownButtonsAreLoggedAndIgnored) {
    log::Capture capture;
    // Id 99 was never registered, so nothing is written and a warning is logged.
    coordinator.request_session(ViewId{99, 3});
    EXPECT_TRUE(capture.contains(
        log::Level::Warn, "MenuBarCoordinator: session requested by unknown button ViewId(99v3)"));
    EXPECT_EQ(mirror_runs, 0);
    EXPECT_FALSE(coordinator.is_session_active());

    coordinator.report_button_bounds(ViewId{99, 3}, Rect{1, 2, 3, 4});
    EXPECT_FALSE(coordinator.dropdown_anchor(ViewId{99, 3}));
    // With zero titles, no id has an index.
    MenuBarCoordinator empty{ViewId{2, 1}, 0};
    EXPECT_FALSE(empty.button_index(title(0)));
}

TEST_F(Session, AnchorsFollowTheLastReportedBounds) {
    EXPECT_EQ(coordinator.dropdown_anchor(title(2)), (Point{0, 0}));  // never painted
    coordinator.report_button_bounds(title(2), Rect{40, 0, 30, 22});
    coordinator.report_button_bounds(title(2), Rect{50, 2, 30, 24});
    // The anchor is the bottom-left of the last bounds: x 50, y 2 + 24 = 26.
    EXPECT_EQ(coordinator.dropdown_anchor(title(2)), (Point{50, 26}));
    EXPECT_EQ(coordinator.button_bounds(2), (Rect{50, 2, 30, 24}));
    // Index 3 equals the title count, one past the last title.
    coordinator.set_button_bounds(3, Rect{1, 1, 1, 1});  // out of range: ignored
    EXPECT_FALSE(coordinator.anchor(3));
    EXPECT_EQ(coordinator.button_index(title(1)), 1u);
}

}  // namespace
}  // namespace zelkor::menu
