#include "Core/GeometryUtils.h"

#include <cmath>

float AbsFloat(float x) { return std::fabs(x); }

float SafeAcos(float x) {
  if (x >= 1.0f) {
    return 0.0f;
  }
  if (x <= -1.0f) {
    return MATHS_PI;
  }
  return std::acos(x);
}

float SafeAsin(float x) {
  if (x >= 1.0f) {
    return MATHS_PI * 0.5f;
  }
  if (x <= -1.0f) {
    return -MATHS_PI * 0.5f;
  }
  return std::asin(x);
}

float RayPlaneDistance(const Vec3& origin, const Vec3& direction, const Plane& plane) {
  const float k = PlaneDotNormal(plane, direction);
  // Written as "not facing" so that a NaN direction also counts as no hit.
  if (!(k < 0.0f)) {
    return -1.0f;
  }
  return -PlaneDotCoord(plane, origin) / k;
}

namespace {

// Drops the coordinate along which the triangle's normal is largest, keeping
// the projection as large as possible.
enum class Projection { XY, XZ, YZ };

Vec2 Project(const Vec3& v, Projection projection) {
  switch (projection) {
    case Projection::XY:
      return Vec2(v.x, v.y);
    case Projection::XZ:
      return Vec2(v.x, v.z);
    case Projection::YZ:
      break;
  }
  return Vec2(v.y, v.z);
}

}  // namespace

bool IsPointInTriangle(const Vec3& point, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 normal = Vec3Cross(a - b, c - b);
  const float nx = std::fabs(normal.x);
  const float ny = std::fabs(normal.y);
  const float nz = std::fabs(normal.z);
  Projection projection = Projection::YZ;
  if (nz >= nx && nz >= ny) {
    projection = Projection::XY;
  } else if (ny >= nz && ny >= nx) {
    projection = Projection::XZ;
  }

  const Vec2 p = Project(point, projection);
  const Vec2 pa = Project(a, projection);
  const Vec2 pb = Project(b, projection);
  const Vec2 pc = Project(c, projection);

  // The side of each edge the point lies on, as a signed area. The point is
  // inside when no two of them disagree in sign; a zero means on that edge.
  // Working with signs only, a vertical edge in the projection or a point
  // straight below a corner needs no special case and nothing is divided.
  const float sideAB = Vec2CCW(pb - pa, p - pa);
  const float sideBC = Vec2CCW(pc - pb, p - pb);
  const float sideCA = Vec2CCW(pa - pc, p - pc);
  const float area = Vec2CCW(pb - pa, pc - pa);
  if (area == 0.0f || std::isnan(area)) {
    return false;
  }
  const bool anyNegative = sideAB < 0.0f || sideBC < 0.0f || sideCA < 0.0f;
  const bool anyPositive = sideAB > 0.0f || sideBC > 0.0f || sideCA > 0.0f;
  if (std::isnan(sideAB) || std::isnan(sideBC) || std::isnan(sideCA)) {
    return false;
  }
  return !(anyNegative && anyPositive);
}
