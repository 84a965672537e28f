/*
 * Draws one frame of the 3D scene. render first works out the camera matrices and, when a shadow
 * light exists, that light's view-projection fitted to the scene bounds. It then walks the scene
 * graph into per-kind draw lists, each draw appending its own uniform block to the Frame. Every
 * input of the image is packed into a FrameKey; when that key matches the last drawn frame's, the
 * previous image is returned. Otherwise the uniforms go into one strided buffer with one bind
 * group per slot, missing pipelines are created, the shadow pass runs unless its caster key is
 * unchanged, and then the main and post passes run. Draws refer to their uniforms only by
 * uniform_slot, so list building must finish before upload_draw_uniforms, and the passes index
 * draw_groups_ with those slots.
 */
#include <algorithm>
#include <cstring>
#include <variant>

#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/picking.h"
#include "zelkor/zelkor_scene3d/renderer/renderer_detail.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

// ---- Sections ----
// Draw records and uniforms
// Frame: camera, lights, shadow fit, draw lists
// Passes: shadow, main
namespace zelkor::scene3d {

namespace BufferUsage = gpu::BufferUsage;

// ---- Draw records and uniforms ----

namespace {

// One main-pass mesh draw. uniform_slot indexes Frame::uniforms and, once they are uploaded,
// draw_groups_.
struct MeshDrawCmd {
    std::shared_ptr<gpu::Buffer> vertices;
    std::shared_ptr<gpu::Buffer> indices;
    std::uint32_t uniform_slot = 0;
    std::shared_ptr<gpu::BindGroup> material;
    SceneRenderer::BoneBinding bones;
    std::uint32_t vertex_count = 0;
    std::uint32_t index_count = 0;
    // Set only for transparent draws, as a squared distance; it stays 0 for opaque ones, which are
    // never sorted.
    float sort_depth = 0.0f;
    bool transparent = false;
    bool skinned = false;
    bool double_sided = false;
    // Drawn with the base-colour-only program (see SceneRenderer::BASE_COLOR_ONLY_PIPELINES).
    bool base_color_only = false;
};

// One depth-only caster for the shadow pass; bones holds a bind group only when skinned is true.
struct ShadowDrawCmd {
    std::shared_ptr<gpu::Buffer> vertices;
    std::shared_ptr<gpu::Buffer> indices;
    std::uint32_t uniform_slot = 0;
    SceneRenderer::BoneBinding bones;
    std::uint32_t vertex_count = 0;
    std::uint32_t index_count = 0;
    bool skinned = false;
};

// A non-indexed line list, drawn with pass.draw(vertex_count). Its buffer is made anew each frame,
// so its identity is never keyed.
struct LineDrawCmd {
    std::shared_ptr<gpu::Buffer> vertices;
    std::uint32_t uniform_slot = 0;
    std::uint32_t vertex_count = 0;
};

// Whether a material binds a texture other than its base colour's.
bool has_secondary_texture(const std::optional<Material>& material) {
    // An empty optional yields false, so a node with no material counts as base-colour only.
    return material && (material->normal_texture || material->metallic_roughness_texture ||
                        material->occlusion_texture || material->emissive_texture);
}

Float4 float4(Vec3 v, float w) {
    return {v.x, v.y, v.z, w};
}

bool is_rendered(const SceneNode& node) {
    // Only a flag equal to false hides the node; build_draw_lists then skips the node's whole
    // subtree as well.
    return node.visible && metadata_flag(node, META_RENDERED) != false;
}

bool is_clay(RenderDebugMode mode) {
    return mode == RenderDebugMode::Clay || mode == RenderDebugMode::CodedClay;
}

float flat_shading(RenderDebugMode mode) {
    // Both clay modes are also flat-shaded. The result goes into material_params3.w.
    return mode == RenderDebugMode::Flat || is_clay(mode) ? 1.0f : 0.0f;
}

float alpha_mode_value(AlphaMode mode) {
    // The enumerator's underlying number, passed as a float in material_params4.w, so reordering
    // AlphaMode changes what the uniforms carry.
    return static_cast<float>(static_cast<std::uint8_t>(mode));
}

}  // namespace

// Per-call state of render. Lists are filled by build_draw_lists; frame_key, shadow_key,
// upload_draw_uniforms, prepare_pipelines and both passes only read them. Every draw record's
// uniform_slot is an index into uniforms.
struct SceneRenderer::Frame {
    RenderDebugMode mode = RenderDebugMode::Normal;
    Mat4 projection;
    Mat4 view_projection;
    Vec3 eye;
    PackedLights lights;
    // Stays identity when the scene has no shadow light; it is still keyed and written into
    // ShadowConfig.
    Mat4 light_view_projection = Mat4::identity();
    // Filter size sent in scene_params.w: 0.008 for a directional light, 0.03 for a spot light.
    float light_size = 0.0f;
    std::vector<Uniforms> uniforms;
    std::vector<MeshDrawCmd> opaque;
    std::vector<MeshDrawCmd> transparent;
    std::vector<ShadowDrawCmd> shadows;
    std::vector<LineDrawCmd> wireframes;
    std::vector<LineDrawCmd> lines;
    // At most one: the mesh node equal to scene.outlined_node.
    std::optional<MeshDrawCmd> outline;
    // Built only after the frame key misses, so a reused frame never creates it.
    std::shared_ptr<gpu::BindGroup> shadow_ibl_group;
    // The vertices of line strips and wireframes and the joint matrices of skinned meshes:
    // their buffers are made anew every frame, so the frame key compares their contents.
    std::vector<std::uint8_t> fresh_contents;

    // Raw bytes are appended in call order. frame_key copies them whole, so any change in a single
    // vertex or joint breaks the match.
    void add_contents(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        fresh_contents.insert(fresh_contents.end(), bytes, bytes + size);
    }

    // Slots follow push order and are never shared: two draws with identical uniforms still get
    // two slots and two bind groups.
    std::uint32_t add_uniforms(const Uniforms& u) {
        uniforms.push_back(u);
        return static_cast<std::uint32_t>(uniforms.size() - 1);
    }

    // Fields common to every draw. camera_pos has w = 0, and the whole packed light array is
    // copied into each draw.
    Uniforms base_uniforms(const Mat4& mvp, const Mat4& model) const {
        Uniforms u;
        u.mvp = mvp;
        u.model = model;
        u.camera_pos = float4(eye, 0.0f);
        u.lights = lights.lights;
        return u;
    }

    // The material is spread over five vectors. Roughness and metallic come first, and emissive
    // spans params.z through params2.x. params2.y holds the light count and params2.w the
    // environment intensity. params3 carries the normal scale, occlusion strength, whether a
    // normal texture exists, and the flat-shading switch. params4 holds the cutoff,
    // double-sidedness, emissive strength and alpha mode.
    Uniforms mesh_uniforms(const Mat4& mvp, const Mat4& model, const Material& m,
                           float environment) const {
        Uniforms u = base_uniforms(mvp, model);
        u.material_color = m.base_color;
        u.material_params = {m.roughness, m.metallic, m.emissive[0], m.emissive[1]};
        u.material_params2 = {m.emissive[2], static_cast<float>(lights.count), 0.0f, environment};
        u.material_params3 = {m.normal_scale, m.occlusion_strength, m.normal_texture ? 1.0f : 0.0f,
                              flat_shading(mode)};
        u.material_params4 = {m.alpha_cutoff, m.double_sided ? 1.0f : 0.0f, m.emissive_strength,
                              alpha_mode_value(m.alpha_mode)};
        return u;
    }

    Uniforms line_uniforms(const Mat4& mvp, const Mat4& model) const {
        // A fixed material for lines and wireframes: grey 0.8 at full alpha, roughness 0.5, no
        // normal texture and no flat shading, so only the transforms and the light count vary per
        // draw.
        Uniforms u = base_uniforms(mvp, model);
        u.material_color = {0.8f, 0.8f, 0.8f, 1.0f};
        u.material_params = {0.5f, 0.0f, 0.0f, 0.0f};
        u.material_params2 = {0.0f, static_cast<float>(lights.count), 0.0f, 0.0f};
        u.material_params3 = {1.0f, 1.0f, 0.0f, 0.0f};
        u.material_params4 = {0.5f, 0.0f, 1.0f, 0.0f};
        return u;
    }

    Uniforms outline_uniforms(const Mat4& model, const SceneSettings& settings) const {
        // The mvp is composed here from the frame's view-projection. camera_pos is zeroed, and the
        // outline thickness travels in params2.z. material_params and material_params4 keep their
        // Uniforms defaults.
        Uniforms u = base_uniforms(view_projection * model, model);
        u.camera_pos = {};
        u.material_color = settings.outline_color;
        u.material_params2 = {0.0f, static_cast<float>(lights.count), settings.outline_thickness,
                              0.0f};
        u.material_params3 = {1.0f, 1.0f, 0.0f, 0.0f};
        return u;
    }

    // The pipeline slot of a mesh draw in the opaque or the transparent list.
    static std::size_t mesh_pipeline_slot(const MeshDrawCmd& draw, bool transparent) {
        // Eight combinations, 0 to 7, per program set. Example: a skinned, single-sided,
        // transparent draw gives 4 + 0 + 1 = 5. With base_color_only it becomes
        // BASE_COLOR_ONLY_PIPELINES + 5. encode_main_pass switches pipeline whenever this value
        // changes between draws.
        const std::size_t slot =
            (draw.skinned ? 4 : 0) + (draw.double_sided ? 2 : 0) + (transparent ? 1 : 0);
        return draw.base_color_only ? BASE_COLOR_ONLY_PIPELINES + slot : slot;
    }

    // A shadow caster reads only its light-space matrix.
    static Uniforms shadow_uniforms(const Mat4& mvp) {
        // Every other field keeps its Uniforms default. A skinned caster receives the bare light
        // view-projection, because its vertices are already posed in world space.
        Uniforms u;
        u.mvp = mvp;
        u.model = Mat4::identity();
        return u;
    }
};

// ---- Frame ----

SceneImage SceneRenderer::image_for(const SceneGraph& scene, bool same,
                                    FramePurpose purpose) const {
    // A full image is drawn for the Full profile, for captures, for an unchanged frame unless a
    // gesture is running, and whenever ambient occlusion is on. The occlusion pass reads
    // msaa_depth_, which only a full main pass stores.
    if (profile_ == RenderProfile::Full || purpose == FramePurpose::Capture ||
        (same && purpose != FramePurpose::Gesture) || scene.settings.ssao_enabled) {
        return SceneImage::Full;
    }
    return SceneImage::Reduced;
}

std::shared_ptr<gpu::TextureView> SceneRenderer::render(const SceneGraph& scene,
                                                        const gpu::Device& device,
                                                        FramePurpose purpose) {
    // Counters are reset first; build_draw_lists and the passes add to them during this call.
    stats_ = {};
    Frame frame;
    frame.mode = scene.settings.render_debug_mode;

    // A zero height is treated as 1, which avoids a division by zero. For example, 800 by 0 gives
    // an aspect of 800.
    const float aspect = static_cast<float>(width_) / static_cast<float>(std::max(height_, 1u));
    const Mat4 view = scene.camera_view_matrix();
    frame.projection = scene.camera_projection_matrix(aspect);
    frame.view_projection = frame.projection * view;
    frame.eye = scene.camera().eye();

    // The environment is uploaded once, on the first frame whose scene has one. Until then, mesh
    // draws are marked base_color_only.
    if (!environment_uploaded_ && scene.environment) upload_environment(device, *scene.environment);

    frame.lights = pack_scene_lights(scene);
    // The shadow is fitted to the bounds of the whole scene. The axis is the light's local -Z
    // turned into world space; normalize_or yields a zero vector when that direction has near-zero
    // length.
    if (frame.lights.shadow_node) {
        const SceneNode& light_node = scene.node(*frame.lights.shadow_node);
        const auto& light = std::get<node_content::Light>(light_node.content).light;
        const Mat4 world = scene.world_transform(light_node.id);
        const Aabb box = compute_scene_aabb(scene);
        const Vec3 axis =
            normalize_or(-Mat4::transform_direction(world, {0.0f, 0.0f, 1.0f}), Vec3{}, 1e-10f);
        if (light.kind == LightKind::Directional) {
            frame.light_view_projection = directional_shadow_view_proj(box, axis);
            frame.light_size = 0.008f;
        } else {
            frame.light_view_projection =
                spot_shadow_view_proj(box, world.translation_part(), axis, light.outer_cone_angle);
            frame.light_size = 0.03f;
        }
    }

    // This must run before frame_key and shadow_key, which read the lists, uniforms and fresh
    // contents it fills.
    build_draw_lists(scene, device, frame);
    // The stable sort keeps equal depths in traversal order, so the key and the blending order
    // stay the same from one frame to the next.
    std::stable_sort(frame.transparent.begin(), frame.transparent.end(),
                     [](const MeshDrawCmd& a, const MeshDrawCmd& b) {
                         // Far to near; a NaN depth never counts as smaller.
                         return a.sort_depth > b.sort_depth;
                     });

    // The shader is told about a shadow only in a frame whose shadow pass runs: otherwise the
    // map holds an earlier frame's casters (or nothing) and would darken the wrong places.
    stats_.shadow_pass = frame.lights.shadow_node && frame.mode != RenderDebugMode::Wireframe &&
                         !frame.shadows.empty();
    ShadowConfig config;
    config.light_view_proj = frame.light_view_projection;
    // shadow_params.x switches shadow sampling on or off.
    config.shadow_params = {stats_.shadow_pass ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f};
    // scene_params.z tells the shader which packed light casts the shadow.
    config.scene_params = {scene.settings.exposure, scene.settings.hemisphere_intensity,
                           static_cast<float>(frame.lights.shadow_index), frame.light_size};
    const auto& sky = scene.settings.hemisphere_sky_color;
    const auto& ground = scene.settings.hemisphere_ground_color;
    config.hemisphere_sky = {sky[0], sky[1], sky[2], 0.0f};
    config.hemisphere_ground = {ground[0], ground[1], ground[2], 0.0f};

    // The trail of the accumulation blend moves on every frame, still scene or not. A reduced
    // image is reused only while a drag holds: otherwise the scene held still for a frame, so it
    // is drawn full now.
    FrameKey key = frame_key(scene, frame, config);
    // same needs both a previous image and an equal key.
    const bool same = last_image_ && key == last_key_;
    const SceneImage image = image_for(scene, same, purpose);
    // A drawn frame is reused only if motion blur is off, and only if the last image was full or
    // this is a gesture. For example, a drag ends with a reduced image; the next unchanged frame
    // is not a gesture, so it is redrawn, and image_for picks Full because same is true.
    if (same && !(scene.settings.motion_blur_strength > 0.0f) &&
        (last_drawn_stats_.image == SceneImage::Full || purpose == FramePurpose::Gesture)) {
        // List building may already have uploaded mesh buffers in this call, so that count is kept
        // while the other stats come from the frame being reused.
        const std::uint32_t uploads = stats_.mesh_buffer_uploads;
        stats_ = last_drawn_stats_;
        stats_.mesh_buffer_uploads = uploads;
        stats_.image_reused = true;
        // Expired cache entries are also dropped on the reuse path.
        std::erase_if(mesh_cache_, [](const auto& entry) { return entry.second.owner.expired(); });
        return last_image_;
    }
    // Written only once reuse is ruled out, so a reused frame leaves the config and the bind group
    // of the drawn frame untouched.
    device.queue().write_buffer(*shadow_config_buffer_, 0, detail::bytes_of(config));
    frame.shadow_ibl_group =
        device.create_bind_group({"scene3d_shadow_ibl_bg",
                                  shadow_ibl_layout_,
                                  {{0, shadow_map_view_},
                                   {1, shadow_sampler_},
                                   {2, gpu::BufferBinding{shadow_config_buffer_}},
                                   {3, environment_views_[0]},
                                   {4, environment_views_[1]},
                                   {5, environment_views_[2]},
                                   {6, ibl_sampler_}}});

    // Set before prepare_pipelines, which picks pipeline sets from stats_.image.
    stats_.image = image;
    upload_draw_uniforms(device, frame);
    prepare_pipelines(device, frame);
    if (stats_.shadow_pass) {
        // Any skinned caster makes shadow_key empty. The map is then redrawn, and the stored key
        // becomes empty too, so the next frame cannot match it.
        auto casters = shadow_key(frame);
        if (casters && shadow_map_key_ && *casters == *shadow_map_key_) {
            stats_.shadow_map_reused = true;
        } else {
            encode_shadow_pass(device, frame);
            shadow_map_key_ = std::move(casters);
        }
    }
    // The main-pass targets must match the current size and image kind before encoding.
    ensure_size_targets(device, image);
    encode_main_pass(scene, device, frame, image);

    // Meshes whose last holder went are forgotten with their buffers.
    std::erase_if(mesh_cache_, [](const auto& entry) { return entry.second.owner.expired(); });
    // run_post_passes returns the view of whichever texture holds the final picture; it is kept
    // for reuse.
    last_image_ = run_post_passes(scene, device, frame.projection);
    // The key keeps its held objects alive, so an address compared in the next key cannot belong
    // to a newly allocated buffer.
    last_key_ = std::move(key);
    last_drawn_stats_ = stats_;
    return last_image_;
}

SceneRenderer::FrameKey SceneRenderer::frame_key(const SceneGraph& scene, const Frame& frame,
                                                 const ShadowConfig& config) const {
    // Keys are compared as plain byte strings. Objects are recorded by address and also held, so
    // the same address in two keys means the same object.
    FrameKey key;
    auto& bytes = key.bytes;
    const auto add = [&](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const auto add_value = [&](const auto& value) { add(&value, sizeof value); };
    const auto add_object = [&](const auto& object) {
        add_value(static_cast<const void*>(object.get()));
        if (object) key.held.push_back(object);
    };
    // The reserve is an estimate: the two bulk copies plus 4096 bytes for settings and per-draw
    // fields.
    bytes.reserve(frame.uniforms.size() * sizeof(Uniforms) + frame.fresh_contents.size() + 4096);

    const SceneSettings& settings = scene.settings;
    add_value(width_);
    add_value(height_);
    add_value(frame.mode);
    add_value(settings.clear_color);
    add_value(settings.motion_blur_strength);
    add_value(settings.ssao_enabled);
    // The occlusion parameters and the projection matter only to the occlusion pass. Without it,
    // the projection already reaches the key through each mvp in the uniforms.
    if (settings.ssao_enabled) {
        add_value(settings.ssao_radius);
        add_value(settings.ssao_bias);
        add_value(settings.ssao_intensity);
        add_value(frame.projection);
    }
    // Whether a shadow was sampled changes the image even when every uniform is equal.
    add_value(stats_.shadow_pass);
    add_value(config);
    add(frame.uniforms.data(), frame.uniforms.size() * sizeof(Uniforms));
    add(frame.fresh_contents.data(), frame.fresh_contents.size());

    const auto add_mesh_draw = [&](const MeshDrawCmd& draw) {
        add_object(draw.vertices);
        add_object(draw.indices);
        add_object(draw.material);
        add_value(draw.uniform_slot);
        add_value(draw.vertex_count);
        add_value(draw.index_count);
        add_value(draw.transparent);
        add_value(draw.skinned);
        add_value(draw.double_sided);
        add_value(draw.base_color_only);
    };
    for (const auto* list : {&frame.opaque, &frame.transparent}) {
        // Each list is prefixed with its size, so one opaque draw and no transparent ones cannot
        // match no opaque draws and one transparent.
        add_value(list->size());
        for (const auto& draw : *list) add_mesh_draw(draw);
    }
    add_value(frame.outline.has_value());
    if (frame.outline) add_mesh_draw(*frame.outline);
    add_value(frame.shadows.size());
    for (const auto& draw : frame.shadows) {
        add_object(draw.vertices);
        add_object(draw.indices);
        add_value(draw.uniform_slot);
        add_value(draw.vertex_count);
        add_value(draw.index_count);
        add_value(draw.skinned);
    }
    // Line and wireframe buffers are new every frame, so only slots and counts are keyed; their
    // vertices are already in fresh_contents.
    for (const auto* list : {&frame.wireframes, &frame.lines}) {
        add_value(list->size());
        for (const auto& draw : *list) {
            add_value(draw.uniform_slot);
            add_value(draw.vertex_count);
        }
    }
    return key;
}

// Keys only what changes the depth map: the light matrix and, per caster, its buffers, counts and
// mvp. An empty result means the map cannot be reused.
std::optional<SceneRenderer::FrameKey> SceneRenderer::shadow_key(const Frame& frame) const {
    FrameKey key;
    auto& bytes = key.bytes;
    const auto add = [&](const auto& value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
    };
    bytes.reserve(frame.shadows.size() * (sizeof(Mat4) + 32) + sizeof(Mat4) + 8);
    add(frame.light_view_projection);
    add(frame.shadows.size());
    for (const auto& draw : frame.shadows) {
        // The joint matrices of a skinned caster are not part of this key, so such a frame is
        // never matched.
        if (draw.skinned) return std::nullopt;
        add(static_cast<const void*>(draw.vertices.get()));
        add(static_cast<const void*>(draw.indices.get()));
        add(draw.vertex_count);
        add(draw.index_count);
        add(frame.uniforms[draw.uniform_slot].mvp);
        key.held.push_back(draw.vertices);
        // An absent index buffer is keyed as a null address and is not held.
        if (draw.indices) key.held.push_back(draw.indices);
    }
    return key;
}

// A depth-first, pre-order walk from ROOT_NODE with an explicit stack. Children are pushed in
// reverse, so with children [a, b], a and its subtree come before b. Every draw appends its
// uniforms as it is recorded, so slot order follows the walk.
void SceneRenderer::build_draw_lists(const SceneGraph& scene, const gpu::Device& device,
                                     Frame& frame) {
    const bool wireframe = frame.mode == RenderDebugMode::Wireframe;
    const bool clay = is_clay(frame.mode);
    const bool casts = frame.lights.shadow_node.has_value();
    // Each call creates a new vertex buffer and copies the same vertices into fresh_contents, so
    // the frame key sees them.
    const auto line_buffer = [&](const char* label, const std::vector<LineVertex3D>& vertices) {
        frame.add_contents(vertices.data(), vertices.size() * sizeof(LineVertex3D));
        return device.create_buffer_init(
            label, BufferUsage::VERTEX,
            detail::bytes_of_span(vertices.data(), vertices.size() * sizeof(LineVertex3D)));
    };
    const auto add_wireframe = [&](const std::vector<LineVertex3D>& edges, const Mat4& mvp,
                                   const Mat4& model) {
        // A mesh without edges adds no draw and no uniform slot.
        if (edges.empty()) return;
        frame.wireframes.push_back({line_buffer("scene3d_wireframe_vb", edges),
                                    frame.add_uniforms(frame.line_uniforms(mvp, model)),
                                    static_cast<std::uint32_t>(edges.size())});
    };

    // What a plain and a skinned mesh draw share: its buffers, the uniforms of its transform
    // and material, the material's bind group and its blending and face flags.
    const auto mesh_draw = [&](const SceneNode& node, NodeId id, const GpuMeshBuffers& buffers,
                               const Mat4& mvp, const Mat4& world) {
        // Fallback chain: the effective material (with clay and colour overrides), then the node's
        // own material, then the default.
        const Material material = effective_material(node.material, id, clay, scene.color_overrides)
                                      .value_or(node.material.value_or(default_material()));
        MeshDrawCmd draw;
        draw.vertices = buffers.vertices;
        draw.indices = buffers.indices;
        draw.vertex_count = buffers.vertex_count;
        draw.index_count = buffers.index_count;
        draw.uniform_slot =
            frame.add_uniforms(frame.mesh_uniforms(mvp, world, material, environment_intensity_));
        // Clay ignores the material's textures and binds the default texture group.
        draw.material = clay ? default_texture_group_
                             : resolve_material_bind_group(device, scene, node.material);
        // Only Blend counts as transparent. A node without a material is opaque and single-sided.
        draw.transparent = node.material && node.material->alpha_mode == AlphaMode::Blend;
        draw.double_sided = node.material && node.material->double_sided;
        // Only possible before an environment is uploaded; then clay meshes, and meshes with no
        // texture besides base colour, use the simpler programs.
        draw.base_color_only =
            !environment_uploaded_ && (clay || !has_secondary_texture(node.material));
        return draw;
    };

    std::vector<NodeId> stack{ROOT_NODE};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const SceneNode* node = scene.find_node(id);
        // A missing or hidden node is skipped before its children are pushed, so its whole subtree
        // goes undrawn.
        if (!node || !is_rendered(*node)) continue;
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            stack.push_back(*child);
        }

        if (const auto* content = std::get_if<node_content::Mesh>(&node->content)) {
            const SharedMesh& mesh = content->mesh;
            // An empty mesh adds no draw, but its children were already pushed and are still
            // visited.
            if (!mesh || mesh->vertices.empty()) continue;
            const Mat4 world = scene.world_transform(id);
            const Mat4 mvp = frame.view_projection * world;
            // Wireframe mode records only edges: no mesh, shadow or outline draws.
            if (wireframe) {
                add_wireframe(extract_wireframe_edges(*mesh), mvp, world);
                continue;
            }
            const auto& buffers =
                mesh_buffers(device, mesh,
                             detail::bytes_of_span(mesh->vertices.data(),
                                                   mesh->vertices.size() * sizeof(Vertex3D)),
                             static_cast<std::uint32_t>(mesh->vertices.size()), mesh->indices);
            MeshDrawCmd draw = mesh_draw(*node, id, buffers, mvp, world);
            if (draw.transparent) {
                // The squared distance from the eye to the node's origin. For example, an origin
                // at (3, 4, 0) with the eye at zero gives 25. Squaring keeps the order and skips
                // the square root.
                const Vec3 to_eye = world.translation_part() - frame.eye;
                draw.sort_depth = dot(to_eye, to_eye);
            }
            // Transparent meshes never cast shadows.
            if (!draw.transparent && casts) {
                frame.shadows.push_back({buffers.vertices,
                                         buffers.indices,
                                         frame.add_uniforms(Frame::shadow_uniforms(
                                             frame.light_view_projection * world)),
                                         {},
                                         buffers.vertex_count,
                                         buffers.index_count,
                                         false});
            }
            if (scene.outlined_node == id) {
                // The outline reuses the mesh's buffers and its skinned and base-colour flags. It
                // is forced opaque and single-sided, with default textures and its own uniforms.
                MeshDrawCmd outline = draw;
                outline.transparent = outline.double_sided = false;
                outline.material = default_texture_group_;
                outline.uniform_slot =
                    frame.add_uniforms(frame.outline_uniforms(world, scene.settings));
                frame.outline = std::move(outline);
            }
            (draw.transparent ? frame.transparent : frame.opaque).push_back(std::move(draw));
        } else if (const auto* skinned = std::get_if<node_content::Skinned>(&node->content)) {
            const auto& mesh = skinned->mesh;
            if (!mesh || mesh->vertices.empty()) continue;
            const auto& joints = skinned->pose.final_matrices;
            if (wireframe) {
                // The posed edges are already in world space, hence the identity model.
                add_wireframe(extract_skinned_wireframe_edges_posed(*mesh, joints),
                              frame.view_projection, Mat4::identity());
                continue;
            }
            const auto& buffers =
                mesh_buffers(device, mesh,
                             detail::bytes_of_span(mesh->vertices.data(),
                                                   mesh->vertices.size() * sizeof(SkinnedVertex3D)),
                             static_cast<std::uint32_t>(mesh->vertices.size()), mesh->indices);
            // Skinned vertices arrive posed in world space.
            MeshDrawCmd draw =
                mesh_draw(*node, id, buffers, frame.view_projection, Mat4::identity());
            // A new bone bind group is created per frame.
            draw.bones = create_bone_bind_group(device, joints);
            draw.skinned = true;
            // The bone buffers are new each frame, so the joint matrices themselves are keyed.
            frame.add_contents(joints.data(), joints.size() * sizeof(Mat4));
            // Skinned vertices have no node transform, so the sort uses the eye's distance to the
            // world origin.
            if (draw.transparent) draw.sort_depth = dot(frame.eye, frame.eye);
            if (!draw.transparent && casts) {
                // The caster gets a bone bind group separate from the main draw's.
                frame.shadows.push_back(
                    {buffers.vertices, buffers.indices,
                     frame.add_uniforms(Frame::shadow_uniforms(frame.light_view_projection)),
                     create_bone_bind_group(device, joints), buffers.vertex_count,
                     buffers.index_count, true});
            }
            (draw.transparent ? frame.transparent : frame.opaque).push_back(std::move(draw));
        } else if (const auto* lines = std::get_if<node_content::Lines>(&node->content)) {
            const auto& vertices = lines->strip.vertices;
            // A strip with fewer than two vertices cannot form a segment and is skipped.
            if (vertices.size() < 2) continue;
            const Mat4 world = scene.world_transform(id);
            frame.lines.push_back(
                {line_buffer("scene3d_line_vb", vertices),
                 frame.add_uniforms(frame.line_uniforms(frame.view_projection * world, world)),
                 static_cast<std::uint32_t>(vertices.size())});
        }
    }
    stats_.opaque_draws = static_cast<std::uint32_t>(frame.opaque.size());
    stats_.transparent_draws = static_cast<std::uint32_t>(frame.transparent.size());
    stats_.shadow_draws = static_cast<std::uint32_t>(frame.shadows.size());
    stats_.wireframe_draws = static_cast<std::uint32_t>(frame.wireframes.size());
    stats_.line_draws = static_cast<std::uint32_t>(frame.lines.size());
    // No outline is recorded in wireframe mode, so this is false there.
    stats_.outline_drawn = frame.outline.has_value() && !wireframe;
    const auto triangles = [](const auto& draw) -> std::uint64_t {
        // Indexed draws count indices, others count vertices. For example, 36 indices give 12
        // triangles, and integer division drops a trailing partial triangle.
        return (draw.indices ? draw.index_count : draw.vertex_count) / 3;
    };
    for (const auto& draw : frame.shadows) stats_.shadow_triangles += triangles(draw);
    for (const auto* list : {&frame.opaque, &frame.transparent}) {
        for (const auto& draw : *list) stats_.main_triangles += triangles(draw);
    }
    if (frame.outline) stats_.main_triangles += triangles(*frame.outline);
}

// Places every uniform block at slot * draw_uniform_stride_ in one buffer, and keeps one bind
// group per slot bound at that offset.
void SceneRenderer::upload_draw_uniforms(const gpu::Device& device, Frame& frame) {
    const std::size_t count = frame.uniforms.size();
    // An empty frame leaves the buffer and its groups as they were.
    if (count == 0) return;
    const std::uint64_t needed = static_cast<std::uint64_t>(count) * draw_uniform_stride_;
    if (!draw_uniforms_ || draw_uniforms_->size() < needed) {
        // Grown with headroom so that a scene that gains a few draws does not reallocate.
        const std::uint64_t capacity = needed + needed / 2;
        draw_uniforms_ = device.create_buffer(
            {"scene3d_draw_ub", capacity, BufferUsage::UNIFORM | BufferUsage::COPY_DST});
        // The existing groups bind the old buffer, so all of them are rebuilt below.
        draw_groups_.clear();
    }
    // Zero-filled, so the gap between sizeof(Uniforms) and the stride is uploaded as zeros. Only
    // the needed bytes are written, not the whole capacity.
    std::vector<std::uint8_t> bytes(needed);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(bytes.data() + i * draw_uniform_stride_, &frame.uniforms[i], sizeof(Uniforms));
    }
    device.queue().write_buffer(*draw_uniforms_, 0, bytes);
    // Groups persist across frames. Only slots beyond the current count get a new one, bound to
    // the same offset every time.
    while (draw_groups_.size() < count) {
        const std::uint64_t offset = draw_groups_.size() * draw_uniform_stride_;
        draw_groups_.push_back(device.create_bind_group(
            {"scene3d_draw_bg",
             uniforms_layout_,
             {{0, gpu::BufferBinding{draw_uniforms_, offset, sizeof(Uniforms)}}}}));
    }
}

// ---- Passes ----

void SceneRenderer::prepare_pipelines(const gpu::Device& device, const Frame& frame) {
    // Pipelines are made on first need and cached by the pipeline set that pipeline_set returns
    // for the slot and this frame's image. The checks below mirror the conditions of the two
    // passes, so every pipeline they request exists.
    const auto need = [&](std::size_t slot) {
        const SceneImage image = pipeline_set(slot, stats_.image);
        auto& made = pipelines_[static_cast<std::size_t>(image)][slot];
        if (!made) made = make_pipeline(device, slot, image);
    };
    if (stats_.shadow_pass) {
        for (const auto& draw : frame.shadows) {
            need(draw.skinned ? SKINNED_SHADOW_PIPELINE : SHADOW_PIPELINE);
        }
    }
    if (frame.mode != RenderDebugMode::Wireframe) {
        for (bool transparent : {false, true}) {
            for (const auto& draw : transparent ? frame.transparent : frame.opaque) {
                need(Frame::mesh_pipeline_slot(draw, transparent));
            }
        }
        if (frame.outline) need(OUTLINE_PIPELINE);
    }
    // Line and wireframe pipelines are needed in any mode, wireframe included.
    if (!frame.wireframes.empty()) need(WIREFRAME_PIPELINE);
    if (!frame.lines.empty()) need(LINE_PIPELINE);
}

namespace {

template <typename Draw>
void issue_draw(gpu::RenderPass& pass, const Draw& draw) {
    pass.set_vertex_buffer(0, draw.vertices);
    if (draw.indices) {
        pass.set_index_buffer(draw.indices, gpu::IndexFormat::Uint32);
        pass.draw_indexed(draw.index_count);
    } else {
        pass.draw(draw.vertex_count);
    }
}

}  // namespace

void SceneRenderer::encode_shadow_pass(const gpu::Device& device, Frame& frame) {
    // A depth-only pass with its own encoder, submitted before the main pass is encoded, so the
    // map is complete when the main pass samples it. The depth is cleared to 1.
    auto encoder = device.create_command_encoder("scene3d_encoder");
    {
        auto pass = encoder.begin_render_pass(
            {"scene3d_shadow_pass", std::nullopt,
             gpu::RenderPassDepthAttachment{shadow_map_view_, gpu::LoadOp::Clear, 1.0f,
                                            gpu::StoreOp::Store}});
        std::optional<bool> previous_skinned;
        for (const auto& draw : frame.shadows) {
            // The pipeline changes only when skinning changes between neighbouring casters; groups
            // 1 and 2 are bound with placeholders for the skinned program.
            if (previous_skinned != draw.skinned) {
                if (draw.skinned) {
                    pass.set_pipeline(pipeline(SKINNED_SHADOW_PIPELINE, SceneImage::Full));
                    pass.set_bind_group(1, default_texture_group_);
                    pass.set_bind_group(2, dummy_shadow_group_);
                } else {
                    pass.set_pipeline(pipeline(SHADOW_PIPELINE, SceneImage::Full));
                }
                previous_skinned = draw.skinned;
            }
            pass.set_bind_group(0, draw_groups_[draw.uniform_slot]);
            if (draw.bones.group) pass.set_bind_group(3, draw.bones.group);
            issue_draw(pass, draw);
        }
    }
    device.queue().submit(encoder);
    notify(ScenePass::Shadow);
}

void SceneRenderer::encode_main_pass(const SceneGraph& scene, const gpu::Device& device,
                                     Frame& frame, SceneImage image) {
    const auto& clear = scene.settings.clear_color;
    const gpu::Color64 clear_color{clear[0], clear[1], clear[2], clear[3]};
    auto encoder = device.create_command_encoder("scene3d_encoder");
    {
        // A reduced image is drawn straight into the colour texture, with nothing to resolve;
        // its depth is not kept.
        const bool full = image == SceneImage::Full;
        // A full image renders into multisampled targets, resolves into color_texture_ and stores
        // its depth for the occlusion pass. A reduced image renders single-sampled and discards
        // its depth.
        auto pass = encoder.begin_render_pass(
            {"scene3d_main_pass",
             full ? gpu::RenderPassColorAttachment{msaa_color_.view,
                                                   device.create_view(color_texture_),
                                                   gpu::LoadOp::Clear, clear_color,
                                                   gpu::StoreOp::Store}
                  : gpu::RenderPassColorAttachment{device.create_view(color_texture_), nullptr,
                                                   gpu::LoadOp::Clear, clear_color,
                                                   gpu::StoreOp::Store},
             gpu::RenderPassDepthAttachment{full ? msaa_depth_.view : depth_.view,
                                            gpu::LoadOp::Clear, 1.0f,
                                            full ? gpu::StoreOp::Store : gpu::StoreOp::Discard}});
        const bool wireframe = frame.mode == RenderDebugMode::Wireframe;
        if (!wireframe) {
            for (bool transparent : {false, true}) {
                const auto& list = transparent ? frame.transparent : frame.opaque;
                // Reset per list. The pipeline and group 2 are rebound only when a draw's slot
                // differs from the previous draw's, so alternating kinds cost one switch each.
                std::optional<std::size_t> previous;
                for (const auto& draw : list) {
                    const std::size_t kind = Frame::mesh_pipeline_slot(draw, transparent);
                    if (previous != kind) {
                        pass.set_pipeline(pipeline(kind, image));
                        pass.set_bind_group(2, frame.shadow_ibl_group);
                        previous = kind;
                    }
                    pass.set_bind_group(0, draw_groups_[draw.uniform_slot]);
                    pass.set_bind_group(1, draw.material);
                    if (draw.bones.group) pass.set_bind_group(3, draw.bones.group);
                    issue_draw(pass, draw);
                }
            }
            // Drawn after the transparent meshes, on top of them.
            if (frame.outline) {
                pass.set_pipeline(pipeline(OUTLINE_PIPELINE, image));
                pass.set_bind_group(0, draw_groups_[frame.outline->uniform_slot]);
                pass.set_bind_group(1, default_texture_group_);
                pass.set_bind_group(2, frame.shadow_ibl_group);
                issue_draw(pass, *frame.outline);
            }
        }
        // These use only vertex buffers, so no index buffer is set; group 2 is bound only because
        // the pipeline layout expects it.
        for (const auto* list : {&frame.wireframes, &frame.lines}) {
            if (list->empty()) continue;
            pass.set_pipeline(
                pipeline(list == &frame.wireframes ? WIREFRAME_PIPELINE : LINE_PIPELINE, image));
            pass.set_bind_group(1, default_texture_group_);
            pass.set_bind_group(2, frame.shadow_ibl_group);
            for (const auto& draw : *list) {
                pass.set_bind_group(0, draw_groups_[draw.uniform_slot]);
                pass.set_vertex_buffer(0, draw.vertices);
                pass.draw(draw.vertex_count);
            }
        }
    }
    device.queue().submit(encoder);
    notify(ScenePass::Main);
}

}  // namespace zelkor::scene3d
