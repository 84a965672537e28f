#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/draw/msaa_level.h"
#include "zelkor/zelkor_canvas/draw/rotated_text_key.h"
#include "zelkor/zelkor_canvas/draw_gpu/clip_math.h"
#include "zelkor/zelkor_canvas/draw_gpu/frame_damage.h"
#include "zelkor/zelkor_canvas/draw_gpu/icon_atlas.h"
#include "zelkor/zelkor_canvas/draw_gpu/layer_partition.h"
#include "zelkor/zelkor_canvas/draw_gpu/stream_buffer.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

// The 2D renderer's GPU back end: it owns the pipelines, the multisampled target, the glass
// backdrop, the icon and rotated-text textures and the glyph atlas, and plays recorded layers
// into render passes. Recording is the base class's; views only ever see ImmediateRenderer.
//
// Units: commands are in logical pixels; the surface, scissors and glyphs in physical pixels;
// the DPI scale (physical per logical) is applied only here, when a layer is executed.
//
// ---- Sections of gpu_renderer.cpp ----
// Set-up and pipelines; Frame and passes; Layer execution; Glass backdrop; Rotated text.
namespace zelkor::canvas {

class GlyphAtlas;

// Draw counters of the frame statistics: only image, rotated-text, glass and texture-view
// draws count in `draw_calls`; `gpu_draws` counts every draw issued to the GPU (shape batches
// and the layers' text included), which is what a frame's cost follows.
struct DrawCounters {
    std::uint64_t draw_calls = 0;
    std::uint64_t vertex_count = 0;
    std::uint64_t gpu_draws = 0;
};

// How a layer's shapes reach the GPU. Batched gathers the shapes between two scissor
// changes, texture draws or glass panels into instanced draws, one per run of a kind (see
// BatchKind); a shape joins an earlier run of its kind when it touches no pixel of the shapes
// drawn since, so interleaved kinds that do not overlap still share draws. PerCommand issues
// one draw per command. Both give the same pixels; PerCommand stays as a reference and a
// debugging aid.
enum class DrawBatching : std::uint8_t { Batched, PerCommand };

// Whether a frame redraws only what changed since the frame drawn last into the same surface
// (see GpuRenderer::render_frame), or always all of it. Both give the same pixels; Whole stays
// as a reference and for measuring what a whole frame costs.
enum class FrameRedraw : std::uint8_t { Changes, Whole };

// The kinds of shape a batch holds, each drawn by a program of its own, so that the rasteriser
// runs only that kind's maths for a fragment: flat rectangles, lines and quads; rounded
// rectangles with border and shadow; icons from one atlas page. Text is drawn after a layer's
// shapes by the glyph program.
enum class BatchKind : std::uint8_t { Flat, Rounded, Icon };
inline constexpr std::size_t BATCH_KIND_COUNT = 3;

class GpuRenderer : public ImmediateRenderer {
public:
    GpuRenderer(std::shared_ptr<gpu::Device> device, gpu::TextureFormat surface_format);
    ~GpuRenderer() override;

    // ---- Frame ----
    // Opens the frame's clearing pass on the surface view (through the multisampled target
    // when the level is not Off). The caller ends it at once.
    gpu::RenderPass begin_frame(gpu::CommandEncoder& encoder,
                                const std::shared_ptr<gpu::TextureView>& surface_view);
    // A pass for one layer: the same attachments as begin_frame, loading and storing.
    gpu::RenderPass begin_layer_pass(gpu::CommandEncoder& encoder,
                                     const std::shared_ptr<gpu::TextureView>& surface_view);
    // Takes the frame command list and splits it into layers.
    std::vector<CommandLayer> partition_commands_by_layer();
    // Plays one layer into an open pass: shapes in command order, then the layer's text.
    void execute_layer(gpu::RenderPass& pass, CommandLayer layer);
    // Copies the frame so far and blurs it; glass panels of the next pass sample the result.
    void capture_and_blur_backdrop(gpu::CommandEncoder& encoder, const gpu::Texture& source,
                                   float blur_radius);
    // The whole frame as the frame driver runs it: empty scissor stack, partition, one pass
    // per non-empty layer (with a backdrop capture before glass layers after the first), the
    // first of them clearing, then clear_frame_resources and trim_atlas; a frame with nothing
    // to draw clears in a pass of its own. A multisampled frame is resolved into the surface
    // once, by the pass before a backdrop capture and by the last.
    // When the surface still holds the frame this renderer drew last, with the same settings,
    // only the part that the differences between the two frames reach is redrawn (every pass
    // limited to it), and nothing when they are the same; the pixels are those of a whole
    // redraw (see frame_damage.h).
    void render_frame(gpu::CommandEncoder& encoder, const std::shared_ptr<gpu::Texture>& surface);
    // The part of the surface the last render_frame redrew: none for the whole surface, an
    // empty rectangle when nothing changed.
    const std::optional<gpu::ScissorRect>& last_redrawn_area() const { return redrawn_area_; }
    void clear_frame_resources() override;
    // Marks the end of a frame for the glyph atlas: glyphs not used since may be evicted.
    void trim_atlas();

    // ---- Settings ----
    // Switching levels at run time is supported: the multisampled target follows the level and
    // pipelines are kept per sample count, chosen by the pass a layer is played into. X8 is
    // clamped to what the device allows.
    void set_msaa_level(MsaaLevel level);
    MsaaLevel msaa_level() const { return msaa_level_; }
    // The samples actually used for the level on this device.
    std::uint32_t sample_count() const;
    void recreate_msaa_texture();
    void update_surface_size(std::uint32_t width, std::uint32_t height);
    std::uint32_t surface_width() const { return surface_width_; }
    std::uint32_t surface_height() const { return surface_height_; }
    void set_dpi_scale(float scale) override;
    void set_clear_color(Color color) { clear_color_ = color; }
    void set_draw_batching(DrawBatching batching) { batching_ = batching; }
    void set_frame_redraw(FrameRedraw redraw) { frame_redraw_ = redraw; }
    DrawBatching draw_batching() const { return batching_; }
    // The logical size that shape positions map against.
    void set_logical_viewport_size(float width, float height);
    void clear_scissor_stack() { scissor_stack_.clear(); }
    const std::vector<gpu::ScissorRect>& scissor_stack() const { return scissor_stack_; }

    void ensure_texture_pipeline();
    void ensure_glass_pipeline();

    // ---- Rotated text ----
    struct RotatedTexture {
        std::shared_ptr<gpu::BindGroup> bind_group;
        std::uint32_t width = 0;   // physical pixels
        std::uint32_t height = 0;  // physical pixels
    };
    std::optional<RotatedTexture> get_or_create_rotated_text_texture(
        const std::string& text, float font_size, float line_height, std::uint8_t weight_step,
        std::uint8_t font_style, const std::string& family, Color color, TextRotation rotation);

    // ---- Introspection ----
    const std::shared_ptr<gpu::Device>& device() const { return device_; }
    gpu::TextureFormat surface_format() const { return surface_format_; }
    const DrawCounters& draw_counters() const { return counters_; }
    void reset_draw_counters() { counters_ = {}; }
    std::size_t icon_texture_count() const { return icon_slots_.size(); }
    std::size_t rotated_text_texture_count() const { return rotated_text_.size(); }
    bool has_backdrop() const { return backdrop_bind_group_ != nullptr; }
    bool msaa_texture_exists() const { return msaa_view_ != nullptr; }
    const std::shared_ptr<gpu::Texture>& msaa_texture() const { return msaa_texture_; }
    const GlyphAtlas& glyph_atlas() const { return *atlas_; }

private:
    struct Pipelines {
        std::shared_ptr<gpu::RenderPipeline> rectangle;
        std::shared_ptr<gpu::RenderPipeline> shadow;
        std::shared_ptr<gpu::RenderPipeline> texture;
        // Icons come premultiplied from the rasteriser and are blended as such.
        std::shared_ptr<gpu::RenderPipeline> premultiplied_texture;
        std::shared_ptr<gpu::RenderPipeline> glass;
        std::shared_ptr<gpu::RenderPipeline> glyph;
        // By BatchKind.
        std::array<std::shared_ptr<gpu::RenderPipeline>, BATCH_KIND_COUNT> batch;
    };
    struct RotatedEntry {
        std::shared_ptr<gpu::Texture> texture;
        std::shared_ptr<gpu::BindGroup> bind_group;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    // What one layer's execution keeps: its two transform bind groups and its text.
    struct LayerState;

    // The pipelines for passes of this many samples, made on first use.
    Pipelines& pipelines(std::uint32_t samples);
    // The rectangle and shadow programs of one draw per command.
    void ensure_per_command_pipelines(std::uint32_t samples);
    void ensure_texture_pipeline(std::uint32_t samples);
    void ensure_glass_pipeline(std::uint32_t samples);
    std::shared_ptr<gpu::RenderPipeline> make_pipeline(
        const char* label, const std::shared_ptr<gpu::ShaderModule>& module,
        std::vector<std::shared_ptr<gpu::BindGroupLayout>> layouts,
        std::vector<gpu::VertexBufferLayout> buffers, gpu::PrimitiveTopology topology,
        std::optional<gpu::BlendState> blend, std::uint32_t samples,
        gpu::TextureFormat format) const;
    // The program in the asset `path`, with the shared functions of `prelude` in front.
    std::shared_ptr<gpu::ShaderModule> shader(const char* label, const char* path,
                                              const char* prelude = nullptr) const;
    // The frame's streams start empty and the multisampled target exists.
    void start_frame();
    // What a pass does with the multisampled target when it ends: keep it unresolved for a
    // later pass of the frame, resolve it into the surface and keep it (more layers follow a
    // backdrop capture), or resolve it and let the driver drop it (the frame is done and the
    // next one clears it).
    enum class MsaaEnd : std::uint8_t { Keep, Resolve, ResolveAndDiscard };
    gpu::RenderPassDescriptor pass_descriptor(const std::shared_ptr<gpu::TextureView>& surface_view,
                                              gpu::LoadOp load,
                                              MsaaEnd end = MsaaEnd::Resolve) const;
    // What render_frame must redraw of `commands` on `surface`: none for all of it, an empty
    // rectangle for nothing (see DrawnFrame).
    std::optional<gpu::ScissorRect> area_to_redraw(const std::vector<RenderCommand>& commands,
                                                   std::span<const std::uint64_t> views,
                                                   const gpu::Texture& surface) const;
    std::shared_ptr<gpu::BindGroup> transform_group(float width, float height);
    std::shared_ptr<gpu::BindGroup> texture_group(
        const char* label, const std::shared_ptr<gpu::TextureView>& view,
        const std::shared_ptr<gpu::Sampler>& sampler) const;

    void push_clip(gpu::RenderPass& pass, LayerState& state, float x, float y, float width,
                   float height);
    void pop_scissor(gpu::RenderPass& pass);
    void draw_colored(gpu::RenderPass& pass, LayerState& state, std::span<const float> vertices);
    // A textured quad; the texture rectangle is (u, v, width, height) in texture coordinates.
    void draw_textured(gpu::RenderPass& pass, const std::shared_ptr<gpu::RenderPipeline>& pipeline,
                       const std::shared_ptr<gpu::BindGroup>& transform,
                       const std::shared_ptr<gpu::BindGroup>& texture, float x, float y,
                       float width, float height, const std::array<float, 4>& uv = {0, 0, 1, 1});
    void execute_rounded_rect(gpu::RenderPass& pass, LayerState& state,
                              const commands::DrawRoundedRect& command);
    void execute_svg_icon(gpu::RenderPass& pass, LayerState& state,
                          const commands::DrawSvgIcon& command);
    // The icon's place in the atlas, rasterising it on a miss; none when it cannot be drawn
    // (the error is logged).
    const IconSlot* icon_slot(const commands::DrawSvgIcon& command);
    const std::shared_ptr<gpu::BindGroup>& icon_page_group(std::uint32_t page);
    // Adds a shape to one of the layer's open batches; false for commands that are not batched.
    bool batch_command(LayerState& state, const RenderCommand& command);
    // Draws the open batches in order, one instanced draw each.
    void flush_batches(gpu::RenderPass& pass, LayerState& state);
    void count_gpu_draw();
    void execute_image(gpu::RenderPass& pass, LayerState& state,
                       const commands::DrawImage& command);
    void execute_glass(gpu::RenderPass& pass, LayerState& state,
                       const commands::DrawGlassRect& command);
    void execute_rotated_text(gpu::RenderPass& pass, LayerState& state,
                              const commands::RotatedText& command);
    // Counts an image, rotated-text, glass or texture-view draw here and in the frame
    // statistics.
    void count_draw(std::uint32_t vertices);
    void add_text(LayerState& state, const RenderCommand& command);
    void draw_layer_text(gpu::RenderPass& pass, LayerState& state);

    std::shared_ptr<gpu::Device> device_;
    gpu::TextureFormat surface_format_;

    std::shared_ptr<gpu::BindGroupLayout> transform_layout_;
    std::shared_ptr<gpu::BindGroupLayout> shadow_layout_;
    std::shared_ptr<gpu::BindGroupLayout> texture_layout_;
    std::shared_ptr<gpu::BindGroupLayout> glass_uniforms_layout_;
    std::shared_ptr<gpu::BindGroupLayout> glass_backdrop_layout_;
    std::shared_ptr<gpu::BindGroupLayout> blur_layout_;
    std::shared_ptr<gpu::ShaderModule> rectangle_module_;
    std::shared_ptr<gpu::ShaderModule> shadow_module_;
    std::shared_ptr<gpu::ShaderModule> texture_module_;
    std::shared_ptr<gpu::ShaderModule> glass_module_;
    std::shared_ptr<gpu::ShaderModule> blur_module_;
    std::shared_ptr<gpu::ShaderModule> glyph_module_;
    std::array<std::shared_ptr<gpu::ShaderModule>, BATCH_KIND_COUNT> batch_modules_;
    std::map<std::uint32_t, Pipelines> pipelines_;  // by sample count
    std::shared_ptr<gpu::RenderPipeline> blur_pipeline_;
    std::shared_ptr<gpu::Sampler> icon_sampler_;
    std::shared_ptr<gpu::Sampler> glass_sampler_;
    std::shared_ptr<gpu::Sampler> glyph_sampler_;

    std::shared_ptr<gpu::Texture> msaa_texture_;
    std::shared_ptr<gpu::TextureView> msaa_view_;
    std::uint32_t surface_width_ = 800;
    std::uint32_t surface_height_ = 600;
    float logical_width_ = 800.0f;
    float logical_height_ = 600.0f;
    Color clear_color_{0.0f, 0.0f, 0.0f, 1.0f};
    MsaaLevel msaa_level_ = MsaaLevel::X4;
    std::vector<gpu::ScissorRect> scissor_stack_;

    DrawBatching batching_ = DrawBatching::Batched;
    std::unique_ptr<IconAtlas> icon_atlas_;
    std::map<std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint32_t>, IconSlot>
        icon_slots_;
    std::vector<std::shared_ptr<gpu::BindGroup>> icon_page_groups_;
    std::unordered_map<RotatedTextKey, RotatedEntry, RotatedTextKeyHash> rotated_text_;

    // Glass backdrop: full-size pair, half-size pair, and what glass panels sample.
    std::shared_ptr<gpu::Texture> glass_a_;
    std::shared_ptr<gpu::Texture> glass_b_;
    std::shared_ptr<gpu::Texture> glass_a_half_;
    std::shared_ptr<gpu::Texture> glass_b_half_;
    std::shared_ptr<gpu::BindGroup> backdrop_bind_group_;

    std::unique_ptr<GlyphAtlas> atlas_;
    // Runs re-shaped at a zoom, by run id and zoom step (zoom × 20, rounded).
    std::map<std::pair<std::uint64_t, std::int32_t>, std::shared_ptr<const ShapedBuffer>>
        zoomed_buffers_;
    StreamBuffer vertices_;
    StreamBuffer uniforms_;
    DrawCounters counters_;

    // The frame render_frame drew last, and what it was drawn with: a frame that finds the
    // surface as that frame left it (the same content version) and the same settings redraws
    // only what changed.
    struct FrameSettings {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        float logical_width = 0.0f;
        float logical_height = 0.0f;
        float dpi_scale = 0.0f;
        std::uint32_t samples = 0;
        Color clear_color;
        friend bool operator==(const FrameSettings&, const FrameSettings&) = default;
    };
    FrameSettings frame_settings() const;
    struct DrawnFrame {
        std::vector<RenderCommand> commands;
        std::vector<std::uint64_t> views;  // content versions of the frame's texture views
        std::uint64_t surface_version = 0;
        FrameSettings settings;
    };
    FrameRedraw frame_redraw_ = FrameRedraw::Changes;
    std::optional<DrawnFrame> drawn_;
    std::optional<gpu::ScissorRect> redrawn_area_;
};

}  // namespace zelkor::canvas
