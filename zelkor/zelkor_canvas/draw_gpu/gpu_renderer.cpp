/*
 * Plays a frame's recorded render commands into GPU render passes on a surface. render_frame takes
 * the commands and asks area_to_redraw, which compares them with the last drawn frame through
 * frame_damage, whether to redraw nothing, a scissored area or everything. It then splits the
 * commands into layers and draws each non-empty layer in a pass. Before a layer with glass it
 * captures and blurs the surface, and it resolves the multisampled target only before such a
 * capture and at the end. Within a layer, execute_layer batches flat shapes, rounded rectangles
 * and icons, draws other commands one by one, and draws collected text last through the glyph
 * atlas. Vertex and uniform data go through two stream buffers that start_frame resets, so slices
 * and bind groups made from them last one frame.
 */
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw_gpu/glyph_atlas.h"
#include "zelkor/zelkor_canvas/draw_gpu/rotated_text.h"
#include "zelkor/zelkor_canvas/icons/icon_cache.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/measured_text_run.h"

// ---- Sections ----
// Set-up and pipelines
// Frame and passes
// Layer execution
// Layer text
// Glass backdrop
// Rotated text
namespace zelkor::canvas {

namespace {

using gpu::BindingType;
namespace ShaderStage = gpu::ShaderStage;

// Views an object's own bytes for upload. The span points into the value, so it must not outlive
// it. It is used with the uniform blocks below, whose layouts the static_asserts fix.
template <typename T>
std::span<const std::uint8_t> as_bytes_of(const T& value) {
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)};
}

// Gives the bytes of a float array, such as a vertex list built per command; a 36-float rectangle
// list gives 144 bytes.
std::span<const std::uint8_t> as_bytes_of(std::span<const float> values) {
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

// The shadow program's uniform block (std140, 160 bytes).
struct ShadowUniforms {
    float rect[4];
    float fill_color[4];
    float shadow_color[4];
    float shadow_offset[2];
    float shadow_blur;
    float shadow_spread;
    float corner_radii[4];
    float border_width;
    // Pads from the end of border_width at byte 84 to byte 128, where border_color starts. Eleven
    // floats of 4 bytes fill that 44-byte gap, which the static_asserts below check.
    float padding0[11];
    float border_color[4];
    // Four more floats bring the block to 160 bytes, a whole number of 16-byte rows.
    float padding1[4];
};
static_assert(sizeof(ShadowUniforms) == 160);
static_assert(offsetof(ShadowUniforms, border_width) == 80);
static_assert(offsetof(ShadowUniforms, border_color) == 128);

// The glass program's uniform block (std140, 80 bytes).
struct GlassUniforms {
    float rect[4];
    float corner_radii[4];
    float tint[4];
    // The eight scalars after the three vec4 fields fill two 16-byte rows, giving 48 + 32 = 80
    // bytes; the last float is padding.
    float ior;
    float refraction_strength;
    float fresnel_intensity;
    float blur_radius;
    float depth;
    float chromatic_aberration;
    float max_overlap_opacity;
    float padding;
};
static_assert(sizeof(GlassUniforms) == 80);

// One instance of a batch program: eight vec4 attributes, of which each kind's program reads
// its own (see BATCH_PROGRAMS). Flat shapes keep four corners and their order in extra.y;
// rounded rectangles and icons a rectangle, and icons their texture rectangle in points23.
struct BatchInstance {
    // Each vec4 field sits at 16 bytes times its attribute location, which is the offset the batch
    // pipelines give it; location 7 (extra), for example, is at byte 112.
    float points01[4];
    float points23[4];
    float fill[4];
    float shadow_color[4];
    float shadow[4];  // offset x, offset y, blur, spread
    float radii[4];
    float border_color[4];
    float extra[4];  // border width, corner order
};
static_assert(sizeof(BatchInstance) == 128);

// Corner orders of a flat instance's two triangles, as the rectangle program draws them.
enum class CornerOrder : std::uint8_t { Rectangle = 0, Quad = 1 };

// Each kind's program, and the instance attributes (by location) it reads.
struct BatchProgram {
    const char* label;
    const char* path;
    const char* prelude;
    std::vector<std::uint32_t> locations;
};
// An entry's index is the numeric value of its BatchKind, because pipelines and flush_batches
// index by that value. Flat reads points01, points23, fill and extra. Rounded reads the rectangle
// in points01, then fill, shadow colour, shadow, radii, border colour and extra. Icon reads only
// points01 and points23. The rounded program gets the same rounded_box.glsl prelude as the
// per-command shadow program.
const std::array<BatchProgram, BATCH_KIND_COUNT>& batch_programs() {
    static const std::array<BatchProgram, BATCH_KIND_COUNT> programs{{
        {"Flat Batch", "shaders/batch_flat.glsl", nullptr, {0, 1, 2, 7}},
        {"Rounded Batch",
         "shaders/batch_rounded.glsl",
         "shaders/rounded_box.glsl",
         {0, 2, 3, 4, 5, 6, 7}},
        {"Icon Batch", "shaders/batch_icon.glsl", nullptr, {0, 1}},
    }};
    return programs;
}

// Returns a zeroed instance with the corner order in extra.y, which the flat program reads as a
// float: 0 for the rectangle order, 1 for the quad order.
BatchInstance flat_instance(CornerOrder order) {
    BatchInstance instance{};
    instance.extra[1] = static_cast<float>(order);
    return instance;
}

// The pixels a shape's draw may touch, in physical pixels, both ends included: its drawn
// quad's bounds with one pixel to spare on every side for rounding and multisampled coverage.
// A shape whose bounds are not finite may touch any pixel.
struct PixelBox {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    // Scales in double. A coordinate that is NaN, infinite or at least 1e15 in size yields a box
    // spanning half the int64 range each way, which overlaps every other box; the limit also keeps
    // the casts below in range. Otherwise the edges widen to whole pixels plus one: x0 10.2 and x1
    // 30.7 at scale 2 give left = floor(20.4) - 1 = 19 and right = ceil(61.4) + 1 = 63.
    static PixelBox of(float x0, float y0, float x1, float y1, float scale_x, float scale_y) {
        constexpr double LIMIT = 1e15;
        const double values[4] = {
            static_cast<double>(x0) * scale_x, static_cast<double>(y0) * scale_y,
            static_cast<double>(x1) * scale_x, static_cast<double>(y1) * scale_y};
        for (double v : values) {
            if (!(std::abs(v) < LIMIT))
                return {INT64_MIN / 2, INT64_MIN / 2, INT64_MAX / 2, INT64_MAX / 2};
        }
        return {static_cast<std::int64_t>(std::floor(values[0])) - 1,
                static_cast<std::int64_t>(std::floor(values[1])) - 1,
                static_cast<std::int64_t>(std::ceil(values[2])) + 1,
                static_cast<std::int64_t>(std::ceil(values[3])) + 1};
    }
    // Both ends are included, so boxes that share only an edge pixel count as overlapping and keep
    // their shapes in separate batches.
    bool overlaps(const PixelBox& other) const {
        return left <= other.right && other.left <= right && top <= other.bottom &&
               other.top <= bottom;
    }
};

// How many earlier shapes a shape is compared with before it starts a batch of its own rather
// than join one: bounds the work of a frame of thousands of overlapping shapes.
constexpr std::size_t JOIN_COMPARISONS = 4096;

// The blur program's uniform block (std140, 32 bytes).
struct BlurUniforms {
    float direction[2];
    float resolution[2];
    float blur_radius;
    float padding[3];
};
static_assert(sizeof(BlurUniforms) == 32);

void put_color(float* out, const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Truncates rather than rounds, so 0.5 gives 127. NaN and values at or below 0 give 0; values at
// or above 1 give 255.
std::uint8_t color_byte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

std::array<std::uint8_t, 4> color_bytes(const Color& c) {
    return {color_byte(c.r), color_byte(c.g), color_byte(c.b), color_byte(c.a)};
}

// Puts red in the high byte, so (255, 128, 0, 255) packs to 0xFF8000FF. icon_slot uses the result
// as the tint part of its cache key.
std::uint32_t pack(const std::array<std::uint8_t, 4>& bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Six coloured vertices (position, colour) for the triangle list of the rectangle program.
void append_vertex(std::vector<float>& out, float x, float y, const Color& c) {
    // Appends six floats per vertex, matching the rectangle pipeline's 24-byte stride with
    // position at byte 0 and colour at byte 8.
    out.insert(out.end(), {x, y, c.r, c.g, c.b, c.a});
}

// An empty family falls back to sans-serif. Weight steps count up from 300 in hundreds, so step 4
// gives 700. Bit 0 of style picks italic, and the other bits are ignored here.
FontAttrs text_attrs(const std::string& family, std::uint8_t weight_step, std::uint8_t style) {
    FontAttrs attrs;
    attrs.family = family.empty() ? std::string("sans-serif") : family;
    attrs.weight = static_cast<std::uint16_t>(300 + 100 * weight_step);
    attrs.style = (style & 1) ? FontStyle::Italic : FontStyle::Normal;
    return attrs;
}

// Quantises a zoom to twentieths for cache keys, so 1.23 gives round(24.6) = 25. NaN gives 0, and
// out-of-range values clamp to the int32 range before the cast.
std::int32_t zoom_step(float zoom) {
    const double step = std::round(static_cast<double>(zoom) * 20.0);
    if (std::isnan(step)) return 0;
    return static_cast<std::int32_t>(std::clamp(step, -2147483648.0, 2147483647.0));
}

}  // namespace

// Holds the state of one layer while execute_layer plays it; it is discarded when the layer ends.
struct GpuRenderer::LayerState {
    std::shared_ptr<gpu::BindGroup> logical_transform;
    std::shared_ptr<gpu::BindGroup> surface_transform;
    // The layer's stack of intersected logical clips, whose top bounds each text area added.
    std::vector<Rect> clips;
    // Counts the pushes of this layer not yet popped, so that scissors left open are popped when
    // the layer ends.
    std::size_t open_clips = 0;
    std::vector<TextArea> text;
    // The open batches of shapes, drawn in this order when the run ends: a kind, the atlas
    // page of an icon batch, the instances and the pixels each may touch.
    struct Batch {
        BatchKind kind = BatchKind::Flat;
        std::optional<std::uint32_t> page;
        std::vector<BatchInstance> instances;
        std::vector<PixelBox> boxes;
    };
    std::vector<Batch> batches;
    const Pipelines* pipelines = nullptr;
    std::uint32_t samples = 1;  // of the pass being played into
};

// ---- Set-up and pipelines ----

void GpuRenderer::count_draw(std::uint32_t vertices) {
    counters_.draw_calls += 1;
    counters_.vertex_count += vertices;
}

void GpuRenderer::count_gpu_draw() {
    counters_.gpu_draws += 1;
}

// The uniform stream is given the device's minimum uniform-buffer offset alignment, which every
// slice must meet because each uniform block is bound at its slice's offset.
GpuRenderer::GpuRenderer(std::shared_ptr<gpu::Device> device, gpu::TextureFormat surface_format)
    : device_(std::move(device)),
      surface_format_(surface_format),
      vertices_(device_, "Renderer Vertex Stream", gpu::BufferUsage::VERTEX, 256 * 1024, 4),
      uniforms_(device_, "Renderer Uniform Stream", gpu::BufferUsage::UNIFORM, 64 * 1024,
                device_->info().min_uniform_buffer_offset_alignment) {
    // Collects each face's family name and stored family name once, keeping the first occurrence
    // of each, then sorts them and logs them as a debug-formatted list. The shared lock lets other
    // readers use the font system meanwhile.
    auto fonts = SHARED_FONT_SYSTEM();
    std::vector<std::string> families;
    {
        std::shared_lock lock(fonts->lock);
        for (std::size_t face = 0; face < fonts->system.face_count(); ++face) {
            for (const std::string& name :
                 {fonts->system.face_family(static_cast<std::uint16_t>(face)),
                  fonts->system.face_stored_family(static_cast<std::uint16_t>(face))}) {
                if (std::find(families.begin(), families.end(), name) == families.end()) {
                    families.push_back(name);
                }
            }
        }
    }
    std::sort(families.begin(), families.end());
    std::string list = "[";
    for (std::size_t i = 0; i < families.size(); ++i) {
        list += (i ? ", " : "") + base::debug(families[i]);
    }
    list += "]";
    log::info("[Renderer] Using shared font system with families: {}", list);

    atlas_ = std::make_unique<GlyphAtlas>(device_);
    const gpu::BindGroupLayoutEntry uniform{0, ShaderStage::VERTEX | ShaderStage::FRAGMENT,
                                            BindingType::UniformBuffer};
    transform_layout_ =
        device_->create_bind_group_layout({"Transform Bind Group Layout", {uniform}});
    shadow_layout_ =
        device_->create_bind_group_layout({"Shadow Uniforms Bind Group Layout", {uniform}});
    rectangle_module_ = shader("Rectangle Shader", "shaders/rectangle.glsl");
    shadow_module_ = shader("Shadow Shader", "shaders/shadow.glsl", "shaders/rounded_box.glsl");
    glyph_module_ = shader("Glyph Shader", "shaders/glyph.glsl");
    // Makes one module per batch kind in batch_programs' order, so batch_modules_[kind] lines up
    // with the pipelines that pipelines() builds from it.
    for (std::size_t kind = 0; kind < BATCH_KIND_COUNT; ++kind) {
        const BatchProgram& program = batch_programs()[kind];
        batch_modules_[kind] = shader(program.label, program.path, program.prelude);
    }
    icon_atlas_ = std::make_unique<IconAtlas>(device_);
    texture_layout_ =
        device_->create_bind_group_layout({"Texture Bind Group Layout",
                                           {{0, ShaderStage::FRAGMENT, BindingType::Texture},
                                            {1, ShaderStage::FRAGMENT, BindingType::Sampler}}});
    glyph_sampler_ = device_->create_sampler({.label = "Glyph Atlas Sampler"});
    // The multisampled level's batch and text pipelines are made now, other levels' on first
    // use; the per-command programs, which only DrawBatching::PerCommand draws with, when it
    // first does.
    pipelines(sample_count());
}

GpuRenderer::~GpuRenderer() = default;

// Concatenates the optional prelude's source ahead of the program's; both come from the embedded
// assets.
std::shared_ptr<gpu::ShaderModule> GpuRenderer::shader(const char* label, const char* path,
                                                       const char* prelude) const {
    std::string text;
    if (prelude) {
        text = assets::as_text(assets::require(prelude));
        // Compiler messages count the program's own lines from 1.
        text += "\n#line 1\n";
    }
    text += assets::as_text(assets::require(path));
    return device_->create_shader_module(label, std::move(text));
}

// Builds a pipeline with one colour target of `format` that writes all channels, passing `blend`
// through; the blur pipeline passes none.
std::shared_ptr<gpu::RenderPipeline> GpuRenderer::make_pipeline(
    const char* label, const std::shared_ptr<gpu::ShaderModule>& module,
    std::vector<std::shared_ptr<gpu::BindGroupLayout>> layouts,
    std::vector<gpu::VertexBufferLayout> buffers, gpu::PrimitiveTopology topology,
    std::optional<gpu::BlendState> blend, std::uint32_t samples, gpu::TextureFormat format) const {
    gpu::RenderPipelineDescriptor d;
    d.label = label;
    d.bind_group_layouts = std::move(layouts);
    d.module = module;
    d.buffers = std::move(buffers);
    d.topology = topology;
    d.sample_count = samples;
    d.target = gpu::ColorTargetState{format, blend, gpu::ColorWrites::ALL};
    return device_->create_render_pipeline(d);
}

// Returns the pipeline set for a sample count, making its glyph and batch pipelines the first time
// that count is asked for; the glyph pipeline marks the set as built. The texture, glass,
// rectangle and shadow pipelines of the same set are filled in later by the ensure_ functions.
GpuRenderer::Pipelines& GpuRenderer::pipelines(std::uint32_t samples) {
    Pipelines& set = pipelines_[samples];
    if (!set.glyph) {
        const auto blend = gpu::BlendState::alpha_blending();
        // Glyph vertices are 32 bytes: physical position at byte 0, atlas coordinates at byte 8
        // and colour at byte 16. These are the eight floats draw_layer_text appends for each
        // corner.
        set.glyph =
            make_pipeline("Glyph Pipeline", glyph_module_, {transform_layout_, texture_layout_},
                          {{32,
                            gpu::VertexStepMode::Vertex,
                            {{gpu::VertexFormat::Float32x2, 0, 0},
                             {gpu::VertexFormat::Float32x2, 8, 1},
                             {gpu::VertexFormat::Float32x4, 16, 2}}}},
                          gpu::PrimitiveTopology::TriangleList, blend, samples, surface_format_);
        for (std::size_t kind = 0; kind < BATCH_KIND_COUNT; ++kind) {
            const BatchProgram& program = batch_programs()[kind];
            std::vector<gpu::VertexAttribute> attributes;
            // Declares only the attributes a kind's program reads, each at 16 bytes times its
            // location within the 128-byte instance, so the rounded pipeline skips points23 at
            // byte 16.
            for (std::uint32_t location : program.locations) {
                attributes.push_back({gpu::VertexFormat::Float32x4, 16u * location, location});
            }
            std::vector<std::shared_ptr<gpu::BindGroupLayout>> layouts{transform_layout_};
            // Icon batches bind their atlas page as group 1, which flush_batches sets for each
            // batch that has a page.
            if (static_cast<BatchKind>(kind) == BatchKind::Icon) {
                layouts.push_back(texture_layout_);
            }
            set.batch[kind] = make_pipeline(
                program.label, batch_modules_[kind], std::move(layouts),
                {{sizeof(BatchInstance), gpu::VertexStepMode::Instance, std::move(attributes)}},
                gpu::PrimitiveTopology::TriangleList, blend, samples, surface_format_);
        }
    }
    return set;
}

std::uint32_t GpuRenderer::sample_count() const {
    // Returns the requested level's sample count, lowered by the device to a count it supports.
    return device_->clamp_sample_count(canvas::sample_count(msaa_level_));
}

void GpuRenderer::ensure_texture_pipeline() {
    ensure_texture_pipeline(sample_count());
}

// The icon sampler and texture module are shared across sample counts and made once, while the
// pipelines are made per count. The 16-byte vertex holds position then texture coordinate, as
// draw_textured writes them. The straight-alpha pipeline draws images, rotated text and texture
// views; the premultiplied one draws icons.
void GpuRenderer::ensure_texture_pipeline(std::uint32_t samples) {
    if (!icon_sampler_) {
        gpu::SamplerDescriptor d;
        d.label = "SVG Icon Sampler";
        d.mag_filter = gpu::FilterMode::Linear;
        d.min_filter = gpu::FilterMode::Linear;
        d.mipmap_filter = gpu::FilterMode::Nearest;
        icon_sampler_ = device_->create_sampler(d);
        texture_module_ = shader("Texture Shader", "shaders/texture.glsl");
    }
    Pipelines& set = pipelines(samples);
    if (set.texture) return;
    const std::vector<gpu::VertexBufferLayout> buffers{
        {16,
         gpu::VertexStepMode::Vertex,
         {{gpu::VertexFormat::Float32x2, 0, 0}, {gpu::VertexFormat::Float32x2, 8, 1}}}};
    set.texture =
        make_pipeline("Texture Pipeline", texture_module_, {transform_layout_, texture_layout_},
                      buffers, gpu::PrimitiveTopology::TriangleList,
                      gpu::BlendState::alpha_blending(), samples, surface_format_);
    set.premultiplied_texture = make_pipeline(
        "Premultiplied Texture Pipeline", texture_module_, {transform_layout_, texture_layout_},
        buffers, gpu::PrimitiveTopology::TriangleList,
        gpu::BlendState::premultiplied_alpha_blending(), samples, surface_format_);
}

void GpuRenderer::ensure_glass_pipeline() {
    ensure_glass_pipeline(sample_count());
}

// The glass layouts and module are made once. The pipeline draws a four-vertex strip with no
// vertex buffer and is made per sample count with three groups: transform, glass uniforms and
// blurred backdrop.
void GpuRenderer::ensure_glass_pipeline(std::uint32_t samples) {
    if (!glass_module_) {
        glass_uniforms_layout_ = device_->create_bind_group_layout(
            {"Glass Uniforms Bind Group Layout",
             {{0, ShaderStage::VERTEX | ShaderStage::FRAGMENT, BindingType::UniformBuffer}}});
        glass_backdrop_layout_ =
            device_->create_bind_group_layout({"Glass Backdrop Bind Group Layout",
                                               {{0, ShaderStage::FRAGMENT, BindingType::Texture},
                                                {1, ShaderStage::FRAGMENT, BindingType::Sampler}}});
        glass_module_ = shader("Liquid Glass Shader", "shaders/glass.glsl");
    }
    Pipelines& set = pipelines(samples);
    if (set.glass) return;
    set.glass = make_pipeline("Liquid Glass Pipeline", glass_module_,
                              {transform_layout_, glass_uniforms_layout_, glass_backdrop_layout_},
                              {}, gpu::PrimitiveTopology::TriangleStrip,
                              gpu::BlendState::alpha_blending(), samples, surface_format_);
}

// Pushes the viewport size, padded to 16 bytes, into the uniform stream and binds that slice. The
// group is good only until start_frame resets the stream. A layer's logical and surface transforms
// and its text's physical transform all come from here.
std::shared_ptr<gpu::BindGroup> GpuRenderer::transform_group(float width, float height) {
    const std::array<float, 4> viewport{width, height, 0.0f, 0.0f};
    auto slice = uniforms_.push(as_bytes_of(viewport));
    return device_->create_bind_group(
        {"Transform Bind Group",
         transform_layout_,
         {{0, gpu::BufferBinding{slice.buffer, slice.offset, slice.size}}}});
}

std::shared_ptr<gpu::BindGroup> GpuRenderer::texture_group(
    const char* label, const std::shared_ptr<gpu::TextureView>& view,
    const std::shared_ptr<gpu::Sampler>& sampler) const {
    return device_->create_bind_group({label, texture_layout_, {{0, view}, {1, sampler}}});
}

// ---- Frame and passes ----

gpu::RenderPassDescriptor GpuRenderer::pass_descriptor(
    const std::shared_ptr<gpu::TextureView>& surface_view, gpu::LoadOp load, MsaaEnd end) const {
    // With multisampling, the pass draws into msaa_view_. Keep stores the samples for the next
    // pass without resolving, Resolve also writes the resolved image into the surface, and
    // ResolveAndDiscard resolves and drops the samples that nothing reads afterwards. Without
    // multisampling, the pass draws straight into the surface. The redrawn area, nullopt for the
    // whole surface, goes into the descriptor.
    gpu::RenderPassColorAttachment color;
    color.store = gpu::StoreOp::Store;
    if (msaa_view_) {
        color.view = msaa_view_;
        if (end != MsaaEnd::Keep) color.resolve_target = surface_view;
        if (end == MsaaEnd::ResolveAndDiscard) color.store = gpu::StoreOp::Discard;
    } else {
        color.view = surface_view;
    }
    color.load = load;
    color.clear_value = {clear_color_.r, clear_color_.g, clear_color_.b, clear_color_.a};
    return {"Zelkor Render Pass", color, std::nullopt, redrawn_area_};
}

gpu::RenderPass GpuRenderer::begin_frame(gpu::CommandEncoder& encoder,
                                         const std::shared_ptr<gpu::TextureView>& surface_view) {
    // A frame played pass by pass by the caller is drawn whole.
    redrawn_area_.reset();
    // Forgetting the drawn frame makes the next render_frame draw the whole surface as well, since
    // the commands of a frame played this way are not recorded.
    drawn_.reset();
    start_frame();
    return encoder.begin_render_pass(pass_descriptor(surface_view, gpu::LoadOp::Clear));
}

// Resetting the streams invalidates the previous frame's slices and the bind groups made from
// them. A multisampled texture dropped by set_msaa_level is remade here.
void GpuRenderer::start_frame() {
    vertices_.reset();
    uniforms_.reset();
    if (msaa_level_ != MsaaLevel::Off && !msaa_view_) recreate_msaa_texture();
}

// Later passes load the target, keeping what earlier passes drew.
gpu::RenderPass GpuRenderer::begin_layer_pass(
    gpu::CommandEncoder& encoder, const std::shared_ptr<gpu::TextureView>& surface_view) {
    return encoder.begin_render_pass(pass_descriptor(surface_view, gpu::LoadOp::Load));
}

// Takes the recorded commands and splits them into layers for callers that play the layers
// themselves.
std::vector<CommandLayer> GpuRenderer::partition_commands_by_layer() {
    return canvas::partition_commands_by_layer(take_commands());
}

// Returns the sizes, scale, sample count and clear colour that a drawn frame is recorded with;
// area_to_redraw redraws the whole surface when any of them differs.
GpuRenderer::FrameSettings GpuRenderer::frame_settings() const {
    return {surface_width_, surface_height_, logical_width_, logical_height_,
            dpi_scale(),    sample_count(),  clear_color_};
}

// Returns nullopt to redraw the whole surface, an empty rectangle when the surface already shows
// this frame, or the damaged area in physical pixels. A partial redraw needs a recorded last frame
// drawn with the same settings, the same surface size, and an unchanged surface content version
// since that frame.
std::optional<gpu::ScissorRect> GpuRenderer::area_to_redraw(
    const std::vector<RenderCommand>& commands, std::span<const std::uint64_t> views,
    const gpu::Texture& surface) const {
    if (frame_redraw_ == FrameRedraw::Whole || !drawn_ || drawn_->settings != frame_settings() ||
        drawn_->surface_version != surface.content_version() || surface.width() != surface_width_ ||
        surface.height() != surface_height_) {
        return std::nullopt;
    }
    const float scale = dpi_scale();
    const Rect logical_surface{0.0f, 0.0f, static_cast<float>(surface_width_) / scale,
                               static_cast<float>(surface_height_) / scale};
    const FrameDamage damage =
        frame_damage(drawn_->commands, drawn_->views, commands, views, logical_surface);
    if (damage.kind == FrameDamage::Kind::Everything) return std::nullopt;
    if (damage.kind == FrameDamage::Kind::Nothing) return gpu::ScissorRect{};
    // Two pixels more on every side: a shape's edge samples and the rounding of its clip to
    // whole pixels stay inside.
    const auto edge = [](double value, double limit) {
        // Clamping in double before the cast keeps negative edges at 0 and edges past the surface
        // at its size.
        return static_cast<std::uint32_t>(std::clamp(value, 0.0, limit));
    };
    const double w = surface_width_;
    const double h = surface_height_;
    // Example at scale 2 on a 200-wide surface: damage at x 10.3 with width 5 gives x0 =
    // floor(20.6) - 2 = 18 and x1 = ceil(30.6) + 2 = 33, a scissor 15 wide.
    const std::uint32_t x0 = edge(std::floor(damage.area.x * scale) - 2.0, w);
    const std::uint32_t y0 = edge(std::floor(damage.area.y * scale) - 2.0, h);
    const std::uint32_t x1 = edge(std::ceil((damage.area.x + damage.area.width) * scale) + 2.0, w);
    const std::uint32_t y1 = edge(std::ceil((damage.area.y + damage.area.height) * scale) + 2.0, h);
    // A damaged area that grows to cover the whole surface is drawn as a whole frame.
    if (x0 == 0 && y0 == 0 && x1 == surface_width_ && y1 == surface_height_) return std::nullopt;
    return gpu::ScissorRect{x0, y0, x1 - x0, y1 - y0};
}

void GpuRenderer::render_frame(gpu::CommandEncoder& encoder,
                               const std::shared_ptr<gpu::Texture>& surface) {
    // The scissor stack starts empty each frame; layers push onto it and pop from it as they run.
    clear_scissor_stack();
    auto surface_view = device_->create_view(surface);
    DrawnFrame frame;
    // The commands go into the record kept as drawn_, so the next frame's damage is measured
    // against them.
    frame.commands = take_commands();
    for (const auto& view : frame_texture_views()) {
        // A missing view records version 0, which frame_damage counts as changed.
        frame.views.push_back(view ? view->texture()->content_version() : 0);
    }
    frame.settings = frame_settings();
    redrawn_area_ = area_to_redraw(frame.commands, frame.views, *surface);
    start_frame();
    // A zero-width area means nothing changed. No pass is begun, and drawn_ keeps the previous
    // record, which holds the same commands. Frame resources are still cleared and the atlas frame
    // still advances.
    if (redrawn_area_ && redrawn_area_->width == 0) {
        // The surface already shows this frame.
        clear_frame_resources();
        trim_atlas();
        return;
    }
    auto layers = canvas::partition_commands_by_layer(frame.commands);
    // Resolving a multisampled target reads every sample of the frame: it is done only where
    // the surface is read next, before a backdrop capture and at the end of the frame.
    std::vector<std::size_t> drawn;
    // Collects the indices of the layers that have commands; empty layers get no pass.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].empty()) drawn.push_back(i);
    }
    // A drawn layer needs a backdrop capture before its pass when it has glass and is not the
    // frame's first layer (index 0).
    const auto captures_before = [&](std::size_t k) {
        return k < drawn.size() && drawn[k] > 0 && has_glass_commands(layers[drawn[k]]);
    };
    // How the pass before the k-th drawn layer ends.
    const auto end_before = [&](std::size_t k) {
        if (k == drawn.size()) return MsaaEnd::ResolveAndDiscard;
        return captures_before(k) ? MsaaEnd::Resolve : MsaaEnd::Keep;
    };
    // The first layer's pass clears the target itself, so that a tiling rasteriser clears each
    // tile just before drawing into it, in one pass. A frame with nothing to draw clears in a
    // pass of its own, and so would one whose first layer sampled the cleared backdrop.
    const bool clear_alone = drawn.empty() || captures_before(0);
    // When the first drawn layer captures, the clear pass ends with end_before(0), which resolves,
    // so the capture reads a cleared surface.
    if (clear_alone) {
        encoder.begin_render_pass(pass_descriptor(surface_view, gpu::LoadOp::Clear, end_before(0)))
            .end();
    }
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        CommandLayer& layer = layers[drawn[k]];
        if (captures_before(k)) {
            // Uses the largest blur radius that any glass of this layer asks for, so one blurred
            // backdrop serves all of it.
            capture_and_blur_backdrop(encoder, *surface, max_glass_blur_radius(layer));
        }
        // Only the first layer's pass clears, and only when no separate clear pass ran; every
        // later pass loads what the earlier ones left.
        const auto load = k == 0 && !clear_alone ? gpu::LoadOp::Clear : gpu::LoadOp::Load;
        auto pass =
            encoder.begin_render_pass(pass_descriptor(surface_view, load, end_before(k + 1)));
        execute_layer(pass, std::move(layer));
        pass.end();
    }
    // Recorded after the passes are encoded, so that next frame area_to_redraw can require the
    // surface's content version to be unchanged since this frame.
    frame.surface_version = surface->content_version();
    drawn_ = std::move(frame);
    clear_frame_resources();
    trim_atlas();
}

void GpuRenderer::clear_frame_resources() {
    ImmediateRenderer::clear_frame_resources();
}

void GpuRenderer::trim_atlas() {
    atlas_->trim();
}

// Drops the multisampled texture instead of remaking it; start_frame creates one at the new count.
// When the device lowers the count, the lowered count is logged too.
void GpuRenderer::set_msaa_level(MsaaLevel level) {
    if (level == msaa_level_) return;
    log::info("[MSAA] Changing level from {} to {}", to_string(msaa_level_), to_string(level));
    msaa_level_ = level;
    if (sample_count() != canvas::sample_count(level)) {
        log::info("[MSAA] {} is more than this device allows; using {} samples", to_string(level),
                  sample_count());
    }
    msaa_texture_.reset();
    msaa_view_.reset();
}

void GpuRenderer::recreate_msaa_texture() {
    // With multisampling off or clamped to one sample, passes draw straight into the surface; with
    // a zero-sized surface nothing is made.
    if (msaa_level_ == MsaaLevel::Off || sample_count() == 1) {
        msaa_texture_.reset();
        msaa_view_.reset();
        return;
    }
    if (surface_width_ == 0 || surface_height_ == 0) return;
    msaa_texture_ = device_->create_texture({
        .label = "MSAA Texture",
        .size = {surface_width_, surface_height_, 1},
        .sample_count = sample_count(),
        .format = surface_format_,
        .usage = gpu::TextureUsage::RENDER_ATTACHMENT,
    });
    msaa_view_ = device_->create_view(msaa_texture_);
}

void GpuRenderer::update_surface_size(std::uint32_t width, std::uint32_t height) {
    // Callers pass the size every frame; a full-size multisampled texture is remade only when
    // the size changes.
    const bool same = width == surface_width_ && height == surface_height_;
    // A same-size call keeps the texture only when it exists and matches the size and the current
    // sample count. Otherwise the texture is remade, or released when multisampling is off.
    surface_width_ = width;
    surface_height_ = height;
    if (same && msaa_texture_ && msaa_texture_->width() == width &&
        msaa_texture_->height() == height && msaa_texture_->sample_count() == sample_count()) {
        return;
    }
    recreate_msaa_texture();
}

void GpuRenderer::set_dpi_scale(float scale) {
    // Cached rotated-text textures hold pixels rasterised at the old scale. Changes of 0.001 or
    // less keep the cache.
    if (std::fabs(dpi_scale() - scale) > 0.001f) rotated_text_.clear();
    ImmediateRenderer::set_dpi_scale(scale);
}

// The logical size sets the transform for shapes and icons, and the logical-to-physical ratio that
// batch bounds use.
void GpuRenderer::set_logical_viewport_size(float width, float height) {
    logical_width_ = width;
    logical_height_ = height;
}

// ---- Layer execution ----

void GpuRenderer::push_clip(gpu::RenderPass& pass, LayerState& state, float x, float y, float width,
                            float height) {
    // Two stacks move together. The scissor, rounded to physical pixels and intersected with the
    // enclosing scissor, clips what the pass draws. The logical clip, intersected in floats,
    // bounds the text gathered in this layer, which is drawn after the scissors are popped.
    // open_clips counts this layer's pushes so that execute_layer can pop any left open.
    const Rect logical{x, y, width, height};
    const gpu::ScissorRect scissor = clip_to_scissor(
        logical, dpi_scale(), scissor_stack_.empty() ? nullptr : &scissor_stack_.back(),
        surface_width_, surface_height_);
    pass.set_scissor_rect(scissor.x, scissor.y, scissor.width, scissor.height);
    scissor_stack_.push_back(scissor);
    state.clips.push_back(state.clips.empty() ? logical : intersect(logical, state.clips.back()));
    ++state.open_clips;
}

// A pop with no scissor open still resets the scissor to the whole surface.
void GpuRenderer::pop_scissor(gpu::RenderPass& pass) {
    if (!scissor_stack_.empty()) scissor_stack_.pop_back();
    if (scissor_stack_.empty()) {
        pass.set_scissor_rect(0, 0, surface_width_, surface_height_);
    } else {
        const auto& top = scissor_stack_.back();
        pass.set_scissor_rect(top.x, top.y, top.width, top.height);
    }
}

// Makes the per-command rectangle and shadow pipelines for a sample count on first use. Rectangle
// vertices are 24 bytes, position then colour at byte 8; the shadow program draws a four-vertex
// strip from its uniforms alone.
void GpuRenderer::ensure_per_command_pipelines(std::uint32_t samples) {
    Pipelines& set = pipelines(samples);
    if (set.rectangle) return;
    const auto blend = gpu::BlendState::alpha_blending();
    set.rectangle = make_pipeline(
        "Rectangle Pipeline", rectangle_module_, {transform_layout_},
        {{24,
          gpu::VertexStepMode::Vertex,
          {{gpu::VertexFormat::Float32x2, 0, 0}, {gpu::VertexFormat::Float32x4, 8, 1}}}},
        gpu::PrimitiveTopology::TriangleList, blend, samples, surface_format_);
    set.shadow =
        make_pipeline("Shadow Pipeline", shadow_module_, {transform_layout_, shadow_layout_}, {},
                      gpu::PrimitiveTopology::TriangleStrip, blend, samples, surface_format_);
}

void GpuRenderer::draw_colored(gpu::RenderPass& pass, LayerState& state,
                               std::span<const float> vertices) {
    // Each call pushes its own vertices and issues its own draw; 36 floats give 6 vertices.
    ensure_per_command_pipelines(state.samples);
    auto slice = vertices_.push(as_bytes_of(vertices));
    pass.set_pipeline(state.pipelines->rectangle);
    pass.set_bind_group(0, state.logical_transform);
    pass.set_vertex_buffer(0, slice.buffer, slice.offset);
    pass.draw(static_cast<std::uint32_t>(vertices.size() / 6));
    count_gpu_draw();
}

void GpuRenderer::draw_textured(gpu::RenderPass& pass,
                                const std::shared_ptr<gpu::RenderPipeline>& pipeline,
                                const std::shared_ptr<gpu::BindGroup>& transform,
                                const std::shared_ptr<gpu::BindGroup>& texture, float x, float y,
                                float w, float h, const std::array<float, 4>& uv) {
    // uv is (u, v, width, height) in texture space. The quad is two triangles, (x, y), (x + w, y),
    // (x, y + h) and (x + w, y), (x + w, y + h), (x, y + h), each vertex carrying its texture
    // coordinate: 24 floats in all.
    const float u0 = uv[0];
    const float v0 = uv[1];
    const float u1 = uv[0] + uv[2];
    const float v1 = uv[1] + uv[3];
    const float quad[24] = {x,     y, u0, v0, x + w, y,     u1, v0, x, y + h, u0, v1,
                            x + w, y, u1, v0, x + w, y + h, u1, v1, x, y + h, u0, v1};
    auto slice = vertices_.push(as_bytes_of(std::span<const float>(quad)));
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, transform);
    pass.set_bind_group(1, texture);
    pass.set_vertex_buffer(0, slice.buffer, slice.offset);
    pass.draw(6);
    count_gpu_draw();
}

void GpuRenderer::execute_rounded_rect(gpu::RenderPass& pass, LayerState& state,
                                       const commands::DrawRoundedRect& c) {
    // Zero-initialising the block makes its padding upload as zeros; the fields sit at the offsets
    // the static_asserts check.
    ShadowUniforms u{};
    u.rect[0] = c.x;
    u.rect[1] = c.y;
    u.rect[2] = c.width;
    u.rect[3] = c.height;
    put_color(u.fill_color, c.fill_color);
    put_color(u.shadow_color, c.shadow_color);
    u.shadow_offset[0] = c.shadow_offset_x;
    u.shadow_offset[1] = c.shadow_offset_y;
    u.shadow_blur = c.shadow_blur;
    u.shadow_spread = c.shadow_spread;
    u.corner_radii[0] = c.radius_top_left;
    u.corner_radii[1] = c.radius_top_right;
    u.corner_radii[2] = c.radius_bottom_left;
    u.corner_radii[3] = c.radius_bottom_right;
    u.border_width = c.border_width;
    put_color(u.border_color, c.border_color);
    auto slice = uniforms_.push(as_bytes_of(u));
    auto group = device_->create_bind_group(
        {"Shadow Bind Group",
         shadow_layout_,
         {{0, gpu::BufferBinding{slice.buffer, slice.offset, slice.size}}}});
    // A rounded rectangle drawn per command costs a uniform slice, a bind group and a draw. The
    // shadow program builds its quad from the uniforms, so no vertices are pushed.
    ensure_per_command_pipelines(state.samples);
    pass.set_pipeline(state.pipelines->shadow);
    pass.set_bind_group(0, state.logical_transform);
    pass.set_bind_group(1, group);
    pass.draw(4);
    count_gpu_draw();
}

// Icons are cached by name, truncated logical size and packed tint, so sizes 24.0 and 24.9 share
// one entry rendered at 24 pixels. A rendering failure is logged and not cached, so the icon is
// tried again on its next draw.
const IconSlot* GpuRenderer::icon_slot(const commands::DrawSvgIcon& c) {
    // The logical size: icons are not rasterised at the DPI scale.
    const auto n = static_cast<std::uint32_t>(std::min(c.size, 4294967295.0f));
    const std::uint32_t tint = pack(color_bytes(c.color));
    auto key = std::make_tuple(c.name, n, n, tint);
    auto it = icon_slots_.find(key);
    if (it == icon_slots_.end()) {
        auto pixels = icons::IconCache::instance().get_icon(c.name, n, n, c.color);
        if (!pixels) {
            log::error(
                "Failed to render SVG icon '{}' at ({:.1f}, {:.1f}) size {}: {}\nValid format: "
                "'library:icon-name' (e.g., 'heroicons-outline:check')",
                c.name, c.x, c.y, base::display(c.size), pixels.error().text());
            return nullptr;
        }
        // icon_atlas_->add places the n-by-n pixels, and its slot is kept under the key.
        it = icon_slots_.emplace(std::move(key), icon_atlas_->add(*pixels, n)).first;
    }
    return &it->second;
}

const std::shared_ptr<gpu::BindGroup>& GpuRenderer::icon_page_group(std::uint32_t page) {
    // Makes bind groups per atlas page on first use, with the icon sampler; the vector grows to
    // page + 1 entries.
    if (icon_page_groups_.size() <= page) icon_page_groups_.resize(page + 1);
    auto& group = icon_page_groups_[page];
    if (!group) {
        group = texture_group("SVG Icon Atlas Bind Group", icon_atlas_->view(page), icon_sampler_);
    }
    return group;
}

void GpuRenderer::execute_svg_icon(gpu::RenderPass& pass, LayerState& state,
                                   const commands::DrawSvgIcon& c) {
    if (!(c.size > 0.0f)) return;
    ensure_texture_pipeline(state.samples);
    const IconSlot* slot = icon_slot(c);
    if (!slot) return;
    // Texture coordinates are the slot's origin and size over the page size: page 1024, slot x 256
    // and size 32 give u 0.25 and a width of 0.03125. The icon is drawn at c.size logical pixels
    // whatever n is.
    const float page = static_cast<float>(icon_atlas_->page_size(slot->page));
    const float n = static_cast<float>(slot->size);
    draw_textured(pass, state.pipelines->premultiplied_texture, state.logical_transform,
                  icon_page_group(slot->page), c.x, c.y, c.size, c.size,
                  {static_cast<float>(slot->x) / page, static_cast<float>(slot->y) / page, n / page,
                   n / page});
}

void GpuRenderer::execute_image(gpu::RenderPass& pass, LayerState& state,
                                const commands::DrawImage& c) {
    // RGBA8 needs four bytes per pixel, computed in 64 bits so large dimensions do not wrap; 10 by
    // 5 pixels needs 200 bytes. Extra bytes are ignored. Fewer bytes, or a zero dimension, skip
    // the command with a warning.
    const std::uint64_t needed = static_cast<std::uint64_t>(c.pixel_width) * c.pixel_height * 4;
    if (c.pixel_width == 0 || c.pixel_height == 0 || c.pixels.size() < needed) {
        log::warn("[Renderer] Skipping DrawImage with {} bytes for {}x{} pixels", c.pixels.size(),
                  c.pixel_width, c.pixel_height);
        return;
    }
    ensure_texture_pipeline(state.samples);
    // A new texture and bind group are made every time the command runs. Rows are uploaded with a
    // pitch of 4 * pixel_width.
    auto texture = device_->create_texture({
        .label = "DrawImage Texture",
        .size = {c.pixel_width, c.pixel_height, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::TEXTURE_BINDING | gpu::TextureUsage::COPY_DST,
    });
    device_->queue().write_texture(*texture, 0, {}, c.pixels, 4 * c.pixel_width,
                                   {c.pixel_width, c.pixel_height, 1});
    auto group =
        texture_group("DrawImage Bind Group", device_->create_view(texture), icon_sampler_);
    draw_textured(pass, state.pipelines->texture, state.logical_transform, group, c.x, c.y, c.width,
                  c.height);
    count_draw(6);
}

void GpuRenderer::execute_glass(gpu::RenderPass& pass, LayerState& state,
                                const commands::DrawGlassRect& c) {
    // Glass needs the blurred backdrop that render_frame captures before a layer with glass;
    // without one the rectangle is skipped. Glass draws with the surface transform, and its
    // four-vertex strip is shaped by the uniforms.
    if (!backdrop_bind_group_) {
        log::warn(
            "[Renderer] DrawGlassRect skipped: no blurred backdrop available. Call "
            "capture_and_blur_backdrop() before this layer's render pass.");
        return;
    }
    ensure_glass_pipeline(state.samples);
    GlassUniforms u{};
    u.rect[0] = c.x;
    u.rect[1] = c.y;
    u.rect[2] = c.width;
    u.rect[3] = c.height;
    u.corner_radii[0] = c.radius_top_left;
    u.corner_radii[1] = c.radius_top_right;
    u.corner_radii[2] = c.radius_bottom_left;
    u.corner_radii[3] = c.radius_bottom_right;
    put_color(u.tint, c.glass.tint);
    u.ior = c.glass.ior;
    u.refraction_strength = c.glass.refraction_strength;
    u.fresnel_intensity = c.glass.fresnel_intensity;
    u.blur_radius = c.glass.blur_radius;
    u.depth = c.glass.depth;
    u.chromatic_aberration = c.glass.chromatic_aberration;
    u.max_overlap_opacity = c.glass.max_overlap_opacity;
    auto slice = uniforms_.push(as_bytes_of(u));
    auto group = device_->create_bind_group(
        {"Glass Uniforms Bind Group",
         glass_uniforms_layout_,
         {{0, gpu::BufferBinding{slice.buffer, slice.offset, slice.size}}}});
    pass.set_pipeline(state.pipelines->glass);
    pass.set_bind_group(0, state.surface_transform);
    pass.set_bind_group(1, group);
    pass.set_bind_group(2, backdrop_bind_group_);
    pass.draw(4);
    count_draw(4);
    count_gpu_draw();
}

void GpuRenderer::execute_rotated_text(gpu::RenderPass& pass, LayerState& state,
                                       const commands::RotatedText& c) {
    auto texture =
        get_or_create_rotated_text_texture(c.text, c.font_size, c.line_height, c.font_weight,
                                           c.font_style, c.family, c.color, c.rotation);
    if (!texture) return;
    ensure_texture_pipeline(state.samples);
    const float scale = dpi_scale();
    // The texture holds physical pixels rasterised at the DPI scale, so it is drawn at its size
    // divided by the scale. For example, 200 by 40 texels at scale 2 cover 100 by 20 logical
    // pixels, placed with the surface transform.
    draw_textured(pass, state.pipelines->texture, state.surface_transform, texture->bind_group, c.x,
                  c.y, static_cast<float>(texture->width) / scale,
                  static_cast<float>(texture->height) / scale);
    count_draw(6);
}

void GpuRenderer::execute_layer(gpu::RenderPass& pass, CommandLayer layer) {
    if (layer.empty()) return;
    LayerState state;
    // The pass's own sample count picks the pipeline set. Two transforms are made per layer: the
    // logical viewport for shapes and icons, and the surface size in logical pixels,
    // surface_width_ / scale, for glass, rotated text and texture views.
    state.samples = pass.sample_count();
    state.pipelines = &pipelines(state.samples);
    state.logical_transform = transform_group(logical_width_, logical_height_);
    const float scale = dpi_scale();
    state.surface_transform = transform_group(static_cast<float>(surface_width_) / scale,
                                              static_cast<float>(surface_height_) / scale);

    const bool batched = batching_ == DrawBatching::Batched;
    for (const RenderCommand& command : layer) {
        if (batched) {
            // In batched mode a batchable shape is only queued here. Any other command first
            // flushes the open batches so that it draws over them in command order. Text does not
            // flush, because it is gathered and drawn at the end of the layer anyway.
            if (batch_command(state, command)) continue;
            // Everything else draws (or changes the scissor) in order after the open batches.
            if (!std::holds_alternative<commands::DrawText>(command) &&
                !std::holds_alternative<commands::DrawTextRun>(command) &&
                !std::holds_alternative<commands::DrawZoomedTextRun>(command)) {
                flush_batches(pass, state);
            }
        }
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, commands::PushClip>) {
                    push_clip(pass, state, c.x, c.y, c.width, c.height);
                } else if constexpr (std::is_same_v<T, commands::PopClip>) {
                    pop_scissor(pass);
                    // The logical clip stack and this layer's open count shrink along with the
                    // scissor; a pop with either already empty leaves it as it is.
                    if (!state.clips.empty()) state.clips.pop_back();
                    if (state.open_clips > 0) --state.open_clips;
                } else if constexpr (std::is_same_v<T, commands::DrawRect>) {
                    std::vector<float> v;
                    v.reserve(36);
                    append_vertex(v, c.x, c.y, c.color);
                    append_vertex(v, c.x + c.width, c.y, c.color);
                    append_vertex(v, c.x, c.y + c.height, c.color);
                    append_vertex(v, c.x + c.width, c.y, c.color);
                    append_vertex(v, c.x + c.width, c.y + c.height, c.color);
                    append_vertex(v, c.x, c.y + c.height, c.color);
                    draw_colored(pass, state, v);
                } else if constexpr (std::is_same_v<T, commands::DrawRoundedRect>) {
                    execute_rounded_rect(pass, state, c);
                } else if constexpr (std::is_same_v<T, commands::DrawText> ||
                                     std::is_same_v<T, commands::DrawTextRun> ||
                                     std::is_same_v<T, commands::DrawZoomedTextRun>) {
                    add_text(state, command);
                } else if constexpr (std::is_same_v<T, commands::DrawSvgIcon>) {
                    execute_svg_icon(pass, state, c);
                } else if constexpr (std::is_same_v<T, commands::DrawImage>) {
                    execute_image(pass, state, c);
                } else if constexpr (std::is_same_v<T, commands::RotatedText>) {
                    execute_rotated_text(pass, state, c);
                } else if constexpr (std::is_same_v<T, commands::DrawLineSegment>) {
                    const float dx = c.x2 - c.x1;
                    const float dy = c.y2 - c.y1;
                    const float length = std::sqrt(dx * dx + dy * dy);
                    // Segments shorter than 0.001 draw nothing. The offset is the unit normal
                    // times half the width: (0, 0) to (10, 0) at width 4 gives ox 0 and oy 2, a
                    // band from y -2 to y 2.
                    if (!(length >= 0.001f)) return;
                    const float ox = -dy / length * c.line_width / 2.0f;
                    const float oy = dx / length * c.line_width / 2.0f;
                    std::vector<float> v;
                    v.reserve(36);
                    append_vertex(v, c.x1 + ox, c.y1 + oy, c.color);
                    append_vertex(v, c.x1 - ox, c.y1 - oy, c.color);
                    append_vertex(v, c.x2 + ox, c.y2 + oy, c.color);
                    append_vertex(v, c.x1 - ox, c.y1 - oy, c.color);
                    append_vertex(v, c.x2 - ox, c.y2 - oy, c.color);
                    append_vertex(v, c.x2 + ox, c.y2 + oy, c.color);
                    draw_colored(pass, state, v);
                } else if constexpr (std::is_same_v<T, commands::DrawQuad>) {
                    std::vector<float> v;
                    v.reserve(36);
                    // Draws two triangles, 1-2-3 and 3-4-1, so the corners are taken in order
                    // around the quad.
                    append_vertex(v, c.x1, c.y1, c.color);
                    append_vertex(v, c.x2, c.y2, c.color);
                    append_vertex(v, c.x3, c.y3, c.color);
                    append_vertex(v, c.x3, c.y3, c.color);
                    append_vertex(v, c.x4, c.y4, c.color);
                    append_vertex(v, c.x1, c.y1, c.color);
                    draw_colored(pass, state, v);
                } else if constexpr (std::is_same_v<T, commands::LayerBoundary>) {
                    log::warn("[Renderer] Unexpected LayerBoundary in execute_layer");
                } else if constexpr (std::is_same_v<T, commands::DrawGlassRect>) {
                    execute_glass(pass, state, c);
                } else if constexpr (std::is_same_v<T, commands::DrawTextureView>) {
                    const auto& views = frame_texture_views();
                    if (c.index >= views.size() || !views[c.index]) return;
                    ensure_texture_pipeline(state.samples);
                    auto group =
                        texture_group("DrawTextureView Bind Group", views[c.index], icon_sampler_);
                    draw_textured(pass, state.pipelines->texture, state.surface_transform, group,
                                  c.x, c.y, c.width, c.height);
                    count_draw(6);
                }
            },
            command);
    }

    // When the layer ends, the last batches draw and every scissor the layer left open is popped.
    // The layer's text then draws over everything else, bounded by the clip bounds recorded in
    // add_text rather than by a scissor.
    flush_batches(pass, state);
    for (; state.open_clips > 0; --state.open_clips) pop_scissor(pass);
    if (!state.text.empty()) draw_layer_text(pass, state);
}

// Queues a rectangle, rounded rectangle, line segment, quad or icon as a batch instance. Returns
// true when the command is consumed, including degenerate lines and icons that cannot draw, and
// false for any other command. Bounds are measured in physical pixels using the logical-to-surface
// ratio on each axis.
bool GpuRenderer::batch_command(LayerState& state, const RenderCommand& command) {
    auto corners = [](BatchInstance& b, float x0, float y0, float x1, float y1, float x2, float y2,
                      float x3, float y3) {
        b.points01[0] = x0;
        b.points01[1] = y0;
        b.points01[2] = x1;
        b.points01[3] = y1;
        b.points23[0] = x2;
        b.points23[1] = y2;
        b.points23[2] = x3;
        b.points23[3] = y3;
    };
    const float scale_x = static_cast<float>(surface_width_) / logical_width_;
    const float scale_y = static_cast<float>(surface_height_) / logical_height_;
    auto bounds = [&](std::initializer_list<float> xs, std::initializer_list<float> ys) {
        return PixelBox::of(std::min(xs), std::min(ys), std::max(xs), std::max(ys), scale_x,
                            scale_y);
    };
    // A shape joins the last open batch of its kind (and atlas page) when it touches no pixel
    // of a shape drawn after that batch began: drawn earlier, it blends over the very same
    // pixels as in its place in the drawing order. Otherwise it starts a batch of its own.
    auto add = [&](BatchKind kind, const BatchInstance& instance, const PixelBox& box,
                   std::optional<std::uint32_t> page = std::nullopt) {
        auto& batches = state.batches;
        // Searches from the newest batch back for the last one with this kind and page.
        auto same = std::find_if(batches.rbegin(), batches.rend(), [&](const LayerState::Batch& b) {
            return b.kind == kind && b.page == page;
        });
        if (same != batches.rend()) {
            std::size_t compared = 0;
            bool clear = true;
            // Every box in the batches opened after it must miss the new shape. Example: with
            // batches [flat A, rounded B], a new rectangle C joins A when no box of B overlaps C's
            // box; otherwise it opens a flat batch D after B. Once the boxes compared exceed
            // JOIN_COMPARISONS, the shape opens a batch of its own.
            for (auto later = same.base(); later != batches.end() && clear; ++later) {
                compared += later->boxes.size();
                clear = compared <= JOIN_COMPARISONS &&
                        std::none_of(later->boxes.begin(), later->boxes.end(),
                                     [&](const PixelBox& b) { return b.overlaps(box); });
            }
            if (clear) {
                same->instances.push_back(instance);
                same->boxes.push_back(box);
                return true;
            }
        }
        batches.push_back({kind, page, {instance}, {box}});
        return true;
    };
    if (const auto* c = std::get_if<commands::DrawRect>(&command)) {
        BatchInstance b = flat_instance(CornerOrder::Rectangle);
        // Corners in the order the per-command program's triangles use them.
        corners(b, c->x, c->y, c->x + c->width, c->y, c->x, c->y + c->height, c->x + c->width,
                c->y + c->height);
        put_color(b.fill, c->color);
        return add(BatchKind::Flat, b, bounds({c->x, c->x + c->width}, {c->y, c->y + c->height}));
    }
    if (const auto* c = std::get_if<commands::DrawRoundedRect>(&command)) {
        BatchInstance b{};
        b.points01[0] = c->x;
        b.points01[1] = c->y;
        b.points01[2] = c->width;
        b.points01[3] = c->height;
        put_color(b.fill, c->fill_color);
        put_color(b.shadow_color, c->shadow_color);
        b.shadow[0] = c->shadow_offset_x;
        b.shadow[1] = c->shadow_offset_y;
        b.shadow[2] = c->shadow_blur;
        b.shadow[3] = c->shadow_spread;
        b.radii[0] = c->radius_top_left;
        b.radii[1] = c->radius_top_right;
        b.radii[2] = c->radius_bottom_left;
        b.radii[3] = c->radius_bottom_right;
        put_color(b.border_color, c->border_color);
        b.extra[0] = c->border_width;
        // The drawn quad lies within the rectangle grown by the shadow's full reach.
        const float reach = std::max(std::abs(c->shadow_offset_x), std::abs(c->shadow_offset_y)) +
                            2.0f * c->shadow_blur;
        const float x1 = c->x + c->width;
        const float y1 = c->y + c->height;
        // Example: a rectangle at x 0, width 100, with shadow offset (4, -6) and blur 5 reaches 6
        // + 10 = 16 beyond each side, so its x bounds run from -16 to 116 before scaling.
        return add(
            BatchKind::Rounded, b,
            bounds({c->x, x1, c->x - reach, x1 + reach}, {c->y, y1, c->y - reach, y1 + reach}));
    }
    if (const auto* c = std::get_if<commands::DrawLineSegment>(&command)) {
        const float dx = c->x2 - c->x1;
        const float dy = c->y2 - c->y1;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A degenerate segment is consumed without drawing, as in the per-command path.
        if (!(length >= 0.001f)) return true;
        const float ox = -dy / length * c->line_width / 2.0f;
        const float oy = dx / length * c->line_width / 2.0f;
        BatchInstance b = flat_instance(CornerOrder::Rectangle);
        corners(b, c->x1 + ox, c->y1 + oy, c->x1 - ox, c->y1 - oy, c->x2 + ox, c->y2 + oy,
                c->x2 - ox, c->y2 - oy);
        put_color(b.fill, c->color);
        return add(BatchKind::Flat, b,
                   bounds({c->x1 + ox, c->x1 - ox, c->x2 + ox, c->x2 - ox},
                          {c->y1 + oy, c->y1 - oy, c->y2 + oy, c->y2 - oy}));
    }
    if (const auto* c = std::get_if<commands::DrawQuad>(&command)) {
        // A quad keeps its corners as given, with the Quad order; rectangles and segments store
        // theirs with the Rectangle order.
        BatchInstance b = flat_instance(CornerOrder::Quad);
        corners(b, c->x1, c->y1, c->x2, c->y2, c->x3, c->y3, c->x4, c->y4);
        put_color(b.fill, c->color);
        return add(BatchKind::Flat, b,
                   bounds({c->x1, c->x2, c->x3, c->x4}, {c->y1, c->y2, c->y3, c->y4}));
    }
    if (const auto* c = std::get_if<commands::DrawSvgIcon>(&command)) {
        // Icons go through the same checks and cache as execute_svg_icon. The texture pipeline is
        // ensured so that the icon sampler used by the page bind group exists. The page is part of
        // the batch key, since one batch binds one page.
        if (!(c->size > 0.0f)) return true;
        ensure_texture_pipeline(state.samples);
        const IconSlot* slot = icon_slot(*c);
        if (!slot) return true;
        const float page = static_cast<float>(icon_atlas_->page_size(slot->page));
        const float n = static_cast<float>(slot->size);
        BatchInstance b{};
        b.points01[0] = c->x;
        b.points01[1] = c->y;
        b.points01[2] = c->size;
        b.points01[3] = c->size;
        b.points23[0] = static_cast<float>(slot->x) / page;
        b.points23[1] = static_cast<float>(slot->y) / page;
        b.points23[2] = n / page;
        b.points23[3] = n / page;
        return add(BatchKind::Icon, b, bounds({c->x, c->x + c->size}, {c->y, c->y + c->size}),
                   slot->page);
    }
    return false;
}

void GpuRenderer::flush_batches(gpu::RenderPass& pass, LayerState& state) {
    // Each open batch, in the order opened, uploads its instances and draws six vertices per
    // instance; the batch pipelines read only instance attributes. Clearing the list leaves the
    // layer with no open batch.
    for (const LayerState::Batch& batch : state.batches) {
        const std::span<const BatchInstance> instances(batch.instances);
        auto slice = vertices_.push(
            {reinterpret_cast<const std::uint8_t*>(instances.data()), instances.size_bytes()});
        pass.set_pipeline(state.pipelines->batch[static_cast<std::size_t>(batch.kind)]);
        pass.set_bind_group(0, state.logical_transform);
        if (batch.page) pass.set_bind_group(1, icon_page_group(*batch.page));
        pass.set_vertex_buffer(0, slice.buffer, slice.offset);
        pass.draw(6, static_cast<std::uint32_t>(instances.size()));
        count_gpu_draw();
    }
    state.batches.clear();
}

// ---- Layer text ----

void GpuRenderer::add_text(LayerState& state, const RenderCommand& command) {
    // Turns a text command into a TextArea holding its buffer, logical origin, scale and colour
    // bytes. The area is bounded by this layer's innermost logical clip scaled to physical pixels,
    // or by the whole surface when no clip is open. For example, a clip at x 10 with width 50 at
    // scale 2 gives bounds_left 20 and bounds_right 120.
    TextArea area;
    float scale = dpi_scale();
    auto bounds = [&](float s) {
        if (state.clips.empty()) {
            area.bounds_left = 0;
            area.bounds_top = 0;
            area.bounds_right =
                static_cast<std::int32_t>(std::min<std::uint32_t>(surface_width_, 0x7FFFFFFF));
            area.bounds_bottom =
                static_cast<std::int32_t>(std::min<std::uint32_t>(surface_height_, 0x7FFFFFFF));
        } else {
            const Rect& clip = state.clips.back();
            area.bounds_left = to_i32_saturating(clip.x * s);
            area.bounds_top = to_i32_saturating(clip.y * s);
            area.bounds_right = to_i32_saturating((clip.x + clip.width) * s);
            area.bounds_bottom = to_i32_saturating((clip.y + clip.height) * s);
        }
    };
    if (const auto* c = std::get_if<commands::DrawText>(&command)) {
        // DrawText is shaped every time it runs, under the font system's exclusive lock, with a
        // line height of font_size * line_height, and it keeps the renderer's DPI scale.
        auto fonts = SHARED_FONT_SYSTEM();
        std::unique_lock lock(fonts->lock);
        area.buffer = std::make_shared<const ShapedBuffer>(
            fonts->system.shape(c->text, text_attrs(c->family, c->font_weight, c->font_style),
                                c->font_size, c->font_size * c->line_height, std::nullopt));
        area.left = c->x;
        area.top = c->y;
        area.color = color_bytes(c->color);
    } else if (const auto* c = std::get_if<commands::DrawTextRun>(&command)) {
        // A run without a buffer adds no area.
        if (!c->buffer) return;
        area.buffer = c->buffer;
        area.left = c->x;
        area.top = c->y;
        // A run carries the scale it was shaped for, which may differ from the renderer's.
        scale = c->dpi_scale;
        area.color = color_bytes(c->color);
    } else if (const auto* c = std::get_if<commands::DrawZoomedTextRun>(&command)) {
        if (!c->run) return;
        // Zoomed runs are shaped at font_size * zoom and cached by run id and zoom step. Zooms in
        // the same step, such as 1.21 and 1.22 (both step 24), share the buffer shaped at
        // whichever of them came first.
        const auto key = std::make_pair(c->run->id, zoom_step(c->scale));
        auto it = zoomed_buffers_.find(key);
        if (it == zoomed_buffers_.end()) {
            auto fonts = SHARED_FONT_SYSTEM();
            std::unique_lock lock(fonts->lock);
            const FontAttrs attrs =
                c->run->spec ? FontAttrs::from_spec(*c->run->spec) : FontAttrs{};
            const float size = c->run->font_size * c->scale;
            auto buffer = std::make_shared<const ShapedBuffer>(fonts->system.shape(
                c->run->text, attrs, size, c->run->font_size * c->run->line_height * c->scale,
                std::nullopt));
            it = zoomed_buffers_.emplace(key, std::move(buffer)).first;
        }
        area.buffer = it->second;
        area.left = c->x;
        area.top = c->y;
        scale = c->dpi_scale;
        area.color = color_bytes(c->color);
    }
    area.scale = scale;
    bounds(scale);
    state.text.push_back(std::move(area));
}

void GpuRenderer::draw_layer_text(gpu::RenderPass& pass, LayerState& state) {
    // Glyphs are prepared under the font lock because rasterising goes through the font system.
    // Keys use the pixel size's bit pattern, so each exact float size is a separate atlas entry.
    auto fonts = SHARED_FONT_SYSTEM();
    std::vector<float> vertices;
    {
        std::unique_lock lock(fonts->lock);
        // Every glyph goes into the atlas first: placing one may re-pack the others.
        for (const auto& area : state.text) {
            const float pixel_size = area.buffer->font_size * area.scale;
            for (const auto& line : area.buffer->lines) {
                for (const auto& glyph : line.glyphs) {
                    const GlyphKey key{glyph.font, glyph.glyph_id,
                                       std::bit_cast<std::uint32_t>(pixel_size)};
                    atlas_->prepare(key, [&]() -> std::optional<GlyphBitmap> {
                        auto image =
                            fonts->system.rasterize_glyph(glyph.font, glyph.glyph_id, pixel_size);
                        if (!image) return std::nullopt;
                        return GlyphBitmap{image->left, image->top, image->width, image->height,
                                           std::move(image->coverage)};
                    });
                }
            }
        }
    }
    // Read only after all glyphs are prepared, since a prepare may have grown the atlas.
    const float atlas_size = static_cast<float>(atlas_->size());
    for (const auto& area : state.text) {
        const float pixel_size = area.buffer->font_size * area.scale;
        const Color color{area.color[0] / 255.0f, area.color[1] / 255.0f, area.color[2] / 255.0f,
                          area.color[3] / 255.0f};
        const float left = area.left * area.scale;
        const float top = area.top * area.scale;
        for (const auto& line : area.buffer->lines) {
            const float baseline = top + line.baseline * area.scale;
            for (const auto& glyph : line.glyphs) {
                const GlyphKey key{glyph.font, glyph.glyph_id,
                                   std::bit_cast<std::uint32_t>(pixel_size)};
                const AtlasSlot* slot = atlas_->slot(key);
                // Glyphs that could not be placed have no slot, and spaces have a zero-width one;
                // neither draws.
                if (!slot || slot->width == 0) continue;
                // Glyph origins snap to whole physical pixels before the bitmap offsets are
                // applied: x is the scaled pen position plus left, and y is the baseline minus the
                // scaled y_offset, minus top.
                const float gx =
                    std::round(left + glyph.x * area.scale) + static_cast<float>(slot->left);
                const float gy = std::round(baseline - glyph.y_offset * area.scale) -
                                 static_cast<float>(slot->top);
                float x0 = gx, y0 = gy;
                float x1 = gx + static_cast<float>(slot->width);
                float y1 = gy + static_cast<float>(slot->height);
                // Clip to the area's bounds, moving the texture coordinates with the edges.
                const float cx0 = std::max(x0, static_cast<float>(area.bounds_left));
                const float cy0 = std::max(y0, static_cast<float>(area.bounds_top));
                const float cx1 = std::min(x1, static_cast<float>(area.bounds_right));
                const float cy1 = std::min(y1, static_cast<float>(area.bounds_bottom));
                if (!(cx1 > cx0) || !(cy1 > cy0)) continue;
                // Example: a glyph spanning x 10 to 20 with bounds_left 14 is cut to 14 to 20, and
                // its u0 starts 4 texels into the slot, at (slot.x + 4) / atlas size.
                const float u0 = (static_cast<float>(slot->x) + (cx0 - x0)) / atlas_size;
                const float v0 = (static_cast<float>(slot->y) + (cy0 - y0)) / atlas_size;
                const float u1 = (static_cast<float>(slot->x) + (cx1 - x0)) / atlas_size;
                const float v1 = (static_cast<float>(slot->y) + (cy1 - y0)) / atlas_size;
                const float corners[6][4] = {{cx0, cy0, u0, v0}, {cx1, cy0, u1, v0},
                                             {cx0, cy1, u0, v1}, {cx1, cy0, u1, v0},
                                             {cx1, cy1, u1, v1}, {cx0, cy1, u0, v1}};
                for (const auto& p : corners) {
                    // Eight floats per vertex and six vertices per glyph, matching the glyph
                    // pipeline's 32-byte layout.
                    vertices.insert(vertices.end(),
                                    {p[0], p[1], p[2], p[3], color.r, color.g, color.b, color.a});
                }
            }
        }
    }
    state.text.clear();
    if (vertices.empty()) return;
    auto slice = vertices_.push(as_bytes_of(std::span<const float>(vertices)));
    // Positions are already in physical pixels, so the transform is the surface's pixel size
    // rather than the logical viewport.
    auto transform =
        transform_group(static_cast<float>(surface_width_), static_cast<float>(surface_height_));
    auto atlas_group = texture_group("Glyph Atlas Bind Group", atlas_->view(), glyph_sampler_);
    pass.set_pipeline(state.pipelines->glyph);
    pass.set_bind_group(0, transform);
    pass.set_bind_group(1, atlas_group);
    pass.set_vertex_buffer(0, slice.buffer, slice.offset);
    pass.draw(static_cast<std::uint32_t>(vertices.size() / 8));
    count_gpu_draw();
}

// ---- Glass backdrop ----

void GpuRenderer::capture_and_blur_backdrop(gpu::CommandEncoder& encoder,
                                            const gpu::Texture& source, float blur_radius) {
    // Copies the surface into glass_a_ and blurs it in two one-dimensional passes for the glass of
    // the next layer. The blur pipeline, made once, draws single-sampled with no blend state.
    // Radii up to 16 blur at full size: A to B horizontally, then back to A vertically. Larger
    // radii write the horizontal pass into half-size B and the vertical pass into half-size A with
    // the radius halved, so 1920 by 1080 at radius 24 ends at 960 by 540 with radius 12.
    const std::uint32_t w = source.width();
    const std::uint32_t h = source.height();
    const float r = blur_radius;
    if (!blur_pipeline_) {
        blur_layout_ = device_->create_bind_group_layout(
            {"Blur Bind Group Layout",
             {{0, ShaderStage::FRAGMENT, BindingType::Texture},
              {1, ShaderStage::FRAGMENT, BindingType::Sampler},
              {2, ShaderStage::FRAGMENT, BindingType::UniformBuffer}}});
        blur_module_ = shader("Gaussian Blur Shader", "shaders/blur.glsl");
        blur_pipeline_ =
            make_pipeline("Gaussian Blur Pipeline", blur_module_, {blur_layout_}, {},
                          gpu::PrimitiveTopology::TriangleList, std::nullopt, 1, surface_format_);
    }
    if (!glass_sampler_) {
        gpu::SamplerDescriptor d;
        d.label = "Glass Texture Sampler";
        d.mag_filter = gpu::FilterMode::Linear;
        d.min_filter = gpu::FilterMode::Linear;
        glass_sampler_ = device_->create_sampler(d);
    }
    // Ensuring the glass pipeline also creates the backdrop bind group layout used at the end.
    ensure_glass_pipeline();
    auto make = [&](const char* label, std::uint32_t tw, std::uint32_t th, std::uint32_t usage) {
        return device_->create_texture({
            .label = label,
            .size = {tw, th, 1},
            .format = surface_format_,
            .usage =
                usage | gpu::TextureUsage::TEXTURE_BINDING | gpu::TextureUsage::RENDER_ATTACHMENT,
        });
    };
    // The full-size textures follow the source's size. When they are remade, the old backdrop bind
    // group, which refers to the old texture, is dropped.
    if (!glass_a_ || glass_a_->width() != w || glass_a_->height() != h) {
        glass_a_ =
            make("Glass Texture A (Backdrop + Blur Result)", w, h, gpu::TextureUsage::COPY_DST);
        glass_b_ = make("Glass Texture B (Blur Intermediate)", w, h, 0);
        backdrop_bind_group_.reset();
    }
    const bool half = r > 16.0f;
    // Halving rounds down and keeps at least one texel: a width of 1 stays 1, and a width of 801
    // gives 400.
    const std::uint32_t w2 = std::max<std::uint32_t>(w / 2, 1);
    const std::uint32_t h2 = std::max<std::uint32_t>(h / 2, 1);
    if (half && (!glass_a_half_ || glass_a_half_->width() != w2 || glass_a_half_->height() != h2)) {
        glass_a_half_ = make("Glass Texture A Half (Blur Result)", w2, h2, 0);
        glass_b_half_ = make("Glass Texture B Half (Blur Intermediate)", w2, h2, 0);
    }
    // The copy reads the surface, so the earlier passes must have resolved into it; render_frame
    // ends them with Resolve for this reason.
    encoder.copy_texture_to_texture(source, {}, *glass_a_, {}, {w, h, 1});

    auto blur_pass = [&](const char* label, const std::shared_ptr<gpu::Texture>& from,
                         const std::shared_ptr<gpu::Texture>& to, float dx, float dy, float rw,
                         float rh, float radius) {
        BlurUniforms u{};
        u.direction[0] = dx;
        u.direction[1] = dy;
        u.resolution[0] = rw;
        u.resolution[1] = rh;
        u.blur_radius = radius;
        auto slice = uniforms_.push(as_bytes_of(u));
        auto group = device_->create_bind_group(
            {"Blur Bind Group",
             blur_layout_,
             {{0, device_->create_view(from)},
              {1, glass_sampler_},
              {2, gpu::BufferBinding{slice.buffer, slice.offset, slice.size}}}});
        gpu::RenderPassColorAttachment color;
        color.view = device_->create_view(to);
        color.load = gpu::LoadOp::Clear;
        color.clear_value = {0, 0, 0, 0};
        // Each blur step is its own pass that clears its target and draws three vertices with no
        // vertex buffer.
        auto pass = encoder.begin_render_pass({label, color, std::nullopt});
        pass.set_pipeline(blur_pipeline_);
        pass.set_bind_group(0, group);
        pass.draw(3);
        count_gpu_draw();
    };
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    if (!half) {
        blur_pass("Glass Blur H Pass", glass_a_, glass_b_, 1, 0, fw, fh, r);
        blur_pass("Glass Blur V Pass", glass_b_, glass_a_, 0, 1, fw, fh, r);
        backdrop_bind_group_ = device_->create_bind_group(
            {"Glass Backdrop Bind Group",
             glass_backdrop_layout_,
             {{0, device_->create_view(glass_a_)}, {1, glass_sampler_}}});
    } else {
        // The resolution passed is the size of the texture being read, so the horizontal pass is
        // told the full size while writing into a half-size target.
        blur_pass("Glass Blur H Pass (Half-Res)", glass_a_, glass_b_half_, 1, 0, fw, fh, r);
        blur_pass("Glass Blur V Pass (Half-Res)", glass_b_half_, glass_a_half_, 0, 1,
                  static_cast<float>(w2), static_cast<float>(h2), r * 0.5f);
        // The bind group is rebuilt on every capture so that it points at the final blurred
        // texture.
        backdrop_bind_group_ = device_->create_bind_group(
            {"Glass Backdrop Bind Group (Half-Res)",
             glass_backdrop_layout_,
             {{0, device_->create_view(glass_a_half_)}, {1, glass_sampler_}}});
    }
}

// ---- Rotated text ----

std::optional<GpuRenderer::RotatedTexture> GpuRenderer::get_or_create_rotated_text_texture(
    const std::string& text, float font_size, float line_height, std::uint8_t weight_step,
    std::uint8_t font_style, const std::string& family, Color color, TextRotation rotation) {
    // Textures are cached by text, font settings, colour, rotation and DPI scale, and a hit reuses
    // the texture and bind group. On a miss, the text is rasterised at font_size times the scale
    // under the font lock, rotated, uploaded as RGBA8 rows of 4 * width bytes, and stored. Styles
    // above 2 are clamped to 2.
    const float s = dpi_scale();
    RotatedTextKey key = RotatedTextKey::make(text, font_size, line_height, weight_step, font_style,
                                              family, color, rotation, s);
    if (auto it = rotated_text_.find(key); it != rotated_text_.end()) {
        return RotatedTexture{it->second.bind_group, it->second.width, it->second.height};
    }
    RgbaImage image;
    {
        auto fonts = SHARED_FONT_SYSTEM();
        std::unique_lock lock(fonts->lock);
        FontAttrs attrs = text_attrs(family, weight_step, 0);
        attrs.style = static_cast<FontStyle>(std::min<std::uint8_t>(font_style, 2));
        image = rasterize_text_image(fonts->system, text, attrs, font_size * s,
                                     font_size * line_height * s, color);
    }
    image = rotate_image(image, rotation);
    // Makes sure icon_sampler_ exists, since the bind group below samples with it.
    ensure_texture_pipeline();
    RotatedEntry entry;
    entry.width = image.width;
    entry.height = image.height;
    entry.texture = device_->create_texture({
        .label = "Rotated Text Texture",
        .size = {image.width, image.height, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::COPY_DST | gpu::TextureUsage::TEXTURE_BINDING,
    });
    device_->queue().write_texture(*entry.texture, 0, {}, image.pixels, image.width * 4,
                                   {image.width, image.height, 1});
    entry.bind_group = texture_group("Rotated Text Bind Group", device_->create_view(entry.texture),
                                     icon_sampler_);
    RotatedTexture result{entry.bind_group, entry.width, entry.height};
    rotated_text_.emplace(std::move(key), std::move(entry));
    return result;
}

}  // namespace zelkor::canvas
