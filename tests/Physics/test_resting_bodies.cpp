// Bodies that have come to rest: the simulator leaves them be and their
// objects are not written again, yet a push wakes them and they move, a
// body put elsewhere by hand is found there, and an object moved by the game
// while its body rests is put back on its body.
#include <gtest/gtest.h>

#include "PhysicsTestHelpers.h"

namespace {

class RestingBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    physics = new CPPhysics();
    physics->AddTerrainMesh(MakeDemoTerrain(10, 10.0f, false));
    physics->Init();
    box = MakeDemoBox("crate", Vec3(0.0f, 0.0f, 1.0f), Vec3(1.0f, 1.0f, 1.0f), 1.0f);
    physics->AddMovingObject(box);
    box->physics->AddToPhysics();
  }
  void TearDown() override {
    physics->DeactivateObject(box);
    box->physics->RemoveFromPhysics();
    box = nullptr;
    physics = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }
  void Frames(int count) {
    deltaTime = 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) {
      physics->Update();
    }
  }

  CPRef<CPPhysics> physics;
  CPRef<CPGameObject> box;
};

TEST_F(RestingBodiesTest, ARestingBodyIsNotWrittenAgainUntilAPushWakesIt) {
  Frames(300);  // five seconds: settled and asleep
  const Vec3 rest = box->position;
  box->transformChanged = false;
  Frames(5);
  EXPECT_FALSE(box->transformChanged) << "nothing was written for a body at rest";
  EXPECT_EQ(box->position, rest);

  box->physics->ApplyImpulse(Vec3(0.0f, 4.0f, 6.0f), box->position);
  Frames(10);
  EXPECT_TRUE(box->transformChanged);
  EXPECT_GT(box->position.y, rest.y + 0.1f) << "the push woke it";
}

TEST_F(RestingBodiesTest, ABodyPutElsewhereAtRestIsFoundThereAndTheGameCannotMoveItsObjectAway) {
  Frames(300);
  PhysicsWorld* world = physics->GetWorld();
  // Moved by hand: the simulator's bounds follow, so a ray finds it there.
  world->SetPose(box->physics->rigidBody, Vec3(20.0f, 0.0f, 1.0f), Quat(0, 0, 0, 1));
  Vec3 hit;
  Vec3 normal;
  EXPECT_TRUE(world->RayTest(Vec3(20.0f, 0.0f, 5.0f), Vec3(20.0f, 0.0f, 0.0f), hit, normal));
  Frames(300);
  EXPECT_NEAR(box->position.x, 20.0f, 0.01f);
  // The object moved by the game while its body rests goes back onto it.
  box->SetPosition(Vec3(-30.0f, 0.0f, 1.0f));
  box->UpdateTransform();
  Frames(1);
  EXPECT_NEAR(box->position.x, 20.0f, 0.01f);
}

}  // namespace
