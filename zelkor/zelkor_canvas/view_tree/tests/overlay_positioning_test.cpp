/*
 * Checks compute_overlay_position against an 800 by 600 window with a table of cases. Each case
 * gives an anchor rectangle, a placement config and the overlay's size, and is compared with the
 * expected top-left point. The cases cover the dropdown default, vertical and horizontal flips,
 * clamping, aligned-end placements, and a config with its fallbacks, flips and clamping turned
 * off.
 */
#include "zelkor/zelkor_canvas/view_tree/overlay_positioning.h"

#include <gtest/gtest.h>

namespace zelkor::canvas {
namespace {

TEST(OverlayPositioningTest, PlacementsFallbacksFlipsAndClamping) {
    using P = OverlayPlacement;
    const Rect window{0, 0, 800, 600};
    OverlayPositionConfig plain;
    plain.gap = 4;
    OverlayPositionConfig right = plain;
    right.preferred = P::RightStart;
    right.flip_horizontal = true;
    OverlayPositionConfig unclamped = OverlayPositionConfig::dropdown();
    // With no fallbacks, no vertical flip and no clamping, the preferred place is returned even
    // when it runs off the window.
    unclamped.fallbacks.clear();
    unclamped.flip_vertical = false;
    unclamped.clamp_to_bounds = false;
    struct Case {
        const char* name;
        Rect anchor;
        OverlayPositionConfig config;
        float w, h;
        Point expected;
    };
    // Worked numbers: a dropdown sits 4 below its anchor, so y is 100 + 20 + 4 = 124. At y 560 it
    // would end at 784, past 600, so it opens above at 560 - 4 - 200 = 356. Bottom end aligns the
    // right edges, so x is 100 + 80 - 50 = 130.
    const Case cases[] = {
        {"dropdown below",
         {100, 100, 80, 20},
         OverlayPositionConfig::dropdown(),
         120,
         200,
         {100, 124}},
        {"dropdown at the bottom edge opens above",
         {100, 560, 80, 20},
         OverlayPositionConfig::dropdown(),
         120,
         200,
         {100, 356}},
        {"wider than the window clamps to the left margin",
         {100, 100, 80, 20},
         OverlayPositionConfig::dropdown(),
         900,
         50,
         {8, 124}},
        {"right side flips to the left", {700, 100, 80, 20}, right, 150, 50, {546, 100}},
        {"bottom end",
         {100, 100, 80, 20},
         {P::BottomEnd, {}, 4, 0, false, false, false},
         50,
         10,
         {130, 124}},
        {"left end",
         {300, 300, 80, 20},
         {P::LeftEnd, {}, 4, 0, false, false, false},
         50,
         40,
         {246, 280}},
        {"nothing fits, no clamping: the preferred place",
         {100, 590, 80, 20},
         unclamped,
         120,
         200,
         {100, 614}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compute_overlay_position(c.anchor, window, c.config, c.w, c.h), c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace zelkor::canvas
