/*
 * Tests the overlay managers through the fixture's rig. It checks the version counter that
 * note_rect bumps only on a real change, and the one-frame lag between the board's first paint and
 * the overlays' creation. It also checks their layers, mouse transparency and bounds as the window
 * grows, and that an empty viewport never creates an overlay. Each rig test mounts first and then
 * drives whole frames, because the board view publishes the viewport only while it paints and the
 * managers read it on a later tick.
 */
#include "game/tessaglobe_app/overlays/overlay_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/tessaglobe_app/overlays/tests/overlay_fixture.h"

namespace tessaglobe::app {
namespace {

namespace canvas = zelkor::canvas;
using testing::OverlayRig;
using testing::SIDE_PANEL_WIDTH;

// Scans the tree's floating views for the id and returns its layer; nullopt means the view is not
// floating, so a check can tell a wrong layer from a missing overlay.
std::optional<canvas::Layer> layer_of(const canvas::ViewTree& tree, canvas::ViewId id) {
    for (const auto& [view, layer] : tree.get_floating_views()) {
        if (view == id) return layer;
    }
    return std::nullopt;
}

TEST(OverlayManagerTest, VersionBumpsOnlyWhenTheWatchedRectangleChanges) {
    testing::install_bridge();
    OverlayManager manager(std::make_shared<zelkor::base::SharedCell<canvas::Rect>>());
    EXPECT_EQ(manager.version.get_untracked(), 0u);
    // An empty rectangle equals the cell's starting value, so this first note counts as no change
    // and the version stays at 0.
    EXPECT_FALSE(manager.note_rect({}));
    EXPECT_TRUE(manager.note_rect({1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FALSE(manager.note_rect({1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(manager.version.get_untracked(), 1u);
    // A NaN never equals itself, so a rectangle holding one counts as changed every time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(manager.note_rect({nan, 0.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(manager.note_rect({nan, 0.0f, 1.0f, 1.0f}));
    // One bump for the first real rectangle and one for each of the two NaN notes gives 3.
    EXPECT_EQ(manager.version.get_untracked(), 3u);
}

TEST(OverlayManagerTest, OverlaysAppearTheFrameAfterTheBoardIsFirstPaintedAndFollowIt) {
    OverlayRig rig;
    rig.mount();
    // No board view has painted yet: the viewport is empty and every effect run does nothing.
    EXPECT_TRUE(rig.tree.get_floating_views().empty());
    rig.frame();
    EXPECT_TRUE(rig.tree.get_floating_views().empty());
    // The board takes the window right of the side panel: x 120, width 800 - 120 = 680, full
    // height 500.
    EXPECT_EQ(rig.viewport->get(), (canvas::Rect{SIDE_PANEL_WIDTH, 0.0f, 680.0f, 500.0f}));

    // This frame's tick, run before the board renders, is the first to see the published viewport,
    // so the overlays are created here.
    rig.frame();
    const auto hud = rig.overlay_of(rig.hud);
    const auto scroll = rig.overlay_of(rig.scroll);
    const auto dock = rig.overlay_of(rig.dock);
    const auto toolbar = rig.overlay_of(rig.toolbar);
    ASSERT_TRUE(hud && scroll && dock && toolbar);
    struct Case {
        canvas::ViewId id;
        canvas::Layer layer;
        bool transparent;
        canvas::Rect bounds;
    };
    const canvas::Rect board{SIDE_PANEL_WIDTH, 0.0f, 680.0f, 500.0f};
    // The toolbar keeps to the top centre of the board, 6 pixels below its top edge.
    const auto top_centre = [](const canvas::Rect& b) {
        // With the board at x 120 and width 680, the 92-wide bar starts at 120 + 340 - 46 = 414.
        return canvas::Rect{b.x + b.width * 0.5f - 46.0f, b.y + 6.0f, 92.0f, 42.0f};
    };
    // Only the toolbar takes the mouse; the other three span the whole board. The scroll's layer
    // is given as a raw layer value.
    const Case cases[] = {
        {*hud, canvas::Layer::Overlay, true, board},
        {*scroll, static_cast<canvas::Layer>(500), true, board},
        {*dock, canvas::Layer::Overlay, true, board},
        {*toolbar, canvas::Layer::Overlay, false, top_centre(board)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layer_of(rig.tree, c.id), c.layer);
        EXPECT_EQ(rig.tree.is_mouse_transparent(c.id), c.transparent);
        EXPECT_EQ(rig.tree.get_bounds(c.id), c.bounds);
    }

    // A wider window moves every overlay on the next frame; none is created twice.
    const std::size_t views = rig.tree.view_count();
    rig.width = 1000.0f;
    rig.height = 600.0f;
    // The first frame repaints the board and publishes 880 by 600; only the second frame's tick
    // moves the overlays to it.
    rig.frame();
    rig.frame();
    const canvas::Rect wider{SIDE_PANEL_WIDTH, 0.0f, 880.0f, 600.0f};
    EXPECT_EQ(rig.tree.get_bounds(*hud), wider);
    EXPECT_EQ(rig.tree.get_bounds(*scroll), wider);
    EXPECT_EQ(rig.tree.get_bounds(*dock), wider);
    EXPECT_EQ(rig.tree.get_bounds(*toolbar), top_centre(wider));
    // An unchanged view count and HUD id show that the existing views were moved, not replaced.
    EXPECT_EQ(rig.tree.view_count(), views);
    EXPECT_EQ(rig.overlay_of(rig.hud), hud);
}

TEST(OverlayManagerTest, ClicksPassThroughEveryOverlayButTheToolbar) {
    OverlayRig rig;
    rig.mount();
    rig.frame();
    rig.frame();
    const auto toolbar = rig.overlay_of(rig.toolbar);
    ASSERT_TRUE(toolbar);
    const canvas::Rect bar = *rig.tree.get_bounds(*toolbar);
    // A point 20 pixels inside the bar lands on the toolbar itself.
    EXPECT_EQ(rig.tree.hit_test(bar.x + 20.0f, bar.y + 20.0f), toolbar);
    // Where the HUD's text, the score scroll's panels and the dock lie, the board is hit.
    for (const auto& [x, y] : {std::pair{140.0f, 40.0f}, {760.0f, 30.0f}, {460.0f, 450.0f}}) {
        EXPECT_EQ(rig.tree.hit_test(x, y), rig.board_view) << x << ", " << y;
    }
}

TEST(OverlayManagerTest, BumpWithAnUnchangedViewportReappliesTheSameBoundsAndNothingElse) {
    OverlayRig rig;
    rig.mount();
    rig.frame();
    rig.frame();
    const auto dock = rig.overlay_of(rig.dock);
    ASSERT_TRUE(dock);
    const std::size_t views = rig.tree.view_count();
    const auto before = rig.tree.get_bounds(*dock);
    // invalidate moves the dock's version without any viewport change, so its placement runs again
    // with the same rectangle.
    rig.dock.borrow()->invalidate();
    rig.frame();
    EXPECT_EQ(rig.tree.view_count(), views);
    EXPECT_EQ(rig.overlay_of(rig.dock), dock);
    EXPECT_EQ(rig.tree.get_bounds(*dock), before);
}

TEST(OverlayManagerTest, AnEmptyViewportCreatesNothingHoweverOftenTheVersionMoves) {
    OverlayRig rig;
    rig.mount();
    // These passes skip layout and paint, so the board view never publishes bounds and the
    // viewport stays empty, while invalidate and push_message keep moving the versions.
    for (int i = 0; i < 3; ++i) {
        rig.dock.borrow()->invalidate();
        rig.scroll.borrow_mut()->push_message("hello");
        rig.driver.set_viewport(rig.width, rig.height);
        rig.driver.begin_frame();
        rig.driver.drain();
        rig.driver.end_frame();
    }
    EXPECT_TRUE(rig.tree.get_floating_views().empty());
    EXPECT_FALSE(rig.overlay_of(rig.dock));
}

}  // namespace
}  // namespace tessaglobe::app
