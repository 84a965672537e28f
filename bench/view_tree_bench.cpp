// One frame of a 1,000-view tree in which nothing changed (the reactive drains, the skipped
// layout and the paint recording), and hit testing a pointer move in that tree.

#include <benchmark/benchmark.h>

#include <memory>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace {

using namespace zelkor::canvas;

// Draws one rectangle, as a plain container or label would.
class BoxState : public ViewState {
public:
    // The state holds no data: mounting does nothing and every event goes back unhandled, so the
    // timings cover the tree's own work rather than view logic.
    void on_mount(ViewContext&) override {}
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
    // One rectangle from the origin to the view's paint size, so painting cost grows with the
    // number of mounted views.
    void record_render_ops(PaintContext& paint) override {
        paint.renderer.draw_rect(Color{0.2f, 0.3f, 0.4f, 1.0f}, 0, 0, paint.size.width,
                                 paint.size.height);
    }
};

// A leaf of fixed intrinsic size that asks for mouse and hover events, so the pointer-move case
// has hover targets in every column.
struct Leaf : View {
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<BoxState>();
    }
    std::string_view type_name() const override { return "Leaf"; }
    // Plain values rather than signals, so these sizes never change between frames.
    zelkor::reactive::MaybeReadSignal<float> intrinsic_width() const override { return 12.0f; }
    zelkor::reactive::MaybeReadSignal<float> intrinsic_height() const override { return 8.0f; }
    EventConfig event_config() const override {
        EventConfig c;
        c.mask.mouse = true;
        c.mask.hover = true;
        return c;
    }
};

// Keeps its own FlexLayout and hands the tree a fresh heap copy on each layout_algorithm call,
// leaving this field untouched.
struct Container : View {
    FlexLayout flex;
    explicit Container(FlexLayout flex) : flex(flex) {}
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<BoxState>();
    }
    std::string_view type_name() const override { return "Container"; }
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override {
        return std::make_unique<FlexLayout>(flex);
    }
};

// Only the direction and the 2-pixel gap are set; every other FlexLayout field keeps its default.
FlexLayout line(FlexDirection direction) {
    FlexLayout f;
    f.direction = direction;
    f.gap = 2.0f;
    return f;
}

// A column of 10 rows of 10 columns of 10 leaves: 1,111 views.
struct Scene {
    // Members are destroyed in reverse order, so the driver, which was built from this tree, goes
    // before the tree.
    ViewTree tree;
    std::unique_ptr<FrameDriver> driver;
    ImmediateRenderer renderer;

    Scene() {
        driver = std::make_unique<FrameDriver>(tree);
        // The theme is installed before any view is created or mounted.
        view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
        const ViewId root =
            tree.create_view(std::make_unique<Container>(line(FlexDirection::Column)));
        tree.set_root(root);
        for (int r = 0; r < 10; ++r) {
            const ViewId row =
                tree.create_view(std::make_unique<Container>(line(FlexDirection::Row)));
            tree.add_child(root, row);
            for (int c = 0; c < 10; ++c) {
                const ViewId column =
                    tree.create_view(std::make_unique<Container>(line(FlexDirection::Column)));
                tree.add_child(row, column);
                for (int l = 0; l < 10; ++l)
                    tree.add_child(column, tree.create_view(std::make_unique<Leaf>()));
            }
        }
        // States are created once, after the whole tree exists.
        tree.mount_all();
        driver->set_viewport(1500, 900);
        // Warm-up frames run before timing, so timed frames start from a tree that is already laid
        // out and painted.
        frame();
        frame();
    }

    void frame() {
        driver->run_frame(renderer, 1500, 900);
        // Without this clear, recorded commands would pile up across iterations and each frame
        // would cost more than the last.
        renderer.commands().clear();
    }
};

void BM_UnchangedFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.frame();
    // Read after the loop; it should report 1,111.
    state.counters["views"] = static_cast<double>(scene.tree.view_count());
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_PointerMoveHitTest(benchmark::State& state) {
    Scene scene;
    bool flip = false;
    for (auto _ : state) {
        // Two leaves far apart: every move changes the hovered view.
        flip = !flip;
        // Alternating points means no two consecutive moves hit the same point.
        benchmark::DoNotOptimize(flip ? scene.tree.handle_mouse_move(500.0f, 60.0f)
                                      : scene.tree.handle_mouse_move(20.0f, 5.0f));
    }
}
BENCHMARK(BM_PointerMoveHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
