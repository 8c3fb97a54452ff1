#pragma once
// The gauss beam: the rail gun's shot, a band from the muzzle to a head that
// flies straight through whatever it meets. Its tail creeps after the head
// at a twentieth of its speed. Every object the head passes is damaged and
// sparks, whoever fired; nothing is pushed. After 150 units the beam fires
// its impact effect straight up and the tail closes on the head, which takes
// nineteen times as long as the flight.
//
// A struck box is damaged once: the head goes on from just inside it, and a
// ray that starts inside a box does not hit that box.
//
// weapons.dat parameters: the streak's eight (PStreakShot.h); sound.
#include "Game/Weapons/PStreakShot.h"

class CPGauss : public CPStreakShot {
 public:
  explicit CPGauss(const std::string& name) : CPStreakShot(name) {}

  CPRef<CPShot> Clone() override;
  size_t GetParamCount() const override { return 9; }
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  static constexpr float RANGE = 150.0f;
  static constexpr float TAIL_SHARE = 0.05f;
  // How far past a struck face the head goes on.
  static constexpr float PASS_THROUGH = 0.01f;

 protected:
  // Flies on through what it strikes: never ends the flight by itself.
  bool Fly() override;
  float TailShare() const override { return TAIL_SHARE; }
};
