/*
 * Turns a pointer position into a board cell: the camera ray through the pointer is met with the
 * board's sphere, and the cell whose centre lies closest to that hit point is chosen.
 */
#include "game/tessaglobe_app/board3d/cell_picking.h"

#include <algorithm>
#include <cmath>

#include "zelkor/zelkor_scene3d/picking.h"

namespace tessaglobe::app {

std::optional<std::size_t> pick_cell(const zelkor::scene3d::SceneGraph& scene,
                                     const core::Tessaglobe& board, float x, float y, float width,
                                     float height) {
    using zelkor::scene3d::Mat4;
    using zelkor::scene3d::Vec3;
    // The height is clamped to at least one, so a zero-height view gives a finite aspect instead
    // of dividing by zero.
    const float aspect = width / std::max(height, 1.0f);
    const Mat4 view_projection =
        scene.camera_projection_matrix(aspect) * scene.camera_view_matrix();
    const auto inverse = Mat4::inverse(view_projection);
    if (!inverse) return std::nullopt;
    const auto ray = zelkor::scene3d::screen_to_ray(*inverse, x, y, width, height);
    if (!ray) return std::nullopt;

    const Vec3 o = ray->origin, d = ray->direction;
    const float r = board.radius;
    const float a = dot(d, d);
    const float b = 2.0f * dot(o, d);
    const float c = dot(o, o) - r * r;
    // Solves |o + t·d|² = r² for t; a negative discriminant means the ray passes beside the
    // sphere.
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) return std::nullopt;
    const float root = std::sqrt(discriminant);
    // The nearer root comes first; when it is not positive (camera inside the sphere) the far root
    // is used, and if that is not positive either, the sphere lies behind the camera.
    float t = (-b - root) / (2.0f * a);
    if (!(t > 0.0f)) t = (-b + root) / (2.0f * a);
    if (!(t > 0.0f)) return std::nullopt;
    const Vec3 hit = o + d * t;

    std::optional<std::size_t> best;
    float best_distance = 0.0f;
    for (std::size_t i = 0; i < board.cells.size(); ++i) {
        const core::Vec3 centre = board.cells[i].center;
        const Vec3 offset = Vec3{centre.x, centre.y, centre.z} - hit;
        // Squared distances rank cells the same as plain distances without a square root; the
        // strict < keeps the lower index on a tie.
        const float distance = dot(offset, offset);
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace tessaglobe::app
