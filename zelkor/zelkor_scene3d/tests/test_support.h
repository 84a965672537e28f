/*
 * Shared gtest helpers for the scene tests: a float pi and expect_near overloads that check Vec3
 * and Mat4 values component by component, with a default tolerance of 1e-5.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "zelkor/zelkor_scene3d/scene_math.h"

namespace zelkor::scene3d::testing {

inline constexpr float PI = 3.14159265f;

inline void expect_near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expect_near(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
    // Tags each failure with the flat index of the mismatched entry.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "m[" << i << "]";
}

}  // namespace zelkor::scene3d::testing
