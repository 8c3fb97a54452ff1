// The shipped enemy kinds on a real level: a level file written and loaded
// as the game loads one (its ground of shipped tiles, its walls, the car),
// the AI task reading the shipped kinds, the real physics, the enemies'
// tracers from the shipped shot table, and frames run in the game's order.
// A striker runs at a parked car and hits it, the gunners stop within their
// range and their rounds and rockets reach the car's script, an enemy with a
// wall between it and the car goes round the wall, the exploder reaches a
// parked car from any side, and strikers at the car do not shove it along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../Game/LevelLoadTestHelpers.h"
#include "SourceTree.h"
#include "AI/AI_Entity.h"
#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"
#include "tools/meshtool/EnemyModels.h"
#include "tools/meshtool/LevelModels.h"

namespace {

namespace fs = std::filesystem;

fs::path ContentData() { return SourceTree() / "content" / "data"; }

constexpr float kFrame = 1.0f / 60.0f;

class EnemyLevelPlayTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    const fs::path data = folder->Path() / "Data";
    // The shipped kinds, their attack files and models; the shipped ground
    // tile and wall in place of the fixture's stand-ins.
    fs::copy_file(ContentData() / "ai.dat", data / "ai.dat", fs::copy_options::overwrite_existing);
    fs::create_directories(data / "Ai");
    fs::copy(ContentData() / "Ai", data / "Ai", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* model : {"mute", "scav", "tankjr", "cybe", "boomer", "land", "wall", "rock"}) {
      const std::string file = std::string(model) + ".rdf";
      fs::copy_file(ContentData() / "Meshes" / file, data / "Meshes" / file, fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(enemy_models::WriteEnemies(data.string(), "test"));
    folder->WriteBytes("Data/Meshes/land.p3d", WriteMeshFile(level_models::MakeLandTile()));
    folder->WriteBytes("Data/Meshes/rock.p3d", WriteMeshFile(level_models::MakeRock()));
    folder->WriteBytes("Data/Meshes/wall.p3d",
                       WriteMeshFile(level_models::StandingProp("wall", Vec3(14.0f, 1.5f, 3.0f), 0xFF9A8F80u)));
    // The enemies' rounds as the game defines them, read when the weapons
    // system starts.
    fs::copy_file(ContentData() / "weapons.dat", data / "weapons.dat", fs::copy_options::overwrite_existing);
    kernel = std::make_unique<CPKernel>();
    weapons->SetPriority(390);
    ASSERT_TRUE(kernel->AddTask(CPRef<IPTask>(weapons.Get())));
    ASSERT_FALSE(weapons->GetPool("trasser21").empty());
    ai = new AI_Task();
  }

  void TearDown() override {
    if (CPLevel* level = CPLevel::GetInstance()) {
      level->Stop();
    }
    if (kernel) {
      kernel->KillAllTasks();
      Pass();
    }
    kernel.reset();
    ai = nullptr;
    LevelFixture::TearDown();
  }

  // A 200 x 200 level with the car parked at the origin facing -y, walls
  // and rocks.
  CPLevel* Level(const std::vector<Vec3>& walls = {}, const std::vector<Vec3>& rocks = {}) {
    LevelFileData file = LevelOfSize(200, 200);
    file.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
    for (const Vec3& at : walls) {
      AddObject(file, "wall", at);
    }
    for (const Vec3& at : rocks) {
      AddObject(file, "rock", at);
    }
    WriteLevel("play", file);
    CPLevel* level = LoadLevel("play");
    level->Start();
    return level;
  }

  // One pass of the game's main loop: every running task in the order of
  // its priority (the AI, the models' animations, the shots, the physics,
  // the level's frame, which hands the AI the car as its next target and
  // queues what is in view), then the picture drawn, which is when the
  // enemies' animations pass their strike frames.
  void Pass() {
    // What the global timer does first in a pass.
    deltaTime = kFrame;
    totalTime += kFrame;
    std::vector<CPRef<IPTask>> tasks(kernel->GetRunningTasks().begin(), kernel->GetRunningTasks().end());
    for (const CPRef<IPTask>& task : tasks) {
      if (!task) {
        continue;
      }
      if (task->CanKill()) {
        task->Stop();
      } else {
        task->Update();
      }
    }
    render->Update();
  }

  // Frames until the car's script hears "damage" or the time runs out;
  // answers the seconds it took (or a negative number).
  float SecondsUntilCarDamaged(CPLevel& level, float limit, const CPRef<AI_Entity>& enemy,
                               float* distanceAtHit = nullptr) {
    for (int frame = 0; frame < static_cast<int>(limit / kFrame); ++frame) {
      Pass();
      const std::vector<std::string> heard = Heard("jeep");
      if (std::any_of(heard.begin(), heard.end(),
                      [](const std::string& line) { return line.rfind("damage", 0) == 0; })) {
        if (distanceAtHit != nullptr) {
          *distanceAtHit = Vec3Length(enemy->model->position - level.player->position);
        }
        return static_cast<float>(frame + 1) * kFrame;
      }
    }
    return -1.0f;
  }

  // Frames until the car's script has heard "damage" hits times or the time
  // runs out, then one second more; answers how far across the ground the
  // car got from where it was parked at any time (the hits it heard in hits).
  float FarthestCarDrift(CPLevel& level, int& hits, float limit) {
    const Vec3 parked = level.player->position;
    float farthest = 0.0f;
    const int wanted = hits;
    hits = 0;
    int after = -1;
    for (int frame = 0; frame < static_cast<int>(limit / kFrame) && after != 0; ++frame) {
      Pass();
      for (const std::string& line : Heard("jeep")) {
        hits += line.rfind("damage", 0) == 0 ? 1 : 0;
      }
      if (after < 0 && hits >= wanted) {
        after = static_cast<int>(1.0f / kFrame);
      } else if (after > 0) {
        --after;
      }
      const Vec3 offset = level.player->position - parked;
      farthest = std::max(farthest, std::sqrt(offset.x * offset.x + offset.y * offset.y));
    }
    return farthest;
  }

  std::unique_ptr<CPKernel> kernel;
  CPRef<AI_Task> ai;
};

TEST_F(EnemyLevelPlayTest, TheLevelsGroundTilesAreGroundToTheLevelsRays) {
  CPLevel* level = Level();
  Pass();
  for (const Vec3& at : {Vec3(30.0f, 20.0f, 1.0f), Vec3(-55.0f, 71.0f, 0.5f), Vec3(4.9f, -4.9f, 2.0f)}) {
    CPRayQuery query;
    query.origin = at;
    query.direction = Vec3(0.0f, 0.0f, -1.0f);
    query.length = at.z + 0.5f;
    ASSERT_TRUE(level->IntersectRayWithPlayer(query, true)) << at.x << "," << at.y;
    EXPECT_EQ(query.hitOwner->name, "land");
    EXPECT_NEAR(query.hitPoint.z, 0.0f, 1e-4f) << "the tile's top is the ground";
  }
}

TEST_F(EnemyLevelPlayTest, AStrikerRunsThirtyUnitsToTheParkedCarAndHitsItWithinTenSeconds) {
  CPLevel* level = Level();
  CPRef<AI_Entity> mute = ai->AddEnemy("mute", 0.0f, 30.0f);
  ASSERT_TRUE(mute);
  const float seconds = SecondsUntilCarDamaged(*level, 10.0f, mute);
  ASSERT_GT(seconds, 0.0f) << "no blow landed; the striker is at " << mute->model->position.x << ","
                           << mute->model->position.y << " in state "
                           << (mute->currentState ? mute->currentState->id : -1);
  EXPECT_GT(seconds, 3.0f) << "it had to cover the distance first";
  EXPECT_FALSE(mute->dead);
}

// The mission script may send an enemy in the frame the player pauses,
// when the physics makes no bodies: it gets its body once the game goes on.
TEST_F(EnemyLevelPlayTest, AnEnemySentWhileThePauseHoldsTheClockJoinsThePhysicsAfterIt) {
  CPLevel* level = Level();
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  timer->Stop();
  CPRef<AI_Entity> mute = ai->AddEnemy("mute", 0.0f, 30.0f);
  ASSERT_TRUE(mute);
  EXPECT_FALSE(mute->model->physics->HasBody()) << "no body while the clock stands";
  timer->Start();
  const float seconds = SecondsUntilCarDamaged(*level, 10.0f, mute);
  EXPECT_TRUE(mute->model->physics->HasBody());
  EXPECT_GT(seconds, 0.0f) << "it ran to the car and struck; it stands at " << mute->model->position.x << ","
                           << mute->model->position.y;
}

TEST_F(EnemyLevelPlayTest, AGunnerStopsWithinItsRangeAndItsRoundsReachTheCarsScript) {
  CPLevel* level = Level();
  CPRef<AI_Entity> scav = ai->AddEnemy("scav", 0.0f, 45.0f);
  ASSERT_TRUE(scav);
  ASSERT_GT(45.0f, scav->fireRange) << "it starts out of range";
  float distance = 0.0f;
  const float seconds = SecondsUntilCarDamaged(*level, 15.0f, scav, &distance);
  ASSERT_GT(seconds, 0.0f) << "no round reached the car; the gunner is at " << scav->model->position.y;
  EXPECT_LT(distance, scav->fireRange);
  EXPECT_GT(distance, scav->keepAwayDistance) << "it fires from a distance";
  // It stands while it fires.
  const Vec3 before = scav->model->position;
  for (int frame = 0; frame < 30; ++frame) {
    Pass();
  }
  EXPECT_LT(Vec3Length(scav->model->position - before), 0.5f);
}

// The little tank and the cybe come at the car from ahead (where the camera
// looks: an enemy strikes only on frames its model is drawn), stop within
// their range, and the tank's rockets' blasts and the cybe's rounds reach the
// car's script.
TEST_F(EnemyLevelPlayTest, TheLittleTankAndTheCybeStopInRangeAndTheirShotsReachTheCar) {
  const struct {
    const char* kind;
    float y;
    float seconds;
  } cases[] = {{"tankjr", -50.0f, 20.0f}, {"cybe", -45.0f, 15.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CPLevel* level = Level();
    CPRef<AI_Entity> gunner = ai->AddEnemy(c.kind, 0.0f, c.y);
    ASSERT_TRUE(gunner);
    ASSERT_GT(-c.y, gunner->fireRange) << "it starts out of range";
    float distance = 0.0f;
    const float seconds = SecondsUntilCarDamaged(*level, c.seconds, gunner, &distance);
    ASSERT_GT(seconds, 0.0f) << "nothing it fired reached the car; it is at " << gunner->model->position.y
                             << " in state " << (gunner->currentState ? gunner->currentState->id : -1);
    EXPECT_LT(distance, gunner->fireRange);
    EXPECT_GT(distance, gunner->keepAwayDistance) << "it fires from a distance";
    gunner->remove = true;
    Pass();
    level->Stop();
    delete level;
    Heard("jeep");
  }
}

// The exploder runs at the parked car and blows itself up near it on its
// first blow: the level hears its death once, and it dies.
TEST_F(EnemyLevelPlayTest, TheExploderRunsAtTheCarAndBlowsUpNearIt) {
  CPLevel* level = Level();
  CPRef<AI_Entity> boomer = ai->AddEnemy("boomer", 0.0f, -25.0f);
  ASSERT_TRUE(boomer);
  Heard("levelscript");
  float distance = -1.0f;
  for (int frame = 0; frame < static_cast<int>(15.0f / kFrame) && distance < 0.0f; ++frame) {
    Pass();
    if (boomer->deathReported) {
      distance = Vec3Length(boomer->model->position - level->player->position);
    }
  }
  ASSERT_GE(distance, 0.0f) << "it never blew up; it is at " << boomer->model->position.x << ","
                            << boomer->model->position.y << " in state "
                            << (boomer->currentState ? boomer->currentState->id : -1);
  EXPECT_LT(distance, 8.0f) << "it blew up near the car";
  for (int frame = 0; frame < 30; ++frame) {
    Pass();
  }
  const std::vector<std::string> heard = Heard("levelscript");
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                          [](const std::string& line) { return line.rfind("enemy_death:boomer,", 0) == 0; }),
            1);
  EXPECT_TRUE(boomer->dead);
}

// The little tank cannot strike, so a car that rushes it inside its
// keep-away distance makes it back off, in short spells of evasion between
// its choices; once the car has backed out of that distance it comes on and
// opens fire again.
TEST_F(EnemyLevelPlayTest, TheLittleTankBacksAwayFromACarRushingItAndFiresAgainOutOfReach) {
  CPLevel* level = Level();
  // Ahead of the car (it faces -y), inside the fire range, outside keep-away.
  CPRef<AI_Entity> tank = ai->AddEnemy("tankjr", 0.0f, -24.0f);
  ASSERT_TRUE(tank);
  ASSERT_GT(24.0f, tank->keepAwayDistance);
  const auto state = [&tank]() { return tank->currentState ? tank->currentState->id : -1; };
  const auto distance = [&]() { return Vec3Length(tank->model->position - level->player->position); };
  // Runs frames until done() or the seconds are up; answers done().
  const auto runUntil = [&](float seconds, const auto& done) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) {
        return true;
      }
      Pass();
    }
    return done();
  };
  ASSERT_TRUE(runUntil(8.0f, [&]() { return state() == AI_STATE_FIRE; }))
      << "the tank never opened fire; state " << state() << ", " << distance() << " from the car";

  // The car rushes the tank and stops well inside its keep-away distance.
  // The tank answers with spells of evasion between its choices; by the end
  // of each its body is driven away from the car.
  int evasionSpells = 0;
  int spellsEndingAway = 0;
  bool movingAway = false;
  int lastState = state();
  const auto watchTank = [&]() {
    const int now = state();
    if (now == AI_STATE_EVASION) {
      const Vec3 fromCar = tank->model->position - level->player->position;
      movingAway = Vec3Dot(tank->model->physics->storedLinearVelocity, fromCar) > 0.0f;
    } else if (lastState == AI_STATE_EVASION) {
      ++evasionSpells;
      spellsEndingAway += movingAway ? 1 : 0;
    }
    lastState = now;
    return false;
  };
  level->player->SetCarParams(1.0f, 0.0f);
  runUntil(10.0f, [&]() { return watchTank() || distance() < 0.6f * tank->keepAwayDistance; });
  level->player->SetCarParams(0.0f, 0.0f);
  ASSERT_LT(distance(), 0.6f * tank->keepAwayDistance) << "the car never got near the tank";
  float nearest = distance();
  runUntil(3.0f, [&]() {
    nearest = std::min(nearest, distance());
    return watchTank();
  });
  EXPECT_GE(evasionSpells, 3) << "the tank hardly evaded";
  EXPECT_EQ(spellsEndingAway, evasionSpells) << "an evasion ended with the tank going at the car";
  EXPECT_GT(nearest, 2.0f) << "the car ran into the tank";

  // The car backs out of reach; the tank fires again from beyond keep-away.
  level->player->SetCarParams(-1.0f, 0.0f);
  runUntil(10.0f, [&]() { return distance() > tank->keepAwayDistance + 6.0f; });
  level->player->SetCarParams(0.0f, 0.0f);
  ASSERT_GT(distance(), tank->keepAwayDistance + 6.0f) << "the car could not back away";
  const bool firedAgain =
      runUntil(10.0f, [&]() { return state() == AI_STATE_FIRE && distance() > tank->keepAwayDistance; });
  EXPECT_TRUE(firedAgain) << "the tank did not fire again; state " << state() << ", " << distance()
                          << " from the car";
}

// A killed enemy plays its death through (about a second) and only then
// starts its four seconds of lying still.
TEST_F(EnemyLevelPlayTest, AKilledEnemysDeathAnimationEndsAndItsStillnessStartsThen) {
  Level();
  CPRef<AI_Entity> mute = ai->AddEnemy("mute", 0.0f, -20.0f);
  ASSERT_TRUE(mute);
  for (int frame = 0; frame < 60; ++frame) {
    Pass();
  }
  mute->model->Damage(mute->model->position, Vec3(0.0f, 1.0f, 0.0f), 1000.0f, true, false, false);
  for (int frame = 0; frame < 90; ++frame) {
    Pass();
  }
  EXPECT_TRUE(mute->dead);
  EXPECT_LT(mute->phaseTime, 1.0f) << "the stillness did not wait for the death animation's end";
}

TEST_F(EnemyLevelPlayTest, AnEnemyWithAWallBetweenItAndTheCarGoesRoundTheWall) {
  // The wall runs 14 units along x, 1.5 thick, across the way at y = 15.
  Level({Vec3(0.0f, 15.0f, 0.0f)});
  CPRef<AI_Entity> mute = ai->AddEnemy("mute", 0.5f, 30.0f);
  ASSERT_TRUE(mute);
  bool passed = false;
  bool inside = false;
  for (int frame = 0; frame < static_cast<int>(20.0f / kFrame) && !passed; ++frame) {
    Pass();
    const Vec3& p = mute->model->position;
    inside = inside || (std::fabs(p.x) < 7.0f && std::fabs(p.y - 15.0f) < 0.75f);
    passed = p.y < 12.0f;
  }
  EXPECT_TRUE(passed) << "it is still behind the wall at " << mute->model->position.x << ","
                      << mute->model->position.y;
  EXPECT_FALSE(inside) << "it went through the wall";
}

// A rock (the mission's heap of three boxes, about 4 units across) lies on
// a striker's way to the car, near the car or far from it, and a little or
// well off the line between them. The far car's pull outweighs the push
// round the rock, so one that is nearly in line may run up against it; it
// then wanders off a while and comes back round it. Either way it never
// gets into the rock and is past it in time.
TEST_F(EnemyLevelPlayTest, AStrikerGetsPastARockOnItsWayNearOrFarFromTheCar) {
  struct Case {
    float offset;  // across the line to the car
    float start;   // the striker's distance from the car
  };
  for (const Case& c : {Case{0.3f, 20.0f}, Case{0.3f, 60.0f}, Case{2.0f, 20.0f}, Case{2.0f, 60.0f}}) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << ", from " << c.start);
    const Vec3 rock(0.0f, c.start - 15.0f, 0.0f);
    CPLevel* level = Level({}, {rock});
    CPRef<AI_Entity> mute = ai->AddEnemy("mute", c.offset, c.start);
    ASSERT_TRUE(mute);
    float closest = 1e9f;
    bool passed = false;
    for (int frame = 0; frame < static_cast<int>(20.0f / kFrame) && !passed; ++frame) {
      Pass();
      const Vec3& p = mute->model->position;
      closest = std::min(closest, std::hypot(p.x - rock.x, p.y - rock.y));
      passed = p.y < rock.y - 4.0f;
    }
    EXPECT_TRUE(passed) << "still behind the rock at " << mute->model->position.x << "," << mute->model->position.y;
    EXPECT_GT(closest, 2.0f) << "it got into the rock";
    mute->remove = true;
    Pass();
    level->Stop();
    delete level;
  }
}

// The hits jolt the car; they do not throw it across the level (one blow
// once sent the parked car 50 units off, a few rounds 6).
TEST_F(EnemyLevelPlayTest, BlowsAndRoundsJoltTheParkedCarWithoutThrowingItAway) {
  struct Case {
    const char* kind;
    float y;
    int hits;
    float farthest;
  };
  for (const Case& c : {Case{"mute", 20.0f, 3, 2.0f}, Case{"scav", 30.0f, 6, 2.0f}}) {
    SCOPED_TRACE(c.kind);
    CPLevel* level = Level();
    CPRef<AI_Entity> enemy = ai->AddEnemy(c.kind, 0.0f, c.y);
    ASSERT_TRUE(enemy);
    int hits = c.hits;
    const float drift = FarthestCarDrift(*level, hits, 20.0f);
    EXPECT_LT(drift, c.farthest);
    ASSERT_GE(hits, c.hits) << "too few hits landed";
    EXPECT_GT(drift, 0.01f) << "the car felt nothing";
    enemy->remove = true;
    Pass();
    level->Stop();
    delete level;
    Heard("jeep");
  }
}

// The exploder runs at a parked car from any side and blows itself up
// against it, near enough for its blast to reach the car. (It used to circle
// the car, overshoot and run off the level.)
TEST_F(EnemyLevelPlayTest, TheExploderReachesAParkedCarFromEverySideAndItsBlastReachesTheCar) {
  for (const Vec3& start : {Vec3(0.0f, -20.0f, 0.0f), Vec3(0.0f, 20.0f, 0.0f), Vec3(20.0f, 0.0f, 0.0f),
                            Vec3(-20.0f, 0.0f, 0.0f), Vec3(6.0f, 5.0f, 0.0f)}) {
    SCOPED_TRACE(::testing::Message() << "from " << start.x << "," << start.y);
    CPLevel* level = Level();
    CPRef<AI_Entity> boomer = ai->AddEnemy("boomer", start.x, start.y);
    ASSERT_TRUE(boomer);
    const float seconds = SecondsUntilCarDamaged(*level, 10.0f, boomer);
    EXPECT_GT(seconds, 0.0f) << "no blast reached the car; the exploder is at " << boomer->model->position.x << ","
                             << boomer->model->position.y << " in state "
                             << (boomer->currentState ? boomer->currentState->id : -1);
    EXPECT_TRUE(boomer->deathReported) << "the blast was the exploder's own";
    boomer->remove = true;
    Pass();
    level->Stop();
    delete level;
    Heard("jeep");
  }
}

// Strikers that reach the parked car stand at it and strike; they do not
// lean on it. Twenty seconds of one striker, or of three from three sides,
// leave the car near where it was parked. (A pursuing striker's body was
// held at its running speed against the car and shoved it 33 units, over
// the level's edge.)
TEST_F(EnemyLevelPlayTest, StrikersAtTheParkedCarDoNotShoveItAlong) {
  const std::vector<Vec3> sides = {Vec3(0.0f, 15.0f, 0.0f), Vec3(15.0f, 0.0f, 0.0f), Vec3(-15.0f, -2.0f, 0.0f)};
  for (const size_t crowd : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(::testing::Message() << crowd << " strikers");
    CPLevel* level = Level();
    std::vector<CPRef<AI_Entity>> mutes;
    for (size_t i = 0; i < crowd; ++i) {
      mutes.push_back(ai->AddEnemy("mute", sides[i].x, sides[i].y));
      ASSERT_TRUE(mutes.back());
    }
    int hits = 1000;
    const float drift = FarthestCarDrift(*level, hits, 20.0f);
    EXPECT_GE(hits, 5) << "the strikers hardly struck";
    EXPECT_LT(drift, 2.5f) << "the car was pushed along";
    for (const CPRef<AI_Entity>& mute : mutes) {
      mute->remove = true;
    }
    Pass();
    level->Stop();
    delete level;
    Heard("jeep");
  }
}

}  // namespace

// The player's gun fires level at its own height unless the crosshair lies
// on a body (the shot then tilts to it). Every kind stands taller than the
// real car's muzzle, so a round fired level at one coming straight at the
// car hits it. (The gun once sat so high on the turret that level rounds
// passed over the scavenger, the little tank and the exploder.)
TEST_F(EnemyLevelPlayTest, ALevelRoundFromTheCarsMuzzleHitsEveryKind) {
  folder->WriteBytes("Data/Meshes/jeep.p3d", WriteMeshFile(level_models::MakeJeep()));
  for (const char* kind : {"mute", "scav", "tankjr", "cybe", "boomer"}) {
    SCOPED_TRACE(kind);
    CPLevel* level = Level();
    // The car settles on its wheels first.
    for (int frame = 0; frame < 60; ++frame) {
      Pass();
    }
    const Vec3 car = level->player->position;
    const Vec3 muzzle = car + Vec3(0.0f, -2.5f, level_models::kWeaponMount.z);
    CPRef<AI_Entity> enemy = ai->AddEnemy(kind, 0.0f, -16.0f);
    ASSERT_TRUE(enemy);
    Pass();
    const float life = enemy->life;
    weapons->FireByName("trasser11", muzzle, Vec3(0.0f, -1.0f, 0.0f), 5.0f, CPRef<CPGameObject>(level->player.Get()),
                        nullptr);
    for (int frame = 0; frame < 20; ++frame) {
      Pass();
    }
    EXPECT_LT(enemy->life, life) << "the round passed over it: muzzle at " << muzzle.z << " above the ground";
    enemy->remove = true;
    Pass();
    level->Stop();
    delete level;
    Heard("jeep");
  }
}
