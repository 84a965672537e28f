/*
 * Measures angles around a direction in one fixed tangent frame and sorts by them.
 * `order_points_around_normal` builds the frame with `tangent_frame`, takes each point's angle
 * with `angle_around`, and gets the order from `ascending_angle_order`, so every caller shares the
 * same frame and the same rule for ties.
 */
#include "game/tessaglobe_core/math.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::core::math {

TangentFrame tangent_frame(Vec3 direction) {
    const Vec3 normal = normalize(direction);
    // Near the y axis the cross product with y would be almost zero, and normalising it would
    // magnify rounding. For example, a normal of (0, 1, 0) has |y| = 1 ≥ 0.99, so x is used
    // instead.
    const Vec3 reference =
        std::fabs(normal.y) < 0.99f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 u = normalize(cross(reference, normal));
    // Both factors are unit length and orthogonal, so the result is already unit length.
    const Vec3 w = cross(normal, u);
    return {normal, u, w};
}

float angle_around(const TangentFrame& frame, Vec3 origin, Vec3 point) {
    const Vec3 offset = point - origin;
    // The offset's component along the normal is ignored; only its projection onto u and w decides
    // the angle.
    return std::atan2(dot(offset, frame.w), dot(offset, frame.u));
}

std::vector<std::size_t> ascending_angle_order(std::span<const float> angles, const char* caller) {
    // A sort of a single element compares nothing, so only a real comparison can fail.
    if (angles.size() >= 2) {
        for (const float angle : angles) {
            if (std::isnan(angle)) {
                zelkor::base::stop(fmt::format(
                    "{}: an angle is not a number (non-finite or zero-length input)", caller));
            }
        }
    }
    std::vector<std::size_t> order(angles.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The stable sort keeps equal angles in input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return angles[a] < angles[b]; });
    return order;
}

std::vector<Vec3> order_points_around_normal(Vec3 normal, std::span<const Vec3> points) {
    const TangentFrame frame = tangent_frame(normal);
    std::vector<float> angles;
    angles.reserve(points.size());
    for (const Vec3& point : points) {
        angles.push_back(angle_around(frame, normal, point));
    }
    std::vector<Vec3> ordered;
    ordered.reserve(points.size());
    for (const std::size_t i : ascending_angle_order(angles, "math::order_points_around_normal")) {
        ordered.push_back(points[i]);
    }
    return ordered;
}

}  // namespace tessaglobe::core::math
