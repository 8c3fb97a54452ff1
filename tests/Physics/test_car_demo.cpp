// The demo scene run as the game would run it, frame by frame at 60 frames a
// second: the car drops onto the terrain, settles, drives, pushes a box,
// turns and climbs the ramp; nothing falls through the terrain.
#include <cmath>

#include "PhysicsTestHelpers.h"

namespace {

// The body rides where its springs carry it: the sensors reach 1.3 below the
// body's origin, less the depth the weight presses them in.
const float RIDE_HEIGHT = 1.3f - DEMO_CAR_MASS * 25.8f / 1200.0f;

class CarDemoTest : public PhysicsTaskTest {
 protected:
  void SetUp() override {
    PhysicsTaskTest::SetUp();
    CPCar::SetParticleSink([this](const CarParticle& particle) {
      (particle.type == "trace" ? traces : dust) += 1;
    });
  }

  void TearDown() override {
    scene = PhysicsDemoScene();
    PhysicsTaskTest::TearDown();
  }

  CPCar* Car() const { return static_cast<CPCar*>(scene.car->car.Get()); }

  // Runs frames and checks after each that nothing is below the ground.
  void Run(int frames, float throttle, float steering) {
    for (int i = 0; i < frames; ++i) {
      scene.Frame(*physics, 1.0f / 60.0f, throttle, steering);
      const Vec3& car = scene.car->position;
      lowestCarClearance = std::min(lowestCarClearance, car.z - DemoTerrainHeight(car.x, car.y, true));
      for (const CPRef<CPGameObject>& box : scene.boxes) {
        lowestBox = std::min(lowestBox, box->position.z);
      }
    }
  }

  PhysicsDemoScene scene;
  int traces = 0;
  int dust = 0;
  float lowestCarClearance = 1000.0f;
  float lowestBox = 1000.0f;
};

TEST_F(CarDemoTest, CarSettlesDrivesAndPushesABox) {
  scene.Build(*physics);
  ASSERT_TRUE(scene.car->car) << "the demo car has its four wheels";

  Run(120, 0.0f, 0.0f);
  for (int i = 0; i < CPCar::WHEEL_COUNT; ++i) {
    EXPECT_FALSE(Car()->airborne[i]) << "wheel " << i << " settled on the ground";
  }
  EXPECT_NEAR(scene.car->position.z, RIDE_HEIGHT, 0.02f) << "riding on its springs";
  EXPECT_EQ(traces, 0);

  // Straight ahead into the row of boxes at y = -8.
  const Vec3 middleBoxStart = scene.boxes[2]->position;
  Run(600, 1.0f, 0.0f);
  EXPECT_LT(scene.car->position.y, -6.0f) << "the car drove along -y";
  EXPECT_LT(scene.boxes[2]->position.y, middleBoxStart.y - 0.5f) << "and pushed the box in its way";
  EXPECT_GT(traces, 100) << "leaving tracks";
  EXPECT_GT(dust, 10) << "and dust";

  EXPECT_GT(lowestCarClearance, 0.8f) << "the car never sank into the terrain";
  EXPECT_GT(lowestBox, 0.3f) << "no box fell through the terrain";
}

TEST_F(CarDemoTest, CarTurnsOnOpenGround) {
  scene.Build(*physics, Vec3(25.0f, 20.0f, 3.0f));
  Run(120, 0.0f, 0.0f);
  Run(60, 1.0f, 0.0f);
  const Vec3 start = scene.car->position;
  const Quat before = scene.car->orientation;
  Run(300, 1.0f, 0.4f);
  // Turning a quarter of a circle or more about a point to one side.
  EXPECT_LT(std::fabs(QuaternionDot(before, scene.car->orientation)), std::cos(0.5f)) << "turned more than a radian";
  EXPECT_GT(std::fabs(scene.car->position.x - start.x), 1.0f) << "and left its straight line";
  EXPECT_GT(lowestCarClearance, 0.8f);
}

TEST_F(CarDemoTest, CarClimbsTheRamp) {
  scene.Build(*physics, Vec3(0.0f, -14.0f, 3.0f));
  Run(120, 0.0f, 0.0f);
  float highest = 0.0f;
  for (int i = 0; i < 20 * 60; ++i) {
    Run(1, 1.0f, 0.0f);
    highest = std::max(highest, scene.car->position.z);
  }
  EXPECT_GT(highest, RIDE_HEIGHT + DEMO_RAMP_HEIGHT - 0.1f) << "the car reached the plateau";
  EXPECT_LT(scene.car->position.y, -44.0f) << "and drove on across it";
  EXPECT_GT(lowestCarClearance, 0.6f) << "its body stayed above the ramp";
}

TEST_F(CarDemoTest, PlatformCarriesItsRider) {
  scene.Build(*physics);
  Run(8 * 60, 0.0f, 0.0f);
  const CPRef<CPGameObject>& rider = scene.boxes.back();
  EXPECT_NE(scene.platform->position.x, scene.platformStart.x) << "the platform moved";
  EXPECT_GT(rider->position.z, 0.75f) << "the box rides on the platform, above the ground";
  EXPECT_NEAR(rider->position.x, scene.platform->position.x, 1.9f) << "and stays on it";
}

}  // namespace
