#pragma once
// A burst of particles thrown out in a cone at launch, falling under their
// own gravity. The shot itself is done at its first update after the launch
// and goes back to its pool before anything draws it; the particles live on
// in the particles manager.
//
// weapons.dat parameters: particle type; count; particle size; speed; cone
// angle (degrees); fade (non-zero fades); life (seconds); sound.
#include "Game/Weapons/PShot.h"

class CPSparks : public CPShot {
 public:
  explicit CPSparks(const std::string& name) : CPShot(name) {}

  CPRef<CPShot> Clone() override;
  bool Update() override { return false; }
  size_t GetParamCount() const override { return 8; }
  // Refuses more than MAX_COUNT particles a burst: a number no burst is
  // made of, that would only exhaust the memory or stall the frame.
  bool SetParams(const std::vector<std::string>& params) override;
  // count particles from the position, each with a speed and a life up to
  // 40 % above the parameters, in a cone of coneAngle around the direction.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;
  virtual std::string GetType() const { return "simple"; }

  // The pull on every spark, units a second squared along z.
  static constexpr float GRAVITY = -9.0f;
  static constexpr int MAX_COUNT = 4096;

  std::string particleType;
  int count = 0;
  float particleSize = 0.0f;
  float speed = 0.0f;
  float coneAngle = 0.0f;  // degrees between a spark's path and the direction
  bool fade = false;
  float life = 0.0f;  // seconds
};
