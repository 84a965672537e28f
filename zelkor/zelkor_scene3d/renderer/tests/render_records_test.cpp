/*
 * Tests the helpers that turn scene data into GPU records: packing one light and a scene's lights
 * into the fields the shader programs read, building shadow view-projection matrices, picking a
 * node's effective material under clay mode and colour overrides, and preparing texture mip chains
 * and cube-map level bytes. Each test builds its inputs directly or through a SceneGraph and
 * checks exact values or values within a tolerance. Two small helpers are shared: clip_of projects
 * a point, and add_light adds a light node.
 */
#include "zelkor/zelkor_scene3d/renderer/render_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zelkor::scene3d {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Projects p through m and divides by w, so a point inside the frustum has x and y in [-1, 1] and
// z in [0, 1]; the returned w is set to 1, not the original w.
Vec4 clip_of(const Mat4& m, Vec3 p) {
    const Vec4 c = Mat4::transform(m, {p.x, p.y, p.z, 1.0f});
    return {c.x / c.w, c.y / c.w, c.z / c.w, 1.0f};
}

// Only the kind and the shadow flag are set; every other field keeps Light's defaults. The
// returned id lets tests compare against shadow_node.
NodeId add_light(SceneGraph& scene, LightKind kind, bool shadow, NodeId parent = ROOT_NODE) {
    Light light;
    light.kind = kind;
    light.casts_shadow = shadow;
    return scene.add_node(parent, node_content::Light{light});
}

TEST(PackLight, EachKindAsTheProgramsReadIt) {
    Light light;
    light.color = {0.5f, 0.25f, 1.0f};
    light.intensity = 2.0f;
    light.range = 7.0f;
    light.inner_cone_angle = 0.2f;
    light.outer_cone_angle = 0.5f;
    // Turned so that the node's -z points straight down, standing at (1, 2, 3).
    const Mat4 world = Mat4::from_position_rotation_scale({1, 2, 3}, {-PI / 2, 0, 0}, {1, 1, 1});

    light.kind = LightKind::Ambient;
    // Ambient has no position or direction: position_type is all zeros with type 0, and the
    // intensity rides in the w of the colour.
    LightData d = pack_light(light, world);
    EXPECT_EQ(d.position_type, (Float4{0, 0, 0, 0}));
    EXPECT_EQ(d.color_intensity, (Float4{0.5f, 0.25f, 1.0f, 2.0f}));

    light.kind = LightKind::Directional;
    d = pack_light(light, world);
    // Towards the light: up.
    EXPECT_NEAR(d.position_type[1], 1.0f, 1e-6f);
    EXPECT_NEAR(d.position_type[0], 0.0f, 1e-6f);
    // The w of position_type tags the kind: ambient 0, directional 1, point 2, spot 3.
    EXPECT_EQ(d.position_type[3], 1.0f);

    light.kind = LightKind::Point;
    d = pack_light(light, world);
    // Point and spot keep the world translation (1, 2, 3); the range goes in params[0].
    EXPECT_EQ(d.position_type, (Float4{1, 2, 3, 2}));
    EXPECT_EQ(d.params, (Float4{7, 0, 0, 0}));

    light.kind = LightKind::Spot;
    d = pack_light(light, world);
    EXPECT_EQ(d.position_type, (Float4{1, 2, 3, 3}));
    // The cone angles are stored as cosines, outer in params[1] and inner in params[2]. params2
    // carries the spot's axis, here straight down, so y is -1.
    EXPECT_FLOAT_EQ(d.params[1], std::cos(0.5f));
    EXPECT_FLOAT_EQ(d.params[2], std::cos(0.2f));
    EXPECT_NEAR(d.params2[1], -1.0f, 1e-6f);

    // A zero-scale node has no direction: zeros, not NaN.
    light.kind = LightKind::Directional;
    d = pack_light(light, Mat4::scaling({0, 0, 0}));
    EXPECT_EQ(d.position_type, (Float4{0, 0, 0, 1}));
}

TEST(PackSceneLights, FirstFourLightsAndTheShadowCaster) {
    using K = LightKind;
    // shadow_index is the expected caster's position in the order the lights were added, and so
    // also its index in ids.
    struct Case {
        const char* name;
        std::vector<std::pair<K, bool>> lights;
        std::uint32_t count;
        std::optional<std::uint32_t> shadow_index;
    };
    // In "two spots" the first casting spot (index 1) wins over the later one. Point and ambient
    // lights never cast, whatever their flag. Only four lights are packed, so a caster at index 4
    // is ignored.
    const Case cases[] = {
        {"none", {}, 0, std::nullopt},
        {"spot then directional", {{K::Spot, true}, {K::Directional, true}}, 2, 1},
        {"two spots", {{K::Point, false}, {K::Spot, true}, {K::Spot, true}}, 3, 1},
        {"point never casts", {{K::Point, true}, {K::Ambient, true}}, 2, std::nullopt},
        {"fifth light not packed",
         {{K::Ambient, false},
          {K::Ambient, false},
          {K::Ambient, false},
          {K::Point, false},
          {K::Directional, true}},
         4,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SceneGraph scene;
        std::vector<NodeId> ids;
        for (auto [kind, shadow] : c.lights) ids.push_back(add_light(scene, kind, shadow));
        const PackedLights packed = pack_scene_lights(scene);
        EXPECT_EQ(packed.count, c.count) << c.name;
        // ASSERT ends this check before shadow_node is dereferenced when its presence differs from
        // the expected one.
        ASSERT_EQ(packed.shadow_node.has_value(), c.shadow_index.has_value()) << c.name;
        if (c.shadow_index) {
            EXPECT_EQ(packed.shadow_index, *c.shadow_index) << c.name;
            EXPECT_EQ(*packed.shadow_node, ids[*c.shadow_index]) << c.name;
        }
    }
}

TEST(PackSceneLights, OwnVisibilityAndRenderedFlagCountParentsDoNot) {
    SceneGraph scene;
    const NodeId parent = scene.add_node(ROOT_NODE, node_content::None{});
    scene.node(parent).visible = false;
    add_light(scene, LightKind::Point, false, parent);
    const NodeId hidden = add_light(scene, LightKind::Point, false);
    scene.node(hidden).visible = false;
    const NodeId unrendered = add_light(scene, LightKind::Point, false);
    scene.node(unrendered).metadata = nlohmann::json{{"zelkor_rendered", false}};
    const NodeId string_flag = add_light(scene, LightKind::Point, false);
    scene.node(string_flag).metadata = nlohmann::json{{"zelkor_rendered", "false"}};
    // Of the four point lights, the one under a hidden parent still counts. The hidden one and the
    // one flagged false do not. The string "false" is not read as false, which gives 2.
    EXPECT_EQ(pack_scene_lights(scene).count, 2u);
}

TEST(ShadowFrustum, DirectionalFitsTheBoxAndSurvivesAStraightDownLight) {
    // A small box: the radius is taken as 1, the eye 2 from the centre and far 4.
    Aabb box{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};
    const Mat4 down = directional_shadow_view_proj(box, {0, -1, 0});
    // Every entry must be finite even though the light points straight down.
    for (float v : down.m) EXPECT_TRUE(std::isfinite(v));
    const Vec4 centre = clip_of(down, {0, 0, 0});
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    // Depth is linear between near 0.01 and far 4, so the centre, 2 from the eye, gives 1.99 /
    // 3.99 ≈ 0.4987.
    EXPECT_NEAR(centre.z, (2.0f - 0.01f) / (4.0f - 0.01f), 1e-4f);
    // Every corner of a larger box lands inside the map.
    box = {{-3, 0, -2}, {3, 1, 2}};
    const Mat4 slanted = directional_shadow_view_proj(box, {-0.54f, -0.84f, 0.0f});
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 of corner picks x, bit 1 picks y and bit 2 picks z, covering all 8 corners. The
        // 1.0001 bound allows for rounding at the edges.
        const Vec3 p{(corner & 1) ? 3.0f : -3.0f, (corner & 2) ? 1.0f : 0.0f,
                     (corner & 4) ? 2.0f : -2.0f};
        const Vec4 c = clip_of(slanted, p);
        EXPECT_LE(std::fabs(c.x), 1.0001f);
        EXPECT_LE(std::fabs(c.y), 1.0001f);
        EXPECT_GT(c.z, 0.0f);
        EXPECT_LT(c.z, 1.0f);
    }
}

TEST(ShadowFrustum, SpotLooksAlongItsAxis) {
    const Aabb box{{-1, -1, -1}, {1, 1, 1}};
    // The origin lies 5 below the spot, on its axis, so it projects to the centre with a depth
    // strictly inside (0, 1).
    const Mat4 m = spot_shadow_view_proj(box, {0, 5, 0}, {0, -1, 0}, 0.4f);
    const Vec4 below = clip_of(m, {0, 0, 0});
    EXPECT_NEAR(below.x, 0.0f, 1e-5f);
    EXPECT_NEAR(below.y, 0.0f, 1e-5f);
    EXPECT_GT(below.z, 0.0f);
    EXPECT_LT(below.z, 1.0f);
}

TEST(EffectiveMaterial, ClayOverridesAndOwnMaterial) {
    Material own;
    own.base_color = {1, 0, 0, 1};
    own.roughness = 0.1f;
    own.base_color_texture = 3;
    const std::unordered_map<NodeId, Rgba> overrides{{7, {0, 1, 0, 1}}};

    // Clay with no override for the node gives grey 0.65 and roughness 0.75, and drops the
    // texture. With an override, clay takes the override's colour even when the node has no
    // material.
    auto clay = effective_material(own, 1, true, overrides);
    ASSERT_TRUE(clay);
    EXPECT_EQ(clay->base_color, (Rgba{0.65f, 0.65f, 0.65f, 1.0f}));
    EXPECT_EQ(clay->roughness, 0.75f);
    EXPECT_FALSE(clay->base_color_texture);
    clay = effective_material(std::nullopt, 7, true, overrides);
    EXPECT_EQ(clay->base_color, (Rgba{0, 1, 0, 1}));

    // Without clay, an override replaces only the base colour and keeps the material's roughness
    // and texture. With no material of its own, the node gets roughness 0.5.
    auto tinted = effective_material(own, 7, false, overrides);
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->base_color, (Rgba{0, 1, 0, 1}));
    EXPECT_EQ(tinted->roughness, 0.1f);
    EXPECT_EQ(tinted->base_color_texture, 3u);
    tinted = effective_material(std::nullopt, 7, false, overrides);
    EXPECT_EQ(tinted->roughness, 0.5f);

    // Neither clay nor an override for node 1, so no material is returned.
    EXPECT_FALSE(effective_material(own, 1, false, overrides));
}

TEST(MipChain, LevelCountsAndTheBoxFilter) {
    // The level count comes from the larger side: 256 gives 9 levels and 3 gives 2; a zero size
    // still gives 1.
    EXPECT_EQ(mip_level_count(1, 1), 1u);
    EXPECT_EQ(mip_level_count(256, 64), 9u);
    EXPECT_EQ(mip_level_count(3, 3), 2u);
    EXPECT_EQ(mip_level_count(0, 0), 1u);

    // 3 x 3: level 1 is 1 x 1 from the top-left 2 x 2 block; the third row and column unused.
    std::vector<std::uint8_t> pixels(3 * 3 * 4, 0);
    const std::uint8_t reds[9] = {10, 20, 250, 30, 41, 250, 250, 250, 250};
    for (int i = 0; i < 9; ++i) pixels[i * 4] = reds[i];
    // 3 x 3 halves to 1 x 1 by integer division. The result averages only the top-left 2 x 2
    // block, truncated: 101 / 4 = 25.
    auto level = downsample_rgba8(pixels, 3, 3);
    ASSERT_EQ(level.size(), 4u);
    EXPECT_EQ(level[0], (10 + 20 + 30 + 41) / 4);

    // 256 x 64 halves to 1 pixel high and keeps the width halving.
    std::uint32_t w = 256, h = 64;
    std::vector<std::uint8_t> image(w * h * 4, 200);
    // 256 x 64 takes 8 halvings. The height reaches 1 after the sixth, then stays at 1 through max
    // while the width goes 2, then 1.
    for (std::uint32_t i = 1; i < mip_level_count(256, 64); ++i) {
        image = downsample_rgba8(image, w, h);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
        ASSERT_EQ(image.size(), w * h * 4);
    }
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    // A uniform image keeps its value, 200, through every average.
    EXPECT_EQ(image[0], 200);
}

TEST(CubeLevelBytes, ClampsTruncatesAndZeroesNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Rgba> texels{{1.5f, -0.5f, 0.5f, nan}, {0.999f, 1.0f, 0.0f, 0.2f}};
    // Each channel is clamped to [0, 1], scaled by 255 and truncated: 0.5 gives 127, 0.999 gives
    // 254 and 0.2 gives 51. NaN becomes 0.
    EXPECT_EQ(cube_level_bytes(texels),
              (std::vector<std::uint8_t>{255, 0, 127, 0, 254, 255, 0, 51}));
}

}  // namespace
}  // namespace zelkor::scene3d
