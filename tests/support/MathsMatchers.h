/*
 * Google Test predicates that compare the maths types component by component within an absolute
 * tolerance, returning an AssertionResult whose failure message prints both values.
 */
#pragma once
// Closeness checks for the maths types, with a readable message on failure.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Maths.h"

// An absolute tolerance: a difference of 5e-6 passes and 2e-5 fails, however large the values are.
constexpr float MATHS_TEST_EPS = 1e-5f;

// Each axis is checked on its own against an inclusive bound; a NaN on either side makes the test
// false and so fails.
inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float eps = MATHS_TEST_EPS) {
  if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
      std::fabs(actual.z - expected.z) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                       << "), expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ")";
}

// The components are compared as stored, so a quaternion and its negation fail although they give
// one rotation.
inline ::testing::AssertionResult Near(const Quat& actual, const Quat& expected, float eps = MATHS_TEST_EPS) {
  if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
      std::fabs(actual.z - expected.z) <= eps && std::fabs(actual.w - expected.w) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                       << actual.w << "), expected (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ", " << expected.w << ")";
}

inline ::testing::AssertionResult Near(const Mat4& actual, const Mat4& expected, float eps = MATHS_TEST_EPS) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The negated form makes a NaN element count as a mismatch; the row-by-row scan reports only
      // the first element out of range.
      if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= eps)) {
        return ::testing::AssertionFailure() << "element [" << r << "][" << c << "] is " << actual.m[r][c]
                                             << ", expected " << expected.m[r][c];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The coefficients are compared directly, so planes that differ only by a scale factor fail.
inline ::testing::AssertionResult Near(const Plane& actual, const Plane& expected, float eps = MATHS_TEST_EPS) {
  if (std::fabs(actual.a - expected.a) <= eps && std::fabs(actual.b - expected.b) <= eps &&
      std::fabs(actual.c - expected.c) <= eps && std::fabs(actual.d - expected.d) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got plane (" << actual.a << ", " << actual.b << ", " << actual.c << ", "
                                       << actual.d << "), expected (" << expected.a << ", " << expected.b << ", "
                                       << expected.c << ", " << expected.d << ")";
}
