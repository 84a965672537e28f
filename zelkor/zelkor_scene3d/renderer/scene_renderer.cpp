#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_scene3d/renderer/renderer_detail.h"

// ---- Sections ----
// Profiles: detection and the environment's choice
// Set-up: layouts, pipelines, samplers, defaults, targets
// Resize
// Resources: scene textures, material bind groups, bones, cube maps, environment, meshes
namespace zelkor::scene3d {

using gpu::BindingType;
namespace ShaderStage = gpu::ShaderStage;
namespace TextureUsage = gpu::TextureUsage;
namespace BufferUsage = gpu::BufferUsage;

namespace {

// Multisample count of the Full image's colour and depth targets and of its pipelines; Reduced
// images and shadow pipelines draw with one sample.
constexpr std::uint32_t SAMPLES = 4;

// Full gives SAMPLES (4); any other image kind gives 1.
std::uint32_t samples_of(SceneImage image) {
    return image == SceneImage::Full ? SAMPLES : 1;
}

// The enum's underlying value selects the entry for an image kind in per-image arrays such as
// modules_ and pipelines_.
std::size_t index_of(SceneImage image) {
    return static_cast<std::size_t>(image);
}

// Each byte goes through unsigned char so std::tolower never receives a negative value for bytes
// above 127.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// 64-byte stride with locations 0 to 4: three floats at 0, three at 12, two at 24, four at 32 and
// four at 48, which fill the stride exactly.
gpu::VertexBufferLayout mesh_layout() {
    return {64,
            gpu::VertexStepMode::Vertex,
            {{gpu::VertexFormat::Float32x3, 0, 0},
             {gpu::VertexFormat::Float32x3, 12, 1},
             {gpu::VertexFormat::Float32x2, 24, 2},
             {gpu::VertexFormat::Float32x4, 32, 3},
             {gpu::VertexFormat::Float32x4, 48, 4}}};
}

// The first 64 bytes keep the mesh layout. Four unsigned integers at 64 (location 5) and four
// floats at 80 (location 6) are appended, for a 96-byte stride.
gpu::VertexBufferLayout skinned_layout() {
    auto layout = mesh_layout();
    layout.array_stride = 96;
    layout.attributes.push_back({gpu::VertexFormat::Uint32x4, 64, 5});
    layout.attributes.push_back({gpu::VertexFormat::Float32x4, 80, 6});
    return layout;
}

// 28 bytes per line vertex: three floats at 0 (location 0), then four floats at 12 (location 1).
gpu::VertexBufferLayout line_layout() {
    return {28,
            gpu::VertexStepMode::Vertex,
            {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x4, 12, 1}}};
}

// Reads only the first three floats (location 0) with the 64-byte mesh stride, so shadow draws can
// use a mesh vertex buffer as it is.
gpu::VertexBufferLayout shadow_layout() {
    return {64, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x3, 0, 0}}};
}

// Uses the skinned stride and the same offsets for locations 0, 5 and 6 as skinned_layout,
// skipping bytes 12 to 63, so skinned vertex buffers feed shadow draws unchanged.
gpu::VertexBufferLayout skinned_shadow_layout() {
    return {96,
            gpu::VertexStepMode::Vertex,
            {{gpu::VertexFormat::Float32x3, 0, 0},
             {gpu::VertexFormat::Uint32x4, 64, 5},
             {gpu::VertexFormat::Float32x4, 80, 6}}};
}

// What differs between pipeline slots; build_pipeline fixes every other part of the descriptor.
struct PipelineSpec {
    const char* label;
    std::vector<std::shared_ptr<gpu::BindGroupLayout>> layouts;
    const char* vertex;
    const char* fragment;  // empty: depth only
    gpu::VertexBufferLayout buffer;
    gpu::PrimitiveTopology topology;
    gpu::CullMode cull;
    bool depth_write;
    std::uint32_t samples;
};

// Takes the spec by value so its layouts and vertex layout can be moved into the descriptor. Front
// faces are counter-clockwise, and depth is always Depth32Float with a Less compare.
std::shared_ptr<gpu::RenderPipeline> build_pipeline(
    const gpu::Device& device, const std::shared_ptr<gpu::ShaderModule>& module,
    gpu::TextureFormat surface_format, PipelineSpec spec) {
    gpu::RenderPipelineDescriptor d;
    d.label = spec.label;
    d.bind_group_layouts = std::move(spec.layouts);
    d.module = module;
    d.vertex_entry = spec.vertex;
    d.fragment_entry = spec.fragment;
    d.buffers = {std::move(spec.buffer)};
    d.topology = spec.topology;
    d.front_face = gpu::FrontFace::Ccw;
    d.cull_mode = spec.cull;
    // This format has to match every depth attachment these pipelines draw into: the shadow map,
    // the multisampled depth and the single-sample depth are all Depth32Float.
    d.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, spec.depth_write,
                                             gpu::CompareFunction::Less};
    d.sample_count = spec.samples;
    // Tests the first character, so an empty fragment entry ("") leaves the pipeline with no
    // colour target. This matches depth-only shadow passes. Non-empty entries get an alpha-blended
    // target in the surface format.
    if (*spec.fragment) {
        d.target = gpu::ColorTargetState{surface_format, gpu::BlendState::alpha_blending()};
    }
    return device.create_render_pipeline(d);
}

}  // namespace

namespace detail {

// Views `size` bytes starting at `data` without copying, so the span is only usable while the
// object it points into lives.
std::span<const std::uint8_t> bytes_of_span(const void* data, std::size_t size) {
    return {static_cast<const std::uint8_t*>(data), size};
}

// Pairs a new texture with a default view of it.
GpuTarget make_texture(const gpu::Device& device, gpu::TextureDescriptor descriptor) {
    auto texture = device.create_texture(descriptor);
    return {texture, device.create_view(texture)};
}

// The texture is copy destination and shader-bound only, so it can be filled here but never drawn
// into.
GpuTarget create_1x1_texture(const gpu::Device& device, std::string label,
                             std::array<std::uint8_t, 4> texel, gpu::TextureFormat format) {
    auto target =
        make_texture(device, {.label = std::move(label),
                              .size = {1, 1, 1},
                              .format = format,
                              .usage = TextureUsage::COPY_DST | TextureUsage::TEXTURE_BINDING});
    // Four bytes written to mip 0 at the origin, with a row pitch of 4.
    device.queue().write_texture(*target.texture, 0, {}, texel, 4, {1, 1, 1});
    return target;
}

// `text` starts with the defines; the asset's text is appended after the optional line reset.
std::shared_ptr<gpu::ShaderModule> load_program(const gpu::Device& device, std::string label,
                                                std::string_view asset, std::string_view defines) {
    std::string text(defines);
    // Compile errors keep naming the file's own lines.
    if (!defines.empty()) text += "#line 1\n";
    text += assets::as_text(assets::require(asset));
    return device.create_shader_module(std::move(label), std::move(text));
}

}  // namespace detail

// ---- Profiles ----

RenderProfile detect_render_profile(std::string_view gl_renderer) {
    // Case-insensitive substring test: "LLVMpipe (LLVM 15)" matches "llvmpipe" and gives Software.
    // A name matching none of the three words, including an empty one, gives Full.
    const std::string name = lowercase(gl_renderer);
    for (const char* software : {"llvmpipe", "softpipe", "software"}) {
        if (name.find(software) != std::string::npos) return RenderProfile::Software;
    }
    return RenderProfile::Full;
}

// Accepts only "full" or "software" in any letter case; anything else, including the empty string,
// gives no profile.
std::optional<RenderProfile> parse_render_profile(std::string_view text) {
    const std::string name = lowercase(text);
    if (name == "full") return RenderProfile::Full;
    if (name == "software") return RenderProfile::Software;
    return std::nullopt;
}

// An unset or empty variable keeps the detected profile, and a valid value overrides it. For
// example, "FULL" on a software renderer gives Full. An unknown value logs a warning and falls
// back to the detected profile.
RenderProfile choose_render_profile(std::string_view gl_renderer) {
    const RenderProfile detected = detect_render_profile(gl_renderer);
    const char* chosen = std::getenv(RENDER_PROFILE_VARIABLE);
    if (chosen == nullptr || *chosen == '\0') return detected;
    if (auto profile = parse_render_profile(chosen)) return *profile;
    log::warn("{}='{}' is neither 'full' nor 'software'; using the {} profile detected for '{}'",
              RENDER_PROFILE_VARIABLE, chosen,
              detected == RenderProfile::Full ? "full" : "software", gl_renderer);
    return detected;
}

// ---- Set-up ----

SceneRenderer::SceneRenderer(const gpu::Device& device, gpu::TextureFormat surface_format,
                             std::uint32_t width, std::uint32_t height)
    : SceneRenderer(device, surface_format, width, height,
                    choose_render_profile(device.info().renderer)) {}

// This overload is what the device-info constructor forwards to, so tests or callers can force a
// profile.
SceneRenderer::SceneRenderer(const gpu::Device& device, gpu::TextureFormat surface_format,
                             std::uint32_t width, std::uint32_t height, RenderProfile profile)
    : surface_format_(surface_format), profile_(profile) {
    // Each program is compiled when the first pipeline that uses it is made: a renderer that
    // never draws a reduced image never compiles the 16-point programs.
    for (const SceneImage image : {SceneImage::Full, SceneImage::Reduced}) {
        // The soft-shadow point count is fixed per program at compile time: 64 for Full images, 16
        // for Reduced ones.
        const std::string points = image == SceneImage::Full ? "#define SOFT_SHADOW_POINTS 64\n"
                                                             : "#define SOFT_SHADOW_POINTS 16\n";
        // Each image kind gets two modules, stored at the same index: the full program, and one
        // with BASE_COLOR_TEXTURE_ONLY defined that make_pipeline uses for slots from
        // BASE_COLOR_ONLY_PIPELINES on.
        modules_[index_of(image)] =
            detail::load_program(device, "scene3d_shader", "shaders/scene3d.glsl", points);
        base_color_only_modules_[index_of(image)] =
            detail::load_program(device, "scene3d_base_color_only_shader", "shaders/scene3d.glsl",
                                 points + "#define BASE_COLOR_TEXTURE_ONLY 1\n");
    }

    // Group 0 holds one uniform buffer seen by both stages; it is the only group the shadow
    // pipeline declares.
    uniforms_layout_ = device.create_bind_group_layout(
        {"scene3d_uniforms_layout",
         {{0, ShaderStage::VERTEX | ShaderStage::FRAGMENT, BindingType::UniformBuffer}}});
    // Group 1: bindings 0 to 4 are the five material textures, in the order default_textures_ and
    // resolve_material_bind_group use, and binding 5 is the sampler.
    texture_layout_ =
        device.create_bind_group_layout({"scene3d_texture_layout",
                                         {{0, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {1, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {2, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {3, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {4, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {5, ShaderStage::FRAGMENT, BindingType::Sampler}}});
    // Group 2: shadow map (0) with its comparison sampler (1) and configuration buffer (2), three
    // environment textures (3 to 5) and their sampler (6), in the order dummy_shadow_group_ fills
    // them.
    shadow_ibl_layout_ =
        device.create_bind_group_layout({"scene3d_shadow_ibl_layout",
                                         {{0, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {1, ShaderStage::FRAGMENT, BindingType::Sampler},
                                          {2, ShaderStage::FRAGMENT, BindingType::UniformBuffer},
                                          {3, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {4, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {5, ShaderStage::FRAGMENT, BindingType::Texture},
                                          {6, ShaderStage::FRAGMENT, BindingType::Sampler}}});
    // Group 3, used only by skinned pipelines: a vertex-stage storage buffer of joint matrices
    // filled by create_bone_bind_group.
    bone_layout_ = device.create_bind_group_layout(
        {"scene3d_bone_layout", {{0, ShaderStage::VERTEX, BindingType::StorageBuffer}}});
    // Repeats material textures in u and v, clamps w, and filters linearly across texels and mip
    // levels.
    material_sampler_ = device.create_sampler({.label = "scene3d_sampler",
                                               .address_mode_u = gpu::AddressMode::Repeat,
                                               .address_mode_v = gpu::AddressMode::Repeat,
                                               .address_mode_w = gpu::AddressMode::ClampToEdge,
                                               .mag_filter = gpu::FilterMode::Linear,
                                               .min_filter = gpu::FilterMode::Linear,
                                               .mipmap_filter = gpu::FilterMode::Linear});
    // A comparison sampler with LessEqual, so shadow-map reads return filtered depth-test results
    // rather than raw depths.
    shadow_sampler_ = device.create_sampler({.label = "scene3d_shadow_sampler",
                                             .mag_filter = gpu::FilterMode::Linear,
                                             .min_filter = gpu::FilterMode::Linear,
                                             .mipmap_filter = gpu::FilterMode::Nearest,
                                             .compare = gpu::CompareFunction::LessEqual});

    // Base colour and emissive are stored as sRGB and the other three as linear bytes, matching
    // the sRGB flag that resolve_material_bind_group passes for the same slots.
    const auto srgb = gpu::TextureFormat::Rgba8UnormSrgb;
    const auto unorm = gpu::TextureFormat::Rgba8Unorm;
    // Index order (base colour, normal, metallic-roughness, occlusion, emissive) is relied on:
    // resolve_material_bind_group falls back to default_textures_[i] for slot i.
    default_textures_ = {
        detail::create_1x1_texture(device, "scene3d_default_albedo", {255, 255, 255, 255}, srgb),
        detail::create_1x1_texture(device, "scene3d_default_normal", {128, 128, 255, 255}, unorm),
        detail::create_1x1_texture(device, "scene3d_default_mr", {255, 255, 255, 255}, unorm),
        detail::create_1x1_texture(device, "scene3d_default_occlusion", {255, 255, 255, 255},
                                   unorm),
        detail::create_1x1_texture(device, "scene3d_default_emissive", {0, 0, 0, 255}, srgb),
    };
    // The same five views plus the sampler build the group handed to any draw without a material.
    std::vector<gpu::BindGroupEntry> entries;
    for (std::uint32_t i = 0; i < 5; ++i) entries.push_back({i, default_textures_[i].view});
    entries.push_back({5, material_sampler_});
    default_texture_group_ =
        device.create_bind_group({"scene3d_default_tex_bg", texture_layout_, std::move(entries)});

    // A square depth texture of SHADOW_MAP_SIZE texels that the shadow pass renders into and later
    // passes sample, so it carries both usages. It is single-sampled, matching the shadow
    // pipelines' sample count of 1.
    auto shadow = detail::make_texture(
        device, {.label = "scene3d_shadow_map",
                 .size = {SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 1},
                 .format = gpu::TextureFormat::Depth32Float,
                 .usage = TextureUsage::RENDER_ATTACHMENT | TextureUsage::TEXTURE_BINDING});
    shadow_map_ = shadow.texture;
    shadow_map_view_ = shadow.view;

    // Filters the environment textures linearly, including between mip levels, with the default
    // address modes.
    ibl_sampler_ = device.create_sampler({.label = "scene3d_ibl_sampler",
                                          .mag_filter = gpu::FilterMode::Linear,
                                          .min_filter = gpu::FilterMode::Linear,
                                          .mipmap_filter = gpu::FilterMode::Linear});
    // A 1 x 1 cube with six layers, each written separately with one opaque black texel at z =
    // layer.
    const auto default_cube = [&](const char* label) {
        auto cube = detail::make_texture(
            device, {.label = label,
                     .size = {1, 1, 6},
                     .dimension = gpu::TextureDimension::Cube,
                     .format = unorm,
                     .usage = TextureUsage::COPY_DST | TextureUsage::TEXTURE_BINDING});
        const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
        for (std::uint32_t layer = 0; layer < 6; ++layer) {
            device.queue().write_texture(*cube.texture, 0, {0, 0, layer}, black, 4, {1, 1, 1});
        }
        return cube;
    };
    // Order is irradiance, prefiltered, BRDF lookup. environment_views_ holds these until
    // upload_environment replaces them.
    default_environment_ = {
        default_cube("scene3d_default_ibl_irr"),
        default_cube("scene3d_default_ibl_pf"),
        detail::create_1x1_texture(device, "scene3d_default_ibl_brdf", {0, 0, 0, 255}, unorm),
    };
    for (std::size_t i = 0; i < 3; ++i) environment_views_[i] = default_environment_[i].view;

    // Skinned shadow draws need a group 2 while the shadow map is the pass's depth target: a
    // 1 x 1 depth texture and a disabled configuration stand in for it.
    auto dummy_depth = detail::make_texture(device, {.label = "scene3d_dummy_depth",
                                                     .size = {1, 1, 1},
                                                     .format = gpu::TextureFormat::Depth32Float,
                                                     .usage = TextureUsage::TEXTURE_BINDING});
    // Exposure 1 and every other field 0, so shadow_params.x, the enabled flag, reads as off.
    ShadowConfig disabled;
    disabled.scene_params = {1.0f, 0.0f, 0.0f, 0.0f};
    auto dummy_config =
        device.create_buffer_init("scene3d_dummy_shadow_config", BufferUsage::UNIFORM,
                                  detail::bytes_of_span(&disabled, sizeof disabled));
    // Matches shadow_ibl_layout_ binding for binding, with the 1 x 1 depth view in place of the
    // shadow map, which cannot be sampled while it is the shadow pass's depth attachment.
    dummy_shadow_group_ = device.create_bind_group({"scene3d_dummy_shadow_bg",
                                                    shadow_ibl_layout_,
                                                    {{0, dummy_depth.view},
                                                     {1, shadow_sampler_},
                                                     {2, gpu::BufferBinding{dummy_config}},
                                                     {3, default_environment_[0].view},
                                                     {4, default_environment_[1].view},
                                                     {5, default_environment_[2].view},
                                                     {6, ibl_sampler_}}});

    // Holds one 128-byte ShadowConfig and is writable by copies, so it can be refilled without
    // rebuilding its group.
    shadow_config_buffer_ = device.create_buffer({"scene3d_shadow_config_ub", sizeof(ShadowConfig),
                                                  BufferUsage::UNIFORM | BufferUsage::COPY_DST});
    // Spacing of per-draw Uniforms records in one buffer: the record size rounded up to the
    // device's offset alignment, never less than 16. With 256 it is (480 + 255) / 256 * 256 = 512;
    // with 16 it stays 480.
    const std::uint32_t alignment =
        std::max<std::uint32_t>(device.info().min_uniform_buffer_offset_alignment, 16);
    draw_uniform_stride_ =
        (static_cast<std::uint32_t>(sizeof(Uniforms)) + alignment - 1) / alignment * alignment;

    // The size targets are made by the first frame, after its shadow pass is submitted.
    width_ = width;
    height_ = height;
}

// The slot picks the pipeline spec; the image kind picks the sample count and which module set
// compiles it.
std::shared_ptr<gpu::RenderPipeline> SceneRenderer::make_pipeline(const gpu::Device& device,
                                                                  std::size_t slot,
                                                                  SceneImage image) const {
    const std::uint32_t samples = samples_of(image);
    using gpu::CullMode;
    using gpu::PrimitiveTopology;
    // Position in each list is the group index: main pipelines use groups 0 to 2, skinned ones add
    // group 3, and plain shadow draws only group 0. Skinned shadow draws use the full skinned
    // list, hence the dummy group 2.
    const std::vector main_layouts{uniforms_layout_, texture_layout_, shadow_ibl_layout_};
    const std::vector skinned_layouts{uniforms_layout_, texture_layout_, shadow_ibl_layout_,
                                      bone_layout_};
    const std::vector shadow_layouts{uniforms_layout_};
    const auto tri = PrimitiveTopology::TriangleList;
    const auto spec_for = [&]() -> PipelineSpec {
        switch (slot) {
            // Line strips and wireframe line lists share a program and vertex layout and differ
            // only in topology; neither culls, both write depth.
            case LINE_PIPELINE:
                return {"scene3d_line", main_layouts,  "vs_line",
                        "fs_line",      line_layout(), PrimitiveTopology::LineStrip,
                        CullMode::None, true,          samples};
            case WIREFRAME_PIPELINE:
                return {"scene3d_wireframe", main_layouts,  "vs_line",
                        "fs_line",           line_layout(), PrimitiveTopology::LineList,
                        CullMode::None,      true,          samples};
            // Depth only, single-sampled whatever the image, culling front faces and writing
            // depth.
            case SHADOW_PIPELINE:
                return {"scene3d_shadow",
                        shadow_layouts,
                        "vs_shadow",
                        "",
                        shadow_layout(),
                        tri,
                        CullMode::Front,
                        true,
                        1};
            // Culls front faces and leaves depth unwritten, so outline draws do not occlude later
            // geometry.
            case OUTLINE_PIPELINE:
                return {"scene3d_outline", main_layouts,  "vs_outline",
                        "fs_outline",      mesh_layout(), tri,
                        CullMode::Front,   false,         samples};
            case SKINNED_SHADOW_PIPELINE:
                return {"scene3d_shadow_skinned",
                        skinned_layouts,
                        "vs_skinned_shadow",
                        "",
                        skinned_shadow_layout(),
                        tri,
                        CullMode::Front,
                        true,
                        1};
            default: {
                // A mesh pipeline: skinned * 4 + double_sided * 2 + transparent, from
                // BASE_COLOR_ONLY_PIPELINES on for the base-colour-only program.
                static constexpr std::array<const char*, 8> LABELS{
                    "scene3d_mesh_opaque",
                    "scene3d_mesh_transparent",
                    "scene3d_mesh_double_sided_opaque",
                    "scene3d_mesh_double_sided_transparent",
                    "scene3d_mesh_skinned_opaque",
                    "scene3d_mesh_skinned_transparent",
                    "scene3d_mesh_skinned_double_sided_opaque",
                    "scene3d_mesh_skinned_double_sided_transparent",
                };
                // Example: slot BASE_COLOR_ONLY_PIPELINES + 6 gives mesh 6 (4 + 2 + 0). That is
                // skinned, double-sided and opaque: label
                // "scene3d_mesh_skinned_double_sided_opaque", no culling, depth writes on,
                // base-colour-only module. LABELS.at throws for a mesh index of 8 or more.
                const std::size_t mesh =
                    slot >= BASE_COLOR_ONLY_PIPELINES ? slot - BASE_COLOR_ONLY_PIPELINES : slot;
                const bool skinned = (mesh & 4) != 0;
                const bool double_sided = (mesh & 2) != 0;
                const bool transparent = (mesh & 1) != 0;
                // Transparent meshes test depth but do not write it; opaque ones write it.
                return {LABELS.at(mesh),
                        skinned ? skinned_layouts : main_layouts,
                        skinned ? "vs_skinned" : "vs_main",
                        "fs_main",
                        skinned ? skinned_layout() : mesh_layout(),
                        tri,
                        double_sided ? CullMode::None : CullMode::Back,
                        !transparent,
                        samples};
            }
        }
    };
    // Chooses the module set for this image kind. The base-colour-only modules serve every slot at
    // or above BASE_COLOR_ONLY_PIPELINES.
    const std::size_t set = index_of(image);
    return build_pipeline(
        device, slot >= BASE_COLOR_ONLY_PIPELINES ? base_color_only_modules_[set] : modules_[set],
        surface_format_, spec_for());
}

// Shadow slots always map to the Full set, so a Reduced image shares one single-sampled shadow
// pipeline with Full images instead of needing its own.
SceneImage SceneRenderer::pipeline_set(std::size_t slot, SceneImage image) {
    const bool shadow = slot == SHADOW_PIPELINE || slot == SKINNED_SHADOW_PIPELINE;
    return shadow ? SceneImage::Full : image;
}

// Reads the cached entry for the slot in the set pipeline_set chooses; shadow slots of a Reduced
// image come from the Full entries.
const std::shared_ptr<gpu::RenderPipeline>& SceneRenderer::pipeline(std::size_t slot,
                                                                    SceneImage image) const {
    return pipelines_[index_of(pipeline_set(slot, image))][slot];
}

// Render-attachment-only colour target with SAMPLES samples; zero sizes become 1 so the texture is
// always creatable.
std::pair<std::shared_ptr<gpu::Texture>, std::shared_ptr<gpu::TextureView>>
create_msaa_color_texture(const gpu::Device& device, gpu::TextureFormat format, std::uint32_t width,
                          std::uint32_t height) {
    auto target =
        detail::make_texture(device, {.label = "scene3d_msaa_color",
                                      .size = {std::max(width, 1u), std::max(height, 1u), 1},
                                      .sample_count = SAMPLES,
                                      .format = format,
                                      .usage = TextureUsage::RENDER_ATTACHMENT});
    return {target.texture, target.view};
}

// Same clamping and sample count as the colour target; the depth target can also be bound as a
// texture.
std::pair<std::shared_ptr<gpu::Texture>, std::shared_ptr<gpu::TextureView>>
create_msaa_depth_texture(const gpu::Device& device, std::uint32_t width, std::uint32_t height) {
    auto target = detail::make_texture(
        device, {.label = "scene3d_msaa_depth",
                 .size = {std::max(width, 1u), std::max(height, 1u), 1},
                 .sample_count = SAMPLES,
                 .format = gpu::TextureFormat::Depth32Float,
                 .usage = TextureUsage::RENDER_ATTACHMENT | TextureUsage::TEXTURE_BINDING});
    return {target.texture, target.view};
}

// Creates only what is missing, so repeated frames cost nothing. color_texture_ serves both image
// kinds; Reduced adds a single-sample depth target; Full adds the multisampled colour and depth
// pair. Alternating image kinds keeps both sets alive.
void SceneRenderer::ensure_size_targets(const gpu::Device& device, SceneImage image) {
    const std::uint32_t w = std::max(width_, 1u);
    const std::uint32_t h = std::max(height_, 1u);
    if (!color_texture_) {
        color_texture_ =
            device.create_texture({.label = "scene3d_color",
                                   .size = {w, h, 1},
                                   .format = surface_format_,
                                   .usage = TextureUsage::COPY_SRC | TextureUsage::TEXTURE_BINDING |
                                            TextureUsage::RENDER_ATTACHMENT});
    }
    if (image == SceneImage::Reduced) {
        if (!depth_.texture) {
            depth_ = detail::make_texture(device, {.label = "scene3d_depth",
                                                   .size = {w, h, 1},
                                                   .format = gpu::TextureFormat::Depth32Float,
                                                   .usage = TextureUsage::RENDER_ATTACHMENT});
        }
        return;
    }
    // The multisampled colour and depth are made together here and cleared together by resize, so
    // checking the colour target covers both.
    if (!msaa_color_.texture) {
        std::tie(msaa_color_.texture, msaa_color_.view) =
            create_msaa_color_texture(device, surface_format_, w, h);
        std::tie(msaa_depth_.texture, msaa_depth_.view) = create_msaa_depth_texture(device, w, h);
    }
}

// ---- Resize ----

void SceneRenderer::resize(const gpu::Device& /*device*/, std::uint32_t width,
                           std::uint32_t height) {
    // Zero sizes clamp to 1 as ensure_size_targets does, so resizing from 1 x 1 to 0 x 0 changes
    // nothing and keeps every target.
    const std::uint32_t w = std::max(width, 1u);
    const std::uint32_t h = std::max(height, 1u);
    if (w == width_ && h == height_) return;
    // The old targets go now; the next frame makes the new ones where it needs them.
    color_texture_.reset();
    msaa_color_ = {};
    msaa_depth_ = {};
    depth_ = {};
    // Along with the view-sized targets, the cached last image and the accumulation and SSAO
    // targets go, since all of them depend on the old size.
    last_image_.reset();
    width_ = w;
    height_ = h;
    accumulation_.reset();
    ssao_raw_.reset();
    ssao_color_.reset();
}

// ---- Resources ----

void SceneRenderer::ensure_gpu_texture(const gpu::Device& device, const SceneGraph& scene,
                                       std::uint32_t index, bool srgb) {
    // The key includes the sRGB flag, so one image used both as colour and as linear data gets two
    // textures. A refused texture leaves no entry: the next call tries again, and the caller falls
    // back to a default view.
    const auto key = std::make_pair(index, srgb);
    if (texture_cache_.contains(key)) return;
    const TextureData* data = scene.texture(index);
    if (!data || data->width == 0 || data->height == 0) return;
    // Pixels shorter than their declared size are refused rather than read past their end.
    const std::size_t needed = static_cast<std::size_t>(data->width) * data->height * 4;
    if (data->pixels.size() < needed) return;
    const std::uint32_t levels = mip_level_count(data->width, data->height);
    auto texture = device.create_texture(
        {.label = "scene3d_user_tex",
         .size = {data->width, data->height, 1},
         .mip_level_count = levels,
         .format = srgb ? gpu::TextureFormat::Rgba8UnormSrgb : gpu::TextureFormat::Rgba8Unorm,
         .usage = TextureUsage::COPY_DST | TextureUsage::TEXTURE_BINDING});
    std::uint32_t w = data->width;
    std::uint32_t h = data->height;
    // Only the declared `needed` bytes are uploaded, with a row pitch of four bytes per texel.
    device.queue().write_texture(*texture, 0, {}, std::span(data->pixels).first(needed), 4 * w,
                                 {w, h, 1});
    // Each mip is downsampled from the previous one, and sizes halve with a floor of 1. A 5 x 3
    // image gets three levels: 5 x 3, 2 x 1, then 1 x 1.
    std::vector<std::uint8_t> level(data->pixels.begin(),
                                    data->pixels.begin() + static_cast<std::ptrdiff_t>(needed));
    for (std::uint32_t mip = 1; mip < levels; ++mip) {
        level = downsample_rgba8(level, w, h);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
        device.queue().write_texture(*texture, mip, {}, level, 4 * w, {w, h, 1});
    }
    texture_cache_[key] = {texture, device.create_view(texture)};
}

// No material gives the default group. Otherwise each of the five slots uses its uploaded texture,
// or the default view when the index is absent or the upload was refused. Groups are cached by the
// five view pointers, so materials with the same textures share one group.
std::shared_ptr<gpu::BindGroup> SceneRenderer::resolve_material_bind_group(
    const gpu::Device& device, const SceneGraph& scene, const std::optional<Material>& material) {
    if (!material) return default_texture_group_;
    const std::array<std::pair<std::optional<std::uint32_t>, bool>, 5> slots{{
        {material->base_color_texture, true},
        {material->normal_texture, false},
        {material->metallic_roughness_texture, false},
        {material->occlusion_texture, false},
        {material->emissive_texture, true},
    }};
    std::vector<gpu::BindGroupEntry> entries;
    std::array<const gpu::TextureView*, 5> key{};
    for (std::uint32_t i = 0; i < slots.size(); ++i) {
        std::shared_ptr<gpu::TextureView> view = default_textures_[i].view;
        if (const auto& index = slots[i].first) {
            ensure_gpu_texture(device, scene, *index, slots[i].second);
            auto cached = texture_cache_.find({*index, slots[i].second});
            if (cached != texture_cache_.end()) view = cached->second.view;
        }
        key[i] = view.get();
        entries.push_back({i, std::move(view)});
    }
    auto& group = material_groups_[key];
    if (!group) {
        // The sampler entry and the new group are needed only on a cache miss; on a hit the built
        // entries are discarded.
        entries.push_back({5, material_sampler_});
        group = device.create_bind_group({"scene3d_tex_bg", texture_layout_, std::move(entries)});
    }
    return group;
}

// An empty joint list uploads one identity matrix, so the storage buffer is never empty. Each call
// makes a new buffer and group; nothing is cached here.
SceneRenderer::BoneBinding SceneRenderer::create_bone_bind_group(const gpu::Device& device,
                                                                 std::span<const Mat4> joints) {
    static const Mat4 IDENTITY = Mat4::identity();
    const std::span<const Mat4> matrices = joints.empty() ? std::span(&IDENTITY, 1) : joints;
    auto buffer =
        device.create_buffer_init("scene3d_bone_sb", BufferUsage::STORAGE,
                                  detail::bytes_of_span(matrices.data(), matrices.size_bytes()));
    auto group = device.create_bind_group(
        {"scene3d_bone_bg", bone_layout_, {{0, gpu::BufferBinding{buffer}}}});
    return {buffer, group};
}

// Size and level count clamp to 1. Each face writes at most `levels` levels. A level with fewer
// than side * side texels is skipped and left unwritten; extra texels are ignored. For size 8,
// level 2 has side 2, 4 texels and a row pitch of 8 bytes.
SceneRenderer::CubeTexture SceneRenderer::upload_cubemap(const gpu::Device& device,
                                                         std::string label,
                                                         const CubeMapData& cube) {
    const std::uint32_t size = std::max(cube.size, 1u);
    const std::uint32_t levels = std::max(cube.mip_levels, 1u);
    auto texture =
        device.create_texture({.label = std::move(label),
                               .size = {size, size, 6},
                               .mip_level_count = levels,
                               .dimension = gpu::TextureDimension::Cube,
                               .format = gpu::TextureFormat::Rgba8Unorm,
                               .usage = TextureUsage::COPY_DST | TextureUsage::TEXTURE_BINDING});
    for (std::uint32_t face = 0; face < 6; ++face) {
        const auto& face_levels = cube.faces[face];
        for (std::uint32_t level = 0; level < face_levels.size() && level < levels; ++level) {
            const std::uint32_t side = std::max(size >> level, 1u);
            const std::size_t texels = static_cast<std::size_t>(side) * side;
            if (face_levels[level].size() < texels) continue;
            const auto bytes = cube_level_bytes(std::span(face_levels[level]).first(texels));
            device.queue().write_texture(*texture, level, {0, 0, face}, bytes, 4 * side,
                                         {side, side, 1});
        }
    }
    return {texture, device.create_view(texture)};
}

// The BRDF lookup is written only when both sizes are non-zero and enough bytes exist; otherwise
// its texture, at least 1 x 1, stays unwritten.
void SceneRenderer::upload_environment(const gpu::Device& device,
                                       const IblEnvironment& environment) {
    auto irradiance = upload_cubemap(device, "scene3d_ibl_irradiance", environment.irradiance);
    auto prefiltered = upload_cubemap(device, "scene3d_ibl_prefiltered", environment.prefiltered);
    auto brdf = detail::make_texture(
        device, {.label = "scene3d_ibl_brdf_lut",
                 .size = {std::max(environment.brdf_lut_width, 1u),
                          std::max(environment.brdf_lut_height, 1u), 1},
                 .format = gpu::TextureFormat::Rgba8Unorm,
                 .usage = TextureUsage::COPY_DST | TextureUsage::TEXTURE_BINDING});
    const std::size_t brdf_bytes =
        static_cast<std::size_t>(environment.brdf_lut_width) * environment.brdf_lut_height * 4;
    if (brdf_bytes > 0 && environment.brdf_lut.size() >= brdf_bytes) {
        device.queue().write_texture(*brdf.texture, 0, {}, environment.brdf_lut,
                                     4 * environment.brdf_lut_width,
                                     {environment.brdf_lut_width, environment.brdf_lut_height, 1});
    }
    // The new views replace the defaults, and uploaded_environment_ keeps their textures alive.
    // Clearing last_image_, as resize does, stops an image made with the old environment from
    // being reused.
    environment_views_ = {irradiance.view, prefiltered.view, brdf.view};
    uploaded_environment_ = {irradiance.texture, prefiltered.texture, brdf.texture};
    environment_uploaded_ = true;
    environment_intensity_ = environment.intensity;
    last_image_.reset();
}

// The cache is keyed by the owner's address, and the returned reference stays valid because
// unordered_map elements keep their addresses when the map grows.
const SceneRenderer::GpuMeshBuffers& SceneRenderer::mesh_buffers(
    const gpu::Device& device, const std::shared_ptr<const void>& owner,
    std::span<const std::uint8_t> vertex_bytes, std::uint32_t vertex_count,
    std::span<const std::uint32_t> indices) {
    // Meshes never change once built, so a mesh's identity is its buffers' identity; the weak
    // owner tells a live mesh from a new one that reuses a freed mesh's address.
    auto& entry = mesh_cache_[owner.get()];
    // A new entry has no vertex buffer. An expired or different owner means the address now
    // belongs to another mesh, so the buffers are rebuilt.
    if (entry.vertices && !entry.owner.expired() && entry.owner.lock() == owner) return entry;
    entry.owner = owner;
    entry.vertices =
        device.create_buffer_init("scene3d_mesh_vb", BufferUsage::VERTEX, vertex_bytes);
    entry.vertex_count = vertex_count;
    entry.indices.reset();
    // An empty index list leaves no index buffer and an index count of 0.
    entry.index_count = static_cast<std::uint32_t>(indices.size());
    if (!indices.empty()) {
        entry.indices =
            device.create_buffer_init("scene3d_mesh_ib", BufferUsage::INDEX,
                                      detail::bytes_of_span(indices.data(), indices.size_bytes()));
    }
    // Counts only real uploads; cache hits return above without touching the statistics.
    ++stats_.mesh_buffer_uploads;
    return entry;
}

}  // namespace zelkor::scene3d
