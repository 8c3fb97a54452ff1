#include "AI/SteeringMath.h"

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
  Vec3 perpendicular = source - basis * Vec3Dot(source, basis);
  const float perpendicularLength = Vec3Length(perpendicular);
  if (perpendicularLength > 0.0f) {
    perpendicular = perpendicular / perpendicularLength;
  }
  return (basis * cosine + perpendicular * std::sqrt(1.0f - cosine * cosine)) * length;
}
