// Layout of a 1,000-view tree of nested rows and columns with fixed-size leaves: the first
// layout of a new tree, a full layout (every view laid out again), a layout of an unchanged tree
// (the per-frame call), and a re-layout after one deep leaf changed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace {

using namespace zelkor::canvas;

// Mounts with no work, leaves every event unhandled and records no render ops, so the views cost
// nothing outside layout.
class QuietState : public ViewState {
public:
    void on_mount(ViewContext&) override {}
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
    void record_render_ops(PaintContext&) override {}
};

// Reports its fixed width and height as plain values for the intrinsic size.
struct Leaf : View {
    float w, h;
    Leaf(float w, float h) : w(w), h(h) {}
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<QuietState>();
    }
    std::string_view type_name() const override { return "Leaf"; }
    zelkor::reactive::MaybeReadSignal<float> intrinsic_width() const override { return w; }
    zelkor::reactive::MaybeReadSignal<float> intrinsic_height() const override { return h; }
};

struct Container : View {
    FlexLayout flex;
    explicit Container(FlexLayout flex) : flex(flex) {}
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<QuietState>();
    }
    std::string_view type_name() const override { return "Container"; }
    // Hands out a new copy of the stored description on each call, so every algorithm starts from
    // the same settings.
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override {
        return std::make_unique<FlexLayout>(flex);
    }
};

// Gap 4 and padding 2 on each side; odd levels centre their children and even levels start-align
// them, so level 1 gives Center and level 2 gives Start.
FlexLayout line(bool row, int level) {
    FlexLayout f;
    f.direction = row ? FlexDirection::Row : FlexDirection::Column;
    f.gap = 4.0f;
    f.padding = Padding{2, 2, 2, 2};
    f.compress_overflow = true;
    f.justify_content = level % 2 ? JustifyContent::Center : JustifyContent::Start;
    return f;
}

struct BuiltTree {
    ViewTree tree;
    ViewId deep_leaf;
};

// Column of 8 rows, each of 5 columns, each of 4 rows, each of 5 leaves: 1,009 views, five
// levels deep.
std::unique_ptr<BuiltTree> build_unlaid() {
    auto b = std::make_unique<BuiltTree>();
    ViewTree& t = b->tree;
    // Children per level: level 0 holds 8, down to 5 leaves at level 3. Counting the root gives 1
    // + 8 + 40 + 160 + 800 = 1,009 views.
    const int fan[] = {8, 5, 4, 5};
    // The lambda takes itself as `self` so it can recurse.
    auto grow = [&](auto& self, ViewId parent, int level) -> void {
        for (int i = 0; i < fan[level]; ++i) {
            if (level == 3) {
                const ViewId leaf =
                    t.create_view(std::make_unique<Leaf>(10.0f + static_cast<float>(i), 12.0f));
                t.add_child(parent, leaf);
                // Overwritten by each leaf, so it ends as the last leaf built, the final child of
                // the last branch at the deepest level.
                b->deep_leaf = leaf;
            } else {
                const ViewId c =
                    t.create_view(std::make_unique<Container>(line(level % 2 == 0, level)));
                t.add_child(parent, c);
                self(self, c, level + 1);
            }
        }
    };
    const ViewId root = t.create_view(std::make_unique<Container>(line(false, 0)));
    grow(grow, root, 0);
    // Mounted only once every view has been added.
    t.mount(root);
    return b;
}

std::unique_ptr<BuiltTree> build() {
    auto b = build_unlaid();
    b->tree.compute_layout(1500.0f, 900.0f);
    return b;
}

// The first layout of a new tree: algorithms are created from the descriptions on the way.
void BM_FirstLayout(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Building happens while timing is paused, so only the layout call is measured.
        auto b = build_unlaid();
        state.ResumeTiming();
        b->tree.compute_layout(1500.0f, 900.0f);
        state.PauseTiming();
        // The tree is freed while paused, so teardown stays out of the figure.
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMicrosecond);

void BM_FullLayout(benchmark::State& state) {
    auto b = build();
    for (auto _ : state) {
        b->tree.set_force_layout(true);
        b->tree.compute_layout(1500.0f, 900.0f);
    }
    state.counters["views"] = static_cast<double>(b->tree.view_count());
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMicrosecond);

void BM_UnchangedLayout(benchmark::State& state) {
    auto b = build();
    for (auto _ : state) b->tree.compute_layout(1500.0f, 900.0f);
}
BENCHMARK(BM_UnchangedLayout)->Unit(benchmark::kMicrosecond);

void BM_OneLeafMarked(benchmark::State& state) {
    auto b = build();
    for (auto _ : state) {
        // Only the deep leaf is marked before each call, so each layout starts from that one
        // change.
        b->tree.mark_needs_layout(b->deep_leaf);
        b->tree.compute_layout(1500.0f, 900.0f);
    }
}
BENCHMARK(BM_OneLeafMarked)->Unit(benchmark::kMicrosecond);

void BM_IntrinsicSize(benchmark::State& state) {
    auto b = build();
    // Keeps the measured size so the call is not optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(b->tree.measure_intrinsic_size());
}
BENCHMARK(BM_IntrinsicSize)->Unit(benchmark::kMicrosecond);

}  // namespace
