// Debris at rest: once the simulator has put a piece to sleep it leaves the
// step's work, yet whatever could move it before still does, at once: an
// awake body running into it, an animated body, a push or a move by hand.
// Rays still find it, other pieces of debris still pass through it, and the
// player's car still reports hitting it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestHelpers.h"

namespace {

// The fixture builds its own physics task over a 10-cell demo terrain rather than using the
// task-test base.
class RestingDebrisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame time is cleared before the task is built, so nothing is simulated until Frames
    // sets it.
    deltaTime = 0.0f;
    physics = new CPPhysics();
    physics->AddTerrainMesh(MakeDemoTerrain(10, 10.0f, false));
    physics->Init();
  }
  void TearDown() override {
    // Each body is deactivated and handed back while the world still exists. The task is released
    // only after that.
    for (const CPRef<CPGameObject>& object : objects) {
      physics->DeactivateObject(object);
      object->physics->RemoveFromPhysics();
    }
    objects.clear();
    physics = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }

  // The particle flag is set before AddToPhysics because setup reads it. The list keeps each
  // object alive and is what TearDown walks.
  CPRef<CPGameObject> Add(CPRef<CPGameObject> object, bool particle) {
    object->physics->particle = particle;
    physics->AddMovingObject(object);
    object->physics->AddToPhysics();
    objects.push_back(object);
    return object;
  }
  // Each chunk is a 0.3 cube of mass 0.5 marked as a particle. Its name takes the current list
  // size as a number.
  CPRef<CPGameObject> Chunk(const Vec3& at) {
    return Add(MakeDemoBox(("chunk" + std::to_string(objects.size())).c_str(), at, Vec3(0.3f, 0.3f, 0.3f), 0.5f),
               true);
  }
  void Frames(int count) {
    deltaTime = 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) {
      physics->Update();
    }
  }
  PhysicsWorldStats Stats() const { return physics->GetWorld()->GetStats(); }
  PhysicsHandle Body(const CPRef<CPGameObject>& object) const { return object->physics->rigidBody; }

  CPRef<CPPhysics> physics;
  std::vector<CPRef<CPGameObject>> objects;
};

TEST_F(RestingDebrisTest, SettledDebrisRestsWhereItLayAndCostsTheStepNothing) {
  const CPRef<CPGameObject> a = Chunk(Vec3(0.0f, 0.0f, 2.0f));
  const CPRef<CPGameObject> b = Chunk(Vec3(3.0f, 0.0f, 2.0f));
  const CPRef<CPGameObject> crate = Add(MakeDemoBox("crate", Vec3(-5.0f, 0.0f, 1.0f), Vec3(1, 1, 1), 1.0f), false);
  Frames(300);
  EXPECT_EQ(Stats().restingBodies, 2) << "only debris rests; the crate sleeps as bodies do";
  EXPECT_EQ(Stats().awakeBodies, 0);
  // The chunk is 0.3 high, so its centre rests 0.15 above the ground.
  EXPECT_NEAR(a->position.z, 0.15f, 0.03f) << "a chunk 0.3 high lies on the ground";
  const Vec3 rest = a->position;
  a->transformChanged = false;
  Frames(60);
  EXPECT_EQ(a->position, rest);
  EXPECT_FALSE(a->transformChanged);
  EXPECT_TRUE(physics->GetWorld()->IsActive(Body(a))) << "resting is not leaving the simulation";
  // The count of 2 is the terrain and the crate.
  EXPECT_EQ(Stats().steppedObjects, 2) << "the step goes over the terrain and the crate, not the resting debris";
}

TEST_F(RestingDebrisTest, PushesAndMovesByHandWakeRestingDebris) {
  const CPRef<CPGameObject> pushed = Chunk(Vec3(0.0f, 0.0f, 1.0f));
  const CPRef<CPGameObject> thrown = Chunk(Vec3(5.0f, 0.0f, 1.0f));
  const CPRef<CPGameObject> lifted = Chunk(Vec3(-5.0f, 0.0f, 1.0f));
  Frames(300);
  ASSERT_EQ(Stats().restingBodies, 3);
  PhysicsWorld* world = physics->GetWorld();
  world->ApplyImpulse(Body(pushed), Vec3(0.0f, 2.0f, 2.0f), pushed->position);
  world->SetLinearVelocity(Body(thrown), Vec3(0.0f, 0.0f, 8.0f));
  world->SetPose(Body(lifted), Vec3(-5.0f, 0.0f, 10.0f), Quat());
  // Each of the three calls wakes its chunk at once, before any step runs.
  EXPECT_EQ(Stats().restingBodies, 0);
  Frames(10);
  EXPECT_GT(pushed->position.y, 0.2f);
  EXPECT_GT(thrown->position.z, 1.0f);
  EXPECT_LT(lifted->position.z, 9.5f) << "put in the air, it falls";
  // 400 frames is more than enough for all three to land and fall asleep.
  Frames(400);
  EXPECT_EQ(Stats().restingBodies, 3) << "and they come to rest again";
  EXPECT_NEAR(lifted->position.z, 0.15f, 0.03f);
}

// A crate slid into a chunk at rest: the chunk is shoved along as an awake
// one is, and the crate is not stopped as if by a wall.
TEST_F(RestingDebrisTest, AnAwakeBodyRunningIntoRestingDebrisShovesItAsIfItWereAwake) {
  // One chunk and one 4-unit crate are built per run. After 30 frames the chunk is still awake,
  // after 300 it is resting, and otherwise the two runs are the same, so their results can be
  // compared.
  auto run = [this](bool letRest) {
    const CPRef<CPGameObject> chunk = Chunk(Vec3(0.0f, 0.0f, 0.2f));
    const CPRef<CPGameObject> crate =
        Add(MakeDemoBox(("crate" + std::to_string(objects.size())).c_str(), Vec3(-2.0f, 0.0f, 0.6f), Vec3(1, 1, 1),
                        4.0f),
            false);
    Frames(letRest ? 300 : 30);
    EXPECT_EQ(Stats().restingBodies, letRest ? 1 : 0);
    physics->GetWorld()->SetLinearVelocity(Body(crate), Vec3(12.0f, 0.0f, 0.0f));
    Frames(20);
    // The chunk's x, the crate's x and the crate's x speed are packed into one Vec3 for the
    // comparisons below.
    const Vec3 result(chunk->position.x, crate->position.x, physics->GetWorld()->GetLinearVelocity(Body(crate)).x);
    for (const CPRef<CPGameObject>& object : {chunk, crate}) {
      physics->DeactivateObject(object);
      object->physics->RemoveFromPhysics();
    }
    objects.clear();
    // Six more frames let the 4-update countdown free both parked bodies before the next run.
    Frames(6);
    return result;
  };
  const Vec3 awake = run(false);
  const Vec3 resting = run(true);
  EXPECT_GT(awake.x, 0.5f) << "the chunk was shoved";
  EXPECT_NEAR(resting.x, awake.x, 0.5f) << "chunk's travel";
  EXPECT_NEAR(resting.y, awake.y, 0.2f) << "crate's travel";
  EXPECT_NEAR(resting.z, awake.z, 1.0f) << "crate's speed after the blow";
}

TEST_F(RestingDebrisTest, AnAnimatedBodyMovedIntoRestingDebrisPushesIt) {
  const CPRef<CPGameObject> chunk = Chunk(Vec3(0.0f, 0.0f, 0.5f));
  // A mass of −1 makes the wall an animated body.
  const CPRef<CPGameObject> wall = MakeDemoBox("wall", Vec3(-3.0f, 0.0f, 0.5f), Vec3(0.5f, 4.0f, 1.0f), -1.0f);
  physics->AddObject(wall, false);
  Frames(300);
  ASSERT_EQ(Stats().restingBodies, 1);
  // Sixty moves of 0.1 carry the wall from −3 to 3, past the chunk at 0.
  for (int i = 1; i <= 60; ++i) {
    wall->physics->SetBodyPosition(Vec3(-3.0f + 0.1f * static_cast<float>(i), 0.0f, 0.5f));
    Frames(1);
  }
  EXPECT_GT(chunk->position.x, 2.5f) << "swept along by the wall";
  // The wall is not in the list, so it is removed here rather than in TearDown.
  physics->RemoveObject(wall->physics);
}

TEST_F(RestingDebrisTest, RaysFindRestingDebrisAndOtherDebrisStillPassesThroughIt) {
  const CPRef<CPGameObject> chunk = Chunk(Vec3(0.0f, 0.0f, 0.5f));
  Frames(300);
  ASSERT_EQ(Stats().restingBodies, 1);
  Vec3 hit;
  Vec3 normal;
  ASSERT_TRUE(physics->GetWorld()->RayTest(Vec3(0.0f, 0.0f, 5.0f), Vec3(0.0f, 0.0f, -1.0f), hit, normal));
  // The chunk's top is at 0.3, so the ray stops there rather than at the ground at 0.
  EXPECT_NEAR(hit.z, 0.3f, 0.03f) << "the ray stops on top of the chunk, not on the ground";

  // The new chunk falls from 3 straight onto the resting one.
  const CPRef<CPGameObject> falling = Chunk(Vec3(0.0f, 0.0f, 3.0f));
  Frames(40);
  EXPECT_EQ(Stats().restingBodies, 1) << "debris falling into resting debris leaves it at rest";
  Frames(80);
  EXPECT_NEAR(falling->position.z, 0.15f, 0.03f) << "debris falls through debris onto the ground";
  EXPECT_NEAR(chunk->position.z, 0.15f, 0.03f);
}

// A line sensor reaching down onto a resting chunk from well above it sees
// the chunk, and leaves it at rest.
TEST_F(RestingDebrisTest, LineSensorsSeeRestingDebris) {
  const CPRef<CPGameObject> chunk = Chunk(Vec3(0.0f, 0.0f, 0.5f));
  Frames(300);
  ASSERT_EQ(Stats().restingBodies, 1);
  PhysicsWorld* world = physics->GetWorld();
  PhysicsShapeDesc shape;
  shape.extents = Vec3(0.2f, 0.2f, 0.2f);
  // The probe is a bare animated body that belongs to no object, which is why it is freed by hand
  // at the end.
  const PhysicsHandle probe = world->CreateBody(PhysicsBodyKind::Animated, {shape});
  world->SetPose(probe, Vec3(0.0f, 0.0f, 3.0f), Quat());
  // The line runs 3 units straight down from the probe, from z = 3 to the ground.
  const PhysicsHandle sensor = world->AddLineSensor(probe, Vec3(), Vec3(0.0f, 0.0f, -3.0f));
  // The world is stepped directly, bypassing the task's frame timing.
  world->Step();
  const PhysicsSensorState seen = world->GetSensorState(sensor);
  EXPECT_NEAR(seen.depth, 0.3f, 0.03f) << "the line stops on top of the chunk, 0.3 above the ground";
  EXPECT_NEAR(seen.point.z, 0.3f, 0.03f);
  EXPECT_EQ(Stats().restingBodies, 1);
  world->FreeBody(probe);
}

// What the game does to a resting chunk by hand: refreshing its bounds leaves
// it at rest and still found by rays and by bodies that come near; a new mass
// wakes it; freed at rest, it is gone for rays.
TEST_F(RestingDebrisTest, RestingDebrisTakesChangesByHand) {
  PhysicsWorld* world = physics->GetWorld();
  const CPRef<CPGameObject> refreshed = Chunk(Vec3(0.0f, 0.0f, 0.5f));
  const CPRef<CPGameObject> weighed = Chunk(Vec3(3.0f, 0.0f, 0.5f));
  const CPRef<CPGameObject> freed = Chunk(Vec3(-3.0f, 0.0f, 0.5f));
  Frames(300);
  ASSERT_EQ(Stats().restingBodies, 3);
  // Only hits above 0.2 count, to tell a chunk's top at 0.3 from the ground at 0.
  const auto rayHitsAt = [world](float x) {
    Vec3 hit;
    Vec3 normal;
    return world->RayTest(Vec3(x, 0.0f, 5.0f), Vec3(x, 0.0f, -1.0f), hit, normal) && hit.z > 0.2f;
  };

  world->UpdateBounds(Body(refreshed));
  world->SetMass(Body(weighed), 2.0f);
  world->FreeBody(Body(freed));
  // The description forgets its handle so that TearDown does not touch a body that has already
  // been freed.
  freed->physics->ForgetBodies();
  EXPECT_EQ(Stats().restingBodies, 1) << "only the refreshed chunk still rests";
  EXPECT_TRUE(rayHitsAt(0.0f));
  EXPECT_TRUE(rayHitsAt(3.0f));
  EXPECT_FALSE(rayHitsAt(-3.0f)) << "a freed chunk is not found";
  EXPECT_EQ(world->GetMass(Body(weighed)), 2.0f);

  // The crate drops onto the refreshed chunk at x = 0.
  const CPRef<CPGameObject> crate = Add(MakeDemoBox("crate", Vec3(0.0f, 0.0f, 3.0f), Vec3(1, 1, 1), 4.0f), false);
  Frames(40);
  EXPECT_EQ(Stats().restingBodies, 0) << "a crate dropped onto the refreshed chunk wakes it";
  Frames(400);
  // The two that rest again are the refreshed and the reweighed chunk. The freed one is gone.
  EXPECT_EQ(Stats().restingBodies, 2) << "and both come to rest again";
  EXPECT_NEAR(weighed->position.z, 0.15f, 0.03f);
}

TEST_F(RestingDebrisTest, ThePlayersCarStillHitsRestingDebris) {
  CPRef<DamageRecorder> chunk(new DamageRecorder("chunk"));
  // The demo box's setup is copied into a DamageRecorder, so the chunk both rests as debris and
  // records the blows it takes.
  chunk->CopyFrom(MakeDemoBox("chunk", Vec3(0.0f, 0.0f, 0.2f), Vec3(0.3f, 0.3f, 0.3f), 0.5f));
  Add(CPRef<CPGameObject>(chunk.Get()), true);
  const CPRef<CPGameObject> car = Add(MakeDemoBox("car", Vec3(-2.0f, 0.0f, 0.6f), Vec3(1, 1, 1), 4.0f), false);
  // The crate is registered as the player, so its contacts deal damage.
  physics->SetPlayer(car.Get());
  Frames(300);
  ASSERT_EQ(Stats().restingBodies, 1);
  physics->GetWorld()->SetLinearVelocity(Body(car), Vec3(12.0f, 0.0f, 0.0f));
  Frames(20);
  ASSERT_FALSE(chunk->calls.empty()) << "the blow reached the chunk";
  // 12 lies in the ram range from just above 5 to 15, which deals a fixed 6.
  EXPECT_FLOAT_EQ(chunk->calls.front().amount, 6.0f) << "a ramming blow at speed 12";
  physics->SetPlayer(nullptr);
}

}  // namespace
