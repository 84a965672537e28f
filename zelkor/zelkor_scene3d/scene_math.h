#pragma once

#include <array>
#include <cmath>
#include <optional>

// The 3D module's own small math layer. Conventions every other file of the module relies on:
// right-handed world with y up, cameras looking along their local -z; matrices act on column
// vectors (p' = M * p) and are stored column-major, element m[c * 4 + r] being row r of column
// c, so an affine matrix keeps its translation in m[12..14]; A * B applies B first; clip depth
// runs from 0 (near) to 1 (far); angles are radians; Euler angles (x, y, z) compose as
// Ry(y) * Rx(x) * Rz(z). Everything here is a pure function that allocates nothing.
namespace zelkor::scene3d {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    friend bool operator==(const Vec4&, const Vec4&) = default;
};

// Colours are plain channel arrays, linear unless a field says otherwise.
using Rgb = std::array<float, 3>;
using Rgba = std::array<float, 4>;

inline constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline constexpr Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline constexpr Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline constexpr Vec3 operator/(Vec3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
inline constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline constexpr Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}

inline constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}

// The unit vector along v, or `fallback` when v is shorter than `min_length`: degenerate
// geometry gets a fixed answer instead of NaN.
inline Vec3 normalize_or(Vec3 v, Vec3 fallback, float min_length) {
    const float len = length(v);
    return len < min_length ? fallback : v / len;
}

struct Mat4 {
    // Column-major: m[c * 4 + r].
    std::array<float, 16> m{};

    static constexpr Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    static constexpr Mat4 zero() { return Mat4{}; }
    static constexpr Mat4 translation(Vec3 t) {
        Mat4 r = identity();
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static constexpr Mat4 scaling(Vec3 s) {
        Mat4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        r.m[15] = 1.0f;
        return r;
    }
    static Mat4 rotation_x(float angle);
    static Mat4 rotation_y(float angle);
    static Mat4 rotation_z(float angle);

    // The matrix whose first three columns are the given axes (a rotation when they are
    // orthonormal), with no translation.
    static constexpr Mat4 from_columns(Vec3 c0, Vec3 c1, Vec3 c2) {
        Mat4 r = identity();
        r.m[0] = c0.x, r.m[1] = c0.y, r.m[2] = c0.z;
        r.m[4] = c1.x, r.m[5] = c1.y, r.m[6] = c1.z;
        r.m[8] = c2.x, r.m[9] = c2.y, r.m[10] = c2.z;
        return r;
    }

    constexpr float at(int row, int column) const { return m[column * 4 + row]; }
    constexpr Vec3 translation_part() const { return {m[12], m[13], m[14]}; }

    // a * b: column j of the result is a applied to column j of b.
    static Mat4 mul(const Mat4& a, const Mat4& b);
    // a + s * b, element by element (blends joint matrices).
    static Mat4 add_scaled(const Mat4& a, const Mat4& b, float s);
    // The first three components of m * (p, 1). The fourth row is ignored (no division by w),
    // so the answer is right for affine matrices only.
    static Vec3 transform_point(const Mat4& m, Vec3 p);
    // The upper 3 x 3 part applied to a direction.
    static Vec3 transform_direction(const Mat4& m, Vec3 d);
    // The full product m * v.
    static Vec4 transform(const Mat4& m, Vec4 v);
    // T(position) * Ry(rotation.y) * Rx(rotation.x) * Rz(rotation.z) * S(scale): a node's
    // local matrix.
    static Mat4 from_position_rotation_scale(Vec3 position, Vec3 rotation, Vec3 scale);
    // Right-handed view matrix. A degenerate input (eye on the target, or looking along `up`)
    // gives rows of zeros instead of NaN.
    static Mat4 look_at_rh(Vec3 eye, Vec3 target, Vec3 up);
    // The inverse by cofactors, or none when |det| < 1e-10.
    static std::optional<Mat4> inverse(const Mat4& m);

    friend Mat4 operator*(const Mat4& a, const Mat4& b) { return mul(a, b); }
    friend bool operator==(const Mat4&, const Mat4&) = default;
};

// A rotation quaternion, vector part first. Assumed unit length; nothing here normalises it.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr Quat identity() { return {}; }
    // The rotation by `angle` about the unit vector `axis`.
    static Quat from_axis_angle(Vec3 axis, float angle);
    // a * b: the rotation b followed by a.
    static Quat mul(Quat a, Quat b);
    // The rotation of the upper 3 x 3 part of m, which must be orthonormal, by the trace
    // method (with the largest-diagonal branches when the trace is not positive).
    static Quat from_rotation_matrix(const Mat4& m);
    static Mat4 to_mat4(Quat q);
    // Euler angles (x, y, z) such that Ry(y) * Rx(x) * Rz(z) is the rotation of q. At gimbal
    // lock (x = +-pi/2) the z angle is 0 and y carries the whole turn about the vertical.
    static Vec3 to_euler(Quat q);

    friend Quat operator*(Quat a, Quat b) { return mul(a, b); }
    friend bool operator==(const Quat&, const Quat&) = default;
};

}  // namespace zelkor::scene3d
