/*
 * Checks Camera and the scene's camera helpers: the default orbit camera, the eye and look point
 * of each camera mode, pitch clamping, perspective and orthographic projection matrices, and node
 * look targets that only SceneGraph resolves. Expected values follow the scene_math conventions:
 * views look along -z and clip depth runs from 0 to 1.
 */
#include "zelkor/zelkor_scene3d/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zelkor/zelkor_scene3d/scene_graph.h"
#include "zelkor/zelkor_scene3d/tests/test_support.h"

namespace zelkor::scene3d {
namespace {

using testing::expect_near;
using testing::PI;

// Projects a view-space point and divides by w.
Vec3 project(const Mat4& projection, Vec3 p) {
    // The point must give a non-zero clip w; the perspective cases below give w = 1 and 3.
    const Vec4 c = Mat4::transform(projection, {p.x, p.y, p.z, 1.0f});
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}

TEST(CameraTest, DefaultCameraOrbitsTheOriginFromAbove) {
    const SceneGraph scene;
    const Camera& camera = scene.camera();
    // The eye sits on the +z side at distance 5, raised by a pitch of 0.436 rad (about 25
    // degrees); the next line pins the same eye to literal numbers.
    expect_near(camera.eye(), {0.0f, 5.0f * std::sin(0.436f), 5.0f * std::cos(0.436f)});
    expect_near(camera.eye(), {0.0f, 2.112f, 4.532f}, 1e-3f);
    expect_near(scene.resolve_camera_look_target(), {0, 0, 0});
    // The target sits straight ahead at the orbit distance.
    expect_near(Mat4::transform_point(scene.camera_view_matrix(), {0, 0, 0}), {0, 0, -5});
}

TEST(CameraTest, EyeAndLookPointByMode) {
    struct Case {
        CameraMode mode;
        Vec3 eye;
        Vec3 look;
    };
    Mat4 view = Mat4::look_at_rh({1, 2, 3}, {1, 2, 0}, {0, 1, 0});
    // Orbit with yaw pi/2 swings the distance-2 offset from +z to +x around target (1, 0, 0); Free
    // with yaw 0 looks along -z and with yaw pi/2 along -x; the Matrix case expects the look point
    // one unit ahead of its eye along the view's -z.
    const Case cases[] = {
        {camera_mode::Orbit{PI / 2, 0.0f, 2.0f, {1, 0, 0}}, {3, 0, 0}, {1, 0, 0}},
        {camera_mode::Free{{0, 0, 0}, 0.0f, 0.0f}, {0, 0, 0}, {0, 0, -1}},
        {camera_mode::Free{{0, 0, 0}, PI / 2, 0.0f}, {0, 0, 0}, {-1, 0, 0}},
        {camera_mode::Matrix{{1, 2, 3}, view}, {1, 2, 3}, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.mode = c.mode;
        expect_near(camera.eye(), c.eye);
        expect_near(camera.default_look_point(), c.look);
    }
}

TEST(CameraTest, ClampAnglesLimitsPitchOfOrbitAndFreeCamerasOnly) {
    // 2 and -2 rad lie past PITCH_LIMIT and must come back as exactly the limit, while 1 rad is
    // kept unchanged.
    for (const auto& [pitch, expected] :
         {std::pair{2.0f, PITCH_LIMIT}, std::pair{-2.0f, -PITCH_LIMIT}, std::pair{1.0f, 1.0f}}) {
        Camera orbit;
        std::get<camera_mode::Orbit>(orbit.mode).pitch = pitch;
        orbit.clamp_angles();
        EXPECT_EQ(std::get<camera_mode::Orbit>(orbit.mode).pitch, expected);
        Camera free;
        free.mode = camera_mode::Free{{}, 0.0f, pitch};
        free.clamp_angles();
        EXPECT_EQ(std::get<camera_mode::Free>(free.mode).pitch, expected);
    }
    Camera matrix;
    // A pure translation, not a real look-at, shows that Matrix mode neither clamps nor rebuilds
    // its stored view.
    Mat4 odd = Mat4::translation({1, 2, 3});
    matrix.mode = camera_mode::Matrix{{}, odd};
    matrix.clamp_angles();
    EXPECT_EQ(std::get<camera_mode::Matrix>(matrix.mode).view, odd);
    EXPECT_EQ(matrix.view_matrix(), odd);
}

TEST(CameraTest, PerspectiveMapsNearToZeroAndFarToOne) {
    Camera camera;
    camera.projection = projection::Perspective{PI / 2};
    camera.near = 1.0f;
    camera.far = 3.0f;
    // A field of view of pi/2 gives m[5] = 1/tan(pi/4) = 1 and aspect 2 gives m[0] = 0.5; with
    // near 1 and far 3, m[10] = m[14] = 3 / (1 - 3) = -1.5, so z = -1 maps to (1.5 - 1.5) / 1 = 0
    // and z = -3 to (4.5 - 1.5) / 3 = 1.
    const Mat4 p = camera.projection_matrix(2.0f);
    EXPECT_NEAR(p.m[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[10], -1.5f);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);
    EXPECT_FLOAT_EQ(p.m[14], -1.5f);
    EXPECT_NEAR(project(p, {0, 0, -1}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(project(p, {0, 0, -3}).z, 1.0f, 1e-6f);

    Camera focal = camera;
    focal.projection = projection::PerspectiveFocal{24.0f, 12.0f};
    // The focal form with these two values is expected to yield the same matrix as the 90-degree
    // field of view.
    expect_near(focal.projection_matrix(2.0f), p, 1e-6f);
}

TEST(CameraTest, OrthographicIsCentredWithLinearDepth) {
    Camera camera;
    camera.projection = projection::Orthographic{2.0f};
    camera.near = 0.0f;
    camera.far = 10.0f;
    // Height 2 at aspect 1 gives m[0] = m[5] = 1; m[10] = -0.1 with near 0 and far 10 makes depth
    // linear, so view z = -5 lands at 0.5, and zero m[12], m[13] keep the volume centred.
    const Mat4 p = camera.projection_matrix(1.0f);
    EXPECT_FLOAT_EQ(p.m[0], 1.0f);
    EXPECT_FLOAT_EQ(p.m[5], 1.0f);
    EXPECT_FLOAT_EQ(p.m[10], -0.1f);
    EXPECT_FLOAT_EQ(p.m[14], 0.0f);
    EXPECT_FLOAT_EQ(p.m[15], 1.0f);
    EXPECT_EQ(p.m[12], 0.0f);
    EXPECT_EQ(p.m[13], 0.0f);
}

TEST(CameraTest, NodeLookTargetFollowsTheNodeAndFallsBackToTheOrigin) {
    SceneGraph scene;
    const NodeId node = scene.add_node(0, node_content::None{});
    scene.node(node).position = {2, 1, 0};
    scene.camera_mut().look_target = look_target::Node{node};
    // The node's world position equals its local (2, 1, 0) under the untransformed root.
    expect_near(scene.resolve_camera_look_target(), {2, 1, 0});
    const Vec3 eye = scene.camera().eye();
    // The orbit camera keeps its own eye but looks at the node.
    expect_near(scene.camera_view_matrix(), Mat4::look_at_rh(eye, {2, 1, 0}, {0, 1, 0}));
    // The camera alone does not resolve nodes: it looks at its orbit target.
    expect_near(scene.camera().view_matrix(), Mat4::look_at_rh(eye, {0, 0, 0}, {0, 1, 0}));

    // The Node target now names a dead id, and resolution falls back to the origin instead of
    // stopping.
    scene.remove_node(node);
    expect_near(scene.resolve_camera_look_target(), {0, 0, 0});

    scene.camera_mut().look_target = look_target::Position{{0, 3, 0}};
    expect_near(scene.resolve_camera_look_target(), {0, 3, 0});
}

}  // namespace
}  // namespace zelkor::scene3d
