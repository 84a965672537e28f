#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/gpu_types.h"
#include "zelkor/zelkor_scene3d/renderer/render_records.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

// Draws a SceneGraph into an offscreen colour texture of its own: a shadow pass from the
// shadow-casting light into a 2048 x 2048 depth map, a 4x multisampled main pass resolved into
// "scene3d_color", and the optional post passes (ambient occlusion, accumulation blur). The
// returned texture view is what the 2D renderer composites into the scene view.
//
// On a software rasteriser, which shades every sample and every soft-shadow point on the CPU,
// that image costs about a second of CPU time; there the renderer draws frames that differ from
// the one before with one sample a pixel and a quarter of the soft-shadow points, and draws the
// full image once when the scene holds still (see RenderProfile).
//
// Ownership: every GPU object belongs to the renderer and is made on the device passed to
// `SceneRenderer` and to each call; everything made for one frame is released when `render`
// returns, except the vertex and index buffers of shared meshes, which are kept while their
// mesh lives so that an unchanged mesh is not uploaded again every frame.
//
// A frame that would draw exactly what the frame before drew (same draws, buffers, uniforms,
// lights, size and post-pass settings) runs no GPU pass and answers the earlier image: the
// scene view renders on every paint, and on the software rasteriser a still board would
// otherwise cost a full redraw each time.
namespace zelkor::scene3d {

namespace gpu = canvas::gpu;

// The image a frame's main pass draws. Full: four samples a pixel and all 64 + 64 soft-shadow
// points. Reduced: one sample a pixel, drawn straight into "scene3d_color", and 16 + 16 points
// (every fourth, reaching into all four rings of the disk).
enum class SceneImage : std::uint8_t { Full, Reduced };

// Which image each frame gets.
enum class RenderProfile : std::uint8_t {
    // Every frame the full image: what a hardware renderer draws.
    Full,
    // A frame that draws something other than the frame before (the first frame, a camera
    // turn, an eased move, a glow pulse) gets the reduced image; the first frame that draws the
    // same as the one before redraws it full, and later ones reuse that. A frame with ambient
    // occlusion is always full: its pass reads the multisampled depth.
    Software,
};

// What a frame is for. A captured frame (a screenshot, a zelkshot, a tutorial frame) always
// gets the full image, whatever the profile. A frame drawn while the player holds a drag on the
// scene (an orbit, a tile selection) keeps a still scene's reduced image instead of drawing it
// full: on the software rasteriser the full image takes a second or more, which stalled the
// drag whenever the pointer rested for one frame. The full image follows the drag's end.
enum class FramePurpose : std::uint8_t { Display, Capture, Gesture };

// Chooses the profile over the detected one: "full" or "software".
inline constexpr const char* RENDER_PROFILE_VARIABLE = "LEXORB_RENDER_PROFILE";

// Software for Mesa's software rasterisers (llvmpipe, softpipe) and any renderer that calls
// itself a software one; Full otherwise.
RenderProfile detect_render_profile(std::string_view gl_renderer);
// "full" or "software", in any case; nothing for anything else.
std::optional<RenderProfile> parse_render_profile(std::string_view text);
// The profile the variable names, else the one detected from the renderer string. A value the
// variable should not hold is reported with a warning and ignored.
RenderProfile choose_render_profile(std::string_view gl_renderer);

// What the last frame did, for tests and benchmarks.
struct SceneFrameStats {
    std::uint32_t opaque_draws = 0;
    std::uint32_t transparent_draws = 0;
    std::uint32_t shadow_draws = 0;
    std::uint32_t line_draws = 0;
    std::uint32_t wireframe_draws = 0;
    // Triangles submitted by the shadow pass and by the main pass's mesh draws and outline.
    std::uint64_t shadow_triangles = 0;
    std::uint64_t main_triangles = 0;
    bool outline_drawn = false;
    bool shadow_pass = false;
    // The shadow map drawn by an earlier frame was used again: the casters and the light were
    // the same, so the shadow pass did not run (the camera alone moved).
    bool shadow_map_reused = false;
    bool ssao_pass = false;
    bool accumulation_pass = false;
    // Vertex and index buffers created and filled for meshes this frame.
    std::uint32_t mesh_buffer_uploads = 0;
    // Everything the frame would draw was as in the frame before, so no GPU pass ran and the
    // earlier image was answered again. The pass flags then describe the frame that made it.
    bool image_reused = false;
    // The image answered, drawn or reused.
    SceneImage image = SceneImage::Full;
};

// A texture with its default view.
struct GpuTarget {
    std::shared_ptr<gpu::Texture> texture;
    std::shared_ptr<gpu::TextureView> view;
};

// The GPU passes of a frame, in order, as reported to a pass observer.
enum class ScenePass : std::uint8_t { Shadow, Main, Occlusion, Accumulation };

class SceneRenderer {
public:
    // Builds the layouts, samplers and default textures; pipelines and size targets are made
    // by the frames that first need them. `surface_format` is the 2D renderer's, so that its
    // output composites without conversion. A zero width or height makes 1-pixel targets but
    // is stored as given. Without a profile, the one `choose_render_profile` gives for the
    // device's renderer.
    SceneRenderer(const gpu::Device& device, gpu::TextureFormat surface_format, std::uint32_t width,
                  std::uint32_t height);
    SceneRenderer(const gpu::Device& device, gpu::TextureFormat surface_format, std::uint32_t width,
                  std::uint32_t height, RenderProfile profile);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Recreates the size-dependent targets when the clamped size changed; the post passes'
    // textures are then dropped and made again on demand. Free when nothing changed.
    void resize(const gpu::Device& device, std::uint32_t width, std::uint32_t height);

    // Draws one frame and answers the view of its final image. The scene must have an active
    // camera.
    std::shared_ptr<gpu::TextureView> render(const SceneGraph& scene, const gpu::Device& device,
                                             FramePurpose purpose = FramePurpose::Display);
    // The last image answered was a reduced one: the next frame that draws the same scene
    // draws it full, so whoever paints should ask for that frame even when nothing changes.
    bool owes_full_image() const {
        return last_image_ && last_drawn_stats_.image != SceneImage::Full;
    }

    // ---- Resources ----

    // Uploads scene texture `index` with a mip chain once per (index, sRGB) pair. An index
    // with no pixels uploads nothing; the slot then reads its default texture.
    void ensure_gpu_texture(const gpu::Device& device, const SceneGraph& scene, std::uint32_t index,
                            bool srgb);
    // Group 1 of a mesh draw: the material's five textures (or the defaults) and the sampler.
    std::shared_ptr<gpu::BindGroup> resolve_material_bind_group(
        const gpu::Device& device, const SceneGraph& scene,
        const std::optional<Material>& material);
    struct BoneBinding {
        std::shared_ptr<gpu::Buffer> buffer;
        std::shared_ptr<gpu::BindGroup> group;
    };
    // Group 3 of a skinned draw; an empty list uploads one identity matrix.
    BoneBinding create_bone_bind_group(const gpu::Device& device, std::span<const Mat4> joints);
    struct CubeTexture {
        std::shared_ptr<gpu::Texture> texture;
        std::shared_ptr<gpu::TextureView> view;
    };
    // A cube texture of the map's levels. A level with fewer texels than its square is not
    // written (its texels stay black) and levels past the declared count are ignored, so
    // malformed data is never read past its end.
    CubeTexture upload_cubemap(const gpu::Device& device, std::string label,
                               const CubeMapData& cube);

    // ---- Inspection ----

    RenderProfile profile() const { return profile_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    gpu::TextureFormat surface_format() const { return surface_format_; }
    const SceneFrameStats& last_frame_stats() const { return stats_; }
    const std::shared_ptr<gpu::Texture>& color_texture() const { return color_texture_; }
    const std::shared_ptr<gpu::Texture>& shadow_map() const { return shadow_map_; }
    bool environment_uploaded() const { return environment_uploaded_; }
    float environment_intensity() const { return environment_intensity_; }
    std::size_t cached_texture_count() const { return texture_cache_.size(); }
    std::size_t cached_mesh_count() const { return mesh_cache_.size(); }
    bool has_ssao_pipelines() const { return ssao_ != nullptr; }
    // The main and shadow pipelines made so far for full images, out of twenty-one, and for
    // reduced ones (which share the shadow pipelines), out of nineteen.
    std::size_t pipeline_count(SceneImage image = SceneImage::Full) const {
        const auto& set = pipelines_[static_cast<std::size_t>(image)];
        return static_cast<std::size_t>(
            std::count_if(set.begin(), set.end(), [](const auto& p) { return p != nullptr; }));
    }
    bool has_ssao_targets() const { return ssao_raw_ != nullptr; }
    bool has_accumulation() const { return accumulation_ != nullptr; }
    const std::shared_ptr<gpu::Texture>& accumulation_texture() const { return accumulation_; }

    // Called after each GPU pass has been issued; benchmarks time the passes with it.
    void set_pass_observer(std::function<void(ScenePass)> observer) {
        pass_observer_ = std::move(observer);
    }

private:
    using Target = GpuTarget;
    // An uploaded scene texture.
    using GpuTextureEntry = GpuTarget;
    // The buffers of one shared mesh, kept while the mesh lives.
    struct GpuMeshBuffers {
        std::weak_ptr<const void> owner;
        std::shared_ptr<gpu::Buffer> vertices;
        std::shared_ptr<gpu::Buffer> indices;
        std::uint32_t vertex_count = 0;
        std::uint32_t index_count = 0;
    };
    struct SsaoResources;
    struct BlendResources;
    struct Frame;
    // What a frame draws, as bytes to compare with the next frame's, and the GPU objects it
    // names by address, held so that no address is reused while it is compared.
    struct FrameKey {
        std::vector<std::uint8_t> bytes;
        std::vector<std::shared_ptr<const void>> held;
        friend bool operator==(const FrameKey& a, const FrameKey& b) { return a.bytes == b.bytes; }
    };

    // Makes the main pass's targets for the image at the current size when they are missing:
    // "scene3d_color" always, with the multisampled colour and depth targets for a full image
    // or the single-sample depth target for a reduced one. The driver fills new storage before
    // handing it out (tens of megabytes here), so a frame makes them after submitting its
    // shadow pass, while the rasteriser threads draw that pass, and not before.
    void ensure_size_targets(const gpu::Device& device, SceneImage image);
    // The image a frame gets that draws `same` as the last frame drawn (or not).
    SceneImage image_for(const SceneGraph& scene, bool same, FramePurpose purpose) const;
    void upload_environment(const gpu::Device& device, const IblEnvironment& environment);
    const GpuMeshBuffers& mesh_buffers(const gpu::Device& device,
                                       const std::shared_ptr<const void>& owner,
                                       std::span<const std::uint8_t> vertex_bytes,
                                       std::uint32_t vertex_count,
                                       std::span<const std::uint32_t> indices);
    void build_draw_lists(const SceneGraph& scene, const gpu::Device& device, Frame& frame);
    FrameKey frame_key(const SceneGraph& scene, const Frame& frame,
                       const ShadowConfig& config) const;
    // What the shadow map holds after a frame's shadow pass; none when it cannot be told from
    // the draws (skinned casters, whose joint buffers are made anew every frame).
    std::optional<FrameKey> shadow_key(const Frame& frame) const;
    void upload_draw_uniforms(const gpu::Device& device, Frame& frame);
    void encode_shadow_pass(const gpu::Device& device, Frame& frame);
    void encode_main_pass(const SceneGraph& scene, const gpu::Device& device, Frame& frame,
                          SceneImage image);
    std::shared_ptr<gpu::TextureView> run_post_passes(const SceneGraph& scene,
                                                      const gpu::Device& device,
                                                      const Mat4& projection);
    void notify(ScenePass pass) const {
        if (pass_observer_) pass_observer_(pass);
    }

    gpu::TextureFormat surface_format_;
    RenderProfile profile_ = RenderProfile::Full;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;

    std::shared_ptr<gpu::BindGroupLayout> uniforms_layout_;
    std::shared_ptr<gpu::BindGroupLayout> texture_layout_;
    std::shared_ptr<gpu::BindGroupLayout> shadow_ibl_layout_;
    std::shared_ptr<gpu::BindGroupLayout> bone_layout_;

    // The pipelines are made on first use, before the pass that draws with them: compiling a
    // program is most of the renderer's set-up on the software rasteriser, and a scene without
    // skinned meshes, lines or an outline never needs theirs. Slots 0 to 7 are the mesh
    // pipelines, indexed by skinned * 4 + double_sided * 2 + transparent; slots 13 to 20 are
    // the same eight built from the base-colour-only program, which a draw uses when its
    // material has no other texture and no environment is uploaded (it gives the same pixels
    // for a fraction of the work).
    static constexpr std::size_t LINE_PIPELINE = 8;
    static constexpr std::size_t WIREFRAME_PIPELINE = 9;
    static constexpr std::size_t SHADOW_PIPELINE = 10;
    static constexpr std::size_t OUTLINE_PIPELINE = 11;
    static constexpr std::size_t SKINNED_SHADOW_PIPELINE = 12;
    static constexpr std::size_t BASE_COLOR_ONLY_PIPELINES = 13;
    static constexpr std::size_t PIPELINE_COUNT = 21;
    //
    // One set of slots per image: the reduced image's pipelines draw one sample with the
    // 16-point program. The shadow pass draws the same map for both, with the full set's
    // shadow pipelines.
    std::shared_ptr<gpu::RenderPipeline> make_pipeline(const gpu::Device& device, std::size_t slot,
                                                       SceneImage image) const;
    void prepare_pipelines(const gpu::Device& device, const Frame& frame);
    // The set whose pipeline a draw of the image uses in the slot: the full set's for shadows.
    static SceneImage pipeline_set(std::size_t slot, SceneImage image);
    const std::shared_ptr<gpu::RenderPipeline>& pipeline(std::size_t slot, SceneImage image) const;
    // The lit program, and the same with BASE_COLOR_TEXTURE_ONLY defined, by image.
    std::array<std::shared_ptr<gpu::ShaderModule>, 2> modules_;
    std::array<std::shared_ptr<gpu::ShaderModule>, 2> base_color_only_modules_;
    std::array<std::array<std::shared_ptr<gpu::RenderPipeline>, PIPELINE_COUNT>, 2> pipelines_;

    std::shared_ptr<gpu::Sampler> material_sampler_;
    std::shared_ptr<gpu::Sampler> shadow_sampler_;
    std::shared_ptr<gpu::Sampler> ibl_sampler_;

    // Albedo, normal, metallic-roughness, occlusion, emissive.
    std::array<Target, 5> default_textures_;
    std::shared_ptr<gpu::BindGroup> default_texture_group_;
    std::array<Target, 3> default_environment_;
    // Irradiance, prefiltered, BRDF lookup: the defaults until an environment is uploaded.
    std::array<std::shared_ptr<gpu::TextureView>, 3> environment_views_;
    std::array<std::shared_ptr<gpu::Texture>, 3> uploaded_environment_;
    bool environment_uploaded_ = false;
    float environment_intensity_ = 0.0f;

    std::shared_ptr<gpu::Texture> shadow_map_;
    std::shared_ptr<gpu::TextureView> shadow_map_view_;
    std::shared_ptr<gpu::BindGroup> dummy_shadow_group_;
    std::shared_ptr<gpu::Buffer> shadow_config_buffer_;

    std::shared_ptr<gpu::Texture> color_texture_;
    Target msaa_color_;
    Target msaa_depth_;
    // The reduced image's depth target, one sample.
    Target depth_;

    std::map<std::pair<std::uint32_t, bool>, GpuTextureEntry> texture_cache_;
    // Material bind groups by their five texture views: the same group every frame for the
    // same textures. The views live in the texture cache or are the defaults.
    std::map<std::array<const gpu::TextureView*, 5>, std::shared_ptr<gpu::BindGroup>>
        material_groups_;
    std::unordered_map<const void*, GpuMeshBuffers> mesh_cache_;

    // Per-draw uniforms live in one buffer, one 256-byte-aligned slot per draw; the bind
    // group of each slot is kept with it.
    std::shared_ptr<gpu::Buffer> draw_uniforms_;
    std::uint32_t draw_uniform_stride_ = 0;
    std::vector<std::shared_ptr<gpu::BindGroup>> draw_groups_;

    std::unique_ptr<SsaoResources> ssao_;
    std::shared_ptr<gpu::Texture> ssao_raw_;
    std::shared_ptr<gpu::Texture> ssao_color_;
    std::unique_ptr<BlendResources> blend_;
    std::shared_ptr<gpu::Texture> accumulation_;

    SceneFrameStats stats_;
    std::function<void(ScenePass)> pass_observer_;

    // The last drawn frame: its key, its image and what it did. No image until a frame is
    // drawn, and none again after a resize or an environment upload.
    FrameKey last_key_;
    std::shared_ptr<gpu::TextureView> last_image_;
    SceneFrameStats last_drawn_stats_;
    // What the shadow map holds, while it holds it: the map depends on the light and the
    // casters, not on the camera, so a turning camera draws it once.
    std::optional<FrameKey> shadow_map_key_;
};

// Creates the multisampled targets of the main pass, each side clamped to at least 1.
std::pair<std::shared_ptr<gpu::Texture>, std::shared_ptr<gpu::TextureView>>
create_msaa_color_texture(const gpu::Device& device, gpu::TextureFormat format, std::uint32_t width,
                          std::uint32_t height);
std::pair<std::shared_ptr<gpu::Texture>, std::shared_ptr<gpu::TextureView>>
create_msaa_depth_texture(const gpu::Device& device, std::uint32_t width, std::uint32_t height);

}  // namespace zelkor::scene3d
