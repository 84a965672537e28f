#pragma once

#include <optional>
#include <string>
#include <variant>

#include "zelkor/zelkor_scene3d/node_id.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// Where the scene is seen from and how it is projected. The scene graph holds the camera
// slots and says which one is active; this file knows one camera alone, so a look target that
// names a node is resolved by the scene graph, not here.
namespace zelkor::scene3d {

// Pitch limit of orbit and free cameras: a hair short of straight up or down, where the view
// matrix would lose its sideways axis.
inline constexpr float PITCH_LIMIT = 1.5607964f;

namespace camera_mode {
// The eye sits at target + distance * (cos pitch * sin yaw, sin pitch, cos pitch * cos yaw):
// yaw turns about world y from +z towards +x, pitch lifts the eye above the target.
struct Orbit {
    float yaw = 0.0f;
    float pitch = 0.436f;
    float distance = 5.0f;
    Vec3 target;
};
// Looks along (-sin yaw * cos pitch, sin pitch, -cos yaw * cos pitch): yaw 0, pitch 0 looks
// along -z; positive pitch looks up.
struct Free {
    Vec3 position;
    float yaw = 0.0f;
    float pitch = 0.0f;
};
// A view matrix used unchanged.
struct Matrix {
    Vec3 position;
    Mat4 view = Mat4::identity();
};
}  // namespace camera_mode
using CameraMode = std::variant<camera_mode::Orbit, camera_mode::Free, camera_mode::Matrix>;

namespace look_target {
// Look where the mode says.
struct None {};
struct Position {
    Vec3 point;
};
// The node's world translation, followed every frame; a node that does not exist puts the
// point at the origin.
struct Node {
    NodeId node = 0;
};
}  // namespace look_target
using LookTarget = std::variant<look_target::None, look_target::Position, look_target::Node>;

namespace projection {
struct Perspective {
    // Vertical field of view.
    float fov_y = 0.7853982f;
};
// The vertical field of view is 2 atan(sensor height / (2 focal length)); both in one unit.
struct PerspectiveFocal {
    float sensor_height = 24.0f;
    float focal_length = 50.0f;
};
struct Orthographic {
    // Visible height in world units; the width follows the aspect.
    float height = 2.0f;
};
}  // namespace projection
using Projection =
    std::variant<projection::Perspective, projection::PerspectiveFocal, projection::Orthographic>;

struct Camera {
    std::optional<std::string> name;
    CameraMode mode = camera_mode::Orbit{};
    LookTarget look_target = look_target::None{};
    Projection projection = projection::Perspective{};
    float near = 0.01f;
    float far = 100.0f;

    // Clamps the pitch of an orbit or free camera into [-PITCH_LIMIT, PITCH_LIMIT]; a matrix
    // camera is unchanged.
    void clamp_angles();

    Vec3 eye() const;
    // Where the mode alone looks: the orbit target, one unit ahead of a free camera, or one
    // unit along a matrix camera's forward direction.
    Vec3 default_look_point() const;
    // The view matrix from the camera alone: a node look target is not resolved (the mode's
    // default look point is used instead).
    Mat4 view_matrix() const;
    // The view matrix looking at `look_point` (a matrix camera returns its own matrix).
    Mat4 view_matrix_looking_at(Vec3 look_point) const;
    // Right-handed projection for a width / height ratio with clip depth 0 at near and 1 at
    // far. Nothing checks near < far or a non-zero aspect.
    Mat4 projection_matrix(float aspect) const;
};

}  // namespace zelkor::scene3d
