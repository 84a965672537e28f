/*
 * Tests for Mat4 and Quat. For matrices it covers product order, position-rotation-scale
 * composition with rotations applied Z, then X, then Y, point transforms that skip the bottom row,
 * right-handed look-at and its degenerate inputs, inverses guarded by a determinant threshold, and
 * elementwise blending. For quaternions it covers round trips through Euler angles and rotation
 * matrices, including at and near gimbal lock. The random cases use a fixed seed so any failure
 * reproduces.
 */
#include "zelkor/zelkor_scene3d/scene_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "zelkor/zelkor_scene3d/tests/test_support.h"

namespace zelkor::scene3d {
namespace {

using testing::expect_near;
using testing::PI;

Mat4 sample_matrix() {
    // Rotates about all three axes with unequal scales, so the matrix has no simple structure.
    return Mat4::from_position_rotation_scale({1.0f, -2.0f, 3.0f}, {0.3f, -1.1f, 2.0f},
                                              {2.0f, 0.5f, 1.5f});
}

TEST(Mat4Test, ProductWithIdentityAndTranslations) {
    const Mat4 m = sample_matrix();
    // Exact equality holds because each entry is one term times 1 plus terms times 0.
    EXPECT_EQ(Mat4::mul(Mat4::identity(), m), m);
    EXPECT_EQ(Mat4::mul(m, Mat4::identity()), m);
    const Mat4 t = Mat4::mul(Mat4::translation({1, 2, 3}), Mat4::translation({-4, 0.5f, 1}));
    // The translations add: (1 - 4, 2 + 0.5, 3 + 1) = (-3, 2.5, 4).
    expect_near(t, Mat4::translation({-3, 2.5f, 4}));
}

TEST(Mat4Test, ProductAppliesTheRightOperandFirst) {
    // Scale then move: (1, 0, 0) scaled by 2 lands on 2, then moves to 12.
    const Mat4 m = Mat4::translation({10, 0, 0}) * Mat4::scaling({2, 2, 2});
    expect_near(Mat4::transform_point(m, {1, 0, 0}), {12, 0, 0});
}

TEST(Mat4Test, LocalMatrixComposesYThenXThenZ) {
    const Mat4 quarter_y = Mat4::from_position_rotation_scale({}, {0, PI / 2, 0}, {1, 1, 1});
    // A quarter turn about y in a right-handed frame sends +x to -z and +z to +x.
    expect_near(Mat4::transform_point(quarter_y, {1, 0, 0}), {0, 0, -1});
    expect_near(Mat4::transform_point(quarter_y, {0, 0, 1}), {1, 0, 0});

    // z first, then x, then y: (1, 0, 0) -> z turns it to +y -> x turns +y to +z -> y turns
    // +z to +x.
    const Mat4 all = Mat4::from_position_rotation_scale({}, {PI / 2, PI / 2, PI / 2}, {1, 1, 1});
    expect_near(Mat4::transform_point(all, {1, 0, 0}), {1, 0, 0});

    const Mat4 trs = Mat4::from_position_rotation_scale({5, 6, 7}, {}, {2, 3, 4});
    // Scale, then move: (1 * 2 + 5, 1 * 3 + 6, 1 * 4 + 7) = (7, 9, 11).
    expect_near(Mat4::transform_point(trs, {1, 1, 1}), {7, 9, 11});
}

TEST(Mat4Test, TransformPointIgnoresTheLastRow) {
    Mat4 m = Mat4::translation({1, 2, 3});
    // m[3] and m[15] lie in the bottom row; with no divide by w, the point only moves by (1, 2,
    // 3).
    m.m[3] = 5.0f;
    m.m[15] = 7.0f;
    expect_near(Mat4::transform_point(m, {1, 1, 1}), {2, 3, 4});
}

TEST(Mat4Test, LookAtMapsEyeToOriginAndTargetDownMinusZ) {
    const Mat4 view = Mat4::look_at_rh({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    expect_near(Mat4::transform_point(view, {0, 0, 5}), {0, 0, 0});
    // The target, 5 units ahead of the eye, lands on -z.
    expect_near(Mat4::transform_point(view, {0, 0, 0}), {0, 0, -5});
}

TEST(Mat4Test, DegenerateLookAtHasNoNaN) {
    struct Case {
        Vec3 eye, target;
    };
    // In the first case the eye equals the target, so there is no forward direction. In the
    // second, forward is parallel to up. Either would normalise a zero vector.
    for (const Case& c : {Case{{1, 2, 3}, {1, 2, 3}}, Case{{0, 0, 0}, {0, 5, 0}}}) {
        const Mat4 view = Mat4::look_at_rh(c.eye, c.target, {0, 1, 0});
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) EXPECT_FALSE(std::isnan(view.at(row, col)));
        }
    }
    const Mat4 same = Mat4::look_at_rh({1, 2, 3}, {1, 2, 3}, {0, 1, 0});
    expect_near(same.translation_part(), {0, 0, 0});
    // With no forward direction the basis collapses to zero rows rather than NaN.
    EXPECT_EQ(same.at(0, 0), 0.0f);
}

TEST(Mat4Test, InverseRoundTripsAndRefusesSingularMatrices) {
    const Mat4 m = sample_matrix();
    const auto inv = Mat4::inverse(m);
    ASSERT_TRUE(inv.has_value());
    expect_near(m * *inv, Mat4::identity(), 1e-5f);
    expect_near(*inv * m, Mat4::identity(), 1e-5f);

    Mat4 zero_column = m;
    // m[4] to m[7] form the second column; zeroing it makes the matrix singular.
    zero_column.m[4] = zero_column.m[5] = zero_column.m[6] = zero_column.m[7] = 0.0f;
    EXPECT_FALSE(Mat4::inverse(zero_column).has_value());
    // det = 1e-11: tiny but not zero, still below the threshold.
    EXPECT_FALSE(Mat4::inverse(Mat4::scaling({1e-11f, 1.0f, 1.0f})).has_value());
    // A determinant of 1e-9 passes, so the cut-off lies between 1e-11 and 1e-9.
    EXPECT_TRUE(Mat4::inverse(Mat4::scaling({1e-9f, 1.0f, 1.0f})).has_value());
}

TEST(Mat4Test, AddScaledBlendsElementwise) {
    const Mat4 r = Mat4::add_scaled(Mat4::identity(), Mat4::translation({2, 0, 0}), 0.5f);
    // add_scaled gives a + s * b: m[0] = 1 + 0.5 * 1 = 1.5, m[12] = 0 + 0.5 * 2 = 1, m[15] = 1 +
    // 0.5 * 1 = 1.5.
    EXPECT_FLOAT_EQ(r.m[0], 1.5f);
    EXPECT_FLOAT_EQ(r.m[12], 1.0f);
    EXPECT_FLOAT_EQ(r.m[15], 1.5f);
}

Quat euler_quat(Vec3 e) {
    // Builds the Euler rotation as Y * X * Z, so a vector is turned about z first, matching
    // from_position_rotation_scale.
    return Quat::from_axis_angle({0, 1, 0}, e.y) * Quat::from_axis_angle({1, 0, 0}, e.x) *
           Quat::from_axis_angle({0, 0, 1}, e.z);
}

TEST(QuatTest, EulerAnglesRoundTrip) {
    EXPECT_EQ(Quat::to_euler(Quat::identity()), (Vec3{0, 0, 0}));
    std::mt19937 rng(7);
    // Pitch stays inside plus or minus 1.5, short of pi / 2, where angles stop being unique. The
    // other two stay under pi, away from the wrap at plus or minus pi.
    std::uniform_real_distribution<float> pitch(-1.5f, 1.5f), turn(-3.1f, 3.1f);
    for (int i = 0; i < 200; ++i) {
        const Vec3 e{pitch(rng), turn(rng), turn(rng)};
        const Quat q = euler_quat(e);
        expect_near(Quat::to_euler(q), e, 2e-3f);
        // The angles rebuild the same rotation as the quaternion's own matrix.
        expect_near(Mat4::from_position_rotation_scale({}, Quat::to_euler(q), {1, 1, 1}),
                    Quat::to_mat4(q), 1e-4f);
    }
}

TEST(QuatTest, GimbalLockPutsTheWholeTurnIntoY) {
    for (const float y : {-2.0f, 0.0f, 0.7f, 3.0f}) {
        const Quat q = euler_quat({PI / 2, y, 0});
        const Vec3 e = Quat::to_euler(q);
        EXPECT_NEAR(e.x, PI / 2, 1e-3f);
        // At pitch pi / 2, y and z turn about the same axis, so only their sum is fixed; to_euler
        // sets z to 0 and the rebuilt matrix still matches.
        EXPECT_EQ(e.z, 0.0f);
        expect_near(Mat4::from_position_rotation_scale({}, e, {1, 1, 1}), Quat::to_mat4(q), 1e-3f);
    }
}

TEST(QuatTest, NearGimbalLockStillRebuildsTheRotation) {
    // A frame whose local z points straight up: t rounds to just below 1, where the general
    // formula divides noise by noise.
    const Mat4 up_frame = Mat4::from_columns({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    const Quat q = Quat::from_rotation_matrix(up_frame);
    const Vec3 e = Quat::to_euler(q);
    expect_near(Mat4::from_position_rotation_scale({}, e, {1, 1, 1}), up_frame, 1e-3f);
    // These pitches lie within about 1e-3 of pi / 2, just off exact lock.
    for (const float x : {1.5700f, 1.5705f, -1.5702f}) {
        const Quat near_lock = euler_quat({x, 0.8f, -0.4f});
        expect_near(Mat4::from_position_rotation_scale({}, Quat::to_euler(near_lock), {1, 1, 1}),
                    Quat::to_mat4(near_lock), 2e-3f);
    }
}

TEST(QuatTest, RotationMatrixRoundTripsThroughEveryBranch) {
    // Turns near 0 take the trace branch; near pi about each axis the diagonal branches.
    for (const Vec3 e : {Vec3{0.1f, 0.2f, 0.3f}, Vec3{0, 3.1f, 0}, Vec3{3.1f, 0, 0},
                         Vec3{0, 0, 3.1f}, Vec3{1.0f, -2.5f, 2.9f}}) {
        const Mat4 m = Mat4::from_position_rotation_scale({}, e, {1, 1, 1});
        // Matrices are compared instead of quaternions, since q and -q give the same rotation.
        expect_near(Quat::to_mat4(Quat::from_rotation_matrix(m)), m, 1e-4f);
    }
}

}  // namespace
}  // namespace zelkor::scene3d
