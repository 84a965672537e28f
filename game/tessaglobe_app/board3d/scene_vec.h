#pragma once

#include "game/tessaglobe_core/vec3.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

namespace tessaglobe::app {

// The board lies in the scene at its own coordinates: a board vector is the same scene vector.
inline zelkor::scene3d::Vec3 to_scene(core::Vec3 v) {
    return {v.x, v.y, v.z};
}

}  // namespace tessaglobe::app
