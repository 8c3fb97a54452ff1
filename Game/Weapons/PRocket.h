#pragma once
// The rocket launcher's rocket: it flies a ballistic arc and ends at its
// first hit or when the arc comes down to height 0.
//
// The launch direction's x and y give the heading; its z is not a direction
// component but the elevation angle in radians, which the launcher chose so
// that the arc lands on the aim point. The arc is measured from height 0
// whatever the launch height, and its clock runs at twice the frame time
// under a gravity term of 4.9. A launch straight up or down (no heading)
// climbs and falls on the spot.
//
// weapons.dat parameters: those of PRocketShot.h.
#include "Game/Weapons/PRocketShot.h"

class CPRocket : public CPRocketShot {
 public:
  explicit CPRocket(const std::string& name) : CPRocketShot(name) {}

  CPRef<CPShot> Clone() override;
  bool Update() override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  // Half the gravity of the arc.
  static constexpr float HALF_GRAVITY = 4.9f;

  // The arc's point at a flight-clock time.
  Vec3 ArcPoint(float time) const;

  float verticalSpeed = 0.0f;
  float horizontalSpeed = 0.0f;
};
