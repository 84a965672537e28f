#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "zelkor/zelkor_scene3d/node_id.h"
#include "zelkor/zelkor_scene3d/picking.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// The CPU side of the 3D renderer that needs no GPU: the uniform records exactly as the shader
// programs declare them (std140: vec4 and mat4 fields 16-byte aligned, matrices column-major),
// and the pure steps of a frame (light packing, shadow frustum fitting, material choice, mip
// chains, cube-map texel conversion).
namespace zelkor::scene3d {

using Float4 = std::array<float, 4>;

struct LightData {
    // xyz position or direction; w the light kind (0 ambient, 1 directional, 2 point, 3 spot).
    Float4 position_type{};
    // rgb colour, w intensity.
    Float4 color_intensity{};
    // x range, y cos of the outer cone angle, z cos of the inner cone angle.
    Float4 params{};
    // xyz spot direction.
    Float4 params2{};
};
static_assert(sizeof(LightData) == 64);

inline constexpr std::size_t MAX_LIGHTS = 4;

struct Uniforms {
    Mat4 mvp;
    Mat4 model;
    Float4 camera_pos{};
    // Alpha 0 selects the vertex colour; the outline colour for outline draws.
    Float4 material_color{};
    // Roughness, metallic, emissive red, emissive green.
    Float4 material_params{};
    // Emissive blue, light count, outline thickness, environment intensity.
    Float4 material_params2{};
    // Normal scale, occlusion strength, has-normal-map, flat shading.
    Float4 material_params3{};
    // Alpha cutoff, double-sided, emissive strength, alpha mode.
    Float4 material_params4{};
    std::array<LightData, MAX_LIGHTS> lights{};
};
static_assert(sizeof(Uniforms) == 480);
static_assert(offsetof(Uniforms, model) == 64);
static_assert(offsetof(Uniforms, camera_pos) == 128);
static_assert(offsetof(Uniforms, material_color) == 144);
static_assert(offsetof(Uniforms, material_params4) == 208);
static_assert(offsetof(Uniforms, lights) == 224);

struct ShadowConfig {
    Mat4 light_view_proj = Mat4::identity();
    // Enabled (0 or 1), depth bias, normal bias, strength.
    Float4 shadow_params{};
    // Exposure, hemisphere intensity, index of the shadow light among the packed lights,
    // light size in shadow-map texture coordinates (0: hard shadows).
    Float4 scene_params{};
    Float4 hemisphere_sky{};
    Float4 hemisphere_ground{};
};
static_assert(sizeof(ShadowConfig) == 128);
static_assert(offsetof(ShadowConfig, shadow_params) == 64);
static_assert(offsetof(ShadowConfig, hemisphere_ground) == 112);

struct SsaoUniforms {
    Mat4 inverse_projection;
    Mat4 projection;
    float viewport_width = 0.0f;
    float viewport_height = 0.0f;
    float radius = 0.0f;
    float bias = 0.0f;
    float intensity = 0.0f;
    float _pad0 = 0.0f;
    float _pad1 = 0.0f;
    float _pad2 = 0.0f;
};
static_assert(sizeof(SsaoUniforms) == 160);
static_assert(offsetof(SsaoUniforms, viewport_width) == 128);
static_assert(offsetof(SsaoUniforms, intensity) == 144);

struct BlurCompositeUniforms {
    float intensity = 0.0f;
    float _pad0 = 0.0f;
    float _pad1 = 0.0f;
    float _pad2 = 0.0f;
};
static_assert(sizeof(BlurCompositeUniforms) == 16);

struct BlendUniforms {
    float blend_weight = 0.0f;
    float _pad0 = 0.0f;
    float _pad1 = 0.0f;
    float _pad2 = 0.0f;
};
static_assert(sizeof(BlendUniforms) == 16);

// Side of the square shadow map, whatever the view size.
inline constexpr std::uint32_t SHADOW_MAP_SIZE = 2048;

// ---- Lights ----

// The light of a node with world matrix `world`, as the programs read it.
LightData pack_light(const Light& light, const Mat4& world);

struct PackedLights {
    std::array<LightData, MAX_LIGHTS> lights{};
    std::uint32_t count = 0;
    // The node and packed index of the light that casts the frame's shadow, if any.
    std::optional<NodeId> shadow_node;
    std::uint32_t shadow_index = 0;
};

// Up to four lights of visible, rendered light nodes in slot order (a hidden parent does not
// hide its light children), and the shadow-casting light among them: the first directional
// one, else the first spot one.
PackedLights pack_scene_lights(const SceneGraph& scene);

// The view-projection of the shadow light fitted around the scene box. A directional light
// looks along `travel` from outside the box with an orthographic projection snapped to
// shadow-map texels; a spot light looks from its position along its axis.
Mat4 directional_shadow_view_proj(const Aabb& box, Vec3 travel);
Mat4 spot_shadow_view_proj(const Aabb& box, Vec3 position, Vec3 axis, float outer_angle);

// ---- Materials ----

// The default material and the grey clay of the clay debug modes.
Material default_material();
Material clay_material();

// The material a mesh node is drawn with when it is not its own: the clay in clay modes (in
// the node's colour override, if any), or the node's material (or the default) in its
// override colour. None means "use the node's own material, or the default".
std::optional<Material> effective_material(const std::optional<Material>& material, NodeId id,
                                           bool clay,
                                           const std::unordered_map<NodeId, Rgba>& overrides);

// ---- Textures ----

// floor(log2(max(width, height))) + 1, at least 1.
std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height);

// The next mip level of RGBA8 pixels: each texel the truncated integer mean of a 2 x 2 block
// (edge texels repeated for odd sizes), channel by channel on the stored bytes.
std::vector<std::uint8_t> downsample_rgba8(std::span<const std::uint8_t> pixels,
                                           std::uint32_t width, std::uint32_t height);

// A cube-map level as bytes: each float clamped to 0..1, times 255, truncated (NaN gives 0).
std::vector<std::uint8_t> cube_level_bytes(std::span<const Rgba> texels);

}  // namespace zelkor::scene3d
