/*
 * Rebuilds a perspective camera's matrices and frustum planes from its placement and lens fields,
 * and tests boxes against those planes. UpdateMatrices works on copies, and commits them and
 * clears both dirty flags only when the view-projection inverts to finite values. IsBoxVisible
 * reads the planes that the last commit left. Also defines the game camera pointer, which the
 * camera's destructor clears.
 */
#include "Render/PCamera.h"

#include "Core/Settings.h"

CPPerspectiveCamera* CurrentGameCamera = nullptr;

namespace {

// The winding of a, b and c picks the side with positive distance; IsBoxVisible counts positive as
// inside, and the triples below are ordered to match.
Plane MakePlane(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 normal = Vec3Cross(b - a, c - a);
  return Plane(normal.x, normal.y, normal.z, -Vec3Dot(normal, a));
}

bool IsFinite(const Mat4& m) {
  for (const auto& row : m.m) {
    for (float value : row) {
      if (!std::isfinite(value)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

CPPerspectiveCamera::~CPPerspectiveCamera() {
  if (CurrentGameCamera == this) {
    CurrentGameCamera = nullptr;
  }
}

void CPPerspectiveCamera::UpdateMatrices() {
  // A degenerate placement (eye on the look-at point) or lens has no inverse:
  // the camera then keeps its previous matrices and planes rather than
  // filling them with NaN, and stays dirty until a usable placement comes.
  Mat4 newView = view;
  Mat4 newInverseView = inverseView;
  Mat4 newProjection = projection;
  bool changed = false;
  bool usable = true;
  if (viewDirty) {
    newView = MatrixLookAtLH(eye, lookAt, up);
    usable = MatrixInverse(newInverseView, newView) && IsFinite(newView);
    changed = true;
  }
  if (projectionDirty) {
    const float aspect = static_cast<float>(static_cast<double>(screenWidth) / static_cast<double>(screenHeight));
    newProjection = MatrixPerspectiveFovLH(fieldOfView, aspect, nearDistance, farDistance);
    usable = usable && IsFinite(newProjection);
    changed = true;
  }
  if (!changed) {
    return;
  }
  const Mat4 newViewProjection = newView * newProjection;
  Mat4 newInverse;
  if (!usable || !MatrixInverse(newInverse, newViewProjection) || !IsFinite(newInverse)) {
    return;
  }

  // The clip volume's corners, with z 0 at the near plane and 1 at the far plane as in this
  // left-handed projection, are taken back to world space by the inverse.
  static const Vec3 kClipCorners[8] = {
      Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(-1, 1, 0), Vec3(1, 1, 0),
      Vec3(-1, -1, 1), Vec3(1, -1, 1), Vec3(-1, 1, 1), Vec3(1, 1, 1),
  };
  Vec3 p[8];
  for (int i = 0; i < 8; ++i) {
    p[i] = Vec3TransformCoord(kClipCorners[i], newInverse);
  }
  // Nothing is written until every check has passed, so a failure leaves all matrices, planes and
  // dirty flags as they were.
  view = newView;
  inverseView = newInverseView;
  projection = newProjection;
  viewProjection = newViewProjection;
  inverseViewProjection = newInverse;
  viewDirty = false;
  projectionDirty = false;
  planes[FRUSTUM_NEAR] = MakePlane(p[0], p[1], p[2]);
  planes[FRUSTUM_FAR] = MakePlane(p[6], p[7], p[5]);
  planes[FRUSTUM_LEFT] = MakePlane(p[2], p[6], p[4]);
  planes[FRUSTUM_RIGHT] = MakePlane(p[7], p[3], p[5]);
  planes[FRUSTUM_TOP] = MakePlane(p[2], p[3], p[6]);
  planes[FRUSTUM_BOTTOM] = MakePlane(p[1], p[0], p[4]);
}

bool CPPerspectiveCamera::IsBoxVisible(const Vec3& min, const Vec3& max) const {
  for (const Plane& plane : planes) {
    bool anyInside = false;
    for (int corner = 0; corner < 8 && !anyInside; ++corner) {
      // The bits of corner pick min or max for each axis: corner 5 (binary 101) is (max.x, min.y,
      // max.z).
      const Vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
      anyInside = PlaneDotCoord(plane, p) > 0.0f;
    }
    if (!anyInside) {
      return false;
    }
  }
  return true;
}
