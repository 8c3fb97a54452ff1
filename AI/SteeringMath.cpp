/*
 * Implements the cone clamp, the signed yaw angle and the horizontal unit direction on Vec3, each
 * guarding its zero or near-zero case.
 */
#include "AI/SteeringMath.h"

#include <algorithm>
#include <cmath>

Vec3 ClampToCone(const Vec3& source, float cosine, const Vec3& basis) {
  const float length = Vec3Length(source);
  if (length == 0.0f) {
    return source;
  }
  const Vec3 direction = source / length;
  if (Vec3Dot(direction, basis) >= cosine) {
    return source;
  }
  // A source pointing straight against the basis has no perpendicular part, so the result is basis
  // times cosine times length.
  Vec3 perpendicular = source - basis * Vec3Dot(source, basis);
  const float perpendicularLength = Vec3Length(perpendicular);
  if (perpendicularLength > 0.0f) {
    perpendicular = perpendicular / perpendicularLength;
  }
  return (basis * cosine + perpendicular * std::sqrt(1.0f - cosine * cosine)) * length;
}

float SignedAngleAboutZ(const Vec3& from, const Vec3& to) {
  const float c = Vec3Dot(to, from);
  if (std::fabs(c) < 0.0001f) {
    return 0.0f;
  }
  // The clamp keeps rounding just past ±1 from making acos return NaN.
  const float angle = std::acos(std::clamp(c, -1.0f, 1.0f));
  return Vec3Cross(from, to).z < 0.0f ? -angle : angle;
}

Vec3 FlattenDirection(const Vec3& v) {
  const Vec3 flat(v.x, v.y, 0.0f);
  const float length = Vec3Length(flat);
  // A vertical input such as (0, 0, 5) flattens to zero and is returned as zero, with no division.
  return length > 0.0f ? flat / length : flat;
}
