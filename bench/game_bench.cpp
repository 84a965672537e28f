// The game screen's costs: playing a word on the start-up board (goal: under 5 ms), and one
// frame of the whole screen at 1500 x 900 with 4x multisampling, split into painting (the 3D
// board rendered by its view, the 2D commands recorded), the 2D pass and the read-back that
// stands in for presenting on the offscreen driver; once with the board still and once with
// the camera turning, which redraws the 3D image every frame. "3d_paint_cpu_ms" is the CPU
// time of all the process's threads during painting, steadier than wall time on a busy
// machine. The first frame (renderer creation, program compiles, the first 3D image) is
// reported on its own ("first_*"), as is the second of a still board ("second_*": under the
// software profile the full redraw of the board once it holds still); the other counters are
// the later frames'. Every frame case runs under both render profiles ("software" 0: the full
// image every frame; 1: reduced while the board moves).
// The board's 3D frame alone is split by pass, with its draws and triangles, beside the floor
// of the same work: the board's triangles in one buffer drawn by a minimal program, plain-lit
// and with a shadow map and the same soft-shadow filter ("floor_*_cpu_ms").
// Fifty new games started from the Game menu's start-up size report the resident memory and
// the live views and effects after the 1st, 10th, 25th and 50th (goal: flat).
// The game program's start-up to its first presented frame (goal: 300 ms on an idle machine)
// is timed from the spawn, with the moments its log marks on the way: its first log line, the
// window opened, the GPU state made, the application initialised, and the word list loaded
// (after the first frame); once with a warm shader cache of the benchmark's own and once
// without any, as on a machine's very first start. "first_frame_cpu_ms" is the game's CPU
// time by its first frame: run with LP_NUM_THREADS=0 for a figure that load hardly moves.
// Beside it ("floor"), the platform's floor: the framework's bare shell demo, which opens the
// same kind of window through the same platform layer and GPU set-up and presents a frame of a
// few views, started the same way and timed to the same marks.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bench/board_floor.h"
#include "bench/logging_child.h"
#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/game_menu.h"
#include "game/tessaglobe_app/content/game_screen.h"
#include "zelkor/zelkor_base/heap_pages.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_scene3d/camera.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

extern char** environ;

namespace {

using namespace tessaglobe::app;
namespace canvas = zelkor::canvas;

constexpr float W = 1500.0f;
constexpr float H = 900.0f;

// The game prepares its heap before it opens a window; the frames here allocate as its do.
const bool HEAP_PREPARED = zelkor::base::prepare_heap().has_value();

// The game screen in a tree with its frame driver, as the shell runs it.
struct Screen {
    Screen() {
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
        content = std::make_unique<TessaglobeContent>(
            TessaglobeContent::create(START_BOARD_LEVEL, zelkor::base::Random::from_seed(1)));
        GameScreen screen = build_game_screen(*content);
        handlers = screen.handlers;
        auto root = canvas::DUDContainerView::column(0.0f);
        root.flex_grow_factor = 1.0f;
        tree.set_root(tree.create_view(std::make_unique<canvas::DUDContainerView>(
            std::move(root).with_child(std::move(screen.view)))));
        driver.set_viewport(W, H);
        tree.mount_all();
    }

    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree};
    std::unique_ptr<TessaglobeContent> content;
    std::shared_ptr<GameHandlers> handlers;
};

// CPU time of the whole process (every renderer thread included), in milliseconds: on a
// shared machine the work a frame costs, where wall time also counts waiting for a core.
double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The board view makes its 3D renderer on its first paint and takes the profile then.
void use_render_profile(bool software) {
    setenv(zelkor::scene3d::RENDER_PROFILE_VARIABLE, software ? "software" : "full", 1);
}

// Three free neighbouring tiles spelling CAT.
std::vector<std::size_t> spell_cat(const TessaglobeContent& content) {
    const auto board = content.board.borrow();
    auto world = content.world.borrow_mut();
    for (std::size_t start = 0; start < board->cells.size(); ++start) {
        if (!world->is_selectable(start)) continue;
        for (std::size_t b : board->cells[start].neighbors) {
            if (!world->is_selectable(b)) continue;
            for (std::size_t c : board->cells[b].neighbors) {
                if (c == start || !world->is_selectable(c)) continue;
                const std::vector<std::size_t> path{start, b, c};
                const char32_t letters[] = {U'C', U'A', U'T'};
                for (std::size_t i = 0; i < 3; ++i) {
                    world->set_letter(path[i], TilePayload::letter(letters[i]));
                }
                return path;
            }
        }
    }
    return {};
}

void BM_PlayWord(benchmark::State& state) {
    Screen screen;
    canvas::ImmediateRenderer recorder;
    screen.driver.run_frame(recorder, static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H));
    for (auto _ : state) {
        state.PauseTiming();
        auto path = spell_cat(*screen.content);
        if (path.empty()) {
            screen.handlers->reset_game(START_BOARD_LEVEL);
            path = spell_cat(*screen.content);
        }
        screen.content->selection.borrow_mut()->set_selection_ordered(path);
        state.ResumeTiming();
        screen.handlers->play_word();
    }
    state.counters["words"] = static_cast<double>(screen.content->game.borrow()->words_played);
}
BENCHMARK(BM_PlayWord)->Unit(benchmark::kMillisecond);

// A headless GPU with the 2D renderer at 4x multisampling and a surface of the window's size.
struct FrameTarget {
    std::unique_ptr<canvas::gpu::HeadlessContext> context;
    std::shared_ptr<canvas::gpu::Device> device;
    std::unique_ptr<canvas::FrameRenderer> renderer;
    std::shared_ptr<canvas::gpu::Texture> surface;

    static std::expected<FrameTarget, std::string> create() {
        auto context = canvas::gpu::HeadlessContext::create();
        if (!context) return std::unexpected(context.error());
        FrameTarget target;
        target.context = std::move(*context);
        target.device = target.context->device();
        target.renderer =
            canvas::make_gpu_frame_renderer(target.device, canvas::gpu::Surface::FORMAT);
        target.renderer->set_msaa_level(canvas::MsaaLevel::X4);
        const auto w = static_cast<std::uint32_t>(W);
        const auto h = static_cast<std::uint32_t>(H);
        target.surface =
            target.device->create_texture({.label = "Bench Surface",
                                           .size = {w, h, 1},
                                           .format = canvas::gpu::Surface::FORMAT,
                                           .usage = canvas::gpu::TextureUsage::RENDER_ATTACHMENT |
                                                    canvas::gpu::TextureUsage::COPY_SRC});
        target.renderer->update_surface_size(w, h);
        target.renderer->set_logical_viewport_size(W, H);
        return target;
    }

    // The screen's frame up to its paint: the board view draws its 3D image here.
    void paint(Screen& screen) {
        screen.driver.begin_frame();
        screen.driver.drain();
        screen.driver.layout();
        screen.driver.paint(renderer->recorder(), static_cast<std::uint32_t>(W),
                            static_cast<std::uint32_t>(H), device.get(), &device->queue());
    }

    // The 2D pass that draws the recorded frame into the surface, finished.
    void render() {
        auto encoder = device->create_command_encoder("Bench Frame");
        renderer->render_frame(encoder, surface);
        device->queue().submit(encoder);
        device->wait_idle();
    }
};

// One frame of the whole screen per iteration. With `turning` the camera turns a little before
// every frame, so the board's 3D image is drawn anew each time, as while the player orbits or
// a glow pulses; without it the board is still and its last image is reused.
void game_frame(benchmark::State& state, bool turning) {
    const bool software = state.range(0) == 1;
    use_render_profile(software);
    auto target = FrameTarget::create();
    if (!target) {
        state.SkipWithError(target.error().c_str());
        return;
    }
    Screen screen;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    struct Times {
        double paint_ms = 0, paint_cpu_ms = 0, pass_ms = 0, present_ms = 0, cpu_ms = 0;
    };
    const auto frame = [&](Times& into) {
        if (turning) {
            auto scene = screen.content->scene.borrow_mut();
            if (auto* orbit =
                    std::get_if<zelkor::scene3d::camera_mode::Orbit>(&scene->camera_mut().mode)) {
                orbit->yaw += 0.01f;
            }
        }
        const auto t0 = Clock::now();
        const double cpu0 = process_cpu_ms();
        target->paint(screen);
        target->device->wait_idle();
        const auto t1 = Clock::now();
        into.paint_cpu_ms += process_cpu_ms() - cpu0;
        target->render();
        screen.driver.end_frame();
        const auto t2 = Clock::now();
        auto image = canvas::read_back_rgba(*target->device, *target->surface);
        benchmark::DoNotOptimize(image);
        const auto t3 = Clock::now();
        into.cpu_ms += process_cpu_ms() - cpu0;
        // Kept for comparing the look before and after a renderer change: LEXORB_BENCH_SHOT
        // names the PNG that receives the frame.
        if (const char* shot = std::getenv("LEXORB_BENCH_SHOT")) {
            if (!canvas::save_image(shot, image)) state.SkipWithError("the frame was not saved");
        }
        into.paint_ms += ms(t1 - t0);
        into.pass_ms += ms(t2 - t1);
        into.present_ms += ms(t3 - t2);
    };
    // The first frame makes the renderers and compiles their programs; the second of a still
    // board is its full redraw under the software profile. Neither is averaged with the rest.
    Times first;
    Times second;
    frame(first);
    frame(second);
    Times later;
    for (auto _ : state) frame(later);
    const double n = static_cast<double>(state.iterations());
    state.counters["first_ms"] = first.paint_ms + first.pass_ms + first.present_ms;
    state.counters["first_cpu_ms"] = first.cpu_ms;
    state.counters["second_ms"] = second.paint_ms + second.pass_ms + second.present_ms;
    state.counters["second_cpu_ms"] = second.cpu_ms;
    state.counters["3d_paint_ms"] = later.paint_ms / n;
    state.counters["3d_paint_cpu_ms"] = later.paint_cpu_ms / n;
    state.counters["2d_pass_ms"] = later.pass_ms / n;
    state.counters["readback_ms"] = later.present_ms / n;
    state.counters["cpu_ms"] = later.cpu_ms / n;
}

// Five later frames under each profile.
void frame_arguments(benchmark::internal::Benchmark* frame) {
    frame->ArgName("software")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
}

void BM_GameFrame(benchmark::State& state) {
    game_frame(state, false);
}
BENCHMARK(BM_GameFrame)->Apply(frame_arguments);

void BM_GameFrameTurning(benchmark::State& state) {
    game_frame(state, true);
}
BENCHMARK(BM_GameFrameTurning)->Apply(frame_arguments);

// The game's own board scene drawn by a 3D renderer of the board view's size, each pass
// finished before the next is timed: milliseconds per pass (the first includes building the
// draw lists), the process CPU time of a frame, and the draws and triangles each pass submits.
// Either the camera turns, which keeps the shadow map ("shadow_passes" counts the frames that
// drew it), or the light turns, which draws the shadow map every frame. Under the software
// profile every frame is the reduced image (one sample, 16 soft-shadow points a loop).
// The floor of the same frames follows: the board's triangles drawn by a minimal program at the
// same sample count, plain-lit and with the same soft-shadow filter over a shadow map drawn once
// (the camera-turning case keeps its map too); "ratio" is the project's CPU time over the
// shadowed floor's.
void BM_GameSceneByPass(benchmark::State& state) {
    const bool light_turns = state.range(0) == 1;
    const bool software = state.range(1) == 1;
    auto target = FrameTarget::create();
    if (!target) {
        state.SkipWithError(target.error().c_str());
        return;
    }
    auto& device = *target->device;
    Screen screen;
    // One frame lays the screen out, which gives the board view its size.
    screen.driver.run_frame(target->renderer->recorder(), static_cast<std::uint32_t>(W),
                            static_cast<std::uint32_t>(H));
    const canvas::Rect bounds = screen.content->viewport->get();
    const auto w = static_cast<std::uint32_t>(std::max(bounds.width, 1.0f));
    const auto h = static_cast<std::uint32_t>(std::max(bounds.height, 1.0f));
    using zelkor::scene3d::ScenePass;
    zelkor::scene3d::SceneRenderer scene_renderer(
        device, canvas::gpu::Surface::FORMAT, w, h,
        software ? zelkor::scene3d::RenderProfile::Software : zelkor::scene3d::RenderProfile::Full);
    {
        // The first frame uploads the meshes and draws the shadow map; it is not counted.
        auto scene = screen.content->scene.borrow();
        scene_renderer.render(*scene, device);
        device.wait_idle();
    }
    using Clock = std::chrono::steady_clock;
    std::map<ScenePass, double> totals;
    std::map<ScenePass, int> counts;
    Clock::time_point last;
    double cpu_ms = 0.0;
    scene_renderer.set_pass_observer([&](ScenePass pass) {
        device.wait_idle();
        const auto now = Clock::now();
        totals[pass] += std::chrono::duration<double, std::milli>(now - last).count();
        ++counts[pass];
        last = now;
    });
    for (auto _ : state) {
        {
            auto scene = screen.content->scene.borrow_mut();
            if (light_turns) {
                const auto light = zelkor::scene3d::pack_scene_lights(*scene).shadow_node;
                if (light) scene->node(*light).rotation.y += 0.01f;
            } else if (auto* orbit = std::get_if<zelkor::scene3d::camera_mode::Orbit>(
                           &scene->camera_mut().mode)) {
                orbit->yaw += 0.01f;
            }
        }
        auto scene = screen.content->scene.borrow();
        last = Clock::now();
        const double cpu0 = process_cpu_ms();
        benchmark::DoNotOptimize(scene_renderer.render(*scene, device));
        device.wait_idle();
        cpu_ms += process_cpu_ms() - cpu0;
    }
    const double n = static_cast<double>(state.iterations());
    const auto& stats = scene_renderer.last_frame_stats();
    state.counters["width"] = w;
    state.counters["height"] = h;
    state.counters["shadow_ms"] = totals[ScenePass::Shadow] / n;
    state.counters["shadow_passes"] = counts[ScenePass::Shadow];
    state.counters["main_ms"] = totals[ScenePass::Main] / n;
    state.counters["cpu_ms"] = cpu_ms / n;
    state.counters["shadow_draws"] = stats.shadow_draws;
    state.counters["shadow_tris"] = static_cast<double>(stats.shadow_triangles);
    state.counters["main_draws"] = stats.opaque_draws + stats.transparent_draws;
    state.counters["main_tris"] = static_cast<double>(stats.main_triangles);
    state.counters["reduced"] = stats.image == zelkor::scene3d::SceneImage::Reduced ? 1 : 0;
    scene_renderer.set_pass_observer({});

    // The floor, over as many frames with the camera turning as the project drew.
    auto scene = screen.content->scene.borrow_mut();
    const lexorb::bench::FloorMesh mesh = lexorb::bench::floor_mesh(*scene);
    const lexorb::bench::FloorLight light = lexorb::bench::floor_light(*scene);
    const int samples = software ? 1 : 4;
    for (const auto& [name, points] : {std::pair{"floor_plain_cpu_ms", 0},
                                       std::pair{"floor_shadow_cpu_ms", software ? 16 : 64}}) {
        lexorb::bench::BoardFloor floor(mesh, light, static_cast<int>(w), static_cast<int>(h),
                                        samples, points);
        double floor_cpu_ms = 0.0;
        for (int frame = 0; frame < static_cast<int>(state.iterations()); ++frame) {
            if (auto* orbit =
                    std::get_if<zelkor::scene3d::camera_mode::Orbit>(&scene->camera_mut().mode)) {
                orbit->yaw += 0.01f;
            }
            const float aspect = static_cast<float>(w) / static_cast<float>(h);
            const double cpu0 = process_cpu_ms();
            floor.draw(scene->camera_projection_matrix(aspect) * scene->camera_view_matrix(),
                       scene->camera().eye());
            floor_cpu_ms += process_cpu_ms() - cpu0;
        }
        state.counters[name] = floor_cpu_ms / n;
        if (points > 0) state.counters["ratio"] = cpu_ms / floor_cpu_ms;
    }
    state.counters["floor_tris"] = static_cast<double>(mesh.triangles());
}
BENCHMARK(BM_GameSceneByPass)
    ->ArgNames({"light_turns", "software"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The process's resident memory in MiB, from the VmRSS line of /proc/self/status.
double resident_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

void BM_FiftyNewGames(benchmark::State& state) {
    auto target = FrameTarget::create();
    if (!target) {
        state.SkipWithError(target.error().c_str());
        return;
    }
    Screen screen;
    const auto frame = [&] {
        target->paint(screen);
        target->render();
        screen.driver.run_stable_actions();
        screen.driver.end_frame();
    };
    // The start-up size as the Game menu offers it: the item asks, the next frame's tick starts.
    const zelkor::menu::MenuItems items =
        game_menu_items(*screen.content).at(0).submenu_source->items();
    const zelkor::menu::MenuItem& start_up = items.at(START_BOARD_LEVEL - SMALLEST_BOARD_LEVEL);
    frame();
    for (auto _ : state) {
        for (int game = 1; game <= 50; ++game) {
            start_up.command->execute();
            frame();
            if (game == 1 || game == 10 || game == 25 || game == 50) {
                const std::string n = std::to_string(game);
                state.counters["rss_mib_" + n] = resident_mib();
                state.counters["views_" + n] = static_cast<double>(screen.tree.view_count());
                state.counters["effects_" + n] =
                    static_cast<double>(zelkor::reactive::effect_count());
            }
        }
    }
    state.counters["cells"] = static_cast<double>(screen.content->board.borrow()->cells.size());
}
BENCHMARK(BM_FiftyNewGames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The log lines that mark the steps of the game's start-up, in the order they come.
struct StartupMark {
    const char* counter;
    const char* text;
};
// "logging_ms" is the program's first log line: the process made, its libraries loaded and
// relocated, its static objects built; "window_ms" the window opened (the platform layer and
// the rasteriser loaded). The game's own "took" lines say nothing of either.
constexpr std::array<StartupMark, 6> STARTUP_MARKS{{
    {"logging_ms", "Tracing initialized"},
    {"window_ms", "[Platform] Window created"},
    {"gpu_ready_ms", "[STARTUP] GPU state creation took"},
    {"app_ready_ms", "[STARTUP] app.init() took"},
    {"first_frame_ms", "[STARTUP] render frame 1 took"},
    {"words_loaded_ms", "Dictionary loaded:"},
}};
// The mark the start-up is timed to.
constexpr std::size_t FIRST_FRAME_MARK = [] {
    for (std::size_t i = 0; i < STARTUP_MARKS.size(); ++i) {
        if (std::string_view(STARTUP_MARKS[i].counter) == "first_frame_ms") return i;
    }
    return STARTUP_MARKS.size();
}();
static_assert(FIRST_FRAME_MARK < STARTUP_MARKS.size());

// CPU time (user and system, all threads) a process has used so far, in milliseconds.
std::optional<double> process_cpu_ms(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // Fields after the parenthesised name: state is field 3, utime 14 and stime 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
    if (values.size() < 13) return std::nullopt;
    const double ticks = std::stod(values[11]) + std::stod(values[12]);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A process's resident set, in MiB.
std::optional<double> process_rss_mib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return std::nullopt;
}

struct StartupFigures {
    // Milliseconds from the spawn to each mark; none for a mark never seen.
    std::vector<std::optional<double>> times =
        std::vector<std::optional<double>>(STARTUP_MARKS.size());
    // The game's CPU time when its first frame was logged, and its resident set once the
    // frame's scratch memory had time to be handed back.
    std::optional<double> first_frame_cpu_ms;
    std::optional<double> settled_rss_mib;
};

// The driver's shader cache of the warm runs: a folder of the benchmark's own that outlives
// it, so that "warm" means what a player's second start finds. A fresh HOME would otherwise
// move the driver's cache into that HOME, empty at every run.
std::string bench_shader_cache_dir() {
    return (std::filesystem::temp_directory_path() / "lexorb-bench-shader-cache").string();
}

// The programs whose start-up is timed: the game, and the bare shell demo as its floor.
enum class StartedProgram { Game, ShellDemo };

// Spawns the program with its log on a pipe, in a fresh HOME, and answers the time
// from the spawn to each mark (none for a mark never seen); the program is then asked to quit.
// With `shader_cache`, the driver keeps its compiled programs in the benchmark's own folder;
// without, it compiles every program as on a machine's very first start.
StartupFigures time_startup(StartedProgram program, bool shader_cache) {
    StartupFigures figures;
    auto& times = figures.times;
    char home_template[] = "/tmp/lexorb-bench-XXXXXX";
    const char* home = mkdtemp(home_template);
    if (home == nullptr) return figures;
    std::vector<std::string> variables{std::string("HOME=") + home};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("HOME=") || variable.starts_with("MESA_SHADER_CACHE_") ||
            variable.starts_with("MESA_GLSL_CACHE_") || variable.starts_with("SDL_VIDEODRIVER=")) {
            continue;
        }
        variables.emplace_back(variable);
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    variables.push_back(std::string("SDL_VIDEODRIVER=") + (driver ? driver : "offscreen"));
    if (shader_cache) {
        variables.push_back("MESA_SHADER_CACHE_DIR=" + bench_shader_cache_dir());
    } else {
        variables.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
    }
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* path = program == StartedProgram::Game ? LEXORB_GAME_PATH : ZELKOR_SHELL_DEMO_PATH;
    // The demo loads no word list: its last mark is its first frame.
    const std::size_t marks =
        program == StartedProgram::Game ? STARTUP_MARKS.size() : FIRST_FRAME_MARK + 1;
    if (auto game = lexorb::bench::LoggingChild::spawn(path, envp.data())) {
        std::string log;
        std::size_t seen = 0;
        // The marks may come in any order (the word list is built after the first frame).
        while (seen < marks && game->read_more(log, std::chrono::seconds(30)) ==
                                   lexorb::bench::LoggingChild::Output::Read) {
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < STARTUP_MARKS.size(); ++i) {
                if (times[i] || log.find(STARTUP_MARKS[i].text) == std::string::npos) continue;
                times[i] = std::chrono::duration<double, std::milli>(now - game->start()).count();
                if (i == FIRST_FRAME_MARK) {
                    figures.first_frame_cpu_ms = process_cpu_ms(game->pid());
                }
                ++seen;
            }
        }
        // An idle game draws once a second: by then the first frame's memory has gone back.
        std::string more;
        game->read_more(more, std::chrono::milliseconds(1500));
        figures.settled_rss_mib = process_rss_mib(game->pid());
        game->stop();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return figures;
}

void BM_GameStartupToFirstFrame(benchmark::State& state) {
    const bool shader_cache = state.range(0) == 1;
    const StartedProgram program =
        state.range(1) == 1 ? StartedProgram::ShellDemo : StartedProgram::Game;
    std::vector<double> sums(STARTUP_MARKS.size(), 0.0);
    double cpu = 0.0;
    double rss = 0.0;
    // One start that is not counted fills the cache (a no-op when an earlier run did).
    if (shader_cache) time_startup(program, true);
    for (auto _ : state) {
        const auto figures = time_startup(program, shader_cache);
        const auto& times = figures.times;
        if (!times[FIRST_FRAME_MARK]) {
            state.SkipWithError("the program never presented a frame");
            return;
        }
        for (std::size_t i = 0; i < times.size(); ++i) sums[i] += times[i].value_or(0.0);
        cpu += figures.first_frame_cpu_ms.value_or(0.0);
        rss += figures.settled_rss_mib.value_or(0.0);
        state.SetIterationTime(*times[FIRST_FRAME_MARK] / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        if (sums[i] > 0.0) state.counters[STARTUP_MARKS[i].counter] = sums[i] / n;
    }
    state.counters["first_frame_cpu_ms"] = cpu / n;
    state.counters["settled_rss_mib"] = rss / n;
}
BENCHMARK(BM_GameStartupToFirstFrame)
    ->ArgNames({"shader_cache", "floor"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
