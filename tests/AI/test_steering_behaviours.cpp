// The enemies' steering: wander's random walk, pursuit's prediction table,
// evasion, and the forces at the quarry's own spot.
#include <gtest/gtest.h>

#include <cmath>

#include "AI/SimpleVehicle.h"
#include "AI/SteeringMath.h"
#include "EnemyFixture.h"

namespace {

// A vehicle at position facing forward, moving at speed.
CPRef<SimpleVehicle> MakeVehicle(const Vec3& position, const Vec3& forward, float speed) {
  // The maximum speed is set equal to the speed because GetSpeed reports the maximum for any
  // non-zero stored speed. With speed 0 the vehicle stays stopped.
  CPRef<SimpleVehicle> vehicle(new SimpleVehicle());
  vehicle->SetPosition(position);
  vehicle->AlignToForward(forward);
  vehicle->SetMaxSpeed(speed);
  vehicle->SetSpeed(speed);
  return vehicle;
}

using SteeringBehaviourTest = EnemyFixture;

// Frees the vehicles a plain test made when it ends.
struct CollectOnExit {
  ~CollectOnExit() { IPMMObject::CollectGarbage(); }
};

// The step sizes run from 0 up to 10 seconds. Whatever the step, the wander offsets must stay
// within [-1, 1] and the force must stay flat. ASSERT stops at the first breach, so a drift is
// reported at the step it appears.
TEST_F(SteeringBehaviourTest, WanderStaysWithinItsBoundsForAnyStep) {
  CPRef<AI_Entity> enemy = MakeEnemy(MakeMeleeKind(), 0.0f, 0.0f);
  for (const float dt : {0.0f, 0.016f, 0.5f, 10.0f}) {
    for (int step = 0; step < 200; ++step) {
      enemy->Wander(dt);
      ASSERT_LE(std::fabs(enemy->vehicle->wanderSide), 1.0f) << "dt " << dt;
      ASSERT_LE(std::fabs(enemy->vehicle->wanderUp), 1.0f) << "dt " << dt;
      ASSERT_EQ(enemy->vehicle->steeringForce.z, 0.0f) << "the force is flattened";
    }
  }
}

// Each cell pairs where the quarry lies (ahead, aside, behind) with how it is heading. The
// expected time is min(0.8·factor, 1): ahead and same heading gives 3.2, which is cut to 1, while
// aside and crossing gives 0.64.
TEST(PursueForceTest, TheNineFactorCellsWithAPredictionCapOfOne) {
  CollectOnExit collect;
  // The pursuer at the origin facing +y at speed 10; the quarry 8 away at
  // speed 1. time = 8 / 10 x factor, at most 1.
  struct Case {
    const char* what;
    Vec3 quarryAt;
    Vec3 quarryForward;
    float factor;
  };
  const Case cases[] = {
      {"ahead, same heading", Vec3(0, 8, 0), Vec3(0, 1, 0), 4.0f},
      {"ahead, crossing", Vec3(0, 8, 0), Vec3(1, 0, 0), 1.8f},
      {"ahead, opposite", Vec3(0, 8, 0), Vec3(0, -1, 0), 0.85f},
      {"aside, same heading", Vec3(8, 0, 0), Vec3(0, 1, 0), 1.0f},
      {"aside, crossing", Vec3(8, 0, 0), Vec3(1, 0, 0), 0.8f},
      {"aside, opposite", Vec3(8, 0, 0), Vec3(0, -1, 0), 4.0f},
      {"behind, same heading", Vec3(0, -8, 0), Vec3(0, 1, 0), 0.5f},
      {"behind, crossing", Vec3(0, -8, 0), Vec3(1, 0, 0), 2.0f},
      {"behind, opposite", Vec3(0, -8, 0), Vec3(0, -1, 0), 2.0f},
  };
  const CPRef<SimpleVehicle> pursuerRef = MakeVehicle(Vec3(0, 0, 0), Vec3(0, 1, 0), 10.0f);
  const SimpleVehicle& pursuer = *pursuerRef;
  for (const Case& c : cases) {
    const CPRef<SimpleVehicle> quarryRef = MakeVehicle(c.quarryAt, c.quarryForward, 1.0f);
    const SimpleVehicle& quarry = *quarryRef;
    // 0.8 is the distance 8 divided by the pursuer's speed 10, before the cell's factor is
    // applied.
    const float time = std::min(0.8f * c.factor, 1.0f);
    const Vec3 expected = pursuer.SeekForce(quarry.PredictPosition(time));
    const Vec3 force = pursuer.PursueForce(quarry, 1.0f);
    EXPECT_NEAR(Vec3Length(force - expected), 0.0f, 1e-4f) << c.what;
    // A cap of 0 allows no prediction time, so pursuing must equal seeking the quarry's present
    // position.
    const Vec3 present = pursuer.PursueForce(quarry, 0.0f);
    EXPECT_NEAR(Vec3Length(present - pursuer.SeekForce(c.quarryAt)), 0.0f, 1e-4f)
        << c.what << ": cap 0 seeks the present position";
  }
}

// With a stopped pursuer, the prediction time is taken as the whole cap of 1. The quarry at (0, 8)
// moving +x at speed 2 is predicted at (2, 8, 0), and the expected force is exactly that offset
// from the origin.
TEST(PursueForceTest, AStoppedPursuerPredictsTheWholeCap) {
  CollectOnExit collect;
  const CPRef<SimpleVehicle> pursuer = MakeVehicle(Vec3(0, 0, 0), Vec3(0, 1, 0), 0.0f);
  const CPRef<SimpleVehicle> quarry = MakeVehicle(Vec3(0, 8, 0), Vec3(1, 0, 0), 2.0f);
  EXPECT_EQ(pursuer->PursueForce(*quarry, 1.0f), Vec3(2, 8, 0));
}

// The car is placed still, so evasion has nothing to predict. The force is expected to point
// straight away along -y with no sideways part.
TEST_F(SteeringBehaviourTest, EvasionFromAStoppedTargetFleesItsPresentPosition) {
  PlaceCar(Vec3(0, 4, 1), 0.0f);
  CPRef<AI_Entity> enemy = MakeEnemy(MakeMeleeKind(), 0.0f, 0.0f);
  const Vec3 expected = enemy->vehicle->FleeForce(Vec3(0, 4, 1));
  enemy->Evade(0.1f);
  const Vec3 applied = enemy->vehicle->steeringForce;
  EXPECT_LT(applied.y, 0.0f) << "away from the car";
  EXPECT_NEAR(applied.x, 0.0f, 1e-5f);
  EXPECT_LT(expected.y, 0.0f);
}

// The quarry stands exactly on the enemy. Both caps must give a zero, finite force, and evading
// must leave the position finite, not NaN.
TEST_F(SteeringBehaviourTest, AQuarryOnTheEnemysOwnSpotGivesNoForce) {
  CPRef<AI_Entity> enemy = MakeEnemy(MakeMeleeKind(), 0.0f, 0.0f);
  PlaceCar(enemy->vehicle->GetPosition(), 0.0f);
  const SimpleVehicle& target = *task->GetTarget();
  for (const float cap : {0.0f, 1.0f}) {
    const Vec3 force = enemy->vehicle->PursueForce(target, cap);
    EXPECT_TRUE(std::isfinite(force.x) && std::isfinite(force.y)) << "cap " << cap;
    EXPECT_EQ(force, kZeroVector) << "cap " << cap;
  }
  enemy->Evade(0.1f);
  const Vec3 after = enemy->vehicle->GetPosition();
  EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y)) << "evasion stays defined";
}

// The parallel component is the projection onto the unit axis: (3, 4, 5) onto +y gives (0, 4, 0).
// For (0.6, -0.8) against (0, -1), the cosine is 0.8, so the angle is acos(0.8) = 0.6435, and its
// sign follows the side.
TEST(SteeringMathTest, ParallelComponentAndTheSignedFacingAngle) {
  EXPECT_EQ(ParallelComponent(Vec3(3, 4, 5), Vec3(0, 1, 0)), Vec3(0, 4, 0));
  EXPECT_NEAR(SignedAngleAboutZ(Vec3(0, -1, 0), Vec3(0.6f, -0.8f, 0)), 0.6435011f, 1e-5f) << "turning +x toward +y";
  EXPECT_NEAR(SignedAngleAboutZ(Vec3(0, -1, 0), Vec3(-0.6f, -0.8f, 0)), -0.6435011f, 1e-5f);
  EXPECT_EQ(SignedAngleAboutZ(Vec3(0, -1, 0), Vec3(1, 0, 0)), 0.0f) << "a cosine below 0.0001 counts as angle 0";
  EXPECT_EQ(FlattenDirection(Vec3(0, 0, 3)), Vec3(0, 0, 0)) << "flattening straight up gives nothing";
}

}  // namespace
