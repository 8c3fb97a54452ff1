#include "Core/BoundingBox.h"

#include <cmath>

#include "Core/GeometryUtils.h"

namespace {

// Thinnest half extent a box is given, so that even a flat part has six faces.
constexpr float MIN_HALF_EXTENT = 0.001f;

// The empty box's bounds: anything grows it.
constexpr float EMPTY_BOUND = 1000000.0f;

float Min(float a, float b) { return b < a ? b : a; }
float Max(float a, float b) { return b > a ? b : a; }

Vec3 Min(const Vec3& a, const Vec3& b) { return Vec3(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z)); }
Vec3 Max(const Vec3& a, const Vec3& b) { return Vec3(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z)); }

// The plane through P with normal (R - P) x (Q - P).
Plane FacePlane(const Vec4& p, const Vec4& q, const Vec4& r) {
  const Vec3 normal = Vec3Cross(r.XYZ() - p.XYZ(), q.XYZ() - p.XYZ());
  return Plane(normal.x, normal.y, normal.z, -Vec3Dot(normal, p.XYZ()));
}

}  // namespace

CPObb::CPObb(const Vec4& centre_, const Vec4& halfExtents_) : centre(centre_), halfExtents(halfExtents_) {}

void CPObb::Update() {
  halfExtents.x = Max(halfExtents.x, MIN_HALF_EXTENT);
  halfExtents.y = Max(halfExtents.y, MIN_HALF_EXTENT);
  halfExtents.z = Max(halfExtents.z, MIN_HALF_EXTENT);

  const float x0 = centre.x - halfExtents.x;
  const float x1 = centre.x + halfExtents.x;
  const float y0 = centre.y - halfExtents.y;
  const float y1 = centre.y + halfExtents.y;
  const float z0 = centre.z - halfExtents.z;
  const float z1 = centre.z + halfExtents.z;
  const Vec4 local[CORNER_COUNT] = {
      Vec4(x0, y0, z0, 1.0f), Vec4(x1, y0, z0, 1.0f), Vec4(x1, y1, z0, 1.0f), Vec4(x0, y1, z0, 1.0f),
      Vec4(x0, y0, z1, 1.0f), Vec4(x1, y0, z1, 1.0f), Vec4(x1, y1, z1, 1.0f), Vec4(x0, y1, z1, 1.0f),
  };
  for (int i = 0; i < CORNER_COUNT; ++i) {
    corners[i] = Vec4Transform(local[i], worldMatrix);
  }

  for (int face = 0; face < FACE_COUNT; ++face) {
    const int* pqr = FACES[face].planeCorners;
    planes[face] = FacePlane(corners[pqr[0]], corners[pqr[1]], corners[pqr[2]]);
  }

  worldMin = corners[0].XYZ();
  worldMax = corners[0].XYZ();
  for (int i = 1; i < CORNER_COUNT; ++i) {
    worldMin = Min(worldMin, corners[i].XYZ());
    worldMax = Max(worldMax, corners[i].XYZ());
  }
}

bool CPObb::IntersectRay(const Vec3& origin, const Vec3& direction, float& nearest, Plane& plane) const {
  // An origin on the positive side of all six planes is inside a box whose
  // world matrix mirrors it (its normals point inwards). A ray from inside a
  // box hits nothing; without this check such a box would report its far side.
  // (Inside an unmirrored box every plane is negative, and no face faces the ray.)
  int outside = 0;
  for (int face = 0; face < FACE_COUNT; ++face) {
    if (PlaneDotCoord(planes[face], origin) > 0.0f) {
      ++outside;
    }
  }
  if (outside == FACE_COUNT) {
    return false;
  }

  bool hit = false;
  for (int face = 0; face < FACE_COUNT; ++face) {
    const float t = RayPlaneDistance(origin, direction, planes[face]);
    if (!(t < nearest && t >= 0.0f)) {
      continue;
    }
    const Vec3 point = origin + direction * t;
    const FaceCorners& f = FACES[face];
    const bool inFirst = IsPointInTriangle(point, corners[f.triangle1[0]].XYZ(), corners[f.triangle1[1]].XYZ(),
                                           corners[f.triangle1[2]].XYZ());
    const bool inSecond = inFirst || IsPointInTriangle(point, corners[f.triangle2[0]].XYZ(),
                                                       corners[f.triangle2[1]].XYZ(), corners[f.triangle2[2]].XYZ());
    if (inSecond) {
      nearest = t;
      plane = planes[face];
      hit = true;
    }
  }
  return hit;
}

void CPAabb::UpdateCentre() {
  centre = (minimum + maximum) * 0.5f;
  halfSize = (maximum - minimum) * 0.5f;
}

void CPAabb::SetFromObbs(std::span<const CPObb> boxes) {
  if (boxes.empty()) {
    minimum = Vec3(EMPTY_BOUND, EMPTY_BOUND, EMPTY_BOUND);
    maximum = Vec3(-EMPTY_BOUND, -EMPTY_BOUND, -EMPTY_BOUND);
    return;
  }
  minimum = boxes[0].worldMin;
  maximum = boxes[0].worldMax;
  for (size_t i = 1; i < boxes.size(); ++i) {
    minimum = Min(minimum, boxes[i].worldMin);
    maximum = Max(maximum, boxes[i].worldMax);
  }
  UpdateCentre();
}

void CPAabb::Union(const CPAabb& other) {
  Merge(other);
  UpdateCentre();
}

void CPAabb::Merge(const CPAabb& other) {
  minimum = Min(minimum, other.minimum);
  maximum = Max(maximum, other.maximum);
}

void CPAabb::SetFromObb(const CPObb& box) {
  minimum = box.worldMin;
  maximum = box.worldMax;
}

void CPAabb::IncludeShadow(const Mat4& shadowMatrix) {
  const Vec3 low = minimum;
  const Vec3 high = maximum;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    const Vec3 projected = Vec3TransformCoord(corner, shadowMatrix);
    // A corner level with a point light (or a light along the ground) has no
    // shadow point; leave it out rather than make the box infinite.
    if (!std::isfinite(projected.x) || !std::isfinite(projected.y) || !std::isfinite(projected.z)) {
      continue;
    }
    minimum = Min(minimum, projected);
    maximum = Max(maximum, projected);
  }
}

bool CPAabb::IntersectsSegment(const Vec3& start, const Vec3& direction, float length) const {
  const float h = length * 0.5f;
  const Vec3 t = centre - (start + direction * h);
  const Vec3& e = halfSize;
  const Vec3 d = direction;

  if (std::fabs(t.x) > std::fabs(d.x) * h + e.x) {
    return false;
  }
  if (std::fabs(t.y) > std::fabs(d.y) * h + e.y) {
    return false;
  }
  if (std::fabs(t.z) > std::fabs(d.z) * h + e.z) {
    return false;
  }
  if (std::fabs(t.y * d.z - t.z * d.y) > std::fabs(d.z) * e.y + std::fabs(d.y) * e.z) {
    return false;
  }
  if (std::fabs(t.z * d.x - t.x * d.z) > std::fabs(d.z) * e.x + std::fabs(d.x) * e.z) {
    return false;
  }
  if (std::fabs(t.x * d.y - t.y * d.x) > std::fabs(d.y) * e.x + std::fabs(d.x) * e.y) {
    return false;
  }
  return true;
}

bool CPAabb::IntersectsSphere(const Vec3& sphereCentre, float radius) const {
  float distanceSq = 0.0f;
  const float point[3] = {sphereCentre.x, sphereCentre.y, sphereCentre.z};
  const float low[3] = {minimum.x, minimum.y, minimum.z};
  const float high[3] = {maximum.x, maximum.y, maximum.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (point[axis] < low[axis]) {
      const float gap = low[axis] - point[axis];
      distanceSq += gap * gap;
    } else if (point[axis] > high[axis]) {
      const float gap = point[axis] - high[axis];
      distanceSq += gap * gap;
    }
  }
  return distanceSq <= radius * radius;
}
