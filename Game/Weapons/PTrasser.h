#pragma once
// The tracer: the bullet of the guns, a streak of light whose head flies
// straight and whose tail follows at 0.99 of its speed. Every step tests a
// ray along the head's path. At a hit the tracer pushes what it struck,
// damages it (an enemy's tracer harms only the player's car), fires its
// impact effect along the struck face and stops its head; past its range
// the head stops without effect. Then the tail closes on the head.
//
// The streak is 32 half widths long behind a player's head at launch and 8
// behind an enemy's; its tail counter starts that far ahead, so a tracer
// whose head stopped within a hundred streak lengths ends at its first
// closing update.
//
// weapons.dat parameters: the streak's eight (PStreakShot.h); impulse (the
// hit body gets three times that along the flight); range (below 0: 150);
// sound.
#include "Game/Weapons/PStreakShot.h"

class CPTrasser : public CPStreakShot {
 public:
  explicit CPTrasser(const std::string& name) : CPStreakShot(name) {}

  CPRef<CPShot> Clone() override;
  size_t GetParamCount() const override { return 11; }
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  // The streak's length in half widths, and the range a negative one means.
  static constexpr float PLAYER_LENGTH = 32.0f;
  static constexpr float ENEMY_LENGTH = 8.0f;
  static constexpr float DEFAULT_RANGE = 150.0f;
  static constexpr float TAIL_SHARE = 0.99f;
  static constexpr float PUSH_FACTOR = 3.0f;

  float impulse = 0.0f;
  float range = DEFAULT_RANGE;

 protected:
  bool Fly() override;
  float TailShare() const override { return TAIL_SHARE; }
};
