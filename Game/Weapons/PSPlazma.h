#pragma once
// The plasma ball: one camera-facing textured square that flies straight at
// a constant speed along its launch direction (used as given: launchers pass
// a unit vector). At its first hit it knocks the struck body back, damages
// what it struck, whoever fired it, and fires its impact effect along the
// struck face, without moving on. A ball that flies 150 units without a hit
// fires its impact effect straight up where it is.
//
// The ball's damage is always its weapons.dat value; a launch damage only
// travels on to its impact effect.
//
// weapons.dat parameters: "enemy" for an enemy's ball (anything else is the
// player's); speed; damage; half size; texture; effect; layer; five numbers
// that nothing reads; impact effect (a weapons.dat name); sound.
#include "Game/Weapons/PShot.h"

class CPSPlazma : public CPShot {
 public:
  explicit CPSPlazma(const std::string& name);
  ~CPSPlazma() override;

  CPRef<CPShot> Clone() override;
  bool Update() override;
  size_t GetParamCount() const override { return 14; }
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  static constexpr float RANGE = 150.0f;
  static constexpr float PUSH = 150.0f;

  float halfSize = 0.0f;
  float speed = 0.0f;
  float travelled = 0.0f;
  bool playerShot = true;
  float hitDamage = 0.0f;
  std::string texture;
  std::string effect;
  int32_t layer = 0;
  std::string impactEffect;
  // The square's render object, which is also the shot's drawable.
  CPRef<CPRenderObject> quad;
};
