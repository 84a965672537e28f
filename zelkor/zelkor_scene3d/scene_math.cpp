/*
 * Implements the out-of-line Mat4 and Quat operations: the three axis rotations, the column-major
 * product, point and direction transforms, a node's local matrix, the right-handed look-at, the
 * cofactor inverse and the quaternion conversions. Every function is a pure computation on its
 * arguments; the only shared value is the gimbal-lock threshold read by to_euler.
 * from_position_rotation_scale is built from rotation_x, rotation_y, rotation_z and mul, and
 * to_euler targets the same Ry * Rx * Rz order, so the two must change together.
 */
#include "zelkor/zelkor_scene3d/scene_math.h"

#include <algorithm>
#include <cmath>

namespace zelkor::scene3d {

namespace {
// The |cos(x)| below which to_euler treats the rotation as gimbal-locked and switches to the
// single-angle formula.
constexpr float GIMBAL_LOCK_COS = 1e-3f;
}  // namespace

// Column 1 becomes (0, c, s) and column 2 (0, -s, c), so a positive angle turns +y toward +z; at a
// = pi/2, (0, 1, 0) maps to (0, 0, 1).
Mat4 Mat4::rotation_x(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat4 r = identity();
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// Column 0 becomes (c, 0, -s) and column 2 (s, 0, c): at a = pi/2, +z maps to +x and +x to -z, the
// right-handed sense about +y.
Mat4 Mat4::rotation_y(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat4 r = identity();
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

// Column 0 becomes (c, s, 0) and column 1 (-s, c, 0), so a positive angle turns +x toward +y.
Mat4 Mat4::rotation_z(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat4 r = identity();
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Mat4::mul(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // a.m[k * 4 + row] is a's element at (row, k) and b.m[c * 4 + k] is b's at (k, c), so
            // this is the ordinary row-by-column sum in column-major storage.
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

Mat4 Mat4::add_scaled(const Mat4& a, const Mat4& b, float s) {
    Mat4 r;
    // Element by element, so blending two rotations yields a matrix that is in general no longer
    // orthonormal.
    for (int i = 0; i < 16; ++i) r.m[i] = a.m[i] + s * b.m[i];
    return r;
}

Vec3 Mat4::transform_point(const Mat4& m, Vec3 p) {
    // Takes w = 1, so column 3 (m[12..14]) adds the translation.
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

Vec3 Mat4::transform_direction(const Mat4& m, Vec3 d) {
    // Reads only the upper 3 x 3 part, so translation has no effect; under non-uniform scale a
    // unit input generally comes out with another length.
    return {m.m[0] * d.x + m.m[4] * d.y + m.m[8] * d.z, m.m[1] * d.x + m.m[5] * d.y + m.m[9] * d.z,
            m.m[2] * d.x + m.m[6] * d.y + m.m[10] * d.z};
}

Vec4 Mat4::transform(const Mat4& m, Vec4 v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z + m.m[12] * v.w,
            m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z + m.m[13] * v.w,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z + m.m[14] * v.w,
            m.m[3] * v.x + m.m[7] * v.y + m.m[11] * v.z + m.m[15] * v.w};
}

Mat4 Mat4::from_position_rotation_scale(Vec3 position, Vec3 rotation, Vec3 scale) {
    // Rz is applied first, then Rx, then Ry, the order that to_euler decomposes into.
    const Mat4 r = mul(mul(rotation_y(rotation.y), rotation_x(rotation.x)), rotation_z(rotation.z));
    // Scale is applied before the rotation, so a non-uniform scale stretches along the node's own
    // axes.
    Mat4 out = mul(r, scaling(scale));
    // Writing the translation straight into column 3 equals multiplying by T(position) on the
    // left, because r * S has no translation and a bottom row of (0, 0, 0, 1); position (2, 1, 0)
    // with zero rotation and unit scale gives the identity with m[12] = 2 and m[13] = 1.
    out.m[12] = position.x;
    out.m[13] = position.y;
    out.m[14] = position.z;
    return out;
}

Mat4 Mat4::look_at_rh(Vec3 eye, Vec3 target, Vec3 up) {
    // f is the viewing direction, s the right axis and u the recomputed up, so the three are
    // orthonormal whenever f is not parallel to up.
    const Vec3 f = normalize_or(target - eye, Vec3{}, 1e-10f);
    // When f is parallel to up the cross product is shorter than 1e-10, so s and then u become
    // zero vectors: rows 0 and 1 of the result are zero while row 2 still holds -f.
    const Vec3 s = normalize_or(cross(f, up), Vec3{}, 1e-10f);
    const Vec3 u = cross(s, f);
    // Rows 0, 1 and 2 hold s, u and -f, each ending in the negated dot with the eye, so a point at
    // distance d straight ahead lands at view z = -d.
    Mat4 r;
    r.m = {s.x, u.x, -f.x, 0.0f, s.y,          u.y,          -f.y,        0.0f,
           s.z, u.z, -f.z, 0.0f, -dot(s, eye), -dot(u, eye), dot(f, eye), 1.0f};
    return r;
}

std::optional<Mat4> Mat4::inverse(const Mat4& mat) {
    // Cofactor expansion; written for one storage order, it serves the other as well because
    // the inverse of the transpose is the transpose of the inverse.
    const auto& m = mat.m;
    std::array<float, 16> inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Expands along m[0..3] (column 0) with the matching cofactors already computed as inv[0],
    // inv[4], inv[8] and inv[12].
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // The negated >= also returns none for a NaN determinant. A uniform scale of 1e-3 has det 1e-9
    // and inverts; one of 1e-4 has det 1e-12 and gives none.
    if (!(std::fabs(det) >= 1e-10f)) return std::nullopt;
    const float inv_det = 1.0f / det;
    Mat4 r;
    // Adjugate over determinant: scaling(2, 2, 2) has det 8, and its inverse has 0.5 on the first
    // three diagonal entries.
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * inv_det;
    return r;
}

Quat Quat::from_axis_angle(Vec3 axis, float angle) {
    // Half angle: a turn of pi about (0, 1, 0) gives (0, 1, 0, cos(pi/2)), w rounding to about
    // zero; an axis that is not unit length gives a quaternion that is not unit length either.
    const float h = angle * 0.5f;
    const float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Quat Quat::mul(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat::from_rotation_matrix(const Mat4& mat) {
    const float m00 = mat.at(0, 0), m01 = mat.at(0, 1), m02 = mat.at(0, 2);
    const float m10 = mat.at(1, 0), m11 = mat.at(1, 1), m12 = mat.at(1, 2);
    const float m20 = mat.at(2, 0), m21 = mat.at(2, 1), m22 = mat.at(2, 2);
    const float trace = m00 + m11 + m22;
    // With a positive trace, s equals 4w and exceeds 2, so the divisions are well conditioned; the
    // identity gives trace 3, s = 4 and (0, 0, 0, 1).
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    // Otherwise w may be near zero, so each branch divides by four times the largest of x, y, z
    // instead; a half-turn about x (diagonal 1, -1, -1) gives s = 4 and (1, 0, 0, 0).
    if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
}

Mat4 Quat::to_mat4(Quat q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // The arguments are the three columns; from_columns supplies zero translation and m[15] = 1.
    return Mat4::from_columns({1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)},
                              {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)},
                              {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)});
}

Vec3 Quat::to_euler(Quat q) {
    // Clamped because rounding can push |t| slightly above 1 for a unit quaternion, where asin
    // would return NaN.
    const float t = std::clamp(2.0f * (q.x * q.w - q.y * q.z), -1.0f, 1.0f);
    const float ax = std::asin(t);
    // In f32 the largest |t| short of 1 already leaves cos(x) at 3.4e-4, where both atan2
    // arguments below are rounding noise and the angles come out arbitrary (a letter lying on
    // a pole cell would be drawn mirrored). Below 1e-3 the lock formula is the accurate one:
    // its error is at most cos(x).
    if (std::fabs(std::cos(ax)) > GIMBAL_LOCK_COS) {
        // A quarter turn about y, q = (0, 0.7071, 0, 0.7071), gives t = 0, ay = atan2(1, 0) = pi/2
        // and az = atan2(0, 1) = 0.
        const float ay =
            std::atan2(2.0f * (q.x * q.z + q.y * q.w), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        const float az =
            std::atan2(2.0f * (q.x * q.y + q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        return {ax, ay, az};
    }
    const float ay =
        std::atan2(2.0f * (q.y * q.w - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    return {ax, ay, 0.0f};
}

}  // namespace zelkor::scene3d
