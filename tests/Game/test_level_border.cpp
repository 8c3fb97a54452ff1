// The level's border: walls in the physics along the level's edges keep the
// car, driven at them flat out, and whatever is flung at them on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelLoadTestHelpers.h"
#include "Physics/PPhysicData.h"
#include "Platform/PhysicsWorld.h"

namespace {

constexpr float HALF_SIZE = 30.0f;

class LevelBorderTest : public LevelFixture {
 protected:
  // A 60 x 60 level with the car in its middle, turned by yaw (radians)
  // from facing -y.
  CPLevel* LoadSquare(float yaw) {
    // As StopLevel and DeleteLevel leave things for the next level.
    delete CPLevel::GetInstance();
    physics->ClearAll();
    IPMMObject::CollectGarbage();
    LevelFileData file = LevelOfSize(2.0f * HALF_SIZE, 2.0f * HALF_SIZE);
    file.objects.push_back({"player", {0, 0, 0, 0, 0, std::sin(yaw * 0.5f), std::cos(yaw * 0.5f), 0, 0, 0}});
    WriteLevel("square", file);
    return LoadLevel("square");
  }

  // Frames of 1/60 s of physics with the car driven as given.
  void Run(CPLevel& level, int frames, float throttle) {
    deltaTime = 1.0f / 60.0f;
    for (int i = 0; i < frames; ++i) {
      physics->SetCarDrive(CPRef<CPGameObject>(level.player.Get()), throttle, 0.0f);
      physics->Update();
    }
  }

  static bool Inside(const Vec3& at) { return std::fabs(at.x) < HALF_SIZE && std::fabs(at.y) < HALF_SIZE; }
};

TEST_F(LevelBorderTest, TheCarDrivenFlatOutAtAnyEdgeStaysOnTheGround) {
  const struct {
    float yaw;
    const char* what;
  } cases[] = {{0.0f, "south"}, {3.1415927f, "north"}, {1.5707964f, "east"}, {-1.5707964f, "west"},
               {0.7853982f, "into a corner"}};
  for (const auto& c : cases) {
    CPLevel* level = LoadSquare(c.yaw);
    ASSERT_TRUE(level->player && level->player->car) << c.what;
    Run(*level, 60, 0.0f);
    Run(*level, 8 * 60, 1.0f);
    const Vec3 at = level->player->position;
    EXPECT_TRUE(Inside(at)) << c.what << ": the car ended at " << at.x << ", " << at.y;
    EXPECT_GT(at.z, 0.5f) << c.what << ": still on the ground, not fallen off it";
    EXPECT_GT(Vec3Length(at), HALF_SIZE - 6.0f) << c.what << ": it did reach the edge";
  }
}

TEST_F(LevelBorderTest, ABodyFlungAtTheEdgeStaysInside) {
  CPLevel* level = LoadSquare(0.0f);
  const struct {
    Vec3 start;
    Vec3 velocity;
    const char* what;
  } cases[] = {{Vec3(20, 0, 1), Vec3(60, 0, 0), "east, fast"},
               {Vec3(0, -20, 1), Vec3(0, -40, 8), "south, bouncing"},
               {Vec3(-20, 20, 1), Vec3(-30, 30, 0), "into the north-west corner"}};
  for (const auto& c : cases) {
    CPRef<CPGameObject> crate = loader->LoadModel("crate.rdf", 20);
    ASSERT_TRUE(crate && crate->physics);
    crate->SetPosition(c.start);
    crate->UpdateTransform();
    crate->physics->AddToPhysics();
    physics->AddMovingObject(crate);
    physics->GetWorld()->SetLinearVelocity(crate->physics->rigidBody, c.velocity);
    Run(*level, 4 * 60, 0.0f);
    EXPECT_TRUE(Inside(crate->position)) << c.what << ": the crate ended at " << crate->position.x << ", "
                                         << crate->position.y;
    EXPECT_GT(crate->position.z, -1.0f) << c.what << ": it did not fall";
    physics->DeactivateObject(crate);
    crate->physics->RemoveFromPhysics();
  }
}

}  // namespace
