/*
 * Tests for picking and scene bounds. screen_to_ray unprojects a pixel through an inverse
 * view-projection matrix into a ray starting on the near plane. compute_scene_aabb merges the
 * world-space boxes of visible meshes. pick casts the camera ray at the centre or any pixel
 * against per-node boxes and returns the nearest node with its hit distance. The helpers build a
 * corner-only cube and the inverse camera matrix the ray tests use.
 */
#include "zelkor/zelkor_scene3d/picking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zelkor/zelkor_scene3d/tests/test_support.h"

namespace zelkor::scene3d {
namespace {

using testing::expect_near;
using testing::PI;

// A unit cube from -0.5 to 0.5, as corner vertices (picking and bounds read positions only).
Mesh unit_cube() {
    Mesh mesh;
    for (int i = 0; i < 8; ++i) {
        Vertex3D v;
        // Bits 0, 1 and 2 of i choose the x, y and z sign, so the 8 values give every corner; i =
        // 5 gives (0.5, -0.5, 0.5).
        v.position = {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        mesh.vertices.push_back(v);
    }
    return mesh;
}

Mat4 inverse_view_projection(const SceneGraph& scene, float aspect) {
    // Dereferences the inverse without checking; the default camera used here gives an invertible
    // view-projection.
    return *Mat4::inverse(scene.camera_projection_matrix(aspect) * scene.camera_view_matrix());
}

TEST(ScreenToRayTest, CentreRayStartsOnTheNearPlaneAndPointsAtTheTarget) {
    const SceneGraph scene;
    const auto ray =
        screen_to_ray(inverse_view_projection(scene, 800.0f / 600.0f), 400, 300, 800, 600);
    ASSERT_TRUE(ray.has_value());
    const Vec3 eye = scene.camera().eye();
    // The ray starts on the near plane, at the camera's near distance from the eye.
    EXPECT_NEAR(length(ray->origin - eye), scene.camera().near, 1e-4f);
    expect_near(ray->direction, normalize_or(-eye, {}, 0.0f), 1e-4f);
}

TEST(ScreenToRayTest, EdgesMapToTheNdcBorders) {
    // With the identity as the inverse, the ray's origin is the NDC point itself.
    const auto left_top = screen_to_ray(Mat4::identity(), 0, 0, 800, 600);
    ASSERT_TRUE(left_top.has_value());
    // Pixel (0, 0) maps to NDC x = -1 and y = +1, since screen y grows downward. Near depth is NDC
    // z = 0 and the ray runs toward +z.
    expect_near(left_top->origin, {-1, 1, 0});
    expect_near(left_top->direction, {0, 0, 1});
}

TEST(ScreenToRayTest, PointsAtInfinityGiveNoRay) {
    // A zero matrix gives w = 0 for every unprojected point, so no finite point exists.
    EXPECT_FALSE(screen_to_ray(Mat4::zero(), 10, 10, 100, 100).has_value());
    // A matrix that ignores depth maps near and far to one point: no direction.
    Mat4 flat = Mat4::identity();
    // m[10] scales z into z. Zeroing it sends every depth to the same z, so near and far coincide.
    flat.m[10] = 0.0f;
    EXPECT_FALSE(screen_to_ray(flat, 10, 10, 100, 100).has_value());
}

TEST(SceneBoundsTest, EmptyOrInvisibleScenesGiveTheUnitBox) {
    SceneGraph scene;
    const Aabb unit{{-1, -1, -1}, {1, 1, 1}};
    // With nothing to measure, the bounds fall back to the box from -1 to 1 on every axis.
    EXPECT_EQ(compute_scene_aabb(scene), unit);
    const NodeId n = scene.add_mesh_with_material(unit_cube(), Material{});
    scene.node(n).visible = false;
    scene.add_light(Light{});
    scene.add_mesh_with_material(Mesh{}, Material{});
    // Neither the invisible cube, the light nor the empty mesh adds to the bounds.
    EXPECT_EQ(compute_scene_aabb(scene), unit);
    EXPECT_EQ(Aabb::from_mesh({}), Aabb{});
}

TEST(SceneBoundsTest, BoxesFollowTheWorldTransform) {
    SceneGraph scene;
    const NodeId moved = scene.add_mesh_with_material(unit_cube(), Material{});
    scene.node(moved).scale = {2, 2, 2};
    scene.node(moved).position = {10, 0, 0};
    const Aabb box = compute_scene_aabb(scene);
    // The cube is scaled by 2 about its centre to span plus and minus 1, then moved by 10 in x: x
    // runs from 9 to 11.
    expect_near(box.min, {9, -1, -1});
    expect_near(box.max, {11, 1, 1});

    scene.node(moved).scale = {1, 1, 1};
    scene.node(moved).position = {};
    scene.node(moved).rotation = {0, PI / 4, 0};
    const Aabb turned = compute_scene_aabb(scene);
    // A 45 degree turn about y carries the corners (plus or minus 0.5, plus or minus 0.5) in xz
    // out to sqrt(0.5 squared + 0.5 squared) = sqrt(0.5), about 0.707.
    const float half_diagonal = std::sqrt(0.5f);
    expect_near(turned.min, {-half_diagonal, -0.5f, -half_diagonal});
    expect_near(turned.max, {half_diagonal, 0.5f, half_diagonal});
}

TEST(PickTest, NearerNodeWinsAndTiesGoToTheLowerId) {
    SceneGraph scene;
    // Both nodes share one mesh, so they differ only by their transforms.
    const auto cube = std::make_shared<const Mesh>(unit_cube());
    const NodeId far_node = scene.add_shared_mesh_with_material(cube, Material{});
    const NodeId near_node = scene.add_shared_mesh_with_material(cube, Material{});
    // The default camera looks at the origin from (0, 2.1, 4.5): the near cube sits on the line
    // of sight, halfway to the eye.
    scene.node(near_node).position = scene.camera().eye() * 0.5f;
    const auto hit = pick(scene, 400, 300, 800, 600);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node, near_node);

    scene.node(near_node).position = {};
    // With both cubes at the origin the hit distances are equal, and the lower id, added first,
    // wins.
    const auto tie = pick(scene, 400, 300, 800, 600);
    ASSERT_TRUE(tie.has_value());
    EXPECT_EQ(tie->node, far_node);
    // The corner pixel's ray passes outside both cubes.
    EXPECT_FALSE(pick(scene, 0, 0, 800, 600).has_value());
}

TEST(PickTest, CameraInsideABoxHitsItAtTheExit) {
    SceneGraph scene;
    const NodeId big = scene.add_mesh_with_material(unit_cube(), Material{});
    // The cube now spans plus and minus 10, so the eye, about 4.97 from the origin, is inside it.
    scene.node(big).scale = {20, 20, 20};
    const auto hit = pick(scene, 400, 300, 800, 600);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node, big);
    // Local units: the exit is beyond the eye's local distance to the centre.
    EXPECT_GT(hit->t, 5.0f / 20.0f);
}

TEST(PickTest, ZeroScaleAndInvisibleNodesAreSkippedWithoutStoppingTheSearch) {
    SceneGraph scene;
    const NodeId flat = scene.add_mesh_with_material(unit_cube(), Material{});
    // A zero x scale leaves a transform that cannot be inverted, so this node is passed over like
    // the hidden one and the target is still found.
    scene.node(flat).scale = {0, 1, 1};
    const NodeId hidden = scene.add_mesh_with_material(unit_cube(), Material{});
    scene.node(hidden).visible = false;
    const NodeId target = scene.add_mesh_with_material(unit_cube(), Material{});
    const auto hit = pick(scene, 400, 300, 800, 600);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node, target);
}

TEST(PickTest, RayParallelToAFaceOutsideTheSlabMisses) {
    SceneGraph scene;
    auto& orbit = std::get<camera_mode::Orbit>(scene.camera_mut().mode);
    orbit.pitch = 0.0f;  // looks straight along -z, parallel to the cube's y faces
    const NodeId cube = scene.add_mesh_with_material(unit_cube(), Material{});
    scene.node(cube).position = {0, 3, 0};
    // The ray runs at y = 0 while this cube spans y from 2.5 to 3.5. Moved back to the origin, the
    // same ray hits.
    EXPECT_FALSE(pick(scene, 400, 300, 800, 600).has_value());
    scene.node(cube).position = {0, 0, 0};
    EXPECT_TRUE(pick(scene, 400, 300, 800, 600).has_value());
}

}  // namespace
}  // namespace zelkor::scene3d
