// The pulse weapon: one pulse at launch by depth inside the radius, to the
// car as well as to scripted objects and enemies, nothing at or beyond the
// radius; its constant light, queued every update, even in the one update a
// lifetime of 0 allows.
#include <gtest/gtest.h>

#include "AreaShotTestHelpers.h"
#include "Game/Weapons/PEmp.h"
#include "MathsMatchers.h"

namespace {

// Radius 6, damage 5 per unit of depth, a blue light, one second.
std::vector<std::string> EmpParams(const std::string& lifetime = "1") {
  // The default lifetime is one second; the lifetime test passes "0" to build a pulse that lives
  // for a single update.
  return {"emp", "5", "0.1,0.2,0.5", "6", lifetime, "none"};
}

class EmpTest : public AreaShotFixture {};

// Worked depths from the centre (0,0) with radius 6 and 5 per unit: the near box is 2 away, so 5 x
// (6 - 2) = 20. The car at (0,2) is also 2 away and gets 20. The box at the radius and the one
// whose box only reaches in are each hit once, with 0.
TEST_F(EmpTest, OnePulseAtLaunchByDepthInsideTheRadiusCarIncluded) {
  Define("emp1", "emp", EmpParams());
  CPRef<CPPlayer> car = PlaceCar(Vec3(0, 2, 0.5f));
  car->SetScript(menu.Get());
  const struct {
    const char* name;
    Vec3 position;
    float damage;
  } cases[] = {
      {"near", Vec3(-2, 0, 0.5f), 20.0f},
      {"at the radius", Vec3(6, 0, 0.5f), 0.0f},
      {"beyond, its box reaching in", Vec3(0, -6.3f, 0.5f), 0.0f},
  };
  std::vector<CPRef<RecordingEntity>> enemies;
  for (const auto& c : cases) {
    enemies.emplace_back(new RecordingEntity());
    PlaceBox(c.name, c.position, -1.0f)->SetAIEntity(enemies.back().Get());
  }
  // placed[1] has to be the box at the radius, because its script is expected to hear a damage of
  // 0.
  placed[1]->SetScript(target.Get());
  Fire("emp1", Vec3(0, 0, 0.5f), Vec3(0, 0, 2));
  for (size_t i = 0; i < enemies.size(); ++i) {
    ASSERT_EQ(enemies[i]->hits.size(), 1u) << cases[i].name;
    EXPECT_NEAR(enemies[i]->hits[0].amount, cases[i].damage, 1e-4f) << cases[i].name;
    // The push direction is flat and points inward, minus the unit vector from the centre to the
    // box. For the near box at (-2,0) that is (1,0,0).
    EXPECT_TRUE(Near(enemies[i]->hits[0].direction, -Vec3Normalize(Vec3(cases[i].position.x, cases[i].position.y, 0))))
        << cases[i].name;
  }
  EXPECT_EQ(TakeCommands(*target), std::vector<std::string>{"damage:0.000000"}) << "a script at the radius hears 0";
  EXPECT_EQ(TakeCommands(*menu), std::vector<std::string>{"damage:20.000000"}) << "the car is damaged too";
  // A later update must add no second hit, so the damage is dealt only at launch.
  Step(0.1f);
  EXPECT_EQ(enemies[0]->hits.size(), 1u) << "one pulse only";
}

// The prototype's blue 0.5 gives a diffuse of 0.5 x 20 = 10. Its range of 18 is three radii of 6,
// and a launch raises it to 6 x 30 = 180.
TEST_F(EmpTest, TheLightStaysFullForTheLifetimeAndALifetimeOfZeroStillShowsIt) {
  CPRef<CPShot> prototype = Define("emp1", "emp", EmpParams());
  const CPEmp& shown = static_cast<const CPEmp&>(*prototype);
  EXPECT_FLOAT_EQ(shown.light.diffuse.z, 10.0f) << "the colour times 20";
  EXPECT_FLOAT_EQ(shown.light.range, 18.0f) << "three radii as read";

  CPRef<CPShot> pulse = Fire("emp1", Vec3(3, 3, 1), Vec3(0, 2, 0));
  const CPEmp& emp = static_cast<const CPEmp&>(*pulse);
  EXPECT_FLOAT_EQ(emp.light.range, 180.0f) << "thirty radii once launched";
  // The light sits half the launch direction ahead: (3,3,1) + (0,2,0)/2 = (3,4,1).
  EXPECT_TRUE(Near(emp.light.position, Vec3(3, 4, 1)));
  // Three updates of 0.4 s run past the one-second lifetime. Frame between them makes each count
  // show only that update's light.
  for (int i = 0; i < 3; ++i) {
    Step(0.4f);
    EXPECT_EQ(render->GetLightCount(), 1);
    EXPECT_FLOAT_EQ(emp.light.diffuse.z, 10.0f) << "no fading";
    Frame();
  }
  EXPECT_FALSE(IsLive(pulse)) << "past its second";

  // With a lifetime of 0, the single update of 0.02 s still queues the light before the pulse is
  // retired.
  Define("flash", "emp", EmpParams("0"));
  CPRef<CPShot> flash = Fire("flash", Vec3(3, 3, 1));
  Step(0.02f);
  EXPECT_EQ(render->GetLightCount(), 1) << "queued once";
  EXPECT_FALSE(IsLive(flash));
}

// The first pulse is retired after one step, so the second launch gets the same object back from
// the pool. It is then drawn with the turn of the first launch's direction (1,0,0), not its own
// (0,1,0).
TEST_F(EmpTest, TheModelShowsTheTurnOfItsPreviousLaunch) {
  Define("emp1", "emp", EmpParams("0"));
  CPRef<CPShot> first = Fire("emp1", Vec3(0, 0, 1), Vec3(1, 0, 0));
  EXPECT_TRUE(Near(first->worldMatrix, MatrixTranslation(0, 0, 1))) << "a fresh copy is drawn unturned";
  Step(0.1f);
  CPRef<CPShot> second = Fire("emp1", Vec3(0, 0, 1), Vec3(0, 1, 0));
  ASSERT_EQ(second, first);
  Quat along;
  ASSERT_TRUE(ShotOrientation(Vec3(1, 0, 0), along));
  EXPECT_TRUE(Near(second->worldMatrix, MatrixRotationQuaternion(along) * MatrixTranslation(0, 0, 1), 1e-5f))
      << "the reused copy shows the first launch's turn";
}

}  // namespace
