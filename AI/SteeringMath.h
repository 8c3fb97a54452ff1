#pragma once
// Small vector helpers of the steering code. The steering library works on
// the maths layer's Vec3 (three floats), so its values pass to and from the
// rest of the engine unchanged.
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
