// Painting a window of 50 labelled buttons once the first frame is done: the recording time,
// and how many fresh text shapings the frames after the first needed (the "fresh_shapes"
// counter, per frame; labels that did not change should need none).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/text/text_shaper.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace {

using namespace zelkor::canvas;

constexpr int BUTTONS = 50;
constexpr float WIDTH = 1500.0f;
constexpr float HEIGHT = 900.0f;

void BM_PaintFiftyButtons(benchmark::State& state) {
    ViewTree tree;
    FrameDriver driver(tree);  // installs the bridge hooks that installing a theme needs
    view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
    FlexLayout flex;
    flex.padding = {10, 10, 10, 10};
    flex.gap = 8;
    flex.align_items = AlignItems::Start;
    flex.wrap = 1;
    DUDContainerView column(DUDLayout::flex([] {
        FlexLayout f;
        f.direction = FlexDirection::Column;
        f.gap = 8;
        f.align_items = AlignItems::Start;
        return f;
    }()));
    const ButtonPreset presets[] = {ButtonPreset::Primary, ButtonPreset::Secondary,
                                    ButtonPreset::Destructive, ButtonPreset::Success,
                                    ButtonPreset::Ghost};
    for (int r = 0; r < BUTTONS / 10; ++r) {
        DUDContainerView row(DUDLayout::flex(flex));
        for (int i = 0; i < 10; ++i) {
            ButtonView b = MomentaryButtonBuilder("Button " + std::to_string(r * 10 + i))
                               .style_preset(presets[i % 5])
                               .build();
            b.mnemonic_index = 0;
            (void)std::move(row).with_child(std::move(b));
        }
        (void)std::move(column).with_child(std::move(row));
    }
    const ViewId root = tree.create_view(std::make_unique<DUDContainerView>(std::move(column)));
    tree.set_root(root);
    driver.set_viewport(WIDTH, HEIGHT);
    tree.mount_all();
    ImmediateRenderer renderer;
    driver.run_frame(renderer, 1500, 900);  // builds the rows, lays out, shapes every label once

    const std::uint64_t before = shaped_text_count();
    std::size_t commands = 0;
    for (auto _ : state) {
        renderer.commands().clear();
        driver.paint(renderer, 1500, 900);
        commands = renderer.commands().size();
        benchmark::DoNotOptimize(renderer.commands().data());
    }
    state.counters["fresh_shapes"] =
        benchmark::Counter(static_cast<double>(shaped_text_count() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_PaintFiftyButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
