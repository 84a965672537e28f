#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "game/tessaglobe_core/vec3.h"

// Angles around a direction, as the board orders corners and neighbours. The order is part of
// what the game relies on (tutorials name "the k-th neighbour"), so the frame is fixed here
// once and every caller shares it.
namespace tessaglobe::core::math {

// An orthonormal frame of the plane tangent to a direction: `normal` is the unit direction,
// `u` and `w` span the plane so that angles grow counter-clockwise seen from outside.
struct TangentFrame {
    Vec3 normal;
    Vec3 u;
    Vec3 w;
};

// The frame of a non-zero direction: the reference axis is y unless the direction lies within
// 0.99 of it, then x.
TangentFrame tangent_frame(Vec3 direction);

// The angle of `point` around `origin` in `frame`, in (-pi, pi].
float angle_around(const TangentFrame& frame, Vec3 origin, Vec3 point);

// The points sorted by their angle around `normal` (measured from the tip of `normal`), by a
// stable sort so equal angles keep their input order. The normal must be non-zero and finite
// and the points finite: an angle that is not a number stops the program.
std::vector<Vec3> order_points_around_normal(Vec3 normal, std::span<const Vec3> points);

// The positions 0..n-1 of `angles` in ascending angle order, by a stable sort (equal angles
// keep their positions' order). An angle that is not a number would hand the sort an
// inconsistent order, so it stops the program instead; `caller` names the operation in that
// message.
std::vector<std::size_t> ascending_angle_order(std::span<const float> angles, const char* caller);

}  // namespace tessaglobe::core::math
