/*
 * Tests the containers and the tree builder: nesting through ViewTreeBuilder, deferred creation of
 * children on mount and structural flush, flex layout with padding and gap, the layout variants,
 * the paint order of a container's visuals and the fixed-width container's sizing. Each fixture
 * test installs no-op reactive hooks first. The last test instead drives a whole frame with the
 * reactive bridge and a minimal theme.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/containers/fixed_width_container.h"
#include "zelkor/zelkor_canvas/containers/view_tree_builder.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

// Records nothing, so leaves add no commands to a renderer.
class PlainState : public PaintOnlyState {
public:
    void record_render_ops(PaintContext&) override {}
};

// A leaf of a fixed intrinsic size.
struct Leaf : View {
    // type_name returns the given name, which the tests use to tell views apart in the tree.
    Leaf(std::string name, float w, float h, std::optional<float> base = std::nullopt)
        : name(std::move(name)), w(w), h(h), base(base) {}
    std::string name;
    float w, h;
    std::optional<float> base;
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<PlainState>();
    }
    std::string_view type_name() const override { return name; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return w; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return h; }
    std::optional<float> baseline() const override { return base; }
};

class ContainersTest : public ::testing::Test {
protected:
    // Installs hooks that do nothing, replacing any that an earlier test set.
    void SetUp() override {
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
    }

    static std::string name_of(const ViewTree& tree, ViewId id) {
        return std::string(tree.get_view(id)->type_name());
    }
};

// The builder attaches the leaves and the inner row itself, so all of them are in the tree without
// mounting or flushing, in insertion order: the row sits between a and c.
TEST_F(ContainersTest, BuilderNestsContainersAndAddsViewsInOrderWithoutMounting) {
    const std::unique_ptr<ViewTree> built =
        ViewTreeBuilder<>()
            .dud_container(DUDContainerView::column(4),
                           [](ViewTreeBuilder<HasRoot>& b) {
                               b.add(Leaf("a", 10, 10));
                               b.container(DUDContainerView::row(2),
                                           [](ViewTreeBuilder<HasRoot>& inner) {
                                               inner.add(Leaf("b", 5, 5));
                                           });
                               b.add(Leaf("c", 10, 10));
                           })
            .build();
    ViewTree& tree = *built;
    ASSERT_TRUE(tree.root());
    const auto& kids = tree.children(*tree.root());
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(name_of(tree, kids[0]), "a");
    EXPECT_EQ(name_of(tree, kids[1]), "DUDContainer");
    EXPECT_EQ(name_of(tree, kids[2]), "c");
    ASSERT_EQ(tree.children(kids[1]).size(), 1u);
    EXPECT_EQ(name_of(tree, tree.children(kids[1])[0]), "b");
}

TEST_F(ContainersTest, ChildrenAppearAfterMountingAndOneScopedFlushAndAreLaidOutInARow) {
    auto row = DUDContainerView::row(8);
    row.padding = {1, 2, 3, 4};
    // Copying the holder shares it with the row, so the test can check afterwards that mounting
    // emptied it.
    auto holder = row.children;
    std::move(row).with_child(Leaf("a", 30, 10)).with_child(Leaf("b", 40, 12));
    ViewTree tree;
    const ViewId root = tree.create_view(std::make_unique<DUDContainerView>(std::move(row)));
    tree.set_root(root);
    tree.mount_all();
    // Mounting only schedules the effect; no child exists until the flush.
    EXPECT_TRUE(tree.children(root).empty());

    // The single scoped flush runs the one effect the root scheduled, hence 1.
    EXPECT_EQ(flush_structural_effects_scoped(tree), 1u);
    const auto kids = tree.children(root);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(name_of(tree, kids[0]), "a");
    EXPECT_EQ(name_of(tree, kids[1]), "b");
    EXPECT_TRUE(holder.borrow()->empty());

    tree.compute_layout(200, 50);
    // Padding {1, 2, 3, 4} puts a at x 4 and y 1. The stretched height is 50 - 1 - 3 = 46, and b
    // starts at 4 + 30 + gap 8 = 42.
    EXPECT_EQ(tree.get_bounds(kids[0]), (Rect{4, 1, 30, 46}));
    EXPECT_EQ(tree.get_bounds(kids[1]), (Rect{42, 1, 40, 46}));

    // A second mount of the same description creates nothing again.
    tree.mount(root);
    flush_structural_effects_scoped(tree);
    EXPECT_EQ(tree.children(root).size(), 2u);
}

// Covers each DUDLayout alternative. none() and other() give no algorithm, flex takes the
// container's padding over its own, and custom is cloned.
TEST_F(ContainersTest, LayoutVariants) {
    EXPECT_EQ(DUDContainerView(DUDLayout::none()).layout_algorithm(), nullptr);
    // A carried object that is no layout algorithm lays nothing out and stays with the layout.
    const auto carried = std::make_shared<const int>(7);
    const DUDContainerView holding(DUDLayout::other(carried));
    EXPECT_EQ(holding.layout_algorithm(), nullptr);
    EXPECT_EQ(std::get<std::shared_ptr<const void>>(holding.layout.value), carried);
    auto row = DUDContainerView::row(3);
    row.padding = {5, 6, 7, 8};
    auto algorithm = row.layout_algorithm();
    auto* flex = dynamic_cast<FlexLayout*>(algorithm.get());
    ASSERT_NE(flex, nullptr);
    EXPECT_EQ(flex->padding, (Padding{5, 6, 7, 8}));
    EXPECT_EQ(flex->gap, 3.0f);
    EXPECT_EQ(flex->align_content, 3);
    EXPECT_TRUE(flex->compress_overflow);
    EXPECT_EQ(DUDContainerView::column(0).layout_algorithm()->name(), "FlexLayout");
    // A default FlexLayout can be cloned, so the custom variant yields an algorithm.
    auto custom = DUDContainerView(DUDLayout::custom(std::make_unique<FlexLayout>()));
    EXPECT_NE(custom.layout_algorithm(), nullptr);
    EXPECT_EQ(row.flex_shrink(), 0.0f);
    EXPECT_EQ(row.flex_grow(), 0.0f);
}

TEST_F(ContainersTest, VisualsRecordShadowsThenBackgroundThenBorder) {
    auto view = DUDContainerView::row(0).with_background(Background::solid({1, 0, 0, 1}));
    view.border = Border::solid({0, 0, 1, 1}, 2);
    view.corner_radii = CornerRadii::all(4);
    view.shadows = {{{0, 0, 0, 0.5f}, 0, 2, 6, 0}};
    std::unique_ptr<ViewState> state = view.create_state();
    ImmediateRenderer renderer;
    // paint_visuals is called straight on the state, with no tree, after a cast to
    // DUDContainerState.
    static_cast<DUDContainerState&>(*state).paint_visuals(renderer, Bounds{{0, 0}, {50, 20}});
    const auto& recorded = renderer.commands();
    ASSERT_EQ(recorded.size(), 3u);
    for (const auto& c : recorded)
        ASSERT_TRUE(std::holds_alternative<commands::DrawRoundedRect>(c));
    EXPECT_EQ(std::get<commands::DrawRoundedRect>(recorded[0]).shadow_blur, 6.0f);
    EXPECT_EQ(std::get<commands::DrawRoundedRect>(recorded[1]).fill_color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(std::get<commands::DrawRoundedRect>(recorded[2]).border_width, 2.0f);

    // The defaults paint nothing.
    ImmediateRenderer empty;
    // Background none, Border none and no shadows are the view's defaults.
    static_cast<DUDContainerState&>(*DUDContainerView::row(8).create_state())
        .paint_visuals(empty, Bounds{{0, 0}, {50, 20}});
    EXPECT_TRUE(empty.commands().empty());
}

TEST_F(ContainersTest, FixedWidthContainerSizesAndCentresItsChild) {
    // Runs once without and once with baseline alignment; the child's bounds are the same either
    // way.
    for (bool align_baseline : {false, true}) {
        FixedWidthContainerView fixed(120.0f);
        fixed.align_baseline = align_baseline;
        auto view = std::move(fixed).with_child(std::make_unique<Leaf>("label", 50, 20, 15.0f));
        EXPECT_EQ(view.intrinsic_height().get(), 20.0f);
        // align_self returns the AlignSelf value as a number, which the test compares with 4 for
        // Baseline and 3 for Center.
        EXPECT_EQ(view.align_self(), align_baseline ? 4 : 3);
        EXPECT_EQ(view.baseline(), align_baseline ? std::optional<float>(15.0f) : std::nullopt);

        ViewTree tree;
        const ViewId root =
            tree.create_view(std::make_unique<FixedWidthContainerView>(std::move(view)));
        tree.set_root(root);
        tree.mount_all();
        flush_structural_effects_scoped(tree);
        ASSERT_EQ(tree.children(root).size(), 1u);
        // The 50-by-20 child gets the container's whole 120-by-20 box from the single-child
        // layout.
        tree.compute_layout(120, 20);
        EXPECT_EQ(tree.get_bounds(tree.children(root)[0]), (Rect{0, 0, 120, 20}));
    }
}

}  // namespace
}  // namespace zelkor::canvas

#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::canvas {
namespace {

// A built tree driven frame by frame: the children appear after the first frame's flush, are
// laid out, and the containers' visuals are recorded in paint order.
TEST(ContainersInFrames, BuiltRowsAndColumnsAppearAndPaintTheirVisuals) {
    // This test sets up the reactive bridge and a theme instead of the fixture's no-op hooks.
    initialize_reactive_bridge();
    view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
    auto column = DUDContainerView::column(4).with_background(Background::solid({1, 0, 0, 1}));
    column.border = Border::solid({0, 0, 1, 1}, 1);
    column.shadows = {{{0, 0, 0, 0.5f}, 0, 2, 6, 0}};
    auto row = DUDContainerView::row(2).with_background(Background::solid({0, 1, 0, 1}));
    // x is added before the builder takes the row, so it stays a pending description until the row
    // mounts.
    std::move(row).with_child(Leaf("x", 10, 10));
    const std::unique_ptr<ViewTree> built = ViewTreeBuilder<>()
                                                .dud_container(std::move(column),
                                                               [&](ViewTreeBuilder<HasRoot>& b) {
                                                                   b.add(std::move(row));
                                                                   b.add(Leaf("y", 20, 20));
                                                               })
                                                .build();
    ViewTree& tree = *built;
    const ViewId root = *tree.root();
    const ViewId inner = tree.children(root)[0];
    FrameDriver driver(tree);
    driver.set_viewport(200, 100);
    tree.mount_all();
    // The builder attached the row itself, but x is still pending because no frame has flushed
    // yet.
    EXPECT_TRUE(tree.children(inner).empty());

    ImmediateRenderer renderer;
    // One frame flushes the row's effect, lays the tree out and records the paint commands.
    driver.run_frame(renderer, 200, 100);
    ASSERT_EQ(tree.children(inner).size(), 1u);
    // The row is stretched across the column's 200 width, and its height of 10 matches x.
    EXPECT_EQ(tree.get_bounds(inner), (Rect{0, 0, 200, 10}));

    std::vector<std::string> kinds;
    // Rounded rects are classified by shadow blur, then border width, else fill. Plain rects are
    // classified by the red channel: red for the column, green for the row.
    for (const RenderCommand& c : renderer.commands()) {
        if (const auto* r = std::get_if<commands::DrawRoundedRect>(&c)) {
            kinds.push_back(r->shadow_blur > 0    ? "shadow"
                            : r->border_width > 0 ? "border"
                                                  : "fill");
        } else if (const auto* r = std::get_if<commands::DrawRect>(&c)) {
            kinds.push_back(r->color.r == 1 ? "column fill" : "row fill");
        }
    }
    // The column's shadow, fill and border come before the row's fill, so a container's visuals
    // are painted before its children. The row's fill is recorded as a plain rect, not a rounded
    // one.
    EXPECT_EQ(kinds, (std::vector<std::string>{"shadow", "column fill", "border", "row fill"}));
}

}  // namespace
}  // namespace zelkor::canvas
