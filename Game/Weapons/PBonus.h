#pragma once
// A bonus pick-up: a model that waits where it was launched for the player's
// car. Driven over (within a square x-y distance below 8, heights ignored)
// before its lifetime runs out, it vanishes and grants its kind one update
// later: 100 money, 50 armour up to the car's maximum, one more super-weapon
// charge up to 3, or about 20 s of slow motion. Appearing, expiring and being
// picked up each fire an effect at its place.
//
// weapons.dat parameters: model (loaded as "<text>.rdf"); appear effect;
// expire effect; pick-up effect; lifetime (seconds); kind ("time", "money",
// "armor" or "super"; any other grants nothing); sound.
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

enum BonusKind : int {
  BONUS_NONE = -1,
  BONUS_TIME = 0,
  BONUS_MONEY = 1,
  BONUS_ARMOR = 2,
  BONUS_SUPER = 3,
};

class CPBonus : public CPShot {
 public:
  explicit CPBonus(const std::string& name) : CPShot(name) {}

  CPRef<CPShot> Clone() override;
  // Waiting: expiry first, then the pick-up test. Picked up: the reward, or
  // for "time" the next step of the slow motion. False once done.
  bool Update() override;
  size_t GetParamCount() const override { return 7; }
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;
  // A slow motion cut short (the level's shots cleared, the game ending)
  // gives the game its normal speed and pitch back; a bonus picked up and
  // not yet given (the last gate's, under the car as the mission ends)
  // gives its reward.
  void OnDropped() override;

  // Whether this bonus is slowing the game down now.
  bool IsSlowing() const { return kind == BONUS_TIME && !waiting && slowScale != 1.0f; }

  // The car picks the bonus up closer than this (squared, in x and y).
  static constexpr float PICKUP_DISTANCE_SQ = 8.0f;
  // The slow motion, in seconds of real time after the pick-up: easing down
  // until SLOW_FULL, held until SLOW_HOLD_END, back to normal by SLOW_END.
  static constexpr float SLOW_SCALE = 0.5f;
  static constexpr float SLOW_RATE = 0.25f;
  static constexpr float SLOW_FULL = 2.0f;
  static constexpr float SLOW_HOLD_END = 18.0f;
  static constexpr float SLOW_END = 20.0f;
  static constexpr int MAX_SUPER_CHARGES = 3;

  std::string appearEffect;
  std::string expireEffect;
  std::string pickupEffect;
  float lifeTime = 0.0f;
  float timer = 0.0f;
  bool waiting = false;
  // The reward has been given.
  bool given = false;
  int slowPhase = 0;
  float slowScale = 1.0f;
  int kind = BONUS_NONE;
  std::string kindText;

 private:
  // One update of the slow motion; false once it has ended.
  bool StepSlowMotion();
  // The reward of the other kinds, sent to the display.
  void Grant();
};
