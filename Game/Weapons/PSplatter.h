#pragma once
// Splatter ("blood", "oil", "alien"): no object at all. Its launch lays a few
// short trails of ground spots fanning out from the hit point along the hit
// direction, each growing from half its size toward the full size; the shot
// is done at its first update. It plays no sound.
//
// weapons.dat parameters: spot type; a text nothing reads; trail count;
// smallest trail size; largest trail size (also the largest step along a
// trail, so it must be at least MIN_LARGEST_SIZE); spread angle (degrees).
// A launch lays at most MAX_TRAILS trails of about 2 x MAX_TRAIL /
// largest size spots each.
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

class CPSplatter : public CPShot {
 public:
  explicit CPSplatter(const std::string& name) : CPShot(name) {}

  CPRef<CPShot> Clone() override;
  bool Update() override { return false; }
  size_t GetParamCount() const override { return 6; }
  // Refuses a largest size below MIN_LARGEST_SIZE (a trail of steps that
  // small lays spots without end) and more than MAX_TRAILS trails.
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;
  virtual std::string GetType() const { return "simple"; }

  // The longest a trail runs from its first spot.
  static constexpr float MAX_TRAIL = 2.5f;
  // The smallest largest size and the most trails: a launch then lays some
  // three thousand spots at the very most.
  static constexpr float MIN_LARGEST_SIZE = 0.1f;
  static constexpr int MAX_TRAILS = 64;

  std::string spotName;
  std::string extraText;
  int trailCount = 0;
  float minSize = 0.0f;
  float maxSize = 0.0f;
  float spread = 0.0f;  // degrees
};
