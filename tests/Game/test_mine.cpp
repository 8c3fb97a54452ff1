// Mines: the trigger radius from the mine table, the lifetime that comes
// before the trigger, enemies that set a mine off (once, however many), the
// player's car that never does, the push of the drop, and mine lines the
// table does not know.
#include <gtest/gtest.h>

#include "AreaShotTestHelpers.h"
#include "Game/Weapons/PMine.h"
#include "MathsMatchers.h"

namespace {

using Params = std::vector<std::string>;

// The fixture adds two mine table entries, "mine" and "bigmine", with identical records;
// "claymore" is left out so that defining it is refused.
class MineTest : public AreaShotFixture {
 protected:
  void SetUp() override {
    AreaShotFixture::SetUp();
    Record("boom");
    MineRecord record;
    // The radius test expects GetTriggerRadius() to return 5, so param7 is the field the radius
    // comes from; the 99 beside it differs, so reading the wrong field would fail that check.
    record.param7 = 5.0f;
    record.param8 = 99.0f;
    data.mineMap["mine"] = record;
    data.mineMap["bigmine"] = record;
  }
  // A mine with a lifetime and a box body of mass 1.
  CPRef<CPShot> DefineMine(const std::string& name, const std::string& lifetime, const std::string& mode) {
    // The Define parameters are the shot the explosion launches ("boom", counted by LaunchesOf),
    // the lifetime as text, the end mode ("timer" explodes, "vanish" only removes) and "none".
    // Define returns null for a name missing from mineMap, hence the check.
    CPRef<CPShot> mine = Define(name, "mine", {"boom", lifetime, mode, "none"});
    if (mine) {
      // One box at the origin with half-extent 0.5 and a body of mass 1 give the mine something
      // the physics can push and later release.
      mine->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(0.5f, 0.5f, 0.5f, 0));
      mine->physics = MakeBoxData(mine.Get(), Vec3(1, 1, 1), 1.0f);
      mine->UpdateTransform();
    }
    return mine;
  }
};

TEST_F(MineTest, TheTriggerRadiusIsTheMineTablesFieldEightAndUnknownMinesAreRefused) {
  CPRef<CPShot> mine = DefineMine("mine", "10", "timer");
  ASSERT_TRUE(mine);
  EXPECT_FLOAT_EQ(static_cast<CPMine&>(*mine).GetTriggerRadius(), 5.0f);
  // "claymore" is not in mineMap, so the definition fails and no pool is made for it.
  EXPECT_FALSE(DefineMine("claymore", "10", "timer")) << "m_info.dat has no such mine";
  EXPECT_TRUE(weapons->GetPool("claymore").empty());
}

TEST_F(MineTest, TheLifetimeEndsAMineBeforeAnyTrigger) {
  RecordingEntity enemy;
  // The enemy is 1 unit away, well inside the radius of 5, to show a lifetime of 0 wins over the
  // trigger.
  PlaceEnemy("enemy", Vec3(1, 0, 0.5f), enemy);
  const struct {
    const char* name;
    const char* mode;
    size_t explosions;
    Vec3 direction;
  } cases[] = {
      {"mine", "timer", 1, Vec3(0, 0, 1)},   // explodes upward, though an enemy stands by
      {"bigmine", "vanish", 0, Vec3()},      // simply goes
  };
  for (const auto& c : cases) {
    // Cleared for each case so the explosion count belongs to that case alone.
    launched.clear();
    DefineMine(c.name, "0", c.mode);
    CPRef<CPShot> mine = Fire(c.name, Vec3(0, 0, 0.5f), Vec3());
    Step(0.01f);
    EXPECT_FALSE(IsLive(mine)) << c.name << ": done at the first update";
    ASSERT_EQ(launched.size(), c.explosions) << c.name;
    if (c.explosions > 0) {
      EXPECT_TRUE(Near(launched[0].direction, c.direction)) << c.name;
    }
    // Both end modes take the body out of the physics world.
    EXPECT_EQ(mine->physics->rigidBody, NO_PHYSICS_HANDLE) << "out of the physics";
    EXPECT_FALSE(physics->IsMoving(mine.Get()));
  }
}

TEST_F(MineTest, EnemiesInRangeSetItOffOnceAndTheCarNever) {
  const struct {
    int enemies;
    bool car;
    size_t explosions;
    const char* what;
  } cases[] = {
      {1, false, 1, "an enemy already in range"},
      {3, false, 1, "several enemies: one explosion"},
      {0, true, 0, "the car standing on it"},
  };
  // The enemies stand at x = 2, 3 and 4 with y = 1, which is about 2.24, 3.16 and 4.12 from the
  // mine: all inside 5.
  for (const auto& c : cases) {
    launched.clear();
    // Enemies and the player from the previous case are dropped so they cannot set this mine off.
    level->enemyObjects.clear();
    level->player = nullptr;
    std::vector<CPRef<RecordingEntity>> enemies;
    for (int i = 0; i < c.enemies; ++i) {
      enemies.emplace_back(new RecordingEntity());
      PlaceEnemy("enemy", Vec3(2.0f + static_cast<float>(i), 1, 0.5f), *enemies.back());
    }
    if (c.car) {
      PlaceCar(Vec3(0, 0, 0.5f));
    }
    DefineMine("mine", "10", "timer");
    CPRef<CPShot> mine = Fire("mine", Vec3(0, 0, 0.5f), Vec3());
    Step(0.01f);
    // The mine is gone exactly when it exploded; on the car alone it stays live.
    EXPECT_EQ(IsLive(mine), c.explosions == 0) << c.what;
    ASSERT_EQ(launched.size(), c.explosions) << c.what;
    if (c.explosions > 0) {
      // A trigger explosion points (0, 0, 5), unlike the unit upward direction of a lifetime end.
      EXPECT_TRUE(Near(launched[0].direction, Vec3(0, 0, 5))) << c.what;
      EXPECT_TRUE(Near(launched[0].position, mine->position)) << c.what;
    }
    // Clears the mine left live by the car case so it does not carry into the next one.
    weapons->ClearShots();
  }
}

TEST_F(MineTest, AnEnemyComingIntoTheRadiusSetsItOff) {
  DefineMine("mine", "10", "timer");
  RecordingEntity enemy;
  CPRef<CPGameObject> body = PlaceEnemy("enemy", Vec3(8, 0, 0.5f), enemy);
  CPRef<CPShot> mine = Fire("mine", Vec3(0, 0, 0.5f), Vec3());
  Step(0.01f);
  // Measured to a box, x = 8 comes to 7.5, beyond the radius of 5; moved to x = 5 it falls within.
  EXPECT_TRUE(IsLive(mine)) << "7.5 away from its box";
  body->SetPosition(Vec3(5, 0, 0.5f));
  // The transform is updated so the next step sees the enemy at its new place.
  body->UpdateTransform();
  Step(0.01f);
  EXPECT_FALSE(IsLive(mine)) << "its box within 5";
  EXPECT_EQ(LaunchesOf("boom"), 1u);
}

TEST_F(MineTest, ADropIsPushedByThreeTimesItsDirectionAndAZeroDirectionNotAtAll) {
  DefineMine("mine", "10", "timer");
  const Vec3 directions[] = {Vec3(), Vec3(0, 2, 0)};
  for (const Vec3& direction : directions) {
    CPRef<CPShot> mine = Fire("mine", Vec3(10, 10, 0.5f), direction);
    // Both drops, the zero one included, are active bodies in the physics; (0, 2, 0) gives a
    // velocity of (0, 6, 0) and a zero direction gives none, while the mine stays upright either
    // way.
    ASSERT_NE(mine->physics->rigidBody, NO_PHYSICS_HANDLE);
    EXPECT_TRUE(physics->IsMoving(mine.Get()));
    EXPECT_TRUE(Near(mine->orientation, Quat())) << "upright";
    EXPECT_TRUE(Near(Velocity(mine), direction * 3.0f, 1e-4f));
    EXPECT_FALSE(mine->sound) << "a mine never plays its sound";
  }
}

}  // namespace

namespace {

TEST_F(MineTest, AMineWithoutAPhysicsDescriptionLiesStillAndStillGoesOff) {
  // Defined directly, so the mine has no boxes and no body; the direction (0, 2, 0) therefore
  // moves nothing.
  ASSERT_TRUE(Define("mine", "mine", {"boom", "0.5", "timer", "none"}));
  CPRef<CPShot> mine = Fire("mine", Vec3(10, 10, 0.5f), Vec3(0, 2, 0));
  ASSERT_TRUE(mine);
  EXPECT_FALSE(mine->physics) << "the model carries none";
  EXPECT_FALSE(physics->IsMoving(mine.Get()));
  EXPECT_TRUE(Near(mine->position, Vec3(10, 10, 0.5f)));
  // A step of 0.5 uses up the lifetime and a zero step follows; the mine is expected gone only
  // after both.
  Step(0.5f);
  Step(0.0f);
  EXPECT_FALSE(IsLive(mine));
  EXPECT_EQ(LaunchesOf("boom"), 1u) << "the timer still sets it off";
}

}  // namespace
