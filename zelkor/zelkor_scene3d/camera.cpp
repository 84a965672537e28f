/*
 * Evaluates a Camera's three variants. It clamps the pitch, derives the eye and the default look
 * point from the mode, and builds the view and projection matrices. view_matrix resolves a
 * Position look target itself and uses the mode's default look point for None and Node targets. A
 * matrix camera always keeps its stored view matrix.
 */
#include "zelkor/zelkor_scene3d/camera.h"

#include <algorithm>
#include <cmath>

namespace zelkor::scene3d {

namespace {

// Combines several lambdas into a single visitor so that std::visit can pick one per alternative.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// The up vector for look_at; the pitch clamp keeps the view direction from lining up with it.
constexpr Vec3 WORLD_UP{0.0f, 1.0f, 0.0f};

}  // namespace

void Camera::clamp_angles() {
    std::visit(
        Overloaded{
            [](camera_mode::Orbit& o) { o.pitch = std::clamp(o.pitch, -PITCH_LIMIT, PITCH_LIMIT); },
            [](camera_mode::Free& f) { f.pitch = std::clamp(f.pitch, -PITCH_LIMIT, PITCH_LIMIT); },
            [](camera_mode::Matrix&) {}},
        mode);
}

Vec3 Camera::eye() const {
    return std::visit(Overloaded{[](const camera_mode::Orbit& o) {
                                     const float cp = std::cos(o.pitch);
                                     // Example: yaw 0, pitch 0, distance 5 and target at the
                                     // origin give an eye at (0, 0, 5), looking back along -z.
                                     return o.target + Vec3{cp * std::sin(o.yaw), std::sin(o.pitch),
                                                            cp * std::cos(o.yaw)} *
                                                           o.distance;
                                 },
                                 [](const camera_mode::Free& f) { return f.position; },
                                 [](const camera_mode::Matrix& m) { return m.position; }},
                      mode);
}

Vec3 Camera::default_look_point() const {
    return std::visit(
        Overloaded{[](const camera_mode::Orbit& o) { return o.target; },
                   [](const camera_mode::Free& f) {
                       const float cp = std::cos(f.pitch);
                       return f.position +
                              Vec3{-std::sin(f.yaw) * cp, std::sin(f.pitch), -std::cos(f.yaw) * cp};
                   },
                   [](const camera_mode::Matrix& m) {
                       // In the column-major layout used by projection_matrix, elements 2, 6 and
                       // 10 are the view's third row: the camera's backward axis in world space,
                       // so subtracting it steps one unit forward.
                       return m.position - Vec3{m.view.m[2], m.view.m[6], m.view.m[10]};
                   }},
        mode);
}

Mat4 Camera::view_matrix_looking_at(Vec3 look_point) const {
    // The look point is ignored for a matrix camera.
    if (const auto* m = std::get_if<camera_mode::Matrix>(&mode)) return m->view;
    return Mat4::look_at_rh(eye(), look_point, WORLD_UP);
}

Mat4 Camera::view_matrix() const {
    // Only a Position target replaces the mode's own look point here.
    const Vec3 look = std::visit(Overloaded{[&](const look_target::Position& p) { return p.point; },
                                            [&](const auto&) { return default_look_point(); }},
                                 look_target);
    return view_matrix_looking_at(look);
}

Mat4 Camera::projection_matrix(float aspect) const {
    Mat4 r;
    auto perspective = [&](float fov) {
        // f is the cotangent of half the field of view: a fov of pi/4 gives f of about 2.414.
        const float f = 1.0f / std::tan(fov / 2.0f);
        r.m[0] = f / aspect;
        r.m[5] = f;
        // Together with the entry in 14 this maps view depth -near to 0 and -far to 1: at z =
        // -far, the clip z is far and w is far, so depth is 1.
        r.m[10] = far / (near - far);
        r.m[11] = -1.0f;
        r.m[14] = near * far / (near - far);
    };
    std::visit(
        Overloaded{[&](const projection::Perspective& p) { perspective(p.fov_y); },
                   [&](const projection::PerspectiveFocal& p) {
                       // The default 24 and 50 give 2 atan(0.24), about 0.471 radians or 27
                       // degrees.
                       perspective(2.0f * std::atan(p.sensor_height / (2.0f * p.focal_length)));
                   },
                   [&](const projection::Orthographic& o) {
                       // The width comes from the aspect: a height of 2 at aspect 1.5 spans 3
                       // units across.
                       const float w = aspect * o.height;
                       r.m[0] = 2.0f / w;
                       r.m[5] = 2.0f / o.height;
                       // Maps z = -near to depth 0 and z = -far to depth 1, with w fixed at 1.
                       r.m[10] = 1.0f / (near - far);
                       r.m[14] = near / (near - far);
                       r.m[15] = 1.0f;
                   }},
        projection);
    return r;
}

}  // namespace zelkor::scene3d
