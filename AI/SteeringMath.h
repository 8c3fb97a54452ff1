#pragma once
// Small vector helpers of the steering code. The steering library works on
// the maths layer's Vec3 (three floats), so its values pass to and from the
// rest of the engine unchanged.
#include <cmath>

#include "Platform/Maths.h"

// The absence of a force: forces are compared with it exactly.
inline constexpr Vec3 kZeroVector(0.0f, 0.0f, 0.0f);

// a + (b - a) x alpha, per component.
inline Vec3 Lerp(float alpha, const Vec3& a, const Vec3& b) { return a + (b - a) * alpha; }

// -1 below the interval, +1 above it, 0 inside (both ends included).
inline int CompareToInterval(float x, float low, float high) {
  if (x < low) {
    return -1;
  }
  if (x > high) {
    return 1;
  }
  return 0;
}

// Bends source into the cone of the given cosine around the unit basis,
// keeping its length. A source already inside the cone, and a zero source,
// come back as they are.
Vec3 ClampToCone(const Vec3& source, float cosine, const Vec3& basis);

// The part of v along the unit basis: basis x (v . basis).
inline Vec3 ParallelComponent(const Vec3& v, const Vec3& unitBasis) { return unitBasis * Vec3Dot(v, unitBasis); }

// The signed angle about z from the unit vector from to the unit vector to,
// both horizontal: positive when it turns +x toward +y. A cosine whose
// magnitude is below 0.0001 counts as an angle of 0.
float SignedAngleAboutZ(const Vec3& from, const Vec3& to);

// v with z cleared, made unit length when it is not zero.
Vec3 FlattenDirection(const Vec3& v);

// The turn by angle about z (+x toward +y) applied to v.
inline Vec3 TurnAboutZ(const Vec3& v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return Vec3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}
