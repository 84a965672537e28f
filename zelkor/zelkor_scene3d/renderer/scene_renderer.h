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
    // Builds every layout, pipeline, sampler, default texture and render target up front.
    // `surface_format` is the 2D renderer's, so that its output composites without conversion.
    // A zero width or height makes 1-pixel targets but is stored as given.
    SceneRenderer(const gpu::Device& device, gpu::TextureFormat surface_format, std::uint32_t width,
                  std::uint32_t height);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Recreates the size-dependent targets when the clamped size changed; the post passes'
    // textures are then dropped and made again on demand. Free when nothing changed.
    void resize(const gpu::Device& device, std::uint32_t width, std::uint32_t height);

    // Draws one frame and answers the view of its final image. The scene must have an active
    // camera.
    std::shared_ptr<gpu::TextureView> render(const SceneGraph& scene, const gpu::Device& device);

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
    // The main and shadow pipelines made so far, out of twenty-one.
    std::size_t pipeline_count() const {
        return static_cast<std::size_t>(std::count_if(pipelines_.begin(), pipelines_.end(),
                                                      [](const auto& p) { return p != nullptr; }));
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

    // Makes the main pass's colour, multisampled colour and depth targets at the current size
    // when they are missing. The driver fills new storage before handing it out (tens of
    // megabytes here), so a frame makes them after submitting its shadow pass, while the
    // rasteriser threads draw that pass, and not before.
    void ensure_size_targets(const gpu::Device& device);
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
    void encode_main_pass(const SceneGraph& scene, const gpu::Device& device, Frame& frame);
    std::shared_ptr<gpu::TextureView> run_post_passes(const SceneGraph& scene,
                                                      const gpu::Device& device,
                                                      const Mat4& projection);
    void notify(ScenePass pass) const {
        if (pass_observer_) pass_observer_(pass);
    }

    gpu::TextureFormat surface_format_;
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
    std::shared_ptr<gpu::RenderPipeline> make_pipeline(const gpu::Device& device,
                                                       std::size_t slot) const;
    void prepare_pipelines(const gpu::Device& device, const Frame& frame);
    std::shared_ptr<gpu::ShaderModule> module_;
    // The lit program with BASE_COLOR_TEXTURE_ONLY defined.
    std::shared_ptr<gpu::ShaderModule> base_color_only_module_;
    std::array<std::shared_ptr<gpu::RenderPipeline>, PIPELINE_COUNT> pipelines_;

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
