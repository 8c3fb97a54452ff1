// Bonus pick-ups: the pick-up distance in x and y only, expiry before the
// pick-up, the reward one update later for each kind (and for none), the
// display refreshed even at the limits, the slow motion's curve in real
// time, and the normal speed given back when a slow motion is cut short.
#include <gtest/gtest.h>

#include <cmath>

#include "AreaShotTestHelpers.h"
#include "Game/Weapons/PBonus.h"
#include "MathsMatchers.h"

namespace {

class BonusTest : public AreaShotFixture {
 protected:
  void SetUp() override {
    AreaShotFixture::SetUp();
    for (const char* effect : {"appear", "expire", "pickup"}) {
      Record(effect);
    }
  }
  // A bonus of the kind waiting lifetime seconds.
  void DefineBonus(const std::string& name, const std::string& kind, const std::string& lifetime = "30") {
    ASSERT_TRUE(Define(name, "bonus", {"", "appear", "expire", "pickup", lifetime, kind, "none"}));
  }
  // Drives the car onto the bonus and runs the pick-up update.
  CPRef<CPShot> PickUp(const std::string& name) {
    CPRef<CPShot> bonus = Fire(name, Vec3(0, 0, 1), Vec3(0, 0, 1));
    PlaceCar(Vec3(0.5f, 0.5f, 3));
    Step(0.01f);
    return bonus;
  }
  std::vector<std::string> Heard() { return TakeCommands(*menu); }
};

TEST_F(BonusTest, TheCarPicksItUpBelowASquaredDistanceOfEightWhateverTheHeights) {
  DefineBonus("money_bonus", "money");
  const struct {
    Vec3 car;
    bool picked;
  } cases[] = {
      {Vec3(2, 2, 0), false},        // exactly 8
      {Vec3(2, 1.99f, 0), true},
      {Vec3(-1, -2, 40), true},     // far above
      {Vec3(0, 3, 0), false},
  };
  for (const auto& c : cases) {
    launched.clear();
    CPRef<CPShot> bonus = Fire("money_bonus", Vec3(0, 0, 0.5f));
    EXPECT_TRUE(bonus->visible);
    EXPECT_EQ(LaunchesOf("appear"), 1u);
    PlaceCar(c.car);
    Step(0.01f);
    EXPECT_EQ(LaunchesOf("pickup"), c.picked ? 1u : 0u) << c.car.x << "," << c.car.y;
    EXPECT_EQ(bonus->visible, !c.picked);
    if (c.picked) {
      EXPECT_TRUE(Near(launched.back().direction, Vec3(0, 0, 5)));
    }
    weapons->ClearShots();
  }
}

TEST_F(BonusTest, ReachingTheLifetimeAsTheCarArrivesExpires) {
  DefineBonus("money_bonus", "money", "1");
  CPRef<CPShot> bonus = Fire("money_bonus", Vec3(0, 0, 0.5f));
  Step(0.5f);
  EXPECT_TRUE(IsLive(bonus));
  PlaceCar(Vec3(0, 0, 0.5f));
  Step(0.5f);
  EXPECT_FALSE(IsLive(bonus));
  EXPECT_EQ(LaunchesOf("expire"), 1u);
  EXPECT_EQ(LaunchesOf("pickup"), 0u) << "no pick-up test once expired";
  EXPECT_FLOAT_EQ(data.money, 0.0f);
}

TEST_F(BonusTest, EachKindIsGrantedOneUpdateAfterThePickUp) {
  data.money = 50.0f;
  data.committedCar.superWeaponCount = 1;
  DefineBonus("money_bonus", "money");
  CPRef<CPShot> bonus = PickUp("money_bonus");
  EXPECT_TRUE(IsLive(bonus));
  EXPECT_FLOAT_EQ(data.money, 50.0f) << "not in the pick-up update";
  Step(0.01f);
  EXPECT_FALSE(IsLive(bonus));
  EXPECT_FLOAT_EQ(data.money, 150.0f);
  EXPECT_EQ(Heard(), std::vector<std::string>{"change_money:150.000000"});

  const struct {
    const char* kind;
    float armour;
    float maxArmour;
    int charges;
    float armourAfter;
    int chargesAfter;
  } cases[] = {
      {"armor", 100, 400, 1, 150, 1},
      {"armor", 380, 400, 1, 400, 1},
      {"armor", 400, 400, 1, 400, 1},
      {"super", 100, 400, 1, 100, 2},
      {"super", 100, 400, 3, 100, 3},
  };
  DefineBonus("armor", "armor");
  DefineBonus("super", "super");
  for (const auto& c : cases) {
    data.committedCar.superWeaponCount = c.charges;
    CPRef<CPShot> picked = PickUp(c.kind);
    level->player->armour = c.armour;
    level->player->maxArmour = c.maxArmour;
    Step(0.01f);
    EXPECT_FALSE(IsLive(picked));
    EXPECT_FLOAT_EQ(level->player->armour, c.armourAfter) << c.kind << " " << c.armour;
    EXPECT_EQ(data.committedCar.superWeaponCount, c.chargesAfter) << c.kind << " " << c.charges;
    EXPECT_EQ(Heard(), std::vector<std::string>{"update_game_interface:"}) << "the display is refreshed even at the limit";
  }
}

// The last gate drops its bonus under the car, which picks it up; the level
// stops before the bonus's next update would give the reward. It is given
// as the shots are cleared, once; one still waiting gives nothing.
TEST_F(BonusTest, ABonusPickedUpAsTheLevelStopsIsStillGiven) {
  DefineBonus("money_bonus", "money");
  DefineBonus("super", "super");
  const struct {
    const char* kind;
    bool picked;
    float money;
    int charges;
  } cases[] = {
      {"money_bonus", true, 150, 1},
      {"super", true, 50, 2},
      {"money_bonus", false, 50, 1},
  };
  for (const auto& c : cases) {
    data.money = 50.0f;
    data.committedCar.superWeaponCount = 1;
    if (c.picked) {
      PickUp(c.kind);
    } else {
      Fire(c.kind, Vec3(30, 30, 1), Vec3(0, 0, 1));
    }
    weapons->ClearShots();
    weapons->ClearShots();
    EXPECT_FLOAT_EQ(data.money, c.money) << c.kind << (c.picked ? " picked up" : " waiting");
    EXPECT_EQ(data.committedCar.superWeaponCount, c.charges) << c.kind;
  }
  // Given in its own update, it is not given again if it is dropped after
  // (the shots cleared in the same pass over them, or the game ending).
  data.money = 50.0f;
  CPRef<CPShot> given = PickUp("money_bonus");
  Step(0.01f);
  ASSERT_FLOAT_EQ(data.money, 150.0f);
  given->OnDropped();
  weapons->ClearShots();
  EXPECT_FLOAT_EQ(data.money, 150.0f);
}

TEST_F(BonusTest, AKindOfNoneGrantsNothingAndArmourWithoutACarNeither) {
  data.money = 50.0f;
  DefineBonus("mystery", "gold");
  CPRef<CPShot> mystery = PickUp("mystery");
  Step(0.01f);
  EXPECT_FALSE(IsLive(mystery)) << "it goes";
  EXPECT_FLOAT_EQ(data.money, 50.0f);
  EXPECT_TRUE(Heard().empty()) << "and grants nothing";
  EXPECT_FLOAT_EQ(timeScale, 1.0f);

  DefineBonus("armor_bonus", "armor");
  CPRef<CPShot> armour = PickUp("armor_bonus");
  level->player = nullptr;
  Step(0.01f);
  EXPECT_FALSE(IsLive(armour));
  EXPECT_TRUE(Heard().empty());
}

TEST_F(BonusTest, SlowMotionEasesToHalfSpeedHoldsAndComesBackInRealTime) {
  DefineBonus("time_bonus", "time");
  CPRef<CPShot> bonus = PickUp("time_bonus");
  // Real time goes by in steps of 0.01 s; the frame time the bonus sees is
  // scaled by the time scale of the step before, as the global timer does.
  const struct {
    float at;
    float scale;
  } marks[] = {{1.0f, 0.75f}, {2.0f, 0.5f}, {10.0f, 0.5f}, {18.0f, 0.5f}, {19.0f, 0.75f}};
  float real = 0.0f;
  for (const auto& mark : marks) {
    while (real < mark.at - 0.005f) {
      Step(0.01f * timeScale);
      real += 0.01f;
    }
    EXPECT_NEAR(timeScale, mark.scale, 0.01f) << "at " << mark.at << " s";
    EXPECT_FLOAT_EQ(CNSound::GetFrequencyFactor(), timeScale) << "sounds follow";
    EXPECT_TRUE(IsLive(bonus));
    EXPECT_FALSE(bonus->visible);
  }
  // Counted in floats on both sides: allow the bonus one step past 20 s.
  while (real < 20.015f && IsLive(bonus)) {
    Step(0.01f * timeScale);
    real += 0.01f;
  }
  EXPECT_FALSE(IsLive(bonus)) << "over by 20 s";
  EXPECT_FLOAT_EQ(timeScale, 1.0f);
  EXPECT_FLOAT_EQ(CNSound::GetFrequencyFactor(), 1.0f);
}

TEST_F(BonusTest, ASlowMotionCutShortGivesTheNormalSpeedBack) {
  DefineBonus("time_bonus", "time");
  for (const char* how : {"cleared", "shut down"}) {
    PickUp("time_bonus");
    for (int i = 0; i < 100; ++i) {
      Step(0.01f * timeScale);
    }
    ASSERT_LT(timeScale, 0.9f) << how;
    ASSERT_LT(CNSound::GetFrequencyFactor(), 0.9f) << how;
    if (std::string(how) == "cleared") {
      weapons->ClearShots();
    } else {
      weapons = nullptr;
      IPMMObject::CollectGarbage();
    }
    EXPECT_FLOAT_EQ(timeScale, 1.0f) << how;
    EXPECT_FLOAT_EQ(CNSound::GetFrequencyFactor(), 1.0f) << how;
    if (!weapons) {
      weapons = new CPWeaponsSystem();
    }
  }
}

}  // namespace
