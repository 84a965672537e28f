#pragma once

#include <cmath>

namespace tessaglobe::core {

// A point or direction in board space, three single-precision floats. The board's results are
// reproducible only because every step is done in f32 in a fixed order, so nothing here widens
// to double and the operators spell out their order of evaluation.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator/(Vec3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}

// Summed as z-product + (y-product + x-product): the subdivision's positions depend on it.
inline float dot(Vec3 a, Vec3 b) {
    return a.z * b.z + (a.y * b.y + a.x * b.x);
}

inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}

// Divides by the length (not multiplies by its inverse), as the board's rules are written.
inline Vec3 normalize(Vec3 v) {
    return v / length(v);
}

}  // namespace tessaglobe::core
