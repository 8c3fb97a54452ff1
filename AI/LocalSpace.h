#pragma once
// A movable coordinate frame: side, up and forward axes and a position.
//
// Local coordinates run (side, forward, up): local x along side, local y
// along forward, local z along up. A reset frame stands at the origin looking
// along +y with +z up. The frame is right-handed.
#include "Platform/Maths.h"

class LocalSpace {
 public:
  LocalSpace() { ResetFrame(); }
  virtual ~LocalSpace() = default;

  virtual Vec3 GetSide() const { return side; }
  virtual Vec3 SetSide(float x, float y, float z) { return side = Vec3(x, y, z); }
  virtual Vec3 GetUp() const { return up; }
  virtual Vec3 SetUp(float x, float y, float z) { return up = Vec3(x, y, z); }
  virtual Vec3 GetForward() const { return forward; }
  // Side and up are left as they are.
  virtual Vec3 SetForward(float x, float y, float z) { return forward = Vec3(x, y, z); }
  virtual Vec3 GetPosition() const { return position; }
  virtual Vec3 SetPosition(float x, float y, float z) { return position = Vec3(x, y, z); }
  Vec3 SetForward(const Vec3& value) { return SetForward(value.x, value.y, value.z); }
  Vec3 SetPosition(const Vec3& value) { return SetPosition(value.x, value.y, value.z); }

  virtual bool IsRightHanded() const { return true; }
  virtual void ResetFrame();

  // (v . side, v . forward, v . up).
  virtual Vec3 ToLocalDirection(const Vec3& v) const;
  virtual Vec3 ToLocalPoint(const Vec3& p) const;
  virtual Vec3 ToGlobalPoint(const Vec3& local) const;
  virtual Vec3 ToGlobalDirection(const Vec3& local) const;

  // side = forward x up, made unit length when it is not zero.
  virtual void RebuildSide() { side = Vec3Normalize(IsRightHanded() ? Vec3Cross(forward, up) : Vec3Cross(up, forward)); }
  // Takes f as forward without normalising it, rebuilds side, and sets up to
  // side x forward, also not normalised: up keeps forward's length. (Inline:
  // every step of a vehicle runs it.)
  virtual void AlignToUnitForward(const Vec3& f) {
    forward = f;
    RebuildSide();
    up = IsRightHanded() ? Vec3Cross(side, forward) : Vec3Cross(forward, side);
  }
  virtual void AlignToForwardAndUp(const Vec3& f, const Vec3& u);
  // The same with f normalised first (a zero f stays zero).
  virtual void AlignToForward(const Vec3& f);
  // The direction a quarter turn from v about local up: (-v.y, v.x, v.z).
  virtual Vec3 LocalSideOf(const Vec3& v) const;
  virtual Vec3 GlobalSideOf(const Vec3& v) const;

  Vec3 side;
  Vec3 up;
  Vec3 forward;
  Vec3 position;
};
