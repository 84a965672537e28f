// The 3D renderer on the game's start-up board: 492 lettered cells at 1500 x 900 with 4x
// multisampling, a shadow-casting sun, an ambient light and ambient occlusion, on whatever GL
// the offscreen context gets (Mesa's software renderer on the build machines).
//
// Figures: `render` CPU time alone; the whole frame to glFinish; the same frame split by pass
// (each pass finished before the next is timed, the camera turning); and an unchanged frame,
// which must upload no mesh buffers ("mesh_uploads" counter) and reuses its image. The
// renderer draws the full image on every frame (the full profile; with ambient occlusion on,
// the software profile would too). The camera's yaw lives with the board, so that every
// repetition of a turning case draws new frames rather than the ones the last repetition
// ended on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "game/tessaglobe_app/board3d/scene_vec.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

namespace {

using namespace zelkor::scene3d;
namespace gpu = zelkor::canvas::gpu;

constexpr std::uint32_t WIDTH = 1500;
constexpr std::uint32_t HEIGHT = 900;

Vec3 unit(Vec3 v) {
    return v / length(v);
}

// A tile: the cell's polygon lifted off the sphere as a slab with a top face and side walls.
Mesh tile_mesh(const tessaglobe::core::Cell& cell) {
    Mesh mesh;
    const Vec3 normal = unit(tessaglobe::app::to_scene(cell.center));
    const Vec3 top_center = normal * 1.04f;
    const auto corner_count = static_cast<std::uint32_t>(cell.corners.size());
    const auto vertex = [](Vec3 p, Vec3 n) {
        Vertex3D v;
        v.position = p;
        v.normal = n;
        return v;
    };
    mesh.vertices.push_back(vertex(top_center, normal));
    for (const auto& corner : cell.corners) {
        mesh.vertices.push_back(vertex(unit(tessaglobe::app::to_scene(corner)) * 1.04f, normal));
    }
    for (std::uint32_t i = 0; i < corner_count; ++i) {
        mesh.indices.insert(mesh.indices.end(), {0, 1 + i, 1 + (i + 1) % corner_count});
    }
    for (std::uint32_t i = 0; i < corner_count; ++i) {
        const Vec3 a = unit(tessaglobe::app::to_scene(cell.corners[i]));
        const Vec3 b = unit(tessaglobe::app::to_scene(cell.corners[(i + 1) % corner_count]));
        const Vec3 side = unit(cross(b - a, normal));
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(vertex(a * 0.98f, side));
        mesh.vertices.push_back(vertex(b * 0.98f, side));
        mesh.vertices.push_back(vertex(b * 1.04f, side));
        mesh.vertices.push_back(vertex(a * 1.04f, side));
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

struct Board {
    std::unique_ptr<gpu::HeadlessContext> context;
    SceneGraph scene;
    std::unique_ptr<SceneRenderer> renderer;

    // Turns the camera on from wherever the last frame left it.
    void turn() { std::get<camera_mode::Orbit>(scene.camera_mut().mode).yaw += 0.01f; }
};

Board& board() {
    static Board b = [] {
        Board made;
        auto created = gpu::HeadlessContext::create();
        if (!created) std::abort();
        made.context = std::move(*created);
        const auto globe = tessaglobe::core::Tessaglobe::generate(6, 1.0f, 1.0f);
        // Letters stand in as 26 shared solids of about a glyph's triangle count, as the game
        // shares one mesh per letter between all tiles.
        std::vector<SharedMesh> letters;
        for (int i = 0; i < 26; ++i) {
            letters.push_back(
                std::make_shared<const Mesh>(cylinder_mesh(0.02f, 0.01f, 20 + i % 5)));
        }
        Material wood;
        wood.base_color = {0.75f, 0.55f, 0.35f, 1.0f};
        wood.roughness = 0.7f;
        Material ink;
        ink.base_color = {0.1f, 0.08f, 0.06f, 1.0f};
        for (const auto& cell : globe.cells) {
            made.scene.add_mesh_with_material(tile_mesh(cell), wood);
            const NodeId letter =
                made.scene.add_shared_mesh_with_material(letters[cell.index % letters.size()], ink);
            const Vec3 n = unit(tessaglobe::app::to_scene(cell.center));
            made.scene.node(letter).position = n * 1.045f;
            made.scene.node(letter).rotation = {std::acos(n.y), std::atan2(n.x, n.z), 0.0f};
        }
        Light sun;
        sun.kind = LightKind::Directional;
        sun.intensity = 3.0f;
        sun.casts_shadow = true;
        const NodeId sun_node = made.scene.add_light(sun);
        made.scene.node(sun_node).rotation = {-0.9f, 0.6f, 0.0f};
        Light ambient;
        ambient.kind = LightKind::Ambient;
        ambient.intensity = 0.2f;
        made.scene.add_light(ambient);
        made.scene.camera_mut().mode =
            camera_mode::Orbit{.yaw = 0.3f, .pitch = 0.3f, .distance = 3.2f, .target = {}};
        made.scene.settings.ssao_enabled = true;
        made.scene.settings.ssao_radius = 0.05f;
        made.renderer = std::make_unique<SceneRenderer>(
            *made.context->device(), gpu::Surface::FORMAT, WIDTH, HEIGHT, RenderProfile::Full);
        made.renderer->render(made.scene, *made.context->device());
        made.context->device()->wait_idle();
        return made;
    }();
    return b;
}

void add_counters(benchmark::State& state, const SceneRenderer& renderer) {
    const auto& stats = renderer.last_frame_stats();
    state.counters["draws"] = stats.opaque_draws + stats.transparent_draws;
    state.counters["shadow_draws"] = stats.shadow_draws;
    state.counters["mesh_uploads"] = stats.mesh_buffer_uploads;
}

// CPU time of `render` alone: the GPU works on while the clock stops.
void BM_RenderCpu(benchmark::State& state) {
    Board& b = board();
    const auto& device = *b.context->device();
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.renderer->render(b.scene, device));
        state.PauseTiming();
        device.wait_idle();
        state.ResumeTiming();
    }
    add_counters(state, *b.renderer);
}
BENCHMARK(BM_RenderCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole frame to glFinish, with the camera turning so that nothing is cached by accident.
void BM_FrameToFinish(benchmark::State& state) {
    Board& b = board();
    const auto& device = *b.context->device();
    int reused = 0;
    for (auto _ : state) {
        b.turn();
        b.renderer->render(b.scene, device);
        device.wait_idle();
        reused += b.renderer->last_frame_stats().image_reused ? 1 : 0;
    }
    add_counters(state, *b.renderer);
    // Must stay 0: a reused image is not a frame.
    state.counters["reused"] = reused;
}
BENCHMARK(BM_FrameToFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with each pass finished before the next starts, then composited into a
// window-sized surface by the 2D renderer: milliseconds per pass. The first pass that runs
// includes the CPU work that builds the frame's draw lists; with only the camera turning the
// shadow map is kept from the frame before, so that is the main pass.
void BM_FrameByPass(benchmark::State& state) {
    Board& b = board();
    const auto& device = *b.context->device();
    using Clock = std::chrono::steady_clock;
    std::map<ScenePass, double> totals;
    double composite = 0.0;
    Clock::time_point last;
    b.renderer->set_pass_observer([&](ScenePass pass) {
        device.wait_idle();
        const auto now = Clock::now();
        totals[pass] += std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
    });
    zelkor::canvas::GpuRenderer compositor(b.context->device(), gpu::Surface::FORMAT);
    compositor.update_surface_size(WIDTH, HEIGHT);
    compositor.set_logical_viewport_size(static_cast<float>(WIDTH), static_cast<float>(HEIGHT));
    auto surface = device.create_texture(
        {.label = "Bench Surface",
         .size = {WIDTH, HEIGHT, 1},
         .format = gpu::Surface::FORMAT,
         .usage = gpu::TextureUsage::RENDER_ATTACHMENT | gpu::TextureUsage::COPY_SRC});
    for (auto _ : state) {
        // The camera turns so that every frame is drawn, not answered from the last image.
        b.turn();
        last = Clock::now();
        auto view = b.renderer->render(b.scene, device);
        device.wait_idle();
        const auto start = Clock::now();
        compositor.draw_texture_view(view, 0, 0, static_cast<float>(WIDTH),
                                     static_cast<float>(HEIGHT));
        auto encoder = device.create_command_encoder("Bench Composite");
        compositor.render_frame(encoder, surface);
        device.queue().submit(encoder);
        device.wait_idle();
        composite += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    b.renderer->set_pass_observer({});
    const double n = static_cast<double>(state.iterations());
    state.counters["shadow_ms"] = totals[ScenePass::Shadow] / n;
    state.counters["main_ms"] = totals[ScenePass::Main] / n;
    state.counters["occlusion_ms"] = totals[ScenePass::Occlusion] / n;
    state.counters["accumulation_ms"] = totals[ScenePass::Accumulation] / n;
    state.counters["composite_ms"] = composite / n;
    add_counters(state, *b.renderer);
}
BENCHMARK(BM_FrameByPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing changed since the last frame: no mesh buffer is uploaded again and no GPU pass runs
// (the last image is answered again).
void BM_UnchangedFrame(benchmark::State& state) {
    Board& b = board();
    const auto& device = *b.context->device();
    for (auto _ : state) {
        b.renderer->render(b.scene, device);
        device.wait_idle();
    }
    add_counters(state, *b.renderer);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
