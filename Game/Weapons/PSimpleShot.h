#pragma once
// A shot that is only a model: once launched it stays where its model was
// authored and is drawn every frame until the level's shots are cleared.
// Markers and props that game code places by firing them by name.
//
// weapons.dat parameters: model file; "enemy" or anything else; speed;
// damage; impact effect; sound. Speed, damage and impact effect are kept
// for the shot families that read the same leading fields.
#include "Game/Weapons/PShot.h"

class CPSimpleShot : public CPShot {
 public:
  explicit CPSimpleShot(const std::string& name) : CPShot(name) {}

  CPRef<CPShot> Clone() override;
  // Never finishes: it is never pooled again.
  bool Update() override { return true; }
  size_t GetParamCount() const override { return 6; }
  bool SetParams(const std::vector<std::string>& params) override;

  // The launch without an owner or a launcher speed.
  void LaunchDefault(const Vec3& position, const Vec3& launchDirection, float launchDamage) {
    Launch(position, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  }
  virtual std::string GetType() const { return "simple"; }

  float speed = 0.0f;
  float hitDamage = 0.0f;
  std::string impactEffect;
  bool playerShot = true;  // false when the second parameter is "enemy"
};
