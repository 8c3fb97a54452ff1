#pragma once
// The homing launcher's rocket: it flies straight and level at a constant
// speed and ends at its first hit or after 100 units. A player's rocket
// steers toward an enemy in the quarter-plane ahead of it (45 degrees each
// side of its path, heights ignored): it keeps the enemy it has while that
// one stays in the wedge, and otherwise takes the nearest within about 316
// units; it turns at most 3.5 radians a second. While it looks, every
// candidate before its target in the enemy list that has a rigid body gets
// a small lift, every frame. An enemy's rocket never steers.
//
// The rocket's position is the shot base's startPosition and its direction,
// kept at unit length, the shot base's direction. Its smoke is spread along
// each step from where it was drawn last; the line named "srocket3" leaves
// none.
//
// weapons.dat parameters: those of PRocketShot.h.
#include "Game/Weapons/PRocketShot.h"

class CPSRocket : public CPRocketShot {
 public:
  explicit CPSRocket(const std::string& name) : CPRocketShot(name) {}

  CPRef<CPShot> Clone() override;
  bool Update() override;
  // Starts at the position, so that the first smoke of the flight is laid
  // from there.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  static constexpr float RANGE = 100.0f;
  static constexpr float SEARCH_SQUARED = 100000.0f;
  static constexpr float TURN_RATE = 3.5f;
  static constexpr float WEDGE_HALF_ANGLE = 0.78539816f;
  static constexpr Vec3 LIFT{0.0f, 0.0f, 6.0f};
  // The line whose rockets leave no smoke.
  static constexpr const char* SMOKELESS = "srocket3";

  float travelled = 0.0f;
  CPRef<CPGameObject> target;

 private:
  void ChooseTarget(const Vec3& p, const Vec3& d);
  void SteerToTarget(const Vec3& p, Vec3& d) const;
  // The impact effect at the point, and the flight is over.
  bool Finish(const Vec3& point);
};
