#pragma once
// Splatter ("blood", "oil", "alien"): no object at all. Its launch lays a few
// short trails of ground spots fanning out from the hit point along the hit
// direction, each growing from half its size toward the full size; the shot
// is done at its first update. It plays no sound.
//
// weapons.dat parameters: spot type; a text nothing reads; trail count;
// smallest trail size; largest trail size (also the largest step along a
// trail, so it must be above 0); spread angle (degrees).
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

class CPSplatter : public CPShot {
 public:
  explicit CPSplatter(const std::string& name) : CPShot(name) {}

  CPRef<CPShot> Clone() override;
  bool Update() override { return false; }
  size_t GetParamCount() const override { return 6; }
  // Refuses a largest size of 0 or less: a trail would never end.
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;
  virtual std::string GetType() const { return "simple"; }

  // The longest a trail runs from its first spot.
  static constexpr float MAX_TRAIL = 2.5f;

  std::string spotName;
  std::string extraText;
  int trailCount = 0;
  float minSize = 0.0f;
  float maxSize = 0.0f;
  float spread = 0.0f;  // degrees
};
