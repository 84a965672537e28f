// Dialog figures: confirmation dialogs opened and closed a thousand times (goal: live views
// and effects flat, reported as counters that must stay 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/helpers.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace {

using namespace zelkor;

// Measures whether showing and closing a confirmation dialog leaves views or effects behind: a
// root label window gets one warm-up cycle, then the counts are compared after 1000 more.
void BM_ConfirmDialogOpenClose(benchmark::State& state) {
    canvas::initialize_reactive_bridge();
    canvas::view_tree::theme::set_view_tree_theme(
        canvas::view_tree::theme::create_minimal_test_theme());
    canvas::ViewTree tree;
    canvas::FrameDriver driver(tree);
    const auto root =
        tree.create_view(std::make_unique<label::LabelView>(label::LabelBuilder("Window").build()));
    tree.set_root(root);
    tree.mount_all();
    driver.set_viewport(1500, 900);
    canvas::ImmediateRenderer renderer;
    auto frame = [&] {
        renderer.commands().clear();
        driver.run_frame(renderer, 1500, 900);
    };
    frame();
    auto cycle = [&] {
        const auto handle = dialog::show_confirm_dialog(
            "End game", "Are you sure you want to end the game? This cannot be undone.", {}, {});
        frame();
        (*handle.close)();
        frame();
    };
    cycle();  // the first opening creates what every later one shares
    // The baselines are taken after that first cycle, so anything it creates for later dialogs to
    // share is not counted as growth.
    const auto views = static_cast<double>(tree.view_count());
    const auto effects = static_cast<double>(reactive::effect_count());
    for (auto _ : state) {
        // Each cycle runs two frames: one with the dialog open and one after it is closed.
        for (int i = 0; i < 1000; ++i) cycle();
    }
    state.counters["views_added"] = static_cast<double>(tree.view_count()) - views;
    state.counters["effects_added"] = static_cast<double>(reactive::effect_count()) - effects;
}
// A single iteration, so exactly 1000 measured cycles.
BENCHMARK(BM_ConfirmDialogOpenClose)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
