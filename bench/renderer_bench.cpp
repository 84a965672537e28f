// One frame of 2,000 mixed commands (rectangles, rounded rectangles, text runs, icons) at
// 1500 × 900, on whatever GL the headless context gets (Mesa's software renderer on the build
// machines), with and without 4× multisampling, batched and with one draw per command, side by
// side. "submit" is the time to record and issue the frame (its CPU column is this thread's own
// work); "finished" adds the wait until the GPU is done (glFinish), and its CPU column is the
// whole process's CPU time, the software renderer's threads included: on a busy machine that
// is the steadier figure of the work a frame costs (run with LP_NUM_THREADS=0 to have the
// rasteriser draw on the calling thread, where machine load does not change the figure). The
// gpu_draws counter is the draws one frame issues. A multisampled frame is resolved by drawing
// unless `blit` asks for the driver's framebuffer blit; the empty frame (a clear and a resolve)
// is the fixed cost of a frame at this size.
//
// Frames are drawn whole unless the case says otherwise (a frame that repeats the last one
// redraws only what changed, here nothing); the one-change case moves one small rectangle.
//
// The floor beside it: the same 2,000 shapes (each command's rectangle) as one instanced draw
// of a minimal rounded-rectangle program, cleared and resolved the same way, the least a frame
// of this much coverage can cost on this GL. That floor casts no shadow; with `shadows` it
// first draws the frame's 500 soft shadows as one more instanced draw, each over the quad the
// renderer draws it on and with the renderer's own shadow function (rounded_box.glsl), the
// least the frame's shadow work can cost.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/measured_text_run.h"

namespace {

using namespace zelkor::canvas;

constexpr std::uint32_t WIDTH = 1500;
constexpr std::uint32_t HEIGHT = 900;
constexpr int COMMANDS = 2000;
// Every fourth command is a rounded rectangle with a soft shadow.
constexpr int SHADOWED = COMMANDS / 4;
constexpr float SHADOW_OFFSET_Y = 2;
constexpr float SHADOW_BLUR = 6;
constexpr Color SHADOW_COLOR{0, 0, 0, 0.3f};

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

    // Where the i-th command draws and in which colour.
    static float command_x(int i) { return static_cast<float>((i * 37) % (WIDTH - 120)); }
    static float command_y(int i) { return static_cast<float>((i * 53) % (HEIGHT - 40)); }
    static Color command_color(int i) {
        return {(i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 1.0f};
    }
    // The rectangle the i-th command covers (its text run's first line for text).
    std::array<float, 4> command_rect(int i) const {
        static constexpr std::array<std::array<float, 2>, 4> SIZES = {
            {{100, 24}, {110, 32}, {0, 21}, {20, 20}}};
        auto size = SIZES[static_cast<std::size_t>(i % 4)];
        if (i % 4 == 2) size[0] = runs[static_cast<std::size_t>(i) % runs.size()]->lines[0].width;
        return {command_x(i), command_y(i), size[0], size[1]};
    }

    void record() {
        static constexpr std::array<const char*, 4> ICONS = {
            "heroicons-outline:home", "heroicons-outline:cog", "heroicons-solid:star",
            "heroicons-outline:check"};
        for (int i = 0; i < COMMANDS; ++i) {
            const float x = command_x(i);
            const float y = command_y(i);
            const Color color = command_color(i);
            switch (i % 4) {
                case 0:
                    renderer->draw_rect(color, x, y, 100, 24);
                    break;
                case 1:
                    renderer->draw_rect_with_shadow(color, {0, 0, 0, 1}, SHADOW_COLOR, x, y, 110,
                                                    32, 6, 1, 0, SHADOW_OFFSET_Y, SHADOW_BLUR, 0);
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
        // Every frame here is drawn whole, as the first frame of a screen is.
        renderer->set_frame_redraw(FrameRedraw::Whole);
        context->device()->set_multisample_resolve(
            state.range(2) ? gpu::MultisampleResolve::Blit : gpu::MultisampleResolve::Shader);
    }

    // `changed` adds a small rectangle that moves between two places from frame to frame.
    void frame(bool empty = false, std::optional<int> changed = std::nullopt) {
        auto& device = *context->device();
        renderer->reset_draw_counters();
        auto encoder = device.create_command_encoder("Bench Frame");
        if (!empty) record();
        if (changed) {
            renderer->draw_rect({1, 1, 1, 1}, 700.0f + static_cast<float>(*changed % 2) * 4.0f, 400,
                                40, 14);
        }
        renderer->render_frame(encoder, surface->current_texture());
        device.queue().submit(encoder);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// The least program that draws a rounded rectangle: a quad per instance and the rectangle's
// coverage at each sample, one radius, no border or shadow.
constexpr const char* FLOOR_PROGRAM = R"(
layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;
flat VARYING vec4 v_rect;
flat VARYING vec4 v_color;
VARYING vec2 v_position;
#ifdef VERTEX_STAGE
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_color;
const int CORNERS[6] = int[6](0, 1, 2, 1, 3, 2);
void vs_main() {
    int corner = CORNERS[gl_VertexID % 6];
    vec2 position = a_rect.xy + vec2(float(corner & 1), float(corner >> 1)) * a_rect.zw;
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_rect = a_rect;
    v_color = a_color;
    v_position = position;
}
#endif
#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    vec2 half_size = v_rect.zw * 0.5;
    vec2 q = abs(v_position - v_rect.xy - half_size) - half_size + vec2(6.0);
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - 6.0;
    return vec4(v_color.rgb, v_color.a * step(d, 0.0));
}
#endif
)";

// The least program that draws the soft shadows: the renderer's quad and shadow coverage
// (rounded_box.glsl, put in front) outside the shape's rectangle, one instance per shadow, no
// shape or border.
constexpr const char* SHADOW_FLOOR_PROGRAM = R"(
layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;
flat VARYING vec4 v_rect;
flat VARYING vec4 v_shadow;
flat VARYING vec4 v_color;
VARYING vec2 v_position;
#ifdef VERTEX_STAGE
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_shadow;
layout(location = 2) in vec4 a_color;
const int CORNERS[6] = int[6](0, 1, 2, 1, 3, 2);
void vs_main() {
    int corner = CORNERS[gl_VertexID % 6];
    vec4 quad = rounded_box_quad(a_rect, a_shadow, a_color.a);
    vec2 position = mix(quad.xy, quad.zw, vec2(float(corner & 1), float(corner >> 1)));
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_rect = a_rect;
    v_shadow = a_shadow;
    v_color = a_color;
    v_position = position;
}
#endif
#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    // The shape is drawn over its rectangle: no shadow to work out there.
    if (all(greaterThan(v_position, v_rect.xy)) && all(lessThan(v_position, v_rect.xy + v_rect.zw))) {
        return vec4(0.0);
    }
    return vec4(v_color.rgb, v_color.a * shadow_coverage(v_position, v_rect, v_shadow, vec4(6.0)));
}
#endif
)";

struct Floor {
    std::shared_ptr<gpu::Buffer> instances;
    std::shared_ptr<gpu::Buffer> shadow_instances;
    std::shared_ptr<gpu::BindGroup> transform;
    std::map<std::uint32_t, std::shared_ptr<gpu::RenderPipeline>> pipelines;  // by samples
    std::map<std::uint32_t, std::shared_ptr<gpu::RenderPipeline>> shadow_pipelines;
    std::map<std::uint32_t, std::shared_ptr<gpu::TextureView>> targets;  // by samples

    explicit Floor(Scene& s) {
        auto& device = *s.context->device();
        std::vector<float> data;
        for (int i = 0; i < COMMANDS; ++i) {
            const auto rect = s.command_rect(i);
            const Color c = Scene::command_color(i);
            data.insert(data.end(), {rect[0], rect[1], rect[2], rect[3], c.r, c.g, c.b, c.a});
        }
        instances = device.create_buffer_init(
            "Floor Instances", gpu::BufferUsage::VERTEX,
            {reinterpret_cast<const std::uint8_t*>(data.data()), data.size() * sizeof(float)});
        std::vector<float> shadows;
        for (int i = 1; i < COMMANDS; i += 4) {
            const auto rect = s.command_rect(i);
            shadows.insert(shadows.end(),
                           {rect[0], rect[1], rect[2], rect[3], 0, SHADOW_OFFSET_Y, SHADOW_BLUR, 0,
                            SHADOW_COLOR.r, SHADOW_COLOR.g, SHADOW_COLOR.b, SHADOW_COLOR.a});
        }
        shadow_instances =
            device.create_buffer_init("Floor Shadow Instances", gpu::BufferUsage::VERTEX,
                                      {reinterpret_cast<const std::uint8_t*>(shadows.data()),
                                       shadows.size() * sizeof(float)});
        const std::array<float, 4> viewport{WIDTH, HEIGHT, 0, 0};
        auto uniforms = device.create_buffer_init(
            "Floor Transform", gpu::BufferUsage::UNIFORM,
            {reinterpret_cast<const std::uint8_t*>(viewport.data()), sizeof(viewport)});
        layout = device.create_bind_group_layout(
            {"Floor Transform Layout",
             {{0, gpu::ShaderStage::VERTEX | gpu::ShaderStage::FRAGMENT,
               gpu::BindingType::UniformBuffer}}});
        transform = device.create_bind_group(
            {"Floor Transform", layout, {{0, gpu::BufferBinding{uniforms, 0, 0}}}});
        module = device.create_shader_module("Floor Rounded Rectangles", FLOOR_PROGRAM);
        std::string shadow_source(
            zelkor::assets::as_text(zelkor::assets::require("shaders/rounded_box.glsl")));
        shadow_source += SHADOW_FLOOR_PROGRAM;
        shadow_module = device.create_shader_module("Floor Soft Shadows", std::move(shadow_source));
    }

    // An instanced pipeline of `attributes` vec4s an instance.
    std::shared_ptr<gpu::RenderPipeline> pipeline(Scene& s, const char* label,
                                                  std::shared_ptr<gpu::ShaderModule> program,
                                                  std::uint32_t attributes, std::uint32_t samples) {
        gpu::RenderPipelineDescriptor d;
        d.label = label;
        d.bind_group_layouts = {layout};
        d.module = std::move(program);
        gpu::VertexBufferLayout buffer{attributes * 16, gpu::VertexStepMode::Instance, {}};
        for (std::uint32_t a = 0; a < attributes; ++a) {
            buffer.attributes.push_back({gpu::VertexFormat::Float32x4, a * 16, a});
        }
        d.buffers = {buffer};
        d.topology = gpu::PrimitiveTopology::TriangleList;
        d.sample_count = samples;
        d.target = gpu::ColorTargetState{gpu::Surface::FORMAT, gpu::BlendState::alpha_blending(),
                                         gpu::ColorWrites::ALL};
        return s.context->device()->create_render_pipeline(d);
    }

    void frame(Scene& s, std::uint32_t samples, bool with_shadows) {
        auto& device = *s.context->device();
        auto& shapes = pipelines[samples];
        if (!shapes) shapes = pipeline(s, "Floor Pipeline", module, 2, samples);
        auto& shadows = shadow_pipelines[samples];
        if (!shadows) shadows = pipeline(s, "Floor Shadow Pipeline", shadow_module, 3, samples);
        auto surface_view = device.create_view(s.surface->current_texture());
        gpu::RenderPassColorAttachment color;
        color.load = gpu::LoadOp::Clear;
        color.clear_value = {0, 0, 0, 1};
        if (samples > 1) {
            auto& target = targets[samples];
            if (!target) {
                target = device.create_view(device.create_texture({
                    .label = "Floor MSAA Texture",
                    .size = {WIDTH, HEIGHT, 1},
                    .sample_count = samples,
                    .format = gpu::Surface::FORMAT,
                    .usage = gpu::TextureUsage::RENDER_ATTACHMENT,
                }));
            }
            color.view = target;
            color.resolve_target = surface_view;
            color.store = gpu::StoreOp::Discard;
        } else {
            color.view = surface_view;
        }
        auto encoder = device.create_command_encoder("Floor Frame");
        {
            auto pass = encoder.begin_render_pass({"Floor Pass", color, std::nullopt});
            pass.set_bind_group(0, transform);
            if (with_shadows) {
                pass.set_pipeline(shadows);
                pass.set_vertex_buffer(0, shadow_instances, 0);
                pass.draw(6, SHADOWED);
            }
            pass.set_pipeline(shapes);
            pass.set_vertex_buffer(0, instances, 0);
            pass.draw(6, COMMANDS);
            pass.end();
        }
        device.queue().submit(encoder);
    }

private:
    std::shared_ptr<gpu::BindGroupLayout> layout;
    std::shared_ptr<gpu::ShaderModule> module;
    std::shared_ptr<gpu::ShaderModule> shadow_module;
};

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

void BM_FloorRoundedRects_Finished(benchmark::State& state) {
    Scene& s = scene();
    static Floor floor(s);
    // Resolved as the renderer's frames are by default.
    s.context->device()->set_multisample_resolve(gpu::MultisampleResolve::Shader);
    const std::uint32_t samples = state.range(0) ? s.context->device()->clamp_sample_count(4) : 1;
    const bool with_shadows = state.range(1) != 0;
    floor.frame(s, samples, with_shadows);
    s.context->device()->wait_idle();
    for (auto _ : state) {
        floor.frame(s, samples, with_shadows);
        s.context->device()->wait_idle();
    }
    state.counters["errors"] = static_cast<double>(s.context->device()->error_count());
}
BENCHMARK(BM_FloorRoundedRects_Finished)
    ->ArgNames({"msaa4", "shadows"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same frame after one small rectangle moved: only the area it reaches is redrawn.
void BM_Frame2000Commands_OneChange_Finished(benchmark::State& state) {
    Scene& s = scene();
    s.configure(state);
    s.renderer->set_frame_redraw(FrameRedraw::Changes);
    int n = 0;
    s.frame(false, n++);
    s.context->device()->wait_idle();
    for (auto _ : state) {
        s.frame(false, n++);
        s.context->device()->wait_idle();
    }
    const auto& area = s.renderer->last_redrawn_area();
    state.counters["redrawn_px"] =
        area ? static_cast<double>(area->width) * area->height : double(WIDTH) * HEIGHT;
    state.counters["errors"] = static_cast<double>(s.context->device()->error_count());
}
BENCHMARK(BM_Frame2000Commands_OneChange_Finished)
    ->ArgNames({"msaa4", "batched", "blit"})
    ->Args({1, 1, 0})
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
