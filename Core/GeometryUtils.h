#pragma once
// Small geometry helpers shared by the box tests, particles and game code.
#include "Platform/Maths.h"

// |x|.
float AbsFloat(float x);

// Arc cosine and arc sine with the argument clamped to [-1, 1], so that a
// cosine computed as 1.0000001 gives 0 rather than NaN.
float SafeAcos(float x);
float SafeAsin(float x);

// Distance along the ray origin + t * direction to the plane n . p + d = 0,
// in units of the direction's length. Returns -1 when the ray runs parallel to
// the plane or along its normal (n . direction >= 0): only planes that face the
// ray are hit. The result is negative when the plane lies behind the origin;
// callers test for that.
float RayPlaneDistance(const Vec3& origin, const Vec3& direction, const Plane& plane);

// Whether a point on (or near) the triangle's plane lies inside the triangle,
// edges included. The test runs in the coordinate plane most nearly parallel to
// the triangle, so a point off the plane is judged by its projection. A
// degenerate triangle (zero area) contains nothing.
bool IsPointInTriangle(const Vec3& point, const Vec3& a, const Vec3& b, const Vec3& c);
