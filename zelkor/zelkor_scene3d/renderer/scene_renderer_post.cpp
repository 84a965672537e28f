/*
 * Applies the optional post effects to the main pass's colour texture and returns the view of the
 * final image. current and current_view start at color_texture_. Ambient occlusion first renders a
 * raw R8 occlusion term, then a second pass blurs it and composites it with the current colour
 * into ssao_color_, which becomes current. The accumulation blend then either seeds its texture
 * with a copy of current or alpha-blends current into it. Turning a pass off releases its
 * textures, and turning it back on rebuilds them.
 */
#include <cmath>

#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_scene3d/renderer/renderer_detail.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

// The optional screen-space passes after the main pass: ambient occlusion from the
// multisampled depth buffer, then the accumulation blend. Each builds its programs on first
// use and keeps them for the renderer's life; their textures live while the pass stays on and
// the size is unchanged.
namespace zelkor::scene3d {

using gpu::BindingType;
namespace ShaderStage = gpu::ShaderStage;
namespace TextureUsage = gpu::TextureUsage;
namespace BufferUsage = gpu::BufferUsage;

SceneRenderer::~SceneRenderer() = default;

namespace {

// Builds a pipeline with one bind-group layout, no culling and a single sample. The passes using
// it bind no vertex buffer and draw 3 vertices.
std::shared_ptr<gpu::RenderPipeline> fullscreen_pipeline(
    const gpu::Device& device, std::string label,
    const std::shared_ptr<gpu::BindGroupLayout>& layout,
    const std::shared_ptr<gpu::ShaderModule>& module, std::string vertex, std::string fragment,
    gpu::ColorTargetState target) {
    gpu::RenderPipelineDescriptor d;
    d.label = std::move(label);
    d.bind_group_layouts = {layout};
    d.module = module;
    d.vertex_entry = std::move(vertex);
    d.fragment_entry = std::move(fragment);
    d.topology = gpu::PrimitiveTopology::TriangleList;
    d.cull_mode = gpu::CullMode::None;
    d.sample_count = 1;
    d.target = target;
    return device.create_render_pipeline(d);
}

std::shared_ptr<gpu::Texture> screen_texture(const gpu::Device& device, const char* label,
                                             gpu::TextureFormat format, std::uint32_t usage,
                                             std::uint32_t width, std::uint32_t height) {
    // A zero width or height is raised to 1, so a texture is always valid.
    return device.create_texture({.label = label,
                                  .size = {std::max(width, 1u), std::max(height, 1u), 1},
                                  .format = format,
                                  .usage = usage});
}

bool same_size(const std::shared_ptr<gpu::Texture>& texture, std::uint32_t width,
               std::uint32_t height) {
    // A missing texture never matches, so the first use creates it. The comparison uses the same
    // clamping as screen_texture, so 0 by 0 matches a 1 by 1 texture.
    return texture && texture->width() == std::max(width, 1u) &&
           texture->height() == std::max(height, 1u);
}

}  // namespace

std::shared_ptr<gpu::TextureView> SceneRenderer::run_post_passes(const SceneGraph& scene,
                                                                 const gpu::Device& device,
                                                                 const Mat4& projection) {
    const SceneSettings& settings = scene.settings;
    std::shared_ptr<gpu::Texture> current = color_texture_;
    // A fresh view is taken each call; it is the image returned when no effect runs.
    std::shared_ptr<gpu::TextureView> current_view = device.create_view(color_texture_);

    if (settings.ssao_enabled) {
        if (!ssao_) {
            ssao_ = std::make_unique<SsaoResources>();
            // Both programs come from one shader module. The raw pass writes R8Unorm; the
            // composite writes the surface format.
            auto module =
                detail::load_program(device, "scene3d_ssao_shader", "shaders/scene3d_ssao.glsl");
            ssao_->layout = device.create_bind_group_layout(
                {"scene3d_ssao_layout",
                 {{0, ShaderStage::FRAGMENT, BindingType::UniformBuffer},
                  {1, ShaderStage::FRAGMENT, BindingType::Texture}}});
            ssao_->blur_layout = device.create_bind_group_layout(
                {"scene3d_ssao_blur_composite_layout",
                 {{0, ShaderStage::FRAGMENT, BindingType::Texture},
                  {1, ShaderStage::FRAGMENT, BindingType::Texture},
                  {2, ShaderStage::FRAGMENT, BindingType::Texture},
                  {3, ShaderStage::FRAGMENT, BindingType::UniformBuffer}}});
            ssao_->pipeline = fullscreen_pipeline(
                device, "scene3d_ssao_pipeline", ssao_->layout, module, "vs_fullscreen", "fs_ssao",
                gpu::ColorTargetState{gpu::TextureFormat::R8Unorm});
            ssao_->blur_pipeline = fullscreen_pipeline(
                device, "scene3d_ssao_blur_composite_pipeline", ssao_->blur_layout, module,
                "vs_fullscreen", "fs_ssao_blur_composite", gpu::ColorTargetState{surface_format_});
            ssao_->uniforms = device.create_buffer({"scene3d_ssao_uniforms", sizeof(SsaoUniforms),
                                                    BufferUsage::UNIFORM | BufferUsage::COPY_DST});
            ssao_->blur_uniforms = device.create_buffer(
                {"scene3d_ssao_blur_composite_uniforms", sizeof(BlurCompositeUniforms),
                 BufferUsage::UNIFORM | BufferUsage::COPY_DST});
        }
        // Both textures are rebuilt whenever the renderer's size changes.
        if (!same_size(ssao_raw_, width_, height_)) {
            ssao_raw_ = screen_texture(
                device, "scene3d_ssao_raw", gpu::TextureFormat::R8Unorm,
                TextureUsage::RENDER_ATTACHMENT | TextureUsage::TEXTURE_BINDING, width_, height_);
        }
        if (!same_size(ssao_color_, width_, height_)) {
            ssao_color_ = screen_texture(device, "scene3d_ssao_color", surface_format_,
                                         TextureUsage::COPY_SRC | TextureUsage::TEXTURE_BINDING |
                                             TextureUsage::RENDER_ATTACHMENT,
                                         width_, height_);
        }
        auto raw_view = device.create_view(ssao_raw_);
        auto color_view = device.create_view(ssao_color_);

        SsaoUniforms uniforms;
        // A singular projection falls back to identity rather than failing.
        uniforms.inverse_projection = Mat4::inverse(projection).value_or(Mat4::identity());
        uniforms.projection = projection;
        uniforms.viewport_width = static_cast<float>(width_);
        uniforms.viewport_height = static_cast<float>(height_);
        uniforms.radius = settings.ssao_radius;
        uniforms.bias = settings.ssao_bias;
        uniforms.intensity = settings.ssao_intensity;
        device.queue().write_buffer(*ssao_->uniforms, 0, detail::bytes_of(uniforms));
        BlurCompositeUniforms blur;
        blur.intensity = settings.ssao_intensity;
        device.queue().write_buffer(*ssao_->blur_uniforms, 0, detail::bytes_of(blur));

        // The depth bound here is the multisampled one, which only a full main pass stores.
        auto group = device.create_bind_group(
            {"scene3d_ssao_bg",
             ssao_->layout,
             {{0, gpu::BufferBinding{ssao_->uniforms}}, {1, msaa_depth_.view}}});
        auto encoder = device.create_command_encoder("scene3d_ssao_pass");
        {
            // The raw target is cleared to 1 before the pass writes it.
            auto pass = encoder.begin_render_pass(
                {"scene3d_ssao_compute",
                 gpu::RenderPassColorAttachment{
                     raw_view, nullptr, gpu::LoadOp::Clear, {1, 1, 1, 1}, gpu::StoreOp::Store},
                 std::nullopt});
            pass.set_pipeline(ssao_->pipeline);
            pass.set_bind_group(0, group);
            pass.draw(3);
        }
        // The composite reads the raw term, the depth and the current colour. It is recorded in
        // the same encoder after the raw pass, so it reads that pass's output.
        auto blur_group =
            device.create_bind_group({"scene3d_ssao_blur_composite_bg",
                                      ssao_->blur_layout,
                                      {{0, raw_view},
                                       {1, msaa_depth_.view},
                                       {2, current_view},
                                       {3, gpu::BufferBinding{ssao_->blur_uniforms}}}});
        {
            auto pass = encoder.begin_render_pass(
                {"scene3d_ssao_blur_composite",
                 gpu::RenderPassColorAttachment{
                     color_view, nullptr, gpu::LoadOp::Clear, {0, 0, 0, 1}, gpu::StoreOp::Store},
                 std::nullopt});
            pass.set_pipeline(ssao_->blur_pipeline);
            pass.set_bind_group(0, blur_group);
            pass.draw(3);
        }
        device.queue().submit(encoder);
        // Later stages read the composited image instead of color_texture_.
        current = ssao_color_;
        current_view = color_view;
        stats_.ssao_pass = true;
        notify(ScenePass::Occlusion);
    } else {
        // Disabling occlusion releases its textures; its programs and buffers stay.
        ssao_raw_.reset();
        ssao_color_.reset();
    }

    const float strength = settings.motion_blur_strength;
    // A zero, negative or NaN strength turns the blend off.
    if (!(strength > 0.0f)) {
        // Dropping the texture makes the next enabled frame start a new trail from a copy.
        accumulation_.reset();
        return current_view;
    }
    if (!blend_) {
        blend_ = std::make_unique<BlendResources>();
        auto module =
            detail::load_program(device, "scene3d_blend_shader", "shaders/scene3d_blend.glsl");
        blend_->layout = device.create_bind_group_layout(
            {"scene3d_blend_layout",
             {{0, ShaderStage::FRAGMENT, BindingType::UniformBuffer},
              {1, ShaderStage::FRAGMENT, BindingType::Texture},
              {2, ShaderStage::FRAGMENT, BindingType::Sampler}}});
        blend_->pipeline = fullscreen_pipeline(
            device, "scene3d_blend_pipeline", blend_->layout, module, "vs_blend", "fs_blend",
            gpu::ColorTargetState{surface_format_, gpu::BlendState::alpha_blending()});
        blend_->sampler = device.create_sampler({.label = "scene3d_blend_sampler",
                                                 .mag_filter = gpu::FilterMode::Linear,
                                                 .min_filter = gpu::FilterMode::Linear,
                                                 .mipmap_filter = gpu::FilterMode::Nearest});
        blend_->uniforms = device.create_buffer({"scene3d_blend_uniforms", sizeof(BlendUniforms),
                                                 BufferUsage::UNIFORM | BufferUsage::COPY_DST});
    }
    if (!accumulation_) {
        // The trail starts from an exact copy of the current image: nothing to blend with yet.
        accumulation_ =
            screen_texture(device, "scene3d_accum", surface_format_,
                           TextureUsage::COPY_SRC | TextureUsage::COPY_DST |
                               TextureUsage::TEXTURE_BINDING | TextureUsage::RENDER_ATTACHMENT,
                           width_, height_);
        auto encoder = device.create_command_encoder("scene3d_accum_init");
        // The first frame copies the image unchanged and returns it without blending.
        encoder.copy_texture_to_texture(*current, {}, *accumulation_, {},
                                        {std::max(width_, 1u), std::max(height_, 1u), 1});
        device.queue().submit(encoder);
        stats_.accumulation_pass = true;
        notify(ScenePass::Accumulation);
        return device.create_view(accumulation_);
    }
    BlendUniforms uniforms;
    // For example, a strength of 0.8 gives a weight of 0.2. Any strength of 0.99 or more gives
    // 0.01, so the weight never reaches zero.
    uniforms.blend_weight = 1.0f - std::min(0.99f, strength);
    device.queue().write_buffer(*blend_->uniforms, 0, detail::bytes_of(uniforms));
    auto group = device.create_bind_group(
        {"scene3d_blend_bg",
         blend_->layout,
         {{0, gpu::BufferBinding{blend_->uniforms}}, {1, current_view}, {2, blend_->sampler}}});
    auto accumulation_view = device.create_view(accumulation_);
    auto encoder = device.create_command_encoder("scene3d_blend_pass");
    {
        // Load keeps the previous accumulation, and the pipeline's alpha blending mixes the
        // current image over it.
        auto pass = encoder.begin_render_pass(
            {"scene3d_accum_blend",
             gpu::RenderPassColorAttachment{
                 accumulation_view, nullptr, gpu::LoadOp::Load, {}, gpu::StoreOp::Store},
             std::nullopt});
        pass.set_pipeline(blend_->pipeline);
        pass.set_bind_group(0, group);
        pass.draw(3);
    }
    device.queue().submit(encoder);
    stats_.accumulation_pass = true;
    notify(ScenePass::Accumulation);
    return accumulation_view;
}

}  // namespace zelkor::scene3d
