// Obstacle avoidance: what is avoided, which way the push goes and how
// strong it is.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "AI/SteeringMath.h"
#include "EnemyFixture.h"

namespace {

// Each runner stands at the origin with a crate one unit above the ground. Per the fixture's own
// note, its push is 4 + 1 = 5 long, which is the strength each non-zero case is scaled by.
class ObstacleAvoidanceTest : public EnemyFixture {
 protected:
  // An enemy at the origin running at its full speed of 4 (a search range
  // of 12); its box's largest half size is 1, so the push is 4 + 1 long.
  CPRef<AI_Entity> MakeRunner() {
    CPRef<AI_Entity> enemy = MakeEnemy(MakeMeleeKind(), 0.0f, 0.0f);
    enemy->vehicle->SetSpeed(4.0f);
    return enemy;
  }
};

TEST_F(ObstacleAvoidanceTest, WhatIsAvoidedAndWhichWay) {
  const float strength = 5.0f;
  struct Case {
    const char* what;
    std::function<void(ObstacleAvoidanceTest&)> arrange;
    Vec3 expected;  // direction; zero: nothing avoided
  };
  // This is the direction expected for a crate at (4, 6), off the line to the car. It is the unit
  // offset from crate to enemy, (-4, -6)/7.211 = (-0.555, -0.832), plus the face direction (0, -1,
  // 0). The sum is (-0.555, -1.832), which is then flattened so the push has no height.
  const Vec3 bent = FlattenDirection(Vec3Normalize(Vec3(-4, -6, 0)) + Vec3(0, -1, 0));
  const Case cases[] = {
      {"nothing near but the ground and the own model", [](ObstacleAvoidanceTest&) {}, kZeroVector},
      {"a crate on the line to the car: aside, off the line",
       [](ObstacleAvoidanceTest& t) { t.world.AddBox("crate", Vec3(0.5f, 5, 1), Vec3(1, 1, 1)); }, Vec3(-1, 0, 0)},
      {"a crate off the line: away, bent by the face hit",
       [](ObstacleAvoidanceTest& t) { t.world.AddBox("crate", Vec3(4, 6, 1), Vec3(1, 1, 1)); }, bent},
      {"a crate that is not collidable",
       [](ObstacleAvoidanceTest& t) { t.world.AddBox("crate", Vec3(0.5f, 5, 1), Vec3(1, 1, 1))->collidable = false; },
       kZeroVector},
      {"a crate named land", [](ObstacleAvoidanceTest& t) { t.world.AddBox("land", Vec3(0.5f, 5, 1), Vec3(1, 1, 1)); },
       kZeroVector},
      {"the car itself in the way", [](ObstacleAvoidanceTest& t) { t.PlaceCar(Vec3(0.5f, 5, 1)); }, kZeroVector},
      {"a crate beyond the range", [](ObstacleAvoidanceTest& t) { t.world.AddBox("crate", Vec3(0.5f, 14, 1), Vec3(1, 1, 1)); },
       kZeroVector},
      {"the nearer of two crates wins",
       [](ObstacleAvoidanceTest& t) {
         t.world.AddBox("far", Vec3(-0.5f, 9, 1), Vec3(1, 1, 1));
         t.world.AddBox("near", Vec3(0.5f, 4, 1), Vec3(1, 1, 1));
       },
       Vec3(-1, 0, 0)},
  };
  for (const Case& c : cases) {
    // Only the first box, the ground, is kept. Each case therefore starts from the same empty
    // scene, whatever the last case added.
    world.boxes.resize(1);  // the ground stays
    // The car is placed at y 20, outside the search range of 12, so it matters only where a case
    // moves it. The "car itself" case moves it to y 5.
    PlaceCar(Vec3(0, 20, 1));
    c.arrange(*this);
    CPRef<AI_Entity> enemy = MakeRunner();
    // The enemy's own model is passed in, so it does not count as an obstacle; the first case
    // expects no push with only it and the ground near.
    const Vec3 force = enemy->AvoidObstacles(3.0f, enemy->height, enemy->model.Get());
    if (c.expected == kZeroVector) {
      EXPECT_EQ(force, kZeroVector) << c.what;
    } else {
      // The expected unit direction times the strength 5 is compared as one vector distance, so a
      // wrong length and a wrong direction both fail the same check.
      EXPECT_NEAR(Vec3Length(force - c.expected * strength), 0.0f, 1e-4f)
          << c.what << ": " << force.x << ", " << force.y << ", " << force.z;
      EXPECT_EQ(force.z, 0.0f) << c.what;
    }
    // The enemy is flagged and the enemy list is emptied, so no case's enemy stays in the world
    // for the next case's run.
    enemy->remove = true;
    world.enemyObjects.clear();
  }
}

// At speed 0 even a crate only 2 away, right on the path, is expected to give no push at all.
TEST_F(ObstacleAvoidanceTest, AStoppedEnemyAvoidsNothing) {
  world.AddBox("crate", Vec3(0.5f, 2, 1), Vec3(1, 1, 1));
  CPRef<AI_Entity> enemy = MakeEnemy(MakeMeleeKind(), 0.0f, 0.0f);
  enemy->vehicle->SetSpeed(0.0f);
  EXPECT_EQ(enemy->AvoidObstacles(3.0f, enemy->height, enemy->model.Get()), kZeroVector);
}

}  // namespace
