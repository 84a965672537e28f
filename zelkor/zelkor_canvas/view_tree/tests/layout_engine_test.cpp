/*
 * Tests the layout engine of ViewTree. The cases cover provisional sizes, skipping unchanged
 * subtrees, layout marks on destroyed and suspended views, the measurement cache, intrinsic sizing
 * and its error reports, and the simple layouts. They also cover attributing signal reads to the
 * view being laid out and the layout dependency registry. Counting, HandOut and Probe are small
 * LayoutAlgorithm types that count runs, hand out fixed constraints, or record one measurement.
 * with_algorithm wraps a TestView in a factory that builds a fresh algorithm on each call from
 * copied arguments; it can wrap that algorithm in Counting with a counter the test keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"
#include "zelkor/zelkor_canvas/view_tree/tests/test_views.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

using namespace testing;

// Infinity serves as an unbounded maximum that is different from the MAX_CONTENT marker; both
// cases appear below.
constexpr float INF = std::numeric_limits<float>::infinity();

// Counts the runs of the algorithm it wraps (only the measurement runs when asked to).
struct Counting : LayoutAlgorithm {
    // The counter is shared through a pointer because the view's factory may build many Counting
    // instances, and the test reads one total.
    Counting(std::shared_ptr<int> runs, std::unique_ptr<LayoutAlgorithm> inner,
             bool measurements_only)
        : runs(std::move(runs)), inner(std::move(inner)), measurements_only(measurements_only) {}
    void compute_layout(LayoutContext& ctx) override {
        // When measurements_only is set, runs inside the layout pass are not counted, so only
        // measuring calls add to the total.
        if (!measurements_only || !ctx.is_layout_pass) ++*runs;
        inner->compute_layout(ctx);
    }
    std::string_view name() const override { return "Counting"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override { return nullptr; }

    std::shared_ptr<int> runs;
    std::unique_ptr<LayoutAlgorithm> inner;
    bool measurements_only = false;
};

// Takes its maxima as its size and hands every child the same constraints and a rectangle.
struct HandOut : LayoutAlgorithm {
    // Every visible child gets these same constraints, whatever the parent's own constraints are.
    Constraints child_constraints;
    Rect child_bounds;
    void compute_layout(LayoutContext& ctx) override {
        ctx.set_size(ctx.constraints.max_width, ctx.constraints.max_height);
        // A measurement run stops after its size; only the layout pass places the children.
        if (!ctx.is_layout_pass) return;
        for (ViewId child : ctx.visible_children()) {
            ctx.set_child_constraints(child, child_constraints);
            ctx.set_child_bounds(child, child_bounds);
        }
    }
    std::string_view name() const override { return "HandOut"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override {
        // The copy keeps the child constraints and bounds, unlike the algorithms here that return
        // nullptr.
        return std::make_unique<HandOut>(*this);
    }
};

// Measures its first child once with the given constraints and space and keeps the answer.
struct Probe : LayoutAlgorithm {
    Constraints constraints;
    std::pair<AvailableSpace, AvailableSpace> space;
    std::shared_ptr<std::vector<Size>> answers;
    std::function<void()> after;
    void compute_layout(LayoutContext& ctx) override {
        ctx.set_size(ctx.constraints.max_width, ctx.constraints.max_height);
        // front() needs at least one visible child. Each test that uses Probe gives it exactly
        // one.
        answers->push_back(
            ctx.measure_child_with_space(ctx.visible_children().front(), constraints, space));
        // after runs right after the measurement, so a test can take a snapshot of a counter at
        // that moment.
        if (after) after();
    }
    std::string_view name() const override { return "Probe"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override { return nullptr; }
};

// Selects the with_algorithm overload that counts measurement runs only.
struct MeasurementRuns {
    std::shared_ptr<int> runs;
};

// A null runs pointer yields the bare algorithm. The arguments are copied into the factory, so
// each call builds a new A from the same values.
template <typename A, typename... Args>
std::unique_ptr<TestView> with_algorithm(std::shared_ptr<int> runs, Args&&... args) {
    auto v = std::make_unique<TestView>();
    v->name = "Container";
    auto make = [runs, args...]() -> std::unique_ptr<LayoutAlgorithm> {
        auto inner = std::make_unique<A>(args...);
        if (!runs) return inner;
        return std::make_unique<Counting>(runs, std::move(inner), false);
    };
    v->algorithm = make;
    return v;
}

template <typename A, typename... Args>
std::unique_ptr<TestView> with_algorithm(MeasurementRuns counter, Args&&... args) {
    auto v = std::make_unique<TestView>();
    v->name = "Container";
    auto make = [runs = counter.runs, args...]() -> std::unique_ptr<LayoutAlgorithm> {
        return std::make_unique<Counting>(runs, std::make_unique<A>(args...), true);
    };
    v->algorithm = make;
    return v;
}

class LayoutEngineTest : public ::testing::Test {
protected:
    // Installs the quiet view hooks before every test in this fixture.
    void SetUp() override { install_quiet_view_hooks(); }
    ViewTree tree;
};

TEST_F(LayoutEngineTest, ALeafWithoutAlgorithmKeepsItsProvisionalBounds) {
    const ViewId root = tree.create_view(leaf(30, 40));
    tree.mount(root);
    tree.compute_layout(800, 600);
    // With no algorithm the root ignores its intrinsic 30 x 40 and takes the whole 800 x 600
    // viewport.
    EXPECT_EQ(tree.get_bounds(root), (Rect{0, 0, 800, 600}));
}

// For the last case, the width maximum of 950000 is finite and the height is infinite, yet the
// child ends at its intrinsic 30 x 20 rather than 950000 wide.
TEST_F(LayoutEngineTest, ProvisionalSizeOfAChildFromItsConstraints) {
    struct Case {
        Constraints constraints;
        float intrinsic_w, intrinsic_h;
        Rect expected;
    };
    const Case cases[] = {
        // A finite maximum is the size.
        {{0, 70, 0, 90}, 0, 0, {0, 0, 70, 90}},
        // An infinite maximum and no intrinsic size: at most 100 of the available space.
        {{0, INF, 0, INF}, 0, 0, {0, 0, 100, 100}},
        // The unbounded marker counts as no maximum at all, like infinity.
        {{0, MAX_CONTENT, 0, MAX_CONTENT}, 0, 0, {0, 0, 100, 100}},
        {{0, 950000, 0, INF}, 30, 20, {0, 0, 30, 20}},
    };
    for (const Case& c : cases) {
        ViewTree t;
        auto parent = std::make_unique<TestView>();
        parent->algorithm = [c] {
            auto a = std::make_unique<HandOut>();
            a->child_constraints = c.constraints;
            // The 500 x 500 rectangle is not what the child ends with: every expected bound comes
            // from the constraints and the intrinsic size.
            a->child_bounds = Rect{0, 0, 500, 500};
            return a;
        };
        const ViewId root = t.create_view(std::move(parent));
        const ViewId child = t.create_view(leaf(c.intrinsic_w, c.intrinsic_h));
        t.add_child(root, child);
        t.mount(root);
        t.compute_layout(800, 600);
        // Prints the case's constraints when a bound does not match.
        EXPECT_EQ(t.get_bounds(child), c.expected) << debug(c.constraints);
    }
}

TEST_F(LayoutEngineTest, UnchangedTreesAreSkipped) {
    auto runs = std::make_shared<int>(0);
    const ViewId root = tree.create_view(with_algorithm<FlexLayout>(runs, row(4)));
    auto child_runs = std::make_shared<int>(0);
    const ViewId inner = tree.create_view(with_algorithm<FlexLayout>(child_runs, column(2)));
    const ViewId sibling = tree.create_view(leaf(10, 10));
    tree.add_child(root, inner);
    tree.add_child(root, sibling);
    tree.add_child(inner, tree.create_view(leaf(5, 5)));
    tree.mount(root);

    tree.compute_layout(800, 600);
    const int first_root = *runs;
    const int first_inner = *child_runs;
    EXPECT_GE(first_root, 1);
    // A finished pass leaves no view marked.
    EXPECT_FALSE(tree.any_needs_layout());

    tree.compute_layout(800, 600);  // nothing marked, same size: nothing runs
    EXPECT_EQ(*runs, first_root);
    EXPECT_EQ(*child_runs, first_inner);

    tree.set_force_layout(true);
    tree.compute_layout(800, 600);
    EXPECT_GT(*runs, first_root);
    // The force flag makes the next pass run everything and is cleared by that pass.
    EXPECT_FALSE(tree.force_layout());

    const int before_height = *runs;
    tree.compute_layout(800, 500);  // a change of height alone lays out again
    EXPECT_GT(*runs, before_height);

    // A mark on the sibling re-runs the root's layout; the inner column's subtree keeps its
    // layout because its size did not change.
    const int root_before = *runs;
    const int inner_layouts_before = *child_runs;
    // Nothing is marked and the size is unchanged, so this pass runs nothing and root_before still
    // holds when the mark is set.
    tree.compute_layout(800, 500);
    tree.mark_needs_layout(sibling);
    tree.compute_layout(800, 500);
    EXPECT_EQ(*runs, root_before + 1);
    // The root measures the column (measurement runs), but the column's own layout pass is
    // skipped: its count rises only by measurement runs, which the cache bounds.
    EXPECT_LE(*child_runs - inner_layouts_before, 2);
}

TEST_F(LayoutEngineTest, ADestroyedViewLeavesNoLayoutMarkBehind) {
    const ViewId root = tree.create_view(with_algorithm<SingleChildLayout>(nullptr));
    tree.mount(root);
    tree.compute_layout(100, 100);
    // A new view is marked for layout as soon as it is created, even though it was never added to
    // the tree.
    const ViewId doomed = tree.create_view(leaf(5, 5));  // marked, never laid out
    EXPECT_TRUE(tree.any_needs_layout());
    ASSERT_TRUE(tree.destroy_view(doomed).has_value());
    EXPECT_FALSE(tree.any_needs_layout());
    // Marking everything reaches only views that still exist, so the destroyed id stays unmarked.
    tree.mark_all_needs_layout();
    EXPECT_TRUE(tree.needs_layout(root));
    EXPECT_FALSE(tree.needs_layout(doomed));
}

TEST_F(LayoutEngineTest, SuspendedSubtreesAreNotLaidOutUntilResumed) {
    const ViewId root = tree.create_view(with_algorithm<SingleChildLayout>(nullptr));
    auto runs = std::make_shared<int>(0);
    const ViewId mid = tree.create_view(with_algorithm<SingleChildLayout>(runs));
    const ViewId bottom = tree.create_view(leaf(5, 5));
    tree.add_child(root, mid);
    tree.add_child(mid, bottom);
    tree.mount(root);
    // Suspending mid keeps both mid's algorithm and bottom out of the next pass.
    ASSERT_TRUE(tree.suspend_view(mid).has_value());

    tree.compute_layout(300, 200);
    EXPECT_EQ(*runs, 0);
    // Bottom was never laid out, so it still has the default empty Rect.
    EXPECT_EQ(tree.get_bounds(bottom), Rect{});

    ASSERT_TRUE(tree.resume_view(mid).has_value());
    // Resuming marks the subtree, so bottom is laid out in the next pass.
    EXPECT_TRUE(tree.needs_layout(bottom));
    tree.compute_layout(300, 200);
    EXPECT_GE(*runs, 1);
    // SingleChildLayout at both levels passes the full 300 x 200 down to bottom.
    EXPECT_EQ(tree.get_bounds(bottom), (Rect{0, 0, 300, 200}));
}

TEST_F(LayoutEngineTest, MeasurementsAreCachedByConstraintsAndSpace) {
    struct Case {
        std::pair<AvailableSpace, AvailableSpace> first, second;
        int expected_runs;
    };
    const Case cases[] = {
        // Max-content spaces match whatever their values.
        {{{AvailableSpace::Kind::MaxContent, 1}, AvailableSpace::max_content()},
         {{AvailableSpace::Kind::MaxContent, 2}, AvailableSpace::max_content()},
         1},
        {{AvailableSpace::definite(10), AvailableSpace::max_content()},
         {AvailableSpace::definite(10), AvailableSpace::max_content()},
         1},
        // Definite spaces match only with equal values.
        {{AvailableSpace::definite(10), AvailableSpace::max_content()},
         {AvailableSpace::definite(11), AvailableSpace::max_content()},
         2},
    };
    for (const Case& c : cases) {
        ViewTree t;
        auto answers = std::make_shared<std::vector<Size>>();
        auto probe = std::make_unique<TestView>();
        probe->algorithm = [&c, answers]() -> std::unique_ptr<LayoutAlgorithm> {
            struct Twice : LayoutAlgorithm {
                Case c;
                std::shared_ptr<std::vector<Size>> answers;
                void compute_layout(LayoutContext& ctx) override {
                    ctx.set_size(10, 10);
                    const ViewId child = ctx.visible_children().front();
                    const Constraints k{0, 100, 0, 100};
                    answers->push_back(ctx.measure_child_with_space(child, k, c.first));
                    answers->push_back(ctx.measure_child_with_space(child, k, c.second));
                }
                std::string_view name() const override { return "Twice"; }
                std::unique_ptr<LayoutAlgorithm> try_clone_box() const override { return nullptr; }
            };
            auto a = std::make_unique<Twice>();
            a->c = c;
            a->answers = answers;
            return a;
        };
        const ViewId root = t.create_view(std::move(probe));
        auto runs = std::make_shared<int>(0);
        const ViewId child =
            t.create_view(with_algorithm<ContentSizedLayout>(MeasurementRuns{runs}, 30.0f, 20.0f));
        t.add_child(root, child);
        t.mount(root);
        t.compute_layout(100, 100);
        // runs counts only the child's measurement runs: 1 means the second measurement came from
        // the cache.
        EXPECT_EQ(*runs, c.expected_runs);
        ASSERT_EQ(answers->size(), 2u);
        // Whether it was cached or measured again, the second answer is the content size 30 x 20.
        EXPECT_EQ((*answers)[1], (Size{30, 20}));
    }
}

TEST_F(LayoutEngineTest, MeasuringALeafClampsItsIntrinsicSize) {
    auto answers = std::make_shared<std::vector<Size>>();
    auto probe = std::make_unique<TestView>();
    probe->algorithm = [answers] {
        auto p = std::make_unique<Probe>();
        p->constraints = Constraints{0, 40, 25, 100};
        p->space = {AvailableSpace::max_content(), AvailableSpace::max_content()};
        p->answers = answers;
        return p;
    };
    const ViewId root = tree.create_view(std::move(probe));
    tree.add_child(root, tree.create_view(leaf(120, 10)));
    tree.mount(root);
    tree.compute_layout(200, 200);
    ASSERT_EQ(answers->size(), 1u);
    // Trace: the intrinsic width 120 is clamped to the maximum 40. The intrinsic height 10 is
    // raised to the minimum 25.
    EXPECT_EQ((*answers)[0], (Size{40, 25}));
}

TEST_F(LayoutEngineTest, ATightMeasurementOfAFlexContainerDoesNotLookAtItsChildren) {
    auto answers = std::make_shared<std::vector<Size>>();
    auto runs = std::make_shared<int>(0);
    // The snapshot starts at -1 so that a 0 shows that Probe's after callback really ran.
    auto runs_when_measured = std::make_shared<int>(-1);
    auto probe = std::make_unique<TestView>();
    probe->algorithm = [answers, runs, runs_when_measured] {
        auto p = std::make_unique<Probe>();
        p->constraints = Constraints::tight(40, 50);
        p->space = {AvailableSpace::definite(40), AvailableSpace::definite(50)};
        p->answers = answers;
        p->after = [runs, runs_when_measured] { *runs_when_measured = *runs; };
        return p;
    };
    const ViewId root = tree.create_view(std::move(probe));
    const ViewId flex = tree.create_view(flex_container(row(3)));
    tree.add_child(root, flex);
    tree.add_child(flex, tree.create_view(with_algorithm<ContentSizedLayout>(MeasurementRuns{runs},
                                                                             5.0f, 5.0f)));
    tree.mount(root);
    tree.compute_layout(200, 200);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ((*answers)[0], (Size{40, 50}));
    // Tight 40 x 50 constraints fix the flex container's size, so the grandchild had not been
    // measured when the answer came back.
    EXPECT_EQ(*runs_when_measured, 0);
}

TEST_F(LayoutEngineTest, IntrinsicSizeOfContent) {
    struct Case {
        const char* what;
        std::function<void(ViewTree&)> build;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> expected;
    };
    const Case cases[] = {
        {"row with gap 8 and two 100 x 40 children",
         [](ViewTree& t) {
             // Trace: 100 + 8 + 100 gives 208 wide; the height is the taller child, 40.
             const ViewId r = t.create_view(flex_container(row(8)));
             t.add_child(r, t.create_view(leaf(100, 40)));
             t.add_child(r, t.create_view(leaf(100, 40)));
             t.mount(r);
         },
         std::pair<std::uint32_t, std::uint32_t>{208, 40}},
        {"fractions round up",
         [](ViewTree& t) {
             t.mount(t.create_view(with_algorithm<ContentSizedLayout>(nullptr, 120.2f, 7.0f)));
         },
         std::pair<std::uint32_t, std::uint32_t>{121, 7}},
        {"negative sizes give 0",
         [](ViewTree& t) {
             struct Negative : LayoutAlgorithm {
                 void compute_layout(LayoutContext& ctx) override {
                     // Lowering the minimum below zero lets the negative width reach the result,
                     // which measure_intrinsic_size reports as 0.
                     ctx.constraints.min_width = -50;
                     ctx.set_size(-20, 3);
                 }
                 std::string_view name() const override { return "Negative"; }
                 std::unique_ptr<LayoutAlgorithm> try_clone_box() const override { return nullptr; }
             };
             auto v = std::make_unique<TestView>();
             v->algorithm = [] { return std::make_unique<Negative>(); };
             t.mount(t.create_view(std::move(v)));
         },
         std::pair<std::uint32_t, std::uint32_t>{0, 3}},
        // A plain leaf as the whole content: the unbounded marker is no size, so its
        // intrinsic size is the answer.
        {"leaf with an intrinsic size", [](ViewTree& t) { t.mount(t.create_view(leaf(50, 30))); },
         std::pair<std::uint32_t, std::uint32_t>{50, 30}},
        {"leaf without an intrinsic size", [](ViewTree& t) { t.mount(t.create_view(leaf(0, 0))); },
         std::pair<std::uint32_t, std::uint32_t>{100, 100}},
        {"no root", [](ViewTree&) {}, std::nullopt},
        {"an algorithm that answers the marker",
         [](ViewTree& t) {
             t.mount(t.create_view(
                 with_algorithm<ContentSizedLayout>(nullptr, MAX_CONTENT, MAX_CONTENT)));
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        ViewTree t;
        c.build(t);
        EXPECT_EQ(t.measure_intrinsic_size(), c.expected) << c.what;
        // After measuring, the root has no stored constraints and the viewport reports 1920 x
        // 1080.
        if (t.root()) {
            EXPECT_EQ(t.get_constraints(*t.root()), std::nullopt) << c.what;
            EXPECT_EQ(t.viewport_size(), (Size{1920, 1080})) << c.what;
        }
    }
}

TEST_F(LayoutEngineTest, AMarkerSizedContentIsReported) {
    tree.mount(tree.create_view(with_algorithm<ContentSizedLayout>(nullptr, MAX_CONTENT, 5.0f)));
    // The capture is started before the call so that it records the error logged during
    // measurement.
    log::Capture capture;
    EXPECT_EQ(tree.measure_intrinsic_size(), std::nullopt);
    EXPECT_TRUE(capture.contains(
        log::Level::Error,
        "[Intrinsic Sizing] BUG: Layout returned MAX_CONTENT marker as size: 1000000.0x5.0. This "
        "means a layout algorithm didn't properly handle MAX_CONTENT constraints. Marker value is "
        "1000000.0"));
}

TEST_F(LayoutEngineTest, AContainerWithoutAlgorithmStopsLayout) {
    const ViewId root = tree.create_view(leaf(1, 1));
    const ViewId child = tree.create_view(leaf(1, 1));
    tree.add_child(root, child);
    tree.mount(root);
    // The root is the first view created, so its id prints as 1v1. The view has a child but no
    // algorithm, so the layout stops the process.
    EXPECT_DEATH(tree.compute_layout(100, 100),
                 "\\[LAYOUT ERROR\\] View ViewId\\(1v1\\) \\(Leaf\\) has 1 children but no "
                 "layout_algorithm\\(\\)!");
}

TEST_F(LayoutEngineTest, SimpleLayouts) {
    {
        // Indefinite width and no visible child: 0 wide.
        ViewTree t;
        const ViewId root = t.create_view(with_algorithm<SingleChildLayout>(nullptr));
        const ViewId hidden = t.create_view(leaf(30, 30));
        t.add_child(root, hidden);
        t.mount(root);
        // With its only child suspended, the root has nothing visible to size from and measures 0
        // x 0.
        ASSERT_TRUE(t.suspend_view(hidden).has_value());
        EXPECT_EQ(t.measure_intrinsic_size(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    }
    {
        // Indefinite: the child's measured size; the child covers the view.
        ViewTree t;
        const ViewId root = t.create_view(with_algorithm<SingleChildLayout>(nullptr));
        const ViewId child = t.create_view(with_algorithm<ContentSizedLayout>(nullptr, 64, 24));
        t.add_child(root, child);
        t.mount(root);
        EXPECT_EQ(t.measure_intrinsic_size(), (std::pair<std::uint32_t, std::uint32_t>{64, 24}));
        // Measuring alone already leaves the child at its measured 64 x 24.
        EXPECT_EQ(t.get_bounds(child), (Rect{0, 0, 64, 24}));
        t.compute_layout(300, 200);
        EXPECT_EQ(t.get_bounds(child), (Rect{0, 0, 300, 200}));
        // In the real pass the child covers the root with tight 300 x 200 constraints.
        EXPECT_EQ(t.get_constraints(child), Constraints::tight(300, 200));
    }
    {
        // Manual: the view takes its maxima, children keep the bounds they were given.
        ViewTree t;
        const ViewId root = t.create_view(with_algorithm<ManualLayout>(nullptr));
        t.mount(root);
        // The child is created with its bounds already set; ManualLayout then keeps those bounds.
        const ViewId placed = t.create_child_view_with_bounds(root, leaf(1, 1), Rect{7, 8, 9, 10});
        t.compute_layout(320, 240);
        EXPECT_EQ(t.get_bounds(root), (Rect{0, 0, 320, 240}));
        EXPECT_EQ(t.get_bounds(placed), (Rect{7, 8, 9, 10}));
    }
    EXPECT_EQ(ContentSizedLayout{}.name(), "ContentSizedLayout");
    EXPECT_EQ(SingleChildLayout{}.name(), "SingleChildLayout");
    EXPECT_EQ(ManualLayout{}.name(), "ManualLayout");
    // ManualLayout can be cloned, unlike the test algorithms that return nullptr.
    EXPECT_NE(ManualLayout{}.try_clone_box(), nullptr);
    EXPECT_EQ(ContentSizedLayout{}.content_padding_top(), 0.0f);
}

TEST_F(LayoutEngineTest, ReadsDuringAViewsLayoutAreAttributedToThatView) {
    struct Read {
        std::optional<ViewId> view;
        bool in_layout;
    };
    auto reads = std::make_shared<std::vector<Read>>();
    // Each signal read records the current view and whether the layout phase is running at that
    // moment.
    reactive::set_track_read_hook([reads](reactive::SignalId) {
        reads->push_back({current_view(), in_layout_phase()});
    });
    auto width = reactive::create_signal(40.0f);

    const ViewId root = tree.create_view(flex_container(row()));
    auto child_view = leaf(0, 10);
    child_view->width = width;
    const ViewId child = tree.create_view(std::move(child_view));
    tree.add_child(root, child);
    tree.mount(root);

    // A dependency of the previous layout is dropped when the view is laid out again.
    const reactive::SignalId stale{987654};
    layout_registry().borrow_mut()->register_layout_dependency(stale, root);

    tree.compute_layout(200, 100);
    ASSERT_FALSE(reads->empty());
    // The root's algorithm measures the child: those reads belong to the root's layout.
    EXPECT_EQ(reads->front().view, root);
    EXPECT_TRUE(reads->front().in_layout);
    // The child's own intrinsic read, before its layout runs, is attributed to nobody.
    bool unattributed = false;
    // At least one read must belong to neither a view nor the layout phase.
    for (const Read& r : *reads) unattributed = unattributed || (!r.view && !r.in_layout);
    EXPECT_TRUE(unattributed);
    // When compute_layout returns, no view is current and the layout phase has ended.
    EXPECT_FALSE(current_view().has_value());
    EXPECT_FALSE(in_layout_phase());
    EXPECT_EQ(layout_registry().borrow()->views_for(stale)->count(root), 0u);
    // root's fresh reads are not registered, so it ends with no signal set at all.
    EXPECT_EQ(layout_registry().borrow()->signals_for(root), nullptr);
    // Removes the hook so that later tests do not record reads.
    reactive::set_track_read_hook(nullptr);
}

TEST(LayoutDependencyRegistryTest, KeepsBothMapsInStep) {
    LayoutDependencyRegistry registry;
    const ViewId a{1, 1}, b{2, 1};
    const reactive::SignalId s1{1}, s2{2};
    registry.register_layout_dependency(s1, a);
    // A repeated registration adds nothing: s1 ends with two views, a and b, and a ends with two
    // signals, s1 and s2.
    registry.register_layout_dependency(s1, a);
    registry.register_layout_dependency(s2, a);
    registry.register_layout_dependency(s1, b);
    EXPECT_EQ(registry.views_for(s1)->size(), 2u);
    EXPECT_EQ(registry.signals_for(a)->size(), 2u);
    // Removing a clears it from both maps. s1 keeps only b, and s2 stays with an empty set rather
    // than being erased.
    registry.remove_view(a);
    EXPECT_EQ(registry.signals_for(a), nullptr);
    EXPECT_EQ(*registry.views_for(s1), (std::unordered_set<ViewId>{b}));
    EXPECT_TRUE(registry.views_for(s2)->empty());
}

}  // namespace
}  // namespace zelkor::canvas
