/*
 * Checks `solve_flex` against items of fixed natural size. The `Fixed` helper owns the items and
 * answers every measurement with the natural size clamped into the offered constraints. It also
 * counts the calls, so a test can prove that no item was measured. Each test builds a style and
 * constraints, solves, and compares sizes and child rectangles with numbers traced by hand.
 */
#include "zelkor/zelkor_canvas/layout/flex.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkor::canvas {
namespace {

// Items of a fixed natural size: measuring answers it clamped into the constraints, as a leaf
// view would.
struct Fixed {
    // Indexed by the item's `order`, which the constructor sets to its position.
    std::vector<Size> natural;
    std::vector<FlexItem> items;
    // Incremented on every callback, for the tight-measurement shortcut test.
    int measurements = 0;

    explicit Fixed(std::vector<Size> sizes) : natural(std::move(sizes)) {
        for (std::size_t i = 0; i < natural.size(); ++i) {
            FlexItem item;
            item.order = i;
            items.push_back(item);
        }
    }

    // Children are placed by default. The offered available space is ignored, so only the
    // constraints shape each answer.
    FlexSolution solve(const FlexStyle& style, Constraints constraints, bool place = true) {
        return solve_flex(style, constraints, place, items,
                          [&](std::size_t order, Constraints c, auto) {
                              ++measurements;
                              return Size{clamp_into(natural[order].width, c.min_width, c.max_width),
                                          clamp_into(natural[order].height, c.min_height,
                                                     c.max_height)};
                          });
    }
};

// Zero minimums with the given maximums; with `MAX_CONTENT` both dimensions are indefinite.
Constraints loose(float w, float h) { return {0.0f, w, 0.0f, h}; }

TEST(FlexSolver, GrowShareFreeSpaceByWeightAndGapsComeFirst) {
    Fixed f({{10, 5}, {20, 5}, {30, 5}});
    f.items[0].flex_grow = 1.0f;
    f.items[2].flex_grow = 3.0f;
    FlexStyle style;
    style.gap = 5.0f;
    // The default Stretch gives every item the full 20 height. The positions are 0, 20+5 = 25 and
    // 25+20+5 = 50.
    const FlexSolution s = f.solve(style, Constraints::tight(110, 20));
    // Free space: 110 - 60 - 10 = 40, shared 1:3.
    ASSERT_EQ(s.child_bounds.size(), 3u);
    EXPECT_EQ(s.child_bounds[0], (Rect{0, 0, 20, 20}));
    EXPECT_EQ(s.child_bounds[1], (Rect{25, 0, 20, 20}));
    EXPECT_EQ(s.child_bounds[2], (Rect{50, 0, 60, 20}));
    EXPECT_EQ(s.size, (Size{110, 20}));
}

TEST(FlexSolver, JustificationModesPlaceItemsAlongTheMainAxis) {
    struct Case {
        JustifyContent mode;
        std::vector<float> xs;
    };
    // Two 10-wide items in 100: 80 free.
    const Case cases[] = {
        {JustifyContent::Start, {0, 10}},
        {JustifyContent::End, {80, 90}},
        {JustifyContent::Center, {40, 50}},
        {JustifyContent::SpaceBetween, {0, 90}},
        {JustifyContent::SpaceAround, {20, 70}},
        {JustifyContent::SpaceEvenly, {80.0f / 3, 160.0f / 3 + 10}},
    };
    // SpaceEvenly's step is 80/3, so the second item starts at 80/3 + 10 + 80/3.
    for (const Case& c : cases) {
        Fixed f({{10, 10}, {10, 10}});
        FlexStyle style;
        style.justify_content = c.mode;
        const FlexSolution s = f.solve(style, Constraints::tight(100, 10));
        ASSERT_EQ(s.child_bounds.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(s.child_bounds[i].x, c.xs[i]) << static_cast<int>(c.mode) << " " << i;
        }
    }
}

TEST(FlexSolver, LoneStartItemFillsTheLineButValueSixDoesNot) {
    Fixed a({{10, 10}});
    // The default style is Start, so the lone 10-wide item takes all 90 free pixels.
    EXPECT_EQ(a.solve(FlexStyle{}, Constraints::tight(100, 10)).child_bounds[0].width, 100.0f);
    Fixed b({{10, 10}});
    FlexStyle six;
    // Value 6 falls to the switch's default for placement and is not Start, so no fill happens.
    six.justify_content = static_cast<JustifyContent>(6);
    EXPECT_EQ(b.solve(six, Constraints::tight(100, 10)).child_bounds[0].width, 10.0f);
}

TEST(FlexSolver, ShrinkStopsAtMinimumAndOverflowCompressionHasAFloor) {
    Fixed f({{60, 10}, {60, 10}});
    f.items[0].min_width = 50.0f;
    // Free is -20 with equal weights, so each shrinks by 10 to 50; the first's minimum of 50 is
    // exactly met.
    const FlexSolution s = f.solve(FlexStyle{}, Constraints::tight(100, 10));
    // 20 too wide, shared by basis; the first may not go below 50.
    EXPECT_EQ(s.child_bounds[0].width, 50.0f);
    EXPECT_EQ(s.child_bounds[1].width, 50.0f);

    Fixed g({{100, 10}, {100, 10}});
    g.items[0].flex_shrink = 0.0f;
    FlexStyle compress;
    compress.compress_overflow = true;
    // Shrinking takes all 150 of overflow from the second item, which drops to 0. Compression then
    // scales it by 0.5, and the 8 floor raises it to 8.
    const FlexSolution t = g.solve(compress, Constraints::tight(50, 10));
    // The unshrinkable item keeps its size; the other is scaled by at most 30 % and never
    // below 8.
    EXPECT_EQ(t.child_bounds[0].width, 100.0f);
    EXPECT_FLOAT_EQ(t.child_bounds[1].width, 8.0f);
}

TEST(FlexSolver, BaselineRowAlignsItemsOnTheLargestBaseline) {
    Fixed f({{10, 20}, {10, 30}});
    f.items[0].baseline = 15.0f;
    f.items[1].baseline = 25.0f;
    FlexStyle style;
    style.align_items = AlignItems::Baseline;
    // The line is 30 tall and the largest baseline is 25, so the first item moves down 10.
    const FlexSolution s = f.solve(style, loose(MAX_CONTENT, MAX_CONTENT));
    EXPECT_EQ(s.child_bounds[0].y, 10.0f);
    EXPECT_EQ(s.child_bounds[1].y, 0.0f);
}

TEST(FlexSolver, ColumnWithPaddingSizesItselfFromContent) {
    Fixed f({{30, 10}, {20, 15}});
    FlexStyle style;
    style.direction = FlexDirection::Column;
    style.padding = Padding{1, 2, 3, 4};
    style.align_items = AlignItems::Start;
    // Main is height: 1+3 padding plus 10+15 items gives 29. Cross: 2+4 padding plus the 30 widest
    // item gives 36.
    const FlexSolution s = f.solve(style, loose(MAX_CONTENT, MAX_CONTENT));
    EXPECT_EQ(s.size, (Size{36, 29}));
    EXPECT_EQ(s.child_bounds[1], (Rect{4, 11, 20, 15}));
}

TEST(FlexSolver, MeasuringUnderTightConstraintsLooksAtNoItem) {
    Fixed f({{10, 10}});
    // Tight on both axes while only measuring, so the solver answers 40 by 30 without any
    // callback.
    const FlexSolution s = f.solve(FlexStyle{}, Constraints::tight(40, 30), false);
    EXPECT_EQ(s.size, (Size{40, 30}));
    EXPECT_TRUE(s.child_bounds.empty());
    EXPECT_EQ(f.measurements, 0);
}

}  // namespace
}  // namespace zelkor::canvas
