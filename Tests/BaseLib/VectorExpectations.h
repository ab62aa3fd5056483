#pragma once
// What the maths and collision tests share: pi as a float and a component-wise vector comparison.

#include "BaseLib/Vector3.h"

#include <gtest/gtest.h>

#include <numbers>

namespace Tests {

inline constexpr float PI = std::numbers::pi_v<float>;

inline void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

} // namespace Tests
