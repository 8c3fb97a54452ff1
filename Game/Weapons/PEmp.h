#pragma once
// The pulse weapon: at its launch one pulse damages everything within its
// radius, the player's car included, the more the deeper inside; its model
// plays the animation "exp" once, and for its lifetime a bright point light
// floods the area. It pushes nothing, burns nothing and fires nothing.
//
// weapons.dat parameters: model (loaded as "<text>.rdf"); damage per unit of
// depth inside the radius; light colour "r,g,b" (each times 20); radius;
// lifetime (seconds); sound.
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"
#include "Platform/GfxDevice.h"

class CPEmp : public CPShot {
 public:
  explicit CPEmp(const std::string& name) : CPShot(name) { isStatic = false; }

  CPRef<CPShot> Clone() override;
  // Queues the light, then counts the time; false once past the lifetime.
  bool Update() override;
  size_t GetParamCount() const override { return 6; }
  bool SetParams(const std::vector<std::string>& params) override;
  // The model is placed before the shot base turns it toward the direction
  // and is not rebuilt afterwards, so it shows the turn of its previous
  // launch (none for a fresh copy).
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  // The light reaches this many radii while the pulse lasts.
  static constexpr float LIGHT_REACH = 30.0f;

  float damageFactor = 0.0f;
  Vec4 baseColour;
  GfxLight light;
  float elapsed = 0.0f;
  float lifetime = 0.0f;
  float radius = 0.0f;
};
