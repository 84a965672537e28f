/*
 * A minimal FrameRenderer that plays only filled rectangles and scissor clips from the recorded
 * commands. The constructor builds one pipeline from the embedded rectangle shader, with a 16-byte
 * uniform buffer bound at group 0. render_frame clears the surface and writes the logical viewport
 * size into that buffer. It then turns each DrawRect into two triangles of interleaved position
 * and colour, drawing the batch whenever the clip changes and once at the end. Commands of any
 * other kind are skipped.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/render/render_command.h"

namespace zelkor::canvas {

namespace {

class BasicFrameRenderer final : public FrameRenderer {
public:
    BasicFrameRenderer(std::shared_ptr<gpu::Device> device, gpu::TextureFormat format)
        : device_(std::move(device)) {
        const auto source = assets::require("shaders/rectangle.glsl");
        auto module = device_->create_shader_module(
            "Rectangle Shader",
            std::string(reinterpret_cast<const char*>(source.data()), source.size()));
        layout_ = device_->create_bind_group_layout(
            {"Transform Layout",
             {{0, gpu::ShaderStage::VERTEX | gpu::ShaderStage::FRAGMENT,
               gpu::BindingType::UniformBuffer}}});
        // Each vertex is six floats: a Float32x2 position at offset 0 for location 0 and a
        // Float32x4 RGBA colour at offset 8 for location 1, matching the order render_frame writes
        // them in.
        pipeline_ = device_->create_render_pipeline({
            .label = "Rectangle Pipeline",
            .bind_group_layouts = {layout_},
            .module = module,
            .buffers = {{6 * sizeof(float),
                         gpu::VertexStepMode::Vertex,
                         {{gpu::VertexFormat::Float32x2, 0, 0},
                          {gpu::VertexFormat::Float32x4, 2 * sizeof(float), 1}}}},
            .target = gpu::ColorTargetState{format, gpu::BlendState::alpha_blending()},
        });
        // Sixteen bytes hold four floats: the logical width and height, then two zeros, rewritten
        // at the start of every frame.
        uniforms_ = device_->create_buffer(
            {"Transform Uniforms", 16, gpu::BufferUsage::UNIFORM | gpu::BufferUsage::COPY_DST});
        group_ = device_->create_bind_group(
            {"Transform Group", layout_, {{0, gpu::BufferBinding{uniforms_, 0, 16}}}});
    }

    ImmediateRenderer& recorder() override { return recorder_; }
    void set_msaa_level(MsaaLevel) override {}
    void update_surface_size(std::uint32_t width, std::uint32_t height) override {
        surface_width_ = width;
        surface_height_ = height;
    }
    void set_logical_viewport_size(float width, float height) override {
        logical_width_ = width;
        logical_height_ = height;
    }
    void set_dpi_scale(float scale) override { recorder_.set_dpi_scale(scale); }
    void set_clear_color(Color color) override { clear_color_ = color; }

    void render_frame(gpu::CommandEncoder& encoder,
                      const std::shared_ptr<gpu::Texture>& surface) override {
        auto view = device_->create_view(surface);
        gpu::RenderPass pass = encoder.begin_render_pass(
            {"Zelkor Frame Pass", gpu::RenderPassColorAttachment{view,
                                                                 nullptr,
                                                                 gpu::LoadOp::Clear,
                                                                 {clear_color_.r, clear_color_.g,
                                                                  clear_color_.b, clear_color_.a},
                                                                 gpu::StoreOp::Store}});
        const std::vector<RenderCommand> commands = recorder_.take_commands();
        // A non-positive DPI scale falls back to 1, so clip rectangles are still converted to
        // pixels at a usable size.
        const float scale = recorder_.dpi_scale() > 0.0f ? recorder_.dpi_scale() : 1.0f;
        // Each size is clamped to at least 1, so the uniform never carries a zero or negative
        // viewport size.
        const float logical_width = std::max(logical_width_, 1.0f);
        const float logical_height = std::max(logical_height_, 1.0f);
        const float uniforms[4] = {logical_width, logical_height, 0.0f, 0.0f};
        device_->queue().write_buffer(
            *uniforms_, 0, {reinterpret_cast<const std::uint8_t*>(uniforms), sizeof(uniforms)});

        std::vector<gpu::ScissorRect> clips;
        std::vector<float> vertices;
        // Uploads the pending vertices as a new vertex buffer and draws them. It has to run before
        // every scissor change, so the batched rectangles are drawn under the clip they were
        // recorded in. Six floats make one vertex, so two rectangles are 72 floats, or 12
        // vertices.
        auto flush = [&] {
            if (vertices.empty()) return;
            auto buffer =
                device_->create_buffer_init("Rectangle Vertices", gpu::BufferUsage::VERTEX,
                                            {reinterpret_cast<const std::uint8_t*>(vertices.data()),
                                             vertices.size() * sizeof(float)});
            pass.set_pipeline(pipeline_);
            pass.set_bind_group(0, group_);
            pass.set_vertex_buffer(0, buffer);
            pass.draw(static_cast<std::uint32_t>(vertices.size() / 6));
            vertices.clear();
        };
        // Only the innermost clip is applied, not an intersection with outer ones. With the stack
        // empty the whole target is used, so popping the last clip restores full-surface drawing.
        auto apply_clip = [&] {
            gpu::ScissorRect rect{0, 0, pass.target_width(), pass.target_height()};
            if (!clips.empty()) rect = clips.back();
            pass.set_scissor_rect(rect.x, rect.y, rect.width, rect.height);
        };
        for (const RenderCommand& command : commands) {
            if (const auto* clip = std::get_if<commands::PushClip>(&command)) {
                flush();
                clips.push_back(to_scissor(clip->x, clip->y, clip->width, clip->height, scale,
                                           pass.target_width(), pass.target_height()));
                apply_clip();
            } else if (std::holds_alternative<commands::PopClip>(command)) {
                flush();
                // A PopClip with no matching PushClip leaves the stack empty rather than failing.
                if (!clips.empty()) clips.pop_back();
                apply_clip();
            } else if (const auto* rect = std::get_if<commands::DrawRect>(&command)) {
                const Color c = rect->color;
                const float x0 = rect->x, y0 = rect->y;
                const float x1 = rect->x + rect->width, y1 = rect->y + rect->height;
                // The six corners form two triangles, (x0,y0) (x1,y0) (x0,y1) and (x1,y0) (x1,y1)
                // (x0,y1), in logical units; the DPI scale is applied only to clips.
                for (auto [x, y] :
                     {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}}) {
                    vertices.insert(vertices.end(), {x, y, c.r, c.g, c.b, c.a});
                }
            }
        }
        // Draws whatever was recorded after the last clip change.
        flush();
        pass.end();
        recorder_.clear_frame_resources();
    }

private:
    // Converts a logical clip to physical pixels, rounding outward: floor for the start, ceil for
    // the end, each clamped to 0 through the target size. For example, x 10.3 and width 5 at scale
    // 2 give x0 = floor(20.6) = 20 and x1 = ceil(30.6) = 31, so the width is 11. NaN or negative
    // edges become 0, and max keeps the width from going negative.
    static gpu::ScissorRect to_scissor(float x, float y, float width, float height, float scale,
                                       std::uint32_t max_width, std::uint32_t max_height) {
        auto clamp = [](float v, std::uint32_t max) {
            if (!std::isfinite(v) || v < 0.0f) return 0u;
            return std::min(static_cast<std::uint32_t>(v), max);
        };
        const std::uint32_t x0 = clamp(std::floor(x * scale), max_width);
        const std::uint32_t y0 = clamp(std::floor(y * scale), max_height);
        const std::uint32_t x1 = clamp(std::ceil((x + width) * scale), max_width);
        const std::uint32_t y1 = clamp(std::ceil((y + height) * scale), max_height);
        return {x0, y0, std::max(x1, x0) - x0, std::max(y1, y0) - y0};
    }

    std::shared_ptr<gpu::Device> device_;
    ImmediateRenderer recorder_;
    std::shared_ptr<gpu::BindGroupLayout> layout_;
    std::shared_ptr<gpu::RenderPipeline> pipeline_;
    std::shared_ptr<gpu::Buffer> uniforms_;
    std::shared_ptr<gpu::BindGroup> group_;
    std::uint32_t surface_width_ = 0;
    std::uint32_t surface_height_ = 0;
    // The logical viewport used until set_logical_viewport_size is first called.
    float logical_width_ = 800.0f;
    float logical_height_ = 600.0f;
    Color clear_color_{0.1f, 0.1f, 0.1f, 1.0f};
};

}  // namespace

std::unique_ptr<FrameRenderer> make_basic_frame_renderer(std::shared_ptr<gpu::Device> device,
                                                         gpu::TextureFormat surface_format) {
    return std::make_unique<BasicFrameRenderer>(std::move(device), surface_format);
}

}  // namespace zelkor::canvas
