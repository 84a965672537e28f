#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "zelkor/zelkor_scene3d/camera.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/node_id.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// The one container of everything the 3D module draws: a tree of nodes with local transforms
// and content, per-node materials and metadata, the cameras, the textures, an optional
// image-based-lighting environment and the frame-wide settings. The game builds and changes it
// on the UI thread; the renderer only reads it. Misuse (a missing parent, no active camera) is
// a programming error of the caller and stops the program; nothing here returns an error.
namespace zelkor::scene3d {

enum class AlphaMode : std::uint8_t { Opaque = 0, Mask = 1, Blend = 2 };

// The defaults are what the renderer uses for a mesh node without a material.
struct Material {
    std::optional<std::string> name;
    // Indices into the scene's textures. The base colour and emissive textures are sRGB, the
    // others linear.
    std::optional<std::uint32_t> base_color_texture;
    std::optional<std::uint32_t> normal_texture;
    std::optional<std::uint32_t> metallic_roughness_texture;
    std::optional<std::uint32_t> occlusion_texture;
    std::optional<std::uint32_t> emissive_texture;
    // An alpha of 0 makes the shader use the vertex colours.
    Rgba base_color{0.8f, 0.8f, 0.8f, 1.0f};
    float roughness = 0.5f;
    float metallic = 0.0f;
    Rgb emissive{0.0f, 0.0f, 0.0f};
    float normal_scale = 1.0f;
    float occlusion_strength = 1.0f;
    // Used in Mask mode.
    float alpha_cutoff = 0.5f;
    float emissive_strength = 1.0f;
    // Drawn without back-face culling.
    bool double_sided = false;
    AlphaMode alpha_mode = AlphaMode::Opaque;
};

enum class LightKind : std::uint8_t { Ambient = 0, Directional = 1, Point = 2, Spot = 3 };

// Its position is its node's world translation, its direction its node's world rotation.
struct Light {
    Rgb color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    // Point and spot lights.
    float range = 10.0f;
    // Spot lights, radians.
    float inner_cone_angle = 0.0f;
    float outer_cone_angle = 0.7853982f;
    LightKind kind = LightKind::Directional;
    bool casts_shadow = false;
};

// RGBA8, row-major, 4 * width * height bytes.
struct TextureData {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Per face in the GPU's cube layer order, the mip levels from level 0, each the RGBA texels
// of a square of side max(size >> level, 1).
struct CubeMapData {
    std::array<std::vector<std::vector<Rgba>>, 6> faces;
    std::uint32_t size = 0;
    std::uint32_t mip_levels = 0;
};

struct IblEnvironment {
    CubeMapData irradiance;
    CubeMapData prefiltered;
    // RGBA8 bytes, row-major.
    std::vector<std::uint8_t> brdf_lut;
    std::uint32_t brdf_lut_width = 0;
    std::uint32_t brdf_lut_height = 0;
    float intensity = 1.0f;
};

struct Joint {
    std::string name;
};

struct Skeleton {
    std::vector<Joint> joints;
    std::unordered_map<std::string, std::size_t> joint_index;
};

// One joint's local transform: 40 bytes.
struct JointTransform {
    Vec3 translation;
    Quat rotation;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};
static_assert(sizeof(JointTransform) == 40);

struct Pose {
    std::vector<JointTransform> local;
    std::vector<Mat4> global;
    // One matrix per joint in world space: all that the renderer and the wireframe read.
    std::vector<Mat4> final_matrices;
};

namespace node_content {
// Draws nothing: the root and grouping nodes.
struct None {};
struct Mesh {
    SharedMesh mesh;
};
struct Skinned {
    Skeleton skeleton;
    Pose pose;
    std::shared_ptr<const SkinnedMesh> mesh;
};
struct Lines {
    LineStrip3D strip;
};
struct Light {
    scene3d::Light light;
};
}  // namespace node_content
using NodeContent = std::variant<node_content::None, node_content::Mesh, node_content::Skinned,
                                 node_content::Lines, node_content::Light>;

struct SceneNode {
    // In insertion order.
    std::vector<NodeId> children;
    std::optional<std::string> name;
    std::optional<Material> material;
    NodeContent content;
    // None only for the root.
    std::optional<NodeId> parent;
    // Any JSON value; only an object carries the keyed flags (see `metadata_flag`).
    std::optional<nlohmann::json> metadata;
    NodeId id = 0;
    Vec3 position;
    // Euler angles, composed as Ry * Rx * Rz.
    Vec3 rotation;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    // An invisible node is not drawn, framed or picked.
    bool visible = true;

    Mat4 local_matrix() const {
        return Mat4::from_position_rotation_scale(position, rotation, scale);
    }
};

// The metadata keys this module reads.
inline constexpr std::string_view META_RENDERED = "zelkor_rendered";
inline constexpr std::string_view META_COLLIDABLE = "zelkor_collidable";
inline constexpr std::string_view META_LADDER = "zelkor_ladder";
inline constexpr std::string_view META_STAIRCASE = "zelkor_staircase";

// The boolean under `key` of the node's metadata object; none when there is no metadata, it is
// not an object, the key is missing or its value is not a boolean (the string "false" is not
// false).
std::optional<bool> metadata_flag(const SceneNode& node, std::string_view key);

// Render debug modes, cycled by the scene view and read by the renderer.
enum class RenderDebugMode : std::uint8_t {
    Normal = 0,
    Flat = 1,
    Wireframe = 2,
    Clay = 3,
    // Clay with the colour overrides refilled every paint by apply_coded_clay_colors.
    CodedClay = 4,
};

// Frame-wide settings of the renderer.
struct SceneSettings {
    std::array<double, 4> clear_color{0.05, 0.05, 0.08, 1.0};
    Rgba outline_color{0.0f, 0.8f, 1.0f, 0.8f};
    // How far the outline hull is pushed out along the normals.
    float outline_thickness = 0.03f;
    float exposure = 1.0f;
    Rgb hemisphere_sky_color{0.4f, 0.45f, 0.5f};
    Rgb hemisphere_ground_color{0.08f, 0.06f, 0.04f};
    // 0 turns the hemisphere ambient off.
    float hemisphere_intensity = 0.0f;
    // > 0 turns the accumulation blur on.
    float motion_blur_strength = 0.0f;
    float ssao_radius = 1.0f;
    float ssao_intensity = 0.5f;
    float ssao_bias = 0.025f;
    bool ssao_enabled = false;
    RenderDebugMode render_debug_mode = RenderDebugMode::Normal;
};

// Invariants: the root slot is never empty; every child listed by a live node is live and
// names that node as its parent; the free ids are exactly the empty slots.
class SceneGraph {
public:
    // The root (id 0, content None) and one default camera.
    SceneGraph();

    // A node under `parent` with default transform, no material, visible. Reuses the most
    // recently freed id first. A parent outside the node list or in an empty slot stops the
    // program ("parent node must exist").
    NodeId add_node(NodeId parent, NodeContent content);
    NodeId add_mesh_with_material(Mesh mesh, Material material);
    NodeId add_shared_mesh_with_material(SharedMesh mesh, Material material);
    NodeId add_light(Light light);

    // Removes the node and its whole subtree; their ids are reused in the reverse of the
    // breadth-first order in which they were collected. The root is never removed; an id
    // past the node list stops the program; an empty slot changes nothing.
    void remove_node(NodeId id);

    // The product of the local matrices from the top of the chain down to the node; the
    // identity for an id that names no live node.
    Mat4 world_transform(NodeId id) const;

    // The live node in slot `id`, or null.
    SceneNode* find_node(NodeId id);
    const SceneNode* find_node(NodeId id) const;
    // The live node in slot `id`; stops the program when there is none ("node must exist").
    SceneNode& node(NodeId id);
    const SceneNode& node(NodeId id) const;
    bool contains(NodeId id) const { return find_node(id) != nullptr; }

    // The live nodes in slot order.
    auto nodes() const {
        return nodes_ | std::views::filter([](const auto& slot) { return slot.has_value(); }) |
               std::views::transform([](const auto& slot) -> const SceneNode& { return *slot; });
    }
    auto nodes_mut() {
        return nodes_ | std::views::filter([](const auto& slot) { return slot.has_value(); }) |
               std::views::transform([](auto& slot) -> SceneNode& { return *slot; });
    }
    std::size_t node_count() const { return nodes_.size() - free_ids_.size(); }
    // Live and empty slots together: every id below it is either live or free.
    std::size_t slot_count() const { return nodes_.size(); }
    // Room for this many slots, so that adding a known number of nodes moves none of them.
    void reserve_slots(std::size_t slots) { nodes_.reserve(slots); }

    // Appends the texture and returns its index. Indices are never reused.
    std::uint32_t add_texture(TextureData data);
    // The same for pixels shared with other scenes or kept by their loader, so that one decoded
    // image serves every scene (and every new game) without a copy.
    std::uint32_t add_shared_texture(std::shared_ptr<const TextureData> data);
    // The index under which exactly these pixels are registered, or none.
    std::optional<std::uint32_t> find_texture(const TextureData* data) const;
    // The pixels at `index`; null past the list or once released.
    const TextureData* texture(std::uint32_t index) const;
    std::size_t texture_count() const { return textures_.size(); }
    // Drops the pixels of every texture that no live node's material names any longer and
    // answers how many were dropped. Their indices stay taken (and empty), so the indices that
    // materials hold keep naming the same textures.
    std::size_t release_unused_textures();

    // The active camera; stops with "active camera must exist" when the active slot is empty
    // or past the list.
    const Camera& camera() const;
    Camera& camera_mut();
    // The point the active camera looks at, node targets resolved.
    Vec3 resolve_camera_look_target() const;
    Mat4 camera_view_matrix() const;
    Mat4 camera_projection_matrix(float aspect) const;

    std::vector<std::optional<Camera>> cameras;
    std::uint32_t active_camera = 0;
    std::optional<IblEnvironment> environment;
    // The one node drawn with a selection outline.
    std::optional<NodeId> outlined_node;
    // Per-node base-colour overrides, filled by the coded-clay pass and applied by the
    // renderer's effective material.
    std::unordered_map<NodeId, Rgba> color_overrides;
    SceneSettings settings;

private:
    std::vector<std::optional<SceneNode>> nodes_;
    std::vector<NodeId> free_ids_;
    std::vector<std::shared_ptr<const TextureData>> textures_;
};

}  // namespace zelkor::scene3d
