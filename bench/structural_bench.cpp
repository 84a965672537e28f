// Structural flushes: a container mounted with 200 child descriptions creates them all in one
// scoped flush (target: under 2 ms), and deferred child creations queued outside a flush.

#include <benchmark/benchmark.h>

#include <memory>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace {

using namespace zelkor::canvas;

// A child that does nothing when mounted, passes on every event and paints nothing, so the timed
// flush measures view creation and not the children's own work.
class LeafState : public ViewState {
public:
    void on_mount(ViewContext&) override {}
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
    void record_render_ops(PaintContext&) override {}
};

struct Leaf : View {
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<LeafState>();
    }
    std::string_view type_name() const override { return "Leaf"; }
    // A fixed 20 x 10 intrinsic size.
    zelkor::reactive::MaybeReadSignal<float> intrinsic_width() const override { return 20.0f; }
    zelkor::reactive::MaybeReadSignal<float> intrinsic_height() const override { return 10.0f; }
};

// Only the scoped flush is timed. The tree is built, its 200 child descriptions are added and it
// is mounted while the clock is paused.
void BM_ContainerFlushCreates200Children(benchmark::State& state) {
    initialize_reactive_bridge();
    for (auto _ : state) {
        state.PauseTiming();
        ViewTree tree;
        // The tree is registered for this iteration only. The registration is cleared before the
        // tree goes out of scope at the end of the loop body.
        set_view_tree(&tree);
        auto column = DUDContainerView::column(2.0f);
        for (int i = 0; i < 200; ++i)
            column.children.borrow_mut()->push_back(std::make_unique<Leaf>());
        const ViewId root = tree.create_view(std::make_unique<DUDContainerView>(std::move(column)));
        tree.set_root(root);
        tree.mount_all();
        state.ResumeTiming();

        benchmark::DoNotOptimize(flush_structural_effects_scoped(tree));

        state.PauseTiming();
        // Checked with timing paused: if the flush did not create exactly 200 children, the run is
        // skipped with an error.
        if (tree.children(root).size() != 200) state.SkipWithError("children missing");
        set_view_tree(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContainerFlushCreates200Children)->Unit(benchmark::kMicrosecond);

void BM_Deferred200ChildCreations(benchmark::State& state) {
    initialize_reactive_bridge();
    for (auto _ : state) {
        state.PauseTiming();
        ViewTree tree;
        set_view_tree(&tree);
        const ViewId root =
            tree.create_view(std::make_unique<DUDContainerView>(DUDContainerView::column(0)));
        tree.set_root(root);
        tree.mount_all();
        // This flush runs while the clock is paused, so the timed flush below starts after
        // whatever mounting left queued.
        flush_structural_effects_scoped(tree);
        state.ResumeTiming();

        // The timed part covers both queueing the 200 deferred creations and the flush that
        // carries them out.
        for (int i = 0; i < 200; ++i) create_child_in_effect(Leaf{}, root);
        benchmark::DoNotOptimize(flush_structural_effects_scoped(tree));

        state.PauseTiming();
        set_view_tree(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Deferred200ChildCreations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
