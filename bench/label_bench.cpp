// Label figures: a long wrapping label laid out again at a new width (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace {

using namespace zelkor;

std::string long_text(std::size_t chars) {
    const std::string words = "the quick brown fox jumps over the lazy dog and keeps running ";
    std::string text;
    while (text.size() < chars) text += words;
    text.resize(chars);
    return text;
}

// Each iteration lays a label with a fresh measurer out at a new width, so no cache can answer
// and the whole text is shaped and wrapped afresh.
void BM_WrappingLabelRelayout(benchmark::State& state) {
    canvas::initialize_reactive_bridge();
    canvas::view_tree::theme::set_view_tree_theme(
        canvas::view_tree::theme::create_minimal_test_theme());
    canvas::ViewTree tree;
    const std::string text = long_text(2000);
    float width = 300.0f;
    for (auto _ : state) {
        state.PauseTiming();
        const auto id = tree.create_view(
            std::make_unique<label::LabelView>(label::LabelBuilder(text).max_width(900).build()));
        auto algorithm = tree.get_view(id)->layout_algorithm();
        width = width >= 900.0f ? 300.0f : width + 7.0f;
        canvas::LayoutContext ctx(tree, id, {0, width, 0, 100000},
                                  canvas::AvailableSpace::definite(width),
                                  canvas::AvailableSpace::max_content(), false);
        state.ResumeTiming();
        algorithm->compute_layout(ctx);
        state.PauseTiming();
        benchmark::DoNotOptimize(tree.get_bounds(id));
        tree.remove_view_subtree(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WrappingLabelRelayout)->Unit(benchmark::kMillisecond);

}  // namespace
