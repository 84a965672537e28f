// Container visuals costs per frame: a plain container, the capped gradient images, and the
// hard-edged patterns over a full window (1500 × 900) and over a huge scrolled box seen
// through a window-sized clip.

#include <benchmark/benchmark.h>

#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/visuals/container_visuals.h"
#include "zelkor/zelkor_canvas/visuals/fill_pixels.h"

using namespace zelkor::canvas;

namespace {

const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color WHITE{1, 1, 1, 1};
const Color BLACK{0, 0, 0, 1};
const Bounds WINDOW{{0, 0}, {1500, 900}};

void BM_PlainContainer(benchmark::State& state) {
    ImmediateRenderer renderer;
    // One shadow token, so the plain case also pays for a shadow.
    const std::vector<theme::ShadowToken> shadows = {{{0, 0, 0, 0.2f}, 0, 2, 8, 0}};
    for (auto _ : state) {
        render_container_visuals(renderer, {{0, 0}, {200, 40}}, Background::solid(RED),
                                 Border::solid(BLUE, 1), CornerRadii::all(6), shadows);
        // Clearing every iteration keeps the command list from growing across iterations.
        renderer.commands().clear();
    }
}
BENCHMARK(BM_PlainContainer);

void BM_GradientFullWindow(benchmark::State& state) {
    ImmediateRenderer renderer;
    // The benchmark argument, 90 or 45, becomes Gradient::linear's first parameter; the three
    // stops sit at 0, 0.5 and 1.
    const Background background = Background::gradient(
        Gradient::linear(static_cast<float>(state.range(0)), {{RED, 0}, {WHITE, 0.5f}, {BLUE, 1}}));
    for (auto _ : state) {
        background.paint(renderer, WINDOW, {});
        renderer.commands().clear();
    }
}
BENCHMARK(BM_GradientFullWindow)->Arg(90)->Arg(45);

void BM_PatternFullWindow(benchmark::State& state) {
    ImmediateRenderer renderer;
    // Argument 0 times the checkerboard, and argument 1 the alpha_composite background over the
    // same white, black and 8.
    const Background background =
        state.range(0) == 0 ? Background::checkerboard(WHITE, BLACK, 8)
                            : Background::alpha_composite({1, 0, 0, 0.5f}, WHITE, BLACK, 8);
    for (auto _ : state) {
        background.paint(renderer, WINDOW, {});
        renderer.commands().clear();
    }
    // 1500 × 900 = 1,350,000 pixels per iteration, so the reported rate is in window pixels per
    // second.
    state.SetItemsProcessed(state.iterations() * 1500 * 900);
}
BENCHMARK(BM_PatternFullWindow)->Arg(0)->Arg(1);

void BM_CheckerboardHugeBoxClipped(benchmark::State& state) {
    ImmediateRenderer renderer;
    // The clip is queued once and the command list is then emptied, so each timed list holds only
    // what painting the background adds.
    renderer.queue_push_clip(0, 0, 1500, 900);
    renderer.commands().clear();
    const Background background = Background::checkerboard(WHITE, BLACK, 8);
    for (auto _ : state) {
        // The box reaches far past the clip on every side, so the case shows what painting costs
        // when almost all of it is out of view.
        background.paint(renderer, {{-20000, -20000}, {100000, 100000}}, {});
        renderer.commands().clear();
    }
}
BENCHMARK(BM_CheckerboardHugeBoxClipped);

void BM_Gradient2dMaxImage(benchmark::State& state) {
    const Gradient gradient = Gradient::linear(30, {{RED, 0}, {WHITE, 0.5f}, {BLUE, 1}});
    for (auto _ : state) {
        // Pixel generation alone, with no renderer: one 256 × 256 image.
        benchmark::DoNotOptimize(fill_pixels::generate_gradient_2d(256, 256, gradient));
    }
}
BENCHMARK(BM_Gradient2dMaxImage);

}  // namespace
