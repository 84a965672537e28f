/*
 * Checks render_container_visuals, which records a container's shadows first, then its background,
 * then its border, and checks Border::paint on its own. Both are checked by comparing recorded
 * commands as texts. The table shows which shadows, backgrounds and borders are left out:
 * transparent ones, and ones whose width, blur or spread is zero, negative or NaN. A fixture
 * installs the reactive hooks so the last two tests can observe signals. They show that signals
 * passed in are read with tracking even when nothing is drawn, and that setting a background
 * signal re-runs a repainting effect.
 */
#include "zelkor/zelkor_canvas/visuals/container_visuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "command_text.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_reactive/reactive.h"

namespace zelkor::canvas {
namespace {

using test_support::texts;
using Strings = std::vector<std::string>;
using Shadows = std::vector<theme::ShadowToken>;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color WHITE{1, 1, 1, 1};
const Color BLACK{0, 0, 0, 1};
const Color CLEAR{1, 0, 0, 0};
const Color HALF_WHITE{1, 1, 1, 0.5f};
const Color SHADE{0, 0, 0, 0.25f};

// An 80 × 40 box at the origin, shared by every case.
const Bounds BOX{{0, 0}, {80, 40}};

TEST(ContainerVisuals, RecordsShadowsThenBackgroundThenBorder) {
    struct Case {
        std::string label;
        Background background;
        Border border;
        CornerRadii radii;
        Shadows shadows;
        Strings expected;
    };
    // Shadow tokens are colour, x offset, y offset, blur, spread: {SHADE, 0, 2, 4, 0} prints as
    // off=0,2 blur=4 spread=0. Each shadow and the border are transparent-filled rounded rects.
    // Radii {0, 3, 6, 0} become 6 on every corner. Unlike Background::paint, the container also
    // leaves out an overlay whose base paints nothing.
    const std::vector<Case> cases = {
        {"empty container", Background::none(), Border::none(), {}, {}, {}},
        {"all three, in order",
         Background::solid(RED),
         Border::solid(BLUE, 2),
         {0, 3, 6, 0},
         {{SHADE, 0, 2, 4, 0}, {SHADE, 1, 1, 0, 0}, {SHADE, -1, 0, 0, 3}},
         {"rounded 0,0 80x40 r=6,6,6,6 fill=(0,0,0,0) shadow=(0,0,0,0.25) off=0,2 blur=4 "
          "spread=0",
          "rounded 0,0 80x40 r=6,6,6,6 fill=(0,0,0,0) shadow=(0,0,0,0.25) off=-1,0 blur=0 "
          "spread=3",
          "rounded 0,0 80x40 r=6,6,6,6 fill=(1,0,0,1)",
          "rounded 0,0 80x40 r=6,6,6,6 fill=(0,0,0,0) border=(0,0,1,1)/2"}},
        {"square container: plain background rectangle",
         Background::solid(RED),
         Border::solid(BLUE, 1),
         {},
         {},
         {"rect 0,0 80x40 (1,0,0,1)",
          "rounded 0,0 80x40 r=0,0,0,0 fill=(0,0,0,0) border=(0,0,1,1)/1"}},
        {"shadow rules",
         Background::none(),
         Border::none(),
         {},
         {
             {CLEAR, 0, 0, 5, 5},           // transparent: skipped
             {SHADE, 10, 10, 0, 0},         // neither blur nor spread: skipped
             {SHADE, 0, 0, 0, -2},          // negative spread counts
             {SHADE, 0, 0, 0, NaN},         // NaN spread is no spread
             {{0, 0, 0, NaN}, 0, 0, 3, 0},  // NaN alpha is not above 0
         },
         {"rounded 0,0 80x40 r=0,0,0,0 fill=(0,0,0,0) shadow=(0,0,0,0.25) off=0,0 blur=0 "
          "spread=-2"}},
        {"transparent solid paints nothing", Background::solid(CLEAR), Border::none(), {}, {}, {}},
        {"NaN alpha solid is painted",
         Background::solid({1, 0, 0, NaN}),
         Border::none(),
         {},
         {},
         {"rect 0,0 80x40 (1,0,0,nan)"}},
        {"transparent colour preview paints nothing",
         Background::alpha_composite(CLEAR, WHITE, BLACK, 4),
         Border::none(),
         {},
         {},
         {}},
        {"overlay over a transparent base is left out too",
         Background::nested(Background::solid(CLEAR), HALF_WHITE),
         Border::none(),
         {},
         {},
         {}},
        {"overlay over an empty base is left out",
         Background::nested(Background::none(), HALF_WHITE),
         Border::none(),
         {},
         {},
         {}},
        {"overlay over a pattern is painted",
         Background::nested(Background::checkerboard(WHITE, BLACK, 4), HALF_WHITE),
         Border::none(),
         {},
         {},
         {"image 80x40 at 0,0 80x40", "rect 0,0 80x40 (1,1,1,0.5)"}},
        {"faint thin border is drawn",
         Background::none(),
         Border::solid({0, 0, 0, 0.01f}, 0.5f),
         {},
         {},
         {"rounded 0,0 80x40 r=0,0,0,0 fill=(0,0,0,0) border=(0,0,0,0.01)/0.5"}},
        {"zero-width border", Background::none(), Border::solid(BLUE, 0), {}, {}, {}},
        {"negative-width border", Background::none(), Border::solid(BLUE, -1), {}, {}, {}},
        {"transparent border", Background::none(), Border::solid(CLEAR, 3), {}, {}, {}},
        {"NaN-width border", Background::none(), Border::solid(BLUE, NaN), {}, {}, {}},
    };
    // A fresh renderer per case keeps earlier cases' commands out of the comparison.
    for (const Case& c : cases) {
        ImmediateRenderer renderer;
        render_container_visuals(renderer, BOX, c.background, c.border, c.radii, c.shadows);
        EXPECT_EQ(texts(renderer), c.expected) << c.label;
    }
}

TEST(ContainerVisuals, BorderPaintedDirectlyFollowsItsOwnRules) {
    ImmediateRenderer renderer;
    // none, a transparent colour and zero width record nothing, so only the last call shows up. It
    // uses its own bounds and the largest radius, 9, on every corner.
    Border::none().paint(renderer, BOX, {});
    Border::solid(CLEAR, 2).paint(renderer, BOX, {});
    Border::solid(BLUE, 0).paint(renderer, BOX, {});
    Border::solid(BLUE, 2).paint(renderer, {{5, 6}, {7, 8}}, {1, 2, 9, 4});
    EXPECT_EQ(texts(renderer),
              (Strings{"rounded 5,6 7x8 r=9,9,9,9 fill=(0,0,0,0) border=(0,0,1,1)/2"}));
}

// Reactive values are read with dependency tracking, the way the view bridge learns which
// views to repaint.
class ContainerVisualsSignals : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace reactive;
        // Every tracked read appends its signal id to reads, which is how the tests learn what was
        // read. The other two hooks are set to do nothing.
        set_track_read_hook([this](SignalId id) { reads.push_back(id); });
        set_queue_updates_hook([](SignalId) {});
        set_process_view_updates_hook([] {});
    }
    bool was_read(reactive::SignalId id) const {
        return std::find(reads.begin(), reads.end(), id) != reads.end();
    }
    std::vector<reactive::SignalId> reads;
};

TEST_F(ContainerVisualsSignals, SignalsAreReadTrackedEvenWhenNothingIsDrawn) {
    // Everything here is empty, so nothing is drawn; the test still expects all three signals to
    // be read.
    auto background = reactive::create_signal(Background::none());
    auto border = reactive::create_signal(Border::none());
    auto radii = reactive::create_signal(CornerRadii{});
    ImmediateRenderer renderer;
    render_container_visuals(renderer, BOX, background, border, radii, {});
    EXPECT_TRUE(renderer.commands().empty());
    EXPECT_TRUE(was_read(background.id()));
    EXPECT_TRUE(was_read(border.id()));
    EXPECT_TRUE(was_read(radii.id()));
}

TEST_F(ContainerVisualsSignals, ChangingTheBackgroundSignalRepaints) {
    auto background = reactive::create_signal(Background::solid(RED));
    ImmediateRenderer renderer;
    int paints = 0;
    // The effect runs once when it is created, so a single set below must bring the count to 2.
    // Clearing first makes each run's commands replace the last run's.
    reactive::create_effect_with_kind([&] {
        ++paints;
        renderer.commands().clear();
        render_container_visuals(renderer, BOX, background, Border::none(), CornerRadii{}, {});
    });
    EXPECT_EQ(texts(renderer), (Strings{"rect 0,0 80x40 (1,0,0,1)"}));
    // A square nested background gives two plain rects, the blue base and then the half-white
    // overlay.
    background.set(Background::nested(Background::solid(BLUE), HALF_WHITE));
    // Runs the pending effect now, so the repaint happens before the checks below.
    reactive::flush_sync();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(texts(renderer), (Strings{"rect 0,0 80x40 (0,0,1,1)", "rect 0,0 80x40 (1,1,1,0.5)"}));
}

}  // namespace
}  // namespace zelkor::canvas
