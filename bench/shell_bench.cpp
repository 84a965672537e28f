// The application shell: one frame of the demo application at the game's window size on the
// software renderer, and the start-up of the demo program up to its first presented frame.
// Both run on SDL's offscreen driver (set here unless the caller chose another).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/logging_child.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/app/demo/demo_app.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/app/view_tree_app.h"
#include "zelkor/zelkor_canvas/platform/native_platform.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

extern char** environ;

namespace {

using namespace zelkor::canvas;

// One update and render (drain, layout, paint, GPU frame, present) of the demo at 1500 x 900,
// without vertical sync or pacing; the argument is the multisampling level (0 Off, 2 X4).
void BM_DemoFrame1500x900(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    init_msaa_system_with_level(static_cast<MsaaLevel>(state.range(0)));
    zelkor::log::set_level(zelkor::log::Level::Warn);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    platform::NativePlatform platform;
    platform::WindowConfig config;
    config.width = 1500;
    config.height = 900;
    config.vsync = false;
    platform.create_window(config);
    if (!platform.open_window()) {
        state.SkipWithError("no window");
        return;
    }
    ViewTreeApp driver(std::make_unique<demo::DemoApp>());
    driver.set_dynamic_window_sizing(false);
    driver.with_frame_hooks(demo::demo_frame_hooks());
    driver.init(platform);
    for (int i = 0; i < 3; ++i) {
        driver.update(platform);
        driver.render(platform);
    }
    for (auto _ : state) {
        driver.update(platform);
        driver.render(platform);
        // Wait for the GPU so that each iteration is a whole frame, not just its submission.
        platform.device().wait_idle();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(to_string(get_msaa_level())));
    platform.detach();
}
BENCHMARK(BM_DemoFrame1500x900)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encoding and writing a 1500 x 900 screenshot of the demo's kind (large flat areas).
void BM_SavePng1500x900(benchmark::State& state) {
    RgbaImage image{1500, 900, {}};
    image.pixels.resize(1500u * 900u * 4u);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const bool top = i < image.pixels.size() / 2;
        image.pixels[i] = top ? 255 : 0;
        image.pixels[i + 2] = top ? 0 : 255;
        image.pixels[i + 3] = 255;
    }
    const std::string path = "/tmp/zelkor_shell_bench.png";
    for (auto _ : state) {
        if (!save_image(path, image)) state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SavePng1500x900)->Unit(benchmark::kMillisecond);

// From spawning the demo program to its log line for the first presented frame.
void BM_DemoStartupToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        auto demo = lexorb::bench::LoggingChild::spawn(ZELKOR_SHELL_DEMO_PATH, environ);
        if (!demo) {
            state.SkipWithError("spawn");
            return;
        }
        std::string log;
        bool seen = false;
        while (!seen && demo->read_more(log, std::chrono::seconds(30)) ==
                            lexorb::bench::LoggingChild::Output::Read) {
            seen = log.find("[STARTUP] render frame 1 took") != std::string::npos;
        }
        const auto elapsed = std::chrono::steady_clock::now() - demo->start();
        demo->stop();
        if (!seen) {
            state.SkipWithError("the demo never presented a frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}
BENCHMARK(BM_DemoStartupToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
