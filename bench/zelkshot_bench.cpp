// Zelkshots of a 1500 x 900 window (6000 x 3600 pixels): the whole capture and save, and its
// parts: the GPU read-back alone, the capture (painting at four times, the GPU passes and the
// read-back), encoding the archive (pixel header copy and deflate) and saving it (encoding and
// writing the file). The window is the exerciser's root with its knob editor panel, in the dark
// theme, on Mesa's software renderer through SDL's offscreen driver.
//
// The end-to-end case reports the peak memory the process gained while capturing and saving,
// against the raw image size (6000 x 3600 x 4 bytes), from the kernel's high-water mark, which
// is reset before each run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "zelkor/zelkor_app_kit/exerciser_app.h"
#include "zelkor/zelkor_app_kit/knob_editor_panel.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_canvas/zelkshot/zelkshot_capture.h"

namespace {

using namespace zelkor;
using canvas::zelkshot::CAPTURE_SCALE;

constexpr std::uint32_t WIDTH = 1500;
constexpr std::uint32_t HEIGHT = 900;
constexpr double RAW_BYTES = double(WIDTH) * CAPTURE_SCALE * HEIGHT * CAPTURE_SCALE * 4;

class BenchContent : public app_kit::ExerciserContent {
public:
    app_kit::Builder& build_content(app_kit::Builder& builder) override {
        for (int i = 0; i < 12; ++i) {
            builder.add(label::LabelBuilder("Row " + std::to_string(i) +
                                            ": the quick brown fox jumps over the lazy dog")
                            .build());
        }
        return builder;
    }
};

class BenchApp : public app_kit::ExerciserApp {
public:
    app_kit::ExerciserContent& content() override { return content_; }
    reactive::RwSignal<std::string> status_text() const override { return status_; }
    reactive::RwSignal<bool> inspector_visible() const override { return inspector_; }
    std::unique_ptr<canvas::View> build_menubar(reactive::RwSignal<std::string>,
                                                reactive::RwSignal<bool>,
                                                std::optional<reactive::RwSignal<bool>>) override {
        return std::make_unique<spacer::Spacer>(
            spacer::Spacer::fixed(0.0f, app_kit::MENU_ROW_HEIGHT));
    }

private:
    BenchContent content_;
    reactive::RwSignal<std::string> status_ = reactive::create_signal(std::string("Benchmark"));
    reactive::RwSignal<bool> inspector_ = reactive::create_signal(false);
};

// One GL context, one laid-out exerciser window and one capture state for the whole program.
struct Scene {
    std::unique_ptr<canvas::gpu::HeadlessContext> context;
    canvas::ViewTree tree;
    std::unique_ptr<canvas::FrameDriver> driver;
    BenchApp app;
    std::unique_ptr<canvas::zelkshot::ZelkshotCapture> capture;
    std::filesystem::path folder;

    static Scene* get() {
        static Scene* scene = [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            log::set_level(log::Level::Warn);
            auto* s = new Scene;
            auto created = canvas::gpu::HeadlessContext::create();
            if (!created) return static_cast<Scene*>(nullptr);
            s->context = std::move(*created);
            canvas::initialize_reactive_bridge();
            (void)canvas::theme::init_theme_system(app_kit::create_tintora_theme("dark"));
            app_kit::init_global_knob_editor();
            app_kit::global_knob_editor_visible()->set(true);
            s->driver = std::make_unique<canvas::FrameDriver>(s->tree);
            s->tree.set_root(s->app.build_view(s->tree));
            s->driver->set_viewport(WIDTH, HEIGHT);
            s->tree.mount_all();
            s->tree.flush_structural_effects_scoped();
            canvas::ImmediateRenderer recorder;
            s->driver->run_frame(recorder, WIDTH, HEIGHT);
            s->capture = std::make_unique<canvas::zelkshot::ZelkshotCapture>(s->context->device());
            // The offscreen targets are made on the first capture and kept; the cases time
            // captures that find them made, as every capture after an application's first does.
            (void)s->shoot();
            s->folder = std::filesystem::temp_directory_path() /
                        ("zelkshot-bench-" + std::to_string(::getpid()));
            std::filesystem::create_directories(s->folder);
            return s;
        }();
        return scene;
    }

    std::expected<canvas::zelkshot::Zelkshot, canvas::zelkshot::ZelkshotError> shoot() {
        return capture->capture(
            *driver, WIDTH, HEIGHT,
            canvas::zelkshot::Metadata::for_capture(WIDTH, HEIGHT, CAPTURE_SCALE));
    }
};

// The process's resident set and its high-water mark, in bytes.
std::optional<std::uint64_t> status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    return std::nullopt;
}

bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// The argument: 0 reads through a new pixel buffer each time, 1 through one kept buffer, as the
// capture reads.
void BM_ReadBack6000x3600(benchmark::State& state) {
    Scene* scene = Scene::get();
    if (!scene) return state.SkipWithError("no GL context");
    auto& device = *scene->context->device();
    auto texture = device.create_texture({
        .label = "Readback Bench Texture",
        .size = {WIDTH * CAPTURE_SCALE, HEIGHT * CAPTURE_SCALE, 1},
        .format = canvas::gpu::TextureFormat::Rgba8Unorm,
        .usage = canvas::gpu::TextureUsage::RENDER_ATTACHMENT | canvas::gpu::TextureUsage::COPY_SRC,
    });
    canvas::gpu::RenderPassColorAttachment color;
    color.view = device.create_view(texture);
    color.load = canvas::gpu::LoadOp::Clear;
    color.clear_value = {0.2, 0.4, 0.6, 1.0};
    auto encoder = device.create_command_encoder("Readback Bench Clear");
    encoder.begin_render_pass({"Readback Bench Clear", color, std::nullopt}).end();
    device.queue().submit(encoder);
    canvas::gpu::TextureReader reader;
    if (state.range(0) == 1) (void)reader.read(device, *texture);
    for (auto _ : state) {
        auto image = state.range(0) == 1 ? reader.read(device, *texture)
                                         : canvas::gpu::read_texture(device, *texture);
        benchmark::DoNotOptimize(image.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RAW_BYTES));
}
BENCHMARK(BM_ReadBack6000x3600)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_ZelkshotCapture1500x900(benchmark::State& state) {
    Scene* scene = Scene::get();
    if (!scene) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        auto shot = scene->shoot();
        if (!shot) return state.SkipWithError(shot.error().text().c_str());
        benchmark::DoNotOptimize(shot->pixels().data());
    }
}
BENCHMARK(BM_ZelkshotCapture1500x900)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ZelkshotEncode(benchmark::State& state) {
    Scene* scene = Scene::get();
    if (!scene) return state.SkipWithError("no GL context");
    auto shot = scene->shoot();
    if (!shot) return state.SkipWithError(shot.error().text().c_str());
    std::size_t archive = 0;
    for (auto _ : state) {
        auto bytes = shot->encode();
        if (!bytes) return state.SkipWithError(bytes.error().text().c_str());
        archive = bytes->size();
    }
    state.counters["archive_MiB"] = static_cast<double>(archive) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RAW_BYTES));
}
BENCHMARK(BM_ZelkshotEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Encoding and writing; writing alone is this less the encoding above.
void BM_ZelkshotSave(benchmark::State& state) {
    Scene* scene = Scene::get();
    if (!scene) return state.SkipWithError("no GL context");
    auto shot = scene->shoot();
    if (!shot) return state.SkipWithError(shot.error().text().c_str());
    const auto path = scene->folder / "save.zip";
    for (auto _ : state) {
        if (auto saved = shot->save(path); !saved) {
            return state.SkipWithError(saved.error().text().c_str());
        }
    }
}
BENCHMARK(BM_ZelkshotSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What a "zelkshot:PATH" step does: capture, then save.
void BM_ZelkshotCaptureAndSave1500x900(benchmark::State& state) {
    Scene* scene = Scene::get();
    if (!scene) return state.SkipWithError("no GL context");
    const auto path = scene->folder / "shot.zip";
    double peak_extra = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool measured = reset_peak();
        const auto before = status_kib("VmRSS");
        state.ResumeTiming();
        {
            auto shot = scene->shoot();
            if (!shot) return state.SkipWithError(shot.error().text().c_str());
            if (auto saved = shot->save(path); !saved) {
                return state.SkipWithError(saved.error().text().c_str());
            }
        }
        state.PauseTiming();
        const auto peak = status_kib("VmHWM");
        if (measured && before && peak && *peak > *before) {
            peak_extra = std::max(peak_extra, static_cast<double>(*peak - *before));
        }
        state.ResumeTiming();
    }
    state.counters["peak_extra_MiB"] = peak_extra / (1024.0 * 1024.0);
    state.counters["peak_extra_over_raw"] = peak_extra / RAW_BYTES;
}
BENCHMARK(BM_ZelkshotCaptureAndSave1500x900)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
