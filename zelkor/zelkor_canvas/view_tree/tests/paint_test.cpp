/*
 * Paints small view trees in a frame run by the fixture's driver and checks the command stream
 * that an ImmediateRenderer records. Each logging view draws a rectangle whose red channel is its
 * name length. recorded() turns the stream into short tokens that show which view drew, where
 * clips open and close, and where layer boundaries fall. The cases cover overlay layering, a
 * PaintView built from a function, suspended and overflowing views, and the locale and theme seen
 * while painting.
 */
#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/tests/event_views.h"

namespace zelkor::canvas {
namespace {

using namespace testing;

class PaintTest : public ::testing::Test, public MotionFixture {
protected:
    std::unique_ptr<EventView> painter(const std::string& name) {
        auto v = make(name);
        // log_paint makes the view both draw its rectangle and log a "name paint locale theme"
        // line, as the tests below rely on.
        v->behaviour.log_paint = true;
        return v;
    }

    // The commands as short names: "clip", "pop", "|" for a layer boundary, and the name
    // length of the view that drew a rectangle.
    std::vector<std::string> recorded() {
        std::vector<std::string> out;
        for (const RenderCommand& command : renderer.commands()) {
            if (std::holds_alternative<commands::PushClip>(command)) {
                out.push_back("clip");
            } else if (std::holds_alternative<commands::PopClip>(command)) {
                out.push_back("pop");
            } else if (std::holds_alternative<commands::LayerBoundary>(command)) {
                out.push_back("|");
            } else if (const auto* rect = std::get_if<commands::DrawRect>(&command)) {
                // Only the red channel is kept, which is enough to tell the views apart by name
                // length.
                out.push_back(std::to_string(static_cast<int>(rect->color.r)));
            }
        }
        return out;
    }

    // Records every command of a frame so recorded() and direct indexing can inspect them.
    ImmediateRenderer renderer;
};

TEST_F(PaintTest, MainTreeThenOverlaysByLayerWithBoundaries) {
    const ViewId r = root(painter("r"));  // name lengths tell the views apart
    child(r, painter("cc"), {10, 10, 20, 20});
    overlay(painter("ooooo"), {0, 0, 5, 5}, Layer::InputIndicator);
    overlay(painter("ooo"), {0, 0, 5, 5});
    overlay(painter("oooo"), {0, 0, 5, 5});
    driver.run_frame(renderer, 400, 300);
    // The main tree comes first, nested clip inside clip, then a boundary. The default-layer
    // overlays follow in the order they were added ("3" then "4"). The InputIndicator overlay is
    // drawn after a further boundary, and no boundary follows that last layer.
    EXPECT_EQ(recorded(),
              (std::vector<std::string>{"clip", "1", "clip", "2", "pop", "pop", "|", "clip", "3",
                                        "pop", "clip", "4", "pop", "|", "clip", "5", "pop"}));
    // After the frame only the base transform is left and every clip has been popped.
    EXPECT_EQ(renderer.transform_stack().size(), 1u);
    EXPECT_TRUE(renderer.clip_stack().empty());
}

// A view built from a paint function draws with it at its place among the tree's views, and the
// pointer's events on it reach the view under it.
TEST_F(PaintTest, APaintViewDrawsWithItsFunctionAndLeavesEventsToItsParent) {
    auto parent = painter("r");
    parent->events = mouse_events();
    const ViewId r = root(std::move(parent));
    int painted = 0;
    const ViewId swatch = tree.create_child_view_with_bounds(
        r,
        std::make_unique<PaintView>("Swatch",
                                    [&](PaintContext& paint) {
                                        ++painted;
                                        paint.renderer.draw_rect(Color{7, 0, 0, 1}, 0, 0,
                                                                 paint.size.width,
                                                                 paint.size.height);
                                    }),
        {10, 20, 30, 40});
    child(r, painter("cc"), {100, 100, 20, 20});
    driver.run_frame(renderer, 400, 300);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"clip", "1", "clip", "7", "pop", "clip", "2",
                                                    "pop", "pop", "|"}));
    // Index 3 is the swatch's rectangle, after root's clip, root's rectangle and the swatch's
    // clip. It lands at the swatch's bounds because root sits at the origin.
    const auto& rect = std::get<commands::DrawRect>(renderer.commands()[3]);
    EXPECT_EQ(rect.x, 10.0f);
    EXPECT_EQ(rect.y, 20.0f);
    EXPECT_EQ(rect.width, 30.0f);
    EXPECT_EQ(tree.get_view(swatch)->type_name(), "Swatch");

    // Clears the paint lines so the log after the click holds only pointer events.
    take_log();
    // (15, 25) lies inside the swatch's bounds of 10..40 by 20..60, yet root logs the MouseDown.
    click_at(15, 25);
    const auto log = take_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "r MouseDown"), log.end());
}

TEST_F(PaintTest, ARootAloneEndsWithOneBoundary) {
    root(painter("r"));
    driver.run_frame(renderer, 400, 300);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"clip", "1", "pop", "|"}));
}

TEST_F(PaintTest, SuspendedViewsAreSkippedAndOverflowingViewsDoNotClip) {
    const ViewId r = root(painter("r"));
    const ViewId hidden = child(r, painter("hh"), {0, 0, 10, 10});
    child(hidden, painter("hhhhhh"), {0, 0, 5, 5});
    auto popup = painter("ppp");
    popup->overflow = true;
    child(r, std::move(popup), {50, 50, 10, 10});
    ASSERT_TRUE(tree.suspend_view(hidden).has_value());
    driver.run_frame(renderer, 400, 300);
    // Neither the suspended view nor its child draws anything. The overflowing popup's "3" is
    // drawn inside root's clip with no clip of its own.
    EXPECT_EQ(recorded(), (std::vector<std::string>{"clip", "1", "3", "pop", "|"}));
    // The popup's rectangle is drawn at its window position.
    const auto& rect = std::get<commands::DrawRect>(renderer.commands()[2]);
    EXPECT_EQ(rect.x, 50.0f);
    EXPECT_EQ(rect.y, 50.0f);
}

TEST_F(PaintTest, RecordingSeesTheViewsLocaleAndThemeAndBothAreRestored) {
    const ViewId r = root(painter("r"));
    const ViewId c = child(r, painter("c"), {0, 0, 10, 10});
    child(c, painter("g"), {0, 0, 5, 5});
    set_locale_override(c, "ja-JP");
    driver.run_frame(renderer, 400, 300);
    // c's override reaches its child g; root keeps the fallback en-US. All three see the test
    // theme.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"r paint en-US Test", "c paint ja-JP Test",
                                                    "g paint ja-JP Test"}));
    // Both the effective locale and the paint theme are only set during the recording and are
    // reset to empty afterwards.
    EXPECT_EQ(current_effective_locale(), std::nullopt);
    EXPECT_EQ(get_current_paint_theme(), std::nullopt);
    (void)r;
}

}  // namespace
}  // namespace zelkor::canvas
