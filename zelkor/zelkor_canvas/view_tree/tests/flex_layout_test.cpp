/*
 * Tests FlexLayout through a real ViewTree. Each case builds a flex container whose leaf children
 * come from Item descriptions, runs layout at a window size or asks for the intrinsic size, and
 * compares the child bounds. build adds every child before mounting the root. with() copies a
 * layout and applies one change, so cases derive from shared bases without altering them. Child
 * rects are in their parent's coordinates, which is why their offsets are compared against
 * paddings. The last test checks random nested trees for containment instead of hand-picked
 * numbers.
 */
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/tests/test_views.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {
namespace {

using namespace testing;

// Defaults are no size, no grow, shrink 1, no baseline, the container's alignment and no minimum
// width.
struct Item {
    float width = 0;
    float height = 0;
    float grow = 0;
    float shrink = 1;
    std::optional<float> baseline = std::nullopt;
    AlignSelf align = AlignSelf::Auto;
    std::optional<float> min_width = std::nullopt;
};

// The alignment is stored as its byte value because the TestView field is a uint8_t.
std::unique_ptr<TestView> item_view(const Item& item) {
    auto v = leaf(item.width, item.height);
    v->grow = item.grow;
    v->shrink = item.shrink;
    v->base = item.baseline;
    v->align = static_cast<std::uint8_t>(item.align);
    v->min_w = item.min_width;
    return v;
}

struct Built {
    ViewId root;
    std::vector<ViewId> children;
};

// Children are attached in item order, so children[i] matches items[i]; mounting comes last, once
// the whole tree exists.
Built build(ViewTree& tree, const FlexLayout& flex, const std::vector<Item>& items) {
    Built b{tree.create_view(flex_container(flex)), {}};
    for (const Item& item : items) {
        b.children.push_back(tree.create_view(item_view(item)));
        tree.add_child(b.root, b.children.back());
    }
    tree.mount(b.root);
    return b;
}

// f is taken by value, so the base layout passed in stays unchanged.
FlexLayout with(FlexLayout f, std::function<void(FlexLayout&)> change) {
    change(f);
    return f;
}

// ASSERT_TRUE returns only from this helper, so a missing rect ends this check while the calling
// test continues. The 1e-3 tolerance covers float results such as 200/3.
void expect_rect(const std::optional<Rect>& actual, const Rect& expected, const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_NEAR(actual->x, expected.x, 1e-3) << what << " x of " << debug(*actual);
    EXPECT_NEAR(actual->y, expected.y, 1e-3) << what << " y of " << debug(*actual);
    EXPECT_NEAR(actual->width, expected.width, 1e-3) << what << " width of " << debug(*actual);
    EXPECT_NEAR(actual->height, expected.height, 1e-3) << what << " height of " << debug(*actual);
}

class FlexLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { install_quiet_view_hooks(); }
};

// Each case lays out one container in a window of window_w by window_h and lists the expected
// child rects in item order.
TEST_F(FlexLayoutTest, DefiniteContainers) {
    using J = JustifyContent;
    using A = AlignItems;
    struct Case {
        const char* what;
        FlexLayout flex;
        float window_w, window_h;
        std::vector<Item> items;
        std::vector<Rect> expected;
    };
    // The content starts 10 in from the left, so the 310-wide windows below leave 300 of content;
    // a centred 50 lands at 10 + (300-50)/2 = 135.
    const FlexLayout padded_row = with(row(), [](FlexLayout& f) { f.padding.left = 10; });
    const FlexLayout compressing = with(row(), [](FlexLayout& f) { f.compress_overflow = true; });
    // Worked numbers. Grow with row(10) in 300 leaves 300-200-10 = 90 free, split 1:3 into 22.5
    // and 67.5, giving widths 122.5 and 167.5 with the second at 122.5+10 = 132.5. Shrink by
    // basis: two 150s in 200 overflow by 100, so each loses 50. Space-around: 200 free gives 50 on
    // each side of each item, placing them at 50 and 200. Baselines 12 and 20 align at 20, so the
    // first item drops 8. Cross-axis end: 100-20 = 80.
    const Case cases[] = {
        {"a lone item of a start-justified row fills it",
         padded_row,
         310,
         50,
         {{50, 20}},
         {{10, 0, 300, 50}}},
        {"a lone centred item keeps its width",
         with(padded_row, [](FlexLayout& f) { f.justify_content = J::Center; }),
         310,
         50,
         {{50, 20}},
         {{135, 0, 50, 50}}},
        {"justify value 6 places as Start without the fill",
         with(row(), [](FlexLayout& f) { f.justify_content = static_cast<J>(6); }),
         300,
         40,
         {{50, 20}},
         {{0, 0, 50, 40}}},
        {"grow shares the free space by factor",
         row(10),
         300,
         40,
         {{.width = 100, .height = 10, .grow = 1}, {.width = 100, .height = 10, .grow = 3}},
         {{0, 0, 122.5, 40}, {132.5, 0, 167.5, 40}}},
        {"shrink takes the overflow by basis",
         compressing,
         200,
         40,
         {{150, 10}, {150, 10}},
         {{0, 0, 100, 40}, {100, 0, 100, 40}}},
        {"items that do not shrink overflow",
         compressing,
         200,
         40,
         {{.width = 150, .height = 10, .shrink = 0}, {.width = 150, .height = 10, .shrink = 0}},
         {{0, 0, 150, 40}, {150, 0, 150, 40}}},
        {"compression floors a shrunk item at 8",
         compressing,
         100,
         40,
         {{.width = 80, .height = 10, .shrink = 0},
          {.width = 80, .height = 10, .shrink = 0},
          {.width = 80, .height = 10, .shrink = 1}},
         {{0, 0, 80, 40}, {80, 0, 80, 40}, {160, 0, 8, 40}}},
        {"compression scales shrinkable items down to 30 %",
         with(compressing, [](FlexLayout& f) { f.gap = 10; }),
         100,
         40,
         {{.width = 200, .height = 10, .shrink = 0}, {.width = 100, .height = 10, .shrink = 0}},
         {{0, 0, 200, 40}, {210, 0, 100, 40}}},
        {"baselines align in a row",
         with(row(), [](FlexLayout& f) { f.align_items = A::Baseline; }),
         300,
         100,
         {{.width = 40, .height = 30, .baseline = 12}, {.width = 40, .height = 30, .baseline = 20}},
         {{0, 8, 40, 30}, {40, 0, 40, 30}}},
        {"space-between centres a lone item",
         with(row(), [](FlexLayout& f) { f.justify_content = J::SpaceBetween; }),
         300,
         40,
         {{50, 40}},
         {{125, 0, 50, 40}}},
        {"space-between",
         with(row(), [](FlexLayout& f) { f.justify_content = J::SpaceBetween; }),
         300,
         40,
         {{50, 40}, {50, 40}},
         {{0, 0, 50, 40}, {250, 0, 50, 40}}},
        {"space-around",
         with(row(), [](FlexLayout& f) { f.justify_content = J::SpaceAround; }),
         300,
         40,
         {{50, 40}, {50, 40}},
         {{50, 0, 50, 40}, {200, 0, 50, 40}}},
        {"space-evenly",
         with(row(), [](FlexLayout& f) { f.justify_content = J::SpaceEvenly; }),
         300,
         40,
         {{50, 40}, {50, 40}},
         {{200.0f / 3, 0, 50, 40}, {200.0f / 3 * 2 + 50, 0, 50, 40}}},
        {"end",
         with(row(), [](FlexLayout& f) { f.justify_content = J::End; }),
         300,
         40,
         {{50, 40}, {50, 40}},
         {{200, 0, 50, 40}, {250, 0, 50, 40}}},
        {"cross alignment end, with an item's own start",
         with(row(), [](FlexLayout& f) { f.align_items = A::End; }),
         300,
         100,
         {{50, 20}, {.width = 50, .height = 20, .align = AlignSelf::Start}},
         {{0, 80, 50, 20}, {50, 0, 50, 20}}},
        {"cross alignment centre, with an item's own stretch",
         with(row(), [](FlexLayout& f) { f.align_items = A::Center; }),
         300,
         100,
         {{50, 20}, {.width = 50, .height = 20, .align = AlignSelf::Stretch}},
         {{0, 40, 50, 20}, {50, 0, 50, 100}}},
        {"a column stretches across and stacks with its gap",
         column(5),
         100,
         200,
         {{30, 40}, {30, 60}},
         {{0, 0, 100, 40}, {0, 45, 100, 60}}},
        {"a centred column",
         with(column(5),
              [](FlexLayout& f) {
                  // 40+5+60 = 105 of 200 leaves 95 free, so the first item starts at 47.5 and the
                  // second at 47.5+40+5 = 92.5. Start alignment keeps the width of 30 instead of
                  // stretching it to 100.
                  f.justify_content = J::Center;
                  f.align_items = A::Start;
              }),
         100,
         200,
         {{30, 40}, {30, 60}},
         {{0, 47.5, 30, 40}, {0, 92.5, 30, 60}}},
        {"minimum widths hold",
         with(row(), [](FlexLayout& f) { f.justify_content = J::Center; }),
         300,
         40,
         {{.width = 10, .height = 10, .min_width = 50}},
         {{125, 0, 50, 40}}},
        {"paddings inset the items",
         with(row(),
              [](FlexLayout& f) {
                  // The expected rects show the order top, right, bottom, left: x is 11, y is 5,
                  // and the height is 50-5-3 = 42.
                  f.padding = Padding{5, 7, 3, 11};
              }),
         200,
         50,
         {{20, 10}, {20, 10}},
         {{11, 5, 20, 42}, {31, 5, 20, 42}}},
    };
    // A fresh tree for each case, so no layout state carries over between cases.
    for (const Case& c : cases) {
        ViewTree tree;
        const Built b = build(tree, c.flex, c.items);
        tree.compute_layout(c.window_w, c.window_h);
        // The root always takes the whole window.
        expect_rect(tree.get_bounds(b.root), Rect{0, 0, c.window_w, c.window_h}, c.what);
        ASSERT_EQ(b.children.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            expect_rect(tree.get_bounds(b.children[i]), c.expected[i],
                        std::string(c.what) + " #" + std::to_string(i));
            const Rect r = *tree.get_bounds(b.children[i]);
            // Beyond the rect, each child's stored constraints must be tight at exactly its final
            // width and height.
            EXPECT_EQ(tree.get_constraints(b.children[i]), Constraints::tight(r.width, r.height));
        }
    }
}

// Without a window the main axis is only as long as the content, 100+8+100 = 208, so no free space
// exists and every justify value places the items at 0 and 108.
TEST_F(FlexLayoutTest, IndefiniteMainAxesStartAtTheContentEdge) {
    for (JustifyContent justify :
         {JustifyContent::Start, JustifyContent::End, JustifyContent::Center,
          JustifyContent::SpaceBetween, JustifyContent::SpaceAround, JustifyContent::SpaceEvenly}) {
        ViewTree tree;
        FlexLayout flex = row(8);
        flex.justify_content = justify;
        const Built b = build(tree, flex, {{100, 40}, {100, 40}});
        const std::string what = "justify " + std::to_string(static_cast<int>(justify));
        // compute_layout never runs here; the child bounds checked below come from the intrinsic
        // measurement alone.
        EXPECT_EQ(tree.measure_intrinsic_size(), (std::pair<std::uint32_t, std::uint32_t>{208, 40}))
            << what;
        expect_rect(tree.get_bounds(b.children[0]), Rect{0, 0, 100, 40}, what);
        expect_rect(tree.get_bounds(b.children[1]), Rect{108, 0, 100, 40}, what);
    }
}

TEST_F(FlexLayoutTest, AnEmptyIndefiniteContainerIsItsPaddings) {
    ViewTree tree;
    FlexLayout flex = column(8);
    flex.justify_content = JustifyContent::SpaceBetween;
    flex.padding = Padding{4, 5, 6, 7};
    build(tree, flex, {});
    // With no items, the width is left+right = 7+5 = 12 and the height is top+bottom = 4+6 = 10;
    // neither the gap nor space-between adds anything.
    EXPECT_EQ(tree.measure_intrinsic_size(), (std::pair<std::uint32_t, std::uint32_t>{12, 10}));
}

TEST_F(FlexLayoutTest, BaselinesAreDerivedFromFirstDescendants) {
    ViewTree tree;
    FlexLayout outer = row();
    outer.align_items = AlignItems::Baseline;
    const ViewId root = tree.create_view(flex_container(outer));
    const ViewId label = tree.create_view(item_view({.width = 40, .height = 30, .baseline = 12}));
    FlexLayout inner = column();
    inner.padding.top = 6;
    const ViewId box = tree.create_view(flex_container(inner));
    tree.add_child(box, tree.create_view(item_view({.width = 40, .height = 20, .baseline = 10})));
    tree.add_child(root, label);
    tree.add_child(root, box);
    tree.mount(root);

    // The padding top of 6 plus the child's baseline of 10.
    EXPECT_EQ(synthesize_baseline_from_descendants(tree, box), 16.0f);
    // Only descendants count: the label's own baseline of 12 is not used by this function.
    EXPECT_EQ(synthesize_baseline_from_descendants(tree, label), std::nullopt);
    tree.compute_layout(300, 100);
    // The items align at the larger baseline, 16, so the label sits 16-12 = 4 lower while the box
    // stays at 0.
    EXPECT_NEAR(tree.get_bounds(label)->y, 4, 1e-4);
    EXPECT_NEAR(tree.get_bounds(box)->y, 0, 1e-4);
}

// The single item has no baseline, so baseline alignment warns whether the container is a row or a
// column, and Start alignment does not.
TEST_F(FlexLayoutTest, TheBaselineWarningOnlyForBaselineAlignmentWithoutBaselines) {
    struct Case {
        FlexLayout flex;
        bool warns;
    };
    const Case cases[] = {
        {with(column(), [](FlexLayout& f) { f.align_items = AlignItems::Baseline; }), true},
        {with(row(), [](FlexLayout& f) { f.align_items = AlignItems::Baseline; }), true},
        {with(column(), [](FlexLayout& f) { f.align_items = AlignItems::Start; }), false},
    };
    for (const Case& c : cases) {
        ViewTree tree;
        build(tree, c.flex, {{10, 10}});
        // The capture opens just before layout, so only that layout's log lines are searched.
        log::Capture capture;
        tree.compute_layout(100, 100);
        EXPECT_EQ(capture.contains(log::Level::Warn,
                                   "[FlexLayout] AlignItems::Baseline row has zero items with "
                                   "baselines; all items will use start alignment"),
                  c.warns);
    }
}

TEST_F(FlexLayoutTest, CloneAndName) {
    FlexLayout flex = row(3);
    flex.padding.top = 9;
    // The clone must keep the padding and the gap and report the layout's name; the cast also
    // checks that it is still a FlexLayout.
    const auto copy = flex.try_clone_box();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "FlexLayout");
    EXPECT_EQ(copy->content_padding_top(), 9.0f);
    EXPECT_EQ(dynamic_cast<FlexLayout&>(*copy).gap, 3.0f);
}

// Random nested rows and columns in a window they fit into: every child must lie inside its
// parent's content box.
TEST_F(FlexLayoutTest, PropertyEveryChildLiesInsideItsParent) {
    // A fixed seed keeps failures reproducible, and the round number in each message identifies
    // the failing tree.
    std::mt19937 random(20261214);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const JustifyContent justifies[] = {JustifyContent::Start,       JustifyContent::End,
                                        JustifyContent::Center,      JustifyContent::SpaceBetween,
                                        JustifyContent::SpaceAround, JustifyContent::SpaceEvenly};
    const AlignItems aligns[] = {AlignItems::Start, AlignItems::End, AlignItems::Center,
                                 AlignItems::Stretch};

    // 400 rounds of trees up to four container levels deep, with zero to four children per
    // container.
    for (int round = 0; round < 400; ++round) {
        ViewTree tree;
        std::vector<std::pair<ViewId, FlexLayout>> containers;
        std::function<ViewId(int)> make = [&](int depth) -> ViewId {
            // Depth 0 always yields a leaf, and so does a quarter of the other calls; about a
            // third of leaves get a grow factor.
            if (depth == 0 || pick(4) == 0) {
                auto v = leaf(uniform(1, 20), uniform(1, 20));
                v->grow = pick(3) == 0 ? uniform(0.5f, 2) : 0.0f;
                return tree.create_view(std::move(v));
            }
            FlexLayout flex = pick(2) ? row(uniform(0, 8)) : column(uniform(0, 8));
            flex.padding = Padding{uniform(0, 6), uniform(0, 6), uniform(0, 6), uniform(0, 6)};
            flex.justify_content = justifies[pick(6)];
            flex.align_items = aligns[pick(4)];
            flex.compress_overflow = pick(2) == 0;
            const ViewId id = tree.create_view(flex_container(flex));
            // A copy of each layout is kept so the check knows that container's paddings.
            containers.emplace_back(id, flex);
            const int n = pick(5);
            for (int i = 0; i < n; ++i) tree.add_child(id, make(depth - 1));
            return id;
        };
        const ViewId root = make(4);
        tree.mount(root);
        tree.compute_layout(uniform(3000, 5000), uniform(3000, 5000));

        // Child bounds are relative to the parent, so the content box runs from padding.left to
        // width minus padding.right, and likewise vertically; eps absorbs float error.
        for (const auto& [id, flex] : containers) {
            const Rect parent = *tree.get_bounds(id);
            for (ViewId child : tree.children(id)) {
                const Rect r = *tree.get_bounds(child);
                const std::string what = "round " + std::to_string(round) + ": " + debug(child) +
                                         " " + debug(r) + " in " + debug(parent);
                constexpr float eps = 1e-2f;
                EXPECT_GE(r.x, flex.padding.left - eps) << what;
                EXPECT_GE(r.y, flex.padding.top - eps) << what;
                EXPECT_LE(r.x + r.width, parent.width - flex.padding.right + eps) << what;
                EXPECT_LE(r.y + r.height, parent.height - flex.padding.bottom + eps) << what;
                // Sizes must also never go negative, even in compressing containers.
                EXPECT_GE(r.width, 0.0f) << what;
                EXPECT_GE(r.height, 0.0f) << what;
            }
        }
    }
}

}  // namespace
}  // namespace zelkor::canvas
