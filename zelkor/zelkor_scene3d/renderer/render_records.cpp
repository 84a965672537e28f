/*
 * Packs scene state into the fixed records the renderer uploads: lights with the choice of one
 * shadow caster, and view-projections for directional and spot shadow maps. It also yields the
 * material a node is drawn with under clay mode or a colour override, and texture mip data.
 * pack_scene_lights walks scene.nodes() in order. The shadow matrices take a scene box plus the
 * caster's direction or position. Both projections are built column-major, with translation in
 * m[12..14], for a right-handed view looking down -z, and map view depth to 0..1.
 */
#include "zelkor/zelkor_scene3d/renderer/render_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace zelkor::scene3d {

namespace {

Vec3 unit_or_zero(Vec3 v) {
    return normalize_or(v, Vec3{}, 1e-10f);
}

// A light node's local -z in world space: where directional and spot lights shine.
Vec3 shine_direction(const Mat4& world) {
    // Transforming local +z and negating gives local -z; normalising drops any scale in the node's
    // matrix.
    return unit_or_zero(-Mat4::transform_direction(world, {0.0f, 0.0f, 1.0f}));
}

bool is_rendered(const SceneNode& node) {
    // Only the node's own fields are read; ancestors are not consulted.
    return node.visible && metadata_flag(node, META_RENDERED) != false;
}

}  // namespace

// ---- Lights ----

LightData pack_light(const Light& light, const Mat4& world) {
    LightData d;
    // Intensity rides in w beside the RGB colour.
    d.color_intensity = {light.color[0], light.color[1], light.color[2], light.intensity};
    const Vec3 t = world.translation_part();
    // position_type.w tells the kind: 1 directional, 2 point, 3 spot. Ambient leaves the record's
    // defaults and carries only colour.
    switch (light.kind) {
        case LightKind::Ambient:
            break;
        case LightKind::Directional: {
            // Towards the light: the opposite of where it shines.
            const Vec3 towards = -shine_direction(world);
            d.position_type = {towards.x, towards.y, towards.z, 1.0f};
            break;
        }
        case LightKind::Point:
            d.position_type = {t.x, t.y, t.z, 2.0f};
            d.params = {light.range, 0.0f, 0.0f, 0.0f};
            break;
        case LightKind::Spot: {
            const Vec3 axis = shine_direction(world);
            d.position_type = {t.x, t.y, t.z, 3.0f};
            // Cosines of the cone angles, so the cone test can compare a dot product directly. An
            // outer angle of 0.5 rad stores about 0.878 and an inner angle of 0.3 rad about 0.955;
            // the inner cosine is the larger.
            d.params = {light.range, std::cos(light.outer_cone_angle),
                        std::cos(light.inner_cone_angle), 0.0f};
            d.params2 = {axis.x, axis.y, axis.z, 0.0f};
            break;
        }
    }
    return d;
}

PackedLights pack_scene_lights(const SceneGraph& scene) {
    PackedLights packed;
    std::optional<NodeId> first_spot;
    std::uint32_t first_spot_index = 0;
    bool directional_found = false;
    for (const SceneNode& node : scene.nodes()) {
        // Once MAX_LIGHTS are packed, every later light in node order is dropped.
        if (packed.count == MAX_LIGHTS) break;
        if (!is_rendered(node)) continue;
        const auto* content = std::get_if<node_content::Light>(&node.content);
        if (!content) continue;
        const std::uint32_t index = packed.count++;
        packed.lights[index] = pack_light(content->light, scene.world_transform(node.id));
        // The light is already packed; this only skips the shadow bookkeeping for non-casters, and
        // for all lights once a directional caster is chosen.
        if (!content->light.casts_shadow || directional_found) continue;
        if (content->light.kind == LightKind::Directional) {
            packed.shadow_node = node.id;
            packed.shadow_index = index;
            directional_found = true;
        } else if (content->light.kind == LightKind::Spot && !first_spot) {
            first_spot = node.id;
            first_spot_index = index;
        }
    }
    // A directional caster anywhere in the list beats a spot that came earlier.
    if (!directional_found && first_spot) {
        packed.shadow_node = first_spot;
        packed.shadow_index = first_spot_index;
    }
    return packed;
}

namespace {

Vec3 box_center(const Aabb& box) {
    return (box.min + box.max) * 0.5f;
}

float box_radius(const Aabb& box) {
    // Half the box diagonal, so every box point lies within r of the centre. It is floored at 1 so
    // a tiny box still gets a usable volume.
    return std::max(length(box.max - box.min) / 2.0f, 1.0f);
}

Vec3 shadow_up(Vec3 f) {
    // When the forward vector is within about 8 degrees of vertical, world y would be nearly
    // parallel to it and the look-at basis would degenerate, so x is used instead.
    return std::fabs(f.y) > 0.99f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
}

}  // namespace

Mat4 directional_shadow_view_proj(const Aabb& box, Vec3 travel) {
    const Vec3 f = unit_or_zero(travel);
    const Vec3 c = box_center(box);
    const float r = box_radius(box);
    // The eye sits 2r back from the centre against the travel direction. So the box, all within r
    // of the centre, spans view depths r..3r, inside the 0.01..4r range below.
    const Mat4 view = Mat4::look_at_rh(c - f * (2.0f * r), c, shadow_up(f));
    float min_x = F32_MAX, max_x = -F32_MAX, min_y = F32_MAX, max_y = -F32_MAX;
    // The x and y extents of the eight corners in view space become the orthographic window.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                     (corner & 4) ? box.max.z : box.min.z};
        const Vec3 v = Mat4::transform_point(view, p);
        min_x = std::min(min_x, v.x);
        max_x = std::max(max_x, v.x);
        min_y = std::min(min_y, v.y);
        max_y = std::max(max_y, v.y);
    }
    // Snapping the bounds to whole shadow-map texels keeps the shadow edges from crawling
    // while the scene box changes.
    const auto snap = [](float& lo, float& hi) {
        // Example: for a texel of 0.25, bounds -3.3..3.3 widen to -3.5..3.5.
        const float texel = (hi - lo) / static_cast<float>(SHADOW_MAP_SIZE);
        if (texel > 1e-10f) {
            lo = std::floor(lo / texel) * texel;
            hi = std::ceil(hi / texel) * texel;
        }
    };
    snap(min_x, max_x);
    snap(min_y, max_y);
    const float near = 0.01f;
    const float far = 4.0f * r;
    Mat4 projection;
    projection.m[0] = 2.0f / (max_x - min_x);
    projection.m[5] = 2.0f / (max_y - min_y);
    // Orthographic depth: z = -near maps to 0 and z = -far to 1.
    projection.m[10] = -1.0f / (far - near);
    projection.m[12] = -(max_x + min_x) / (max_x - min_x);
    projection.m[13] = -(max_y + min_y) / (max_y - min_y);
    projection.m[14] = -near / (far - near);
    projection.m[15] = 1.0f;
    return projection * view;
}

Mat4 spot_shadow_view_proj(const Aabb& box, Vec3 position, Vec3 axis, float outer_angle) {
    const Vec3 f = unit_or_zero(axis);
    const Mat4 view = Mat4::look_at_rh(position, position + f, shadow_up(f));
    constexpr float PI = std::numbers::pi_v<float>;
    // The full cone angle, kept within 0.01..pi - 0.01 so that tan(fov / 2) below stays finite and
    // positive.
    const float fov = std::min(PI - 0.01f, std::max(0.01f, 2.0f * outer_angle));
    // The distance to the box centre plus the box radius reaches the box point farthest from the
    // light.
    const float far = std::max(box_radius(box) + length(position - box_center(box)), 1.0f);
    const float near = 0.1f;
    Mat4 projection;
    // Equal x and y scale gives a square map with aspect 1. Example: an outer angle of 0.5 gives
    // fov 1.0 and a scale of 1 / tan(0.5), about 1.83.
    projection.m[0] = projection.m[5] = 1.0f / std::tan(fov / 2.0f);
    // With m[11] = -1, w becomes -z; z = -near then maps to depth 0 and z = -far to 1.
    projection.m[10] = far / (near - far);
    projection.m[11] = -1.0f;
    projection.m[14] = near * far / (near - far);
    return projection * view;
}

// ---- Materials ----

Material default_material() {
    return Material{};
}

Material clay_material() {
    Material clay;
    clay.base_color = {0.65f, 0.65f, 0.65f, 1.0f};
    clay.roughness = 0.75f;
    clay.metallic = 0.0f;
    return clay;
}

std::optional<Material> effective_material(const std::optional<Material>& material, NodeId id,
                                           bool clay,
                                           const std::unordered_map<NodeId, Rgba>& overrides) {
    const auto override_color = overrides.find(id);
    // Clay mode replaces the node's material entirely, keeping only an override colour.
    if (clay) {
        Material m = clay_material();
        if (override_color != overrides.end()) m.base_color = override_color->second;
        return m;
    }
    if (override_color != overrides.end()) {
        Material m = material.value_or(default_material());
        m.base_color = override_color->second;
        return m;
    }
    // None means neither clay nor an override applies, so the node's own material stands as it is.
    return std::nullopt;
}

// ---- Textures ----

std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height) {
    // bit_width gives floor(log2(side)) + 1, one level per halving down to 1. So 256 gives 9, 300
    // gives 9 and 1 gives 1, and a zero-sized texture still reports one level.
    const std::uint32_t side = std::max(width, height);
    if (side == 0) return 1;
    return static_cast<std::uint32_t>(std::bit_width(side));
}

// pixels must hold width * height * 4 bytes in rows of width pixels; the result is the next mip
// level in the same layout.
std::vector<std::uint8_t> downsample_rgba8(std::span<const std::uint8_t> pixels,
                                           std::uint32_t width, std::uint32_t height) {
    // Each output pixel averages a 2 by 2 block. With an odd width the last source column is
    // dropped (5 wide gives 2), and a side of 1 stays 1.
    const std::uint32_t w = std::max(width / 2, 1u);
    const std::uint32_t h = std::max(height / 2, 1u);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    const auto at = [&](std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
        return static_cast<std::uint32_t>(
            pixels[(static_cast<std::size_t>(y) * width + x) * 4 + channel]);
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        // The clamps only take effect when a side is 1, making the block reuse its single row or
        // column.
        const std::uint32_t y0 = std::min(2 * y, height - 1);
        const std::uint32_t y1 = std::min(2 * y + 1, height - 1);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t x0 = std::min(2 * x, width - 1);
            const std::uint32_t x1 = std::min(2 * x + 1, width - 1);
            for (std::uint32_t channel = 0; channel < 4; ++channel) {
                const std::uint32_t sum = at(x0, y0, channel) + at(x1, y0, channel) +
                                          at(x0, y1, channel) + at(x1, y1, channel);
                out[(static_cast<std::size_t>(y) * w + x) * 4 + channel] =
                    static_cast<std::uint8_t>(sum >> 2);
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> cube_level_bytes(std::span<const Rgba> texels) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(texels.size() * 4);
    for (const Rgba& texel : texels) {
        for (float channel : texel) {
            // NaN becomes 0 and values are clamped to 0..1 before scaling. The cast truncates, so
            // only exactly 1.0 reaches 255 and 0.999 gives 254.
            const float clamped = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
            bytes.push_back(static_cast<std::uint8_t>(clamped * 255.0f));
        }
    }
    return bytes;
}

}  // namespace zelkor::scene3d
