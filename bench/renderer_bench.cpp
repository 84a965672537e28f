// One frame of 2,000 mixed commands (rectangles, rounded rectangles, text runs, icons) at
// 1500 × 900, on whatever GL the headless context gets (Mesa's software renderer on the build
// machines), with and without 4× multisampling, batched and with one draw per command, side by
// side. "submit" is the time to record and issue the frame (its CPU column is this thread's own
// work); "finished" adds the wait until the GPU is done (glFinish), and its CPU column is the
// whole process's CPU time, the software renderer's threads included: on a busy machine that
// is the steadier figure of the work a frame costs. The gpu_draws counter is the draws one
// frame issues. A multisampled frame is resolved by drawing unless `blit` asks for the
// driver's framebuffer blit; the empty frame (a clear and a resolve) is the fixed cost of a
// frame at this size.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/renderer/gpu_renderer.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/measured_text_run.h"

namespace {

using namespace zelkor::canvas;

constexpr std::uint32_t WIDTH = 1500;
constexpr std::uint32_t HEIGHT = 900;
constexpr int COMMANDS = 2000;

struct Scene {
    std::unique_ptr<gpu::HeadlessContext> context;
    std::unique_ptr<GpuRenderer> renderer;
    std::unique_ptr<gpu::Surface> surface;
    std::vector<std::shared_ptr<const ShapedBuffer>> runs;

    Scene() {
        auto created = gpu::HeadlessContext::create();
        if (!created) throw std::runtime_error(created.error());
        context = std::move(*created);
        renderer = std::make_unique<GpuRenderer>(context->device(), gpu::Surface::FORMAT);
        surface = std::make_unique<gpu::Surface>(context->device(), nullptr);
        surface->configure(WIDTH, HEIGHT);
        renderer->update_surface_size(WIDTH, HEIGHT);
        renderer->set_logical_viewport_size(WIDTH, HEIGHT);
        renderer->set_dpi_scale(1.0f);
        // Labels shaped once, as measured runs are, then drawn by shared buffer.
        auto fonts = SHARED_FONT_SYSTEM();
        std::unique_lock lock(fonts->lock);
        for (int i = 0; i < 50; ++i) {
            runs.push_back(std::make_shared<const ShapedBuffer>(fonts->system.shape(
                fmt::format("Label {} text", i), FontAttrs{}, 14.0f, 21.0f, std::nullopt)));
        }
    }

    void record() {
        static constexpr std::array<const char*, 4> ICONS = {
            "heroicons-outline:home", "heroicons-outline:cog", "heroicons-solid:star",
            "heroicons-outline:check"};
        for (int i = 0; i < COMMANDS; ++i) {
            const float x = static_cast<float>((i * 37) % (WIDTH - 120));
            const float y = static_cast<float>((i * 53) % (HEIGHT - 40));
            const Color color{(i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 1.0f};
            switch (i % 4) {
                case 0:
                    renderer->draw_rect(color, x, y, 100, 24);
                    break;
                case 1:
                    renderer->draw_rect_with_shadow(color, {0, 0, 0, 1}, {0, 0, 0, 0.3f}, x, y, 110,
                                                    32, 6, 1, 0, 2, 6, 0);
                    break;
                case 2: {
                    commands::DrawTextRun run;
                    run.x = x;
                    run.y = y;
                    run.color = {1, 1, 1, 1};
                    run.buffer = runs[static_cast<std::size_t>(i) % runs.size()];
                    renderer->push_command(run);
                    break;
                }
                case 3:
                    renderer->draw_svg_icon(ICONS[static_cast<std::size_t>(i / 4) % ICONS.size()],
                                            color, x, y, 20);
                    break;
            }
            if (i % 500 == 499) renderer->push_command(commands::LayerBoundary{});
        }
    }

    // Arguments: multisampling (1 = 4×, 0 = off), batching (1 = batched, 0 = one draw per
    // command), resolve (1 = blit, 0 = drawn).
    void configure(const benchmark::State& state) {
        renderer->set_msaa_level(state.range(0) ? MsaaLevel::X4 : MsaaLevel::Off);
        renderer->set_draw_batching(state.range(1) ? DrawBatching::Batched
                                                   : DrawBatching::PerCommand);
        context->device()->set_multisample_resolve(
            state.range(2) ? gpu::MultisampleResolve::Blit : gpu::MultisampleResolve::Shader);
    }

    void frame(bool empty = false) {
        auto& device = *context->device();
        renderer->reset_draw_counters();
        auto encoder = device.create_command_encoder("Bench Frame");
        if (!empty) record();
        renderer->render_frame(encoder, surface->current_texture());
        device.queue().submit(encoder);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_Frame2000Commands_Submit(benchmark::State& state) {
    Scene& s = scene();
    s.configure(state);
    s.frame();  // warm caches: icon textures, glyph atlas, pipelines
    s.context->device()->wait_idle();
    for (auto _ : state) {
        s.frame();
        state.PauseTiming();
        s.context->device()->wait_idle();
        state.ResumeTiming();
    }
    state.counters["gpu_draws"] = static_cast<double>(s.renderer->draw_counters().gpu_draws);
}

void frame_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"msaa4", "batched", "blit"});
    for (int msaa : {1, 0}) {
        for (int batched : {1, 0}) b->Args({msaa, batched, 0});
    }
    b->Args({1, 1, 1});
}
BENCHMARK(BM_Frame2000Commands_Submit)
    ->Apply(frame_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Frame2000Commands_Finished(benchmark::State& state) {
    Scene& s = scene();
    s.configure(state);
    s.frame();
    s.context->device()->wait_idle();
    for (auto _ : state) {
        s.frame();
        s.context->device()->wait_idle();
    }
    state.counters["errors"] = static_cast<double>(s.context->device()->error_count());
    state.counters["gpu_draws"] = static_cast<double>(s.renderer->draw_counters().gpu_draws);
}
BENCHMARK(BM_Frame2000Commands_Finished)
    ->Apply(frame_arguments)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_EmptyFrame_Finished(benchmark::State& state) {
    Scene& s = scene();
    s.configure(state);
    s.frame(true);
    s.context->device()->wait_idle();
    for (auto _ : state) {
        s.frame(true);
        s.context->device()->wait_idle();
    }
    state.counters["errors"] = static_cast<double>(s.context->device()->error_count());
}
BENCHMARK(BM_EmptyFrame_Finished)
    ->ArgNames({"msaa4", "batched", "blit"})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
