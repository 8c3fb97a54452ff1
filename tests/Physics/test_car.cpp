// The car on its four line-sensor wheels: suspension at rest, drive, steering,
// tracks, dust, the drawn wheels and the probe sensor that changes nothing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "PhysicsTestHelpers.h"

namespace {

constexpr float CAR_MASS = DEMO_CAR_MASS;

class CarTest : public PhysicsTaskTest {
 protected:
  void SetUp() override {
    PhysicsTaskTest::SetUp();
    CPCar::SetParticleSink([this](const CarParticle& particle) { particles.push_back(particle); });
    InitFlatLevel();
  }

  // The demo car dropped from a little height, as the level load sets it up.
  CPCar* MakeCar(const Vec3& position = Vec3(0.0f, 0.0f, 2.0f)) {
    car = MakeDemoCar(position, CAR_MASS);
    physics->AddMovingObject(car);
    physics->AddObject(car, true);
    EXPECT_TRUE(physics->CreateCar(car));
    physics->SetPlayer(car.Get());
    return static_cast<CPCar*>(car->car.Get());
  }

  void Drive(int frames, float throttle, float steering) {
    for (int i = 0; i < frames; ++i) {
      physics->SetCarDrive(car, throttle, steering);
      Frames(1, 1.0f / 60.0f);
    }
  }

  // Heading of the car's forward direction (-y of its frame), radians from -y.
  float Heading() const {
    const Mat4 rotation = MatrixRotationQuaternion(car->orientation);
    return std::atan2(-rotation.m[1][0], -(-rotation.m[1][1]));
  }

  int Count(const char* type) const {
    int count = 0;
    for (const CarParticle& particle : particles) {
      count += particle.type == type ? 1 : 0;
    }
    return count;
  }

  CPRef<CPGameObject> car;
  std::vector<CarParticle> particles;
};

TEST_F(CarTest, SettlesOnItsWheelsAtTheDepthItsWeightGives) {
  CPCar* vehicle = MakeCar();
  Drive(180, 0.0f, 0.0f);
  float depthSum = 0.0f;
  for (int i = 0; i < CPCar::WHEEL_COUNT; ++i) {
    EXPECT_FALSE(vehicle->airborne[i]) << "wheel " << i << " is on the ground";
    depthSum += vehicle->suspensionOffsets[i] + 0.5f;
  }
  // Four springs of about 300 carry the weight m x 25.8.
  EXPECT_NEAR(depthSum / 4.0f, CAR_MASS * 25.8f / 1200.0f, 0.015f) << "average wheel depth";
  // Front springs are softer (280 against 320): the front sits deeper.
  EXPECT_GT(vehicle->suspensionOffsets[0], vehicle->suspensionOffsets[2]);
  EXPECT_NEAR(vehicle->suspensionOffsets[0], vehicle->suspensionOffsets[1], 1e-3f) << "left and right alike";
  EXPECT_LT(vehicle->speed, 0.2f) << "at rest";
  EXPECT_GT(car->position.z, 1.0f) << "the body rides on its wheels, not on its box";
  EXPECT_NEAR(car->orientation.w, 1.0f, 1e-3f) << "upright";
}

// Springs and dampers act in steps of 1/150 s. A damper that more than
// stops a wheel's bounce within one step would fling a light car into the
// air; held to what stops it, light and heavy cars settle alike, each at the
// depth its weight gives.
TEST_F(CarTest, LightAndHeavyCarsSettleCalmly) {
  for (float mass : {0.3f, 0.7f, 2.0f, 5.0f, 12.0f}) {
    car = nullptr;
    objects.clear();
    physics->ClearAll();
    InitFlatLevel();
    car = MakeDemoCar(Vec3(0.0f, 0.0f, 2.0f), mass);
    physics->AddMovingObject(car);
    physics->AddObject(car, true);
    ASSERT_TRUE(physics->CreateCar(car));
    CPCar* vehicle = static_cast<CPCar*>(car->car.Get());
    float highest = 0.0f;
    Vec3 settled;
    for (int frame = 0; frame < 180; ++frame) {
      Drive(1, 0.0f, 0.0f);
      if (frame > 60) {
        highest = std::max(highest, car->position.z);
      }
      if (frame == 90) {
        settled = car->position;
      }
    }
    const float depth = mass * 25.8f / 1200.0f;
    EXPECT_NEAR(car->position.z, 1.3f - depth, 0.02f) << "mass " << mass << ": resting on its springs";
    EXPECT_LT(highest, 1.3f - depth + 0.05f) << "mass " << mass << ": no bouncing once down";
    // A car leans onto its softer front springs, which push a little along
    // the tilted sensor lines: the wheels' hold keeps it there.
    EXPECT_LT(vehicle->speed, 0.01f) << "mass " << mass << ": at rest";
    const Vec3 drift = car->position - settled;
    EXPECT_LT(std::hypot(drift.x, drift.y), 0.005f) << "mass " << mass << ": parked, it stays put";
    EXPECT_NEAR(std::fabs(car->orientation.w), 1.0f, 1e-3f) << "mass " << mass << ": upright";
  }
}

// A drive that is no number, or an infinite one, for one frame: the car
// drives on afterwards as if it had been let go for that frame.
TEST_F(CarTest, ADriveThatIsNoNumberLeavesTheCarDrivable) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, float> drives[] = {{nan, 0.0f}, {1.0f, inf}, {-inf, 0.0f}, {0.0f, nan}};
  for (const auto& [throttle, steering] : drives) {
    SCOPED_TRACE(testing::Message() << "throttle " << throttle << ", steering " << steering);
    car = nullptr;
    MakeCar();
    Drive(60, 0.0f, 0.0f);
    Drive(1, throttle, steering);
    const Vec3 before = car->position;
    Drive(120, 1.0f, 0.0f);
    ASSERT_TRUE(std::isfinite(car->position.x) && std::isfinite(car->position.y) && std::isfinite(car->position.z));
    EXPECT_GT(Vec3Length(car->position - before), 1.0f) << "the car drives on";
    EXPECT_GT(car->position.z, 0.5f) << "on the ground";
    physics->RemoveObject(car->physics);
  }
}

// With no throttle nothing pushes or holds a rolling car along its wheels:
// a car let go slows by its body's damping alone, step by step, until it
// has all but stopped; then the wheels hold, and a parked car does not creep
// away over a long wait.
TEST_F(CarTest, ACarLetGoRollsToAStopAndStaysParked) {
  CPCar* vehicle = MakeCar();
  Drive(120, 0.0f, 0.0f);
  Drive(90, 1.0f, 0.0f);
  const float cruising = vehicle->speed;
  ASSERT_GT(cruising, 5.0f);
  // A frame of 1/60 s is 3.75 steps; 8 frames are 30 steps, a second 225.
  const auto dampedAlone = [cruising](float steps) { return cruising * std::pow(1.0f - PHYSICS_BODY_DAMPING, steps); };
  Drive(8, 0.0f, 0.0f);
  EXPECT_NEAR(vehicle->speed, dampedAlone(30.0f), 0.05f * dampedAlone(30.0f))
      << "let go, it slows by the damping alone (cruising at " << cruising << ")";
  Drive(52, 0.0f, 0.0f);
  EXPECT_NEAR(vehicle->speed, dampedAlone(225.0f), 0.05f * dampedAlone(225.0f))
      << "a second after letting go, the damping alone has taken nine tenths of its speed";
  Drive(180, 0.0f, 0.0f);
  EXPECT_LT(vehicle->speed, 0.05f) << "once all but stopped, the wheels hold: it has come to rest";
  const Vec3 parked = car->position;
  Drive(20 * 60, 0.0f, 0.0f);
  EXPECT_LT(Vec3Length(car->position - parked), 0.01f) << "twenty seconds parked: it stays put";
  EXPECT_NEAR(car->orientation.w * car->orientation.w, 1.0f, 1e-3f) << "upright";
}

TEST_F(CarTest, WheelNodesFollowSuspensionAndSteering) {
  CPCar* vehicle = MakeCar();
  Drive(120, 0.0f, 0.3f);
  const CPRef<CPGameObject> frontRight = car->GetChild("fr");
  EXPECT_EQ(frontRight->position.x, DEMO_WHEEL_X);
  EXPECT_EQ(frontRight->position.y, -DEMO_WHEEL_Y);
  EXPECT_EQ(frontRight->position.z, vehicle->suspensionOffsets[0]) << "the drawn wheel sits at its suspension height";
  const Quat expected = QuaternionRotationYawPitchRoll(-MATHS_PI / 2.0f, -0.3f, vehicle->spinAngles[0]);
  EXPECT_NEAR(QuaternionDot(frontRight->orientation, expected), 1.0f, 1e-5f) << "turned by the steering";
  EXPECT_FALSE(frontRight->dirty) << "the car's pose write-back rebuilt the wheels too";
}

TEST_F(CarTest, ThrottleDrivesAlongMinusY) {
  CPCar* vehicle = MakeCar();
  Drive(120, 0.0f, 0.0f);
  const Vec3 start = car->position;
  Drive(90, 1.0f, 0.0f);
  const Vec3 travelled = car->position - start;
  EXPECT_LT(travelled.y, -2.0f) << "forward is -y";
  EXPECT_NEAR(travelled.x, 0.0f, 0.1f) << "straight ahead without steering";
  EXPECT_GT(vehicle->speed, 1.0f);
  EXPECT_LT(vehicle->spinAngles[0], -1.0f) << "the wheels roll forwards";

  // Reverse slows the car down and then drives it back.
  Drive(300, -1.0f, 0.0f);
  EXPECT_GT(car->position.y, start.y + travelled.y + 0.5f);
}

TEST_F(CarTest, SteeringTurnsTheCar) {
  MakeCar();
  Drive(120, 0.0f, 0.0f);
  Drive(60, 1.0f, 0.0f);
  const float straight = Heading();
  Drive(240, 1.0f, 0.4f);
  const float turned = Heading() - straight;
  EXPECT_GT(std::fabs(turned), 0.2f) << "the car's heading changed";
  const float right = turned;

  // The other way round turns the other way.
  car = nullptr;
  objects.clear();
  physics->ClearAll();
  InitFlatLevel();
  MakeCar();
  Drive(120, 0.0f, 0.0f);
  Drive(60, 1.0f, 0.0f);
  const float straightAgain = Heading();
  Drive(240, 1.0f, -0.4f);
  EXPECT_LT((Heading() - straightAgain) * right, 0.0f) << "opposite steering, opposite turn";
}

TEST_F(CarTest, DrivingLaysTracksEveryThreeTenthsAndRaisesDust) {
  MakeCar();
  Drive(120, 0.0f, 0.0f);
  EXPECT_EQ(Count("pil"), 0) << "no dust while the car stands";
  particles.clear();
  const Vec3 start = car->position;
  Drive(120, 1.0f, 0.0f);
  const float distance = Vec3Length(car->position - start);
  EXPECT_NEAR(Count("trace"), 4.0f * distance / 0.3f, 8.0f) << "one track mark per wheel per 0.3 travelled";
  EXPECT_GT(Count("pil"), 0) << "driving raises dust";

  // Consecutive marks of one wheel lie 0.3 apart on the ground.
  std::map<float, std::vector<Vec3>> byLane;
  for (const CarParticle& particle : particles) {
    if (particle.type == "trace") {
      EXPECT_EQ(particle.position.z, 0.0f);
      EXPECT_EQ(particle.size, 0.2f);
      EXPECT_EQ(particle.life, 2.0f);
      byLane[std::round(particle.position.x * 10.0f)].push_back(particle.position);
    } else {
      EXPECT_EQ(particle.type, "pil");
      EXPECT_EQ(particle.velocity, Vec3(0.0f, 0.0f, 1.5f));
      EXPECT_EQ(particle.growth, 2.0f);
    }
  }
  for (const auto& lane : byLane) {
    for (size_t i = 1; i < lane.second.size(); ++i) {
      const float gap = Vec3Length(lane.second[i] - lane.second[i - 1]);
      if (gap < 1.0f) {  // two wheels share a lane: skip the jumps between them
        EXPECT_NEAR(gap, 0.3f, 1e-3f);
      }
    }
  }
}

// The level adds a fifth sensor to the car's body, a probe along -y; it
// changes nothing in the car's motion, touching something or not.
TEST_F(CarTest, ProbeSensorChangesNothing) {
  const auto run = [this](bool withProbe) {
    car = nullptr;
    objects.clear();
    physics->ClearAll();
    InitFlatLevel();
    CPGameObject* wall = MakeBox("wall", Vec3(0.0f, -8.0f, 1.0f), -1.0f, Vec3(10.0f, 1.0f, 2.0f));
    physics->AddObject(wall, false);
    MakeCar();
    if (withProbe) {
      const PhysicsHandle probe = car->physics->AddLineSensor(Vec3(), Vec3(0.0f, -10.0f, 0.0f));
      car->physics->sensors.push_back(probe);
      car->physics->UpdateBounds();
    }
    Drive(120, 0.0f, 0.0f);
    Drive(60, 1.0f, 0.2f);
    if (withProbe) {
      EXPECT_GT(World().GetSensorState(car->physics->sensors[0]).depth, 0.0f) << "the probe touches the wall";
    }
    return car->position;
  };
  const Vec3 without = run(false);
  const Vec3 with = run(true);
  EXPECT_NEAR(with.x, without.x, 1e-4f);
  EXPECT_NEAR(with.y, without.y, 1e-4f);
  EXPECT_NEAR(with.z, without.z, 1e-4f);
}

TEST_F(CarTest, DestroyedCarRemovesItsController) {
  MakeCar();
  ASSERT_EQ(World().GetStats().controllers, 1);
  car->car = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(World().GetStats().controllers, 0);
  Drive(10, 1.0f, 0.0f);  // the drive of an object without a car is ignored
}

TEST_F(CarTest, CarSurvivesTheEndOfTheLevel) {
  MakeCar();
  Drive(30, 1.0f, 0.0f);
  physics->ClearAll();
  EXPECT_EQ(static_cast<CPCar*>(car->car.Get())->GetController(), NO_PHYSICS_HANDLE);
  car = nullptr;
  IPMMObject::CollectGarbage();  // the car's destructor finds nothing to remove
}

}  // namespace

namespace {

TEST(CarDrive, FactorFallsOffWithRollingSpeed) {
  const struct {
    float rollBack;  // + rolling backwards, - rolling forwards
    float throttle;
    float factor;
  } cases[] = {
      {0.0f, 0.5f, 1.0f},     {7.5f, 0.5f, 0.5f},     {15.0f, 0.5f, 0.1f},   {20.0f, 0.5f, 0.1f},
      {-15.0f, 0.5f, 0.5f},   {-27.0f, 0.5f, 0.1f},   {-30.0f, -1.0f, 0.1f}, {-40.0f, 0.4f, 0.1f},
      {-40.0f, 1.0f, 1.0f},   {20.0f, 1.0f, 1.0f},    {-6.0f, 0.0f, 0.8f},
  };
  for (const auto& test : cases) {
    EXPECT_NEAR(CPCar::DriveFactor(test.rollBack, test.throttle), test.factor, 1e-6f)
        << "rolling " << test.rollBack << " at throttle " << test.throttle;
  }
}

TEST(CarTracks, MarksEveryThreeTenthsAndCarriesTheRest) {
  Vec3 track(0.0f, 0.0f, 0.0f);
  std::vector<Vec3> marks = CPCar::LayTracks(track, Vec3(0.0f, -1.0f, 0.7f));
  ASSERT_EQ(marks.size(), 3u) << "a wheel that moved 1.0 lays three marks";
  EXPECT_NEAR(marks[2].y, -0.9f, 1e-5f);
  EXPECT_EQ(marks[2].z, 0.0f) << "marks lie on the ground plane";
  EXPECT_NEAR(track.y, -0.9f, 1e-5f) << "0.1 carries over to the next contact";
  marks = CPCar::LayTracks(track, Vec3(0.0f, -1.1f, 0.0f));
  EXPECT_TRUE(marks.empty()) << "0.2 is not yet a whole step";
  marks = CPCar::LayTracks(track, Vec3(0.0f, -1.25f, 0.0f));
  EXPECT_EQ(marks.size(), 1u);
  EXPECT_TRUE(CPCar::LayTracks(track, Vec3(track.x, track.y, 3.0f)).empty()) << "standing still lays nothing";
}

}  // namespace
