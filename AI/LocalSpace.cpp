/*
 * Converts between global coordinates and the frame's local (side, forward, up) ones, using dot
 * products one way and weighted sums of the axes the other. The two directions undo each other
 * only while the three axes stay unit length and at right angles.
 */
#include "AI/LocalSpace.h"

void LocalSpace::ResetFrame() {
  forward = Vec3(0.0f, 1.0f, 0.0f);
  // For the reset forward (0, 1, 0), LocalSideOf gives (-1, 0, 0).
  side = LocalSideOf(forward);
  up = Vec3(0.0f, 0.0f, 1.0f);
  position = Vec3(0.0f, 0.0f, 0.0f);
}

Vec3 LocalSpace::ToLocalDirection(const Vec3& v) const {
  return Vec3(Vec3Dot(v, side), Vec3Dot(v, forward), Vec3Dot(v, up));
}

Vec3 LocalSpace::ToLocalPoint(const Vec3& p) const { return ToLocalDirection(p - position); }

Vec3 LocalSpace::ToGlobalPoint(const Vec3& local) const { return ToGlobalDirection(local) + position; }

Vec3 LocalSpace::ToGlobalDirection(const Vec3& local) const {
  return side * local.x + forward * local.y + up * local.z;
}

void LocalSpace::AlignToForwardAndUp(const Vec3& f, const Vec3& u) {
  // up must be set first, since AlignToUnitForward builds side from it and then replaces up with
  // side crossed with forward.
  up = u;
  AlignToForward(Vec3Normalize(f));
}

void LocalSpace::AlignToForward(const Vec3& f) { AlignToUnitForward(Vec3Normalize(f)); }

Vec3 LocalSpace::LocalSideOf(const Vec3& v) const {
  return IsRightHanded() ? Vec3(-v.y, v.x, v.z) : Vec3(+v.y, v.x, v.z);
}

Vec3 LocalSpace::GlobalSideOf(const Vec3& v) const { return ToGlobalDirection(LocalSideOf(ToLocalDirection(v))); }
