// The simulator layer: fixed steps, terrain, bodies, sensors, controllers and
// the contact report, checked with tolerances (the simulation never rests exactly).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/PhysicsWorld.h"

namespace {

// One step is 1/150 s, so Run(150) simulates one second and Run(450) three; the damping and
// free-fall expectations below are all worked from this step length.
constexpr float STEP = 1.0f / 150.0f;
// Gravity pulls along negative z, so z is up everywhere in these tests. From rest, one second of
// fall gives a speed of -25.8 and a drop of 0.5 × 25.8 = 12.9.
constexpr float GRAVITY = -25.8f;

// Extents are full edge lengths, not half-lengths: a box with extents (1, 2, 0.5) rests with its
// centre 0.25 above the ground. The position places the shape relative to the body's origin and
// defaults to the origin.
PhysicsShapeDesc Box(const Vec3& extents, const Vec3& position = Vec3()) {
  PhysicsShapeDesc shape;
  shape.kind = PhysicsShapeKind::Box;
  shape.extents = extents;
  shape.position = position;
  return shape;
}

// A flat square of ground at height 0, 200 units across, as four triangles.
void AddFlatGround(PhysicsWorld& world) {
  // The fifth vertex is the centre of the square, and every triangle fans out from it. All z
  // values are 0, so a resting box's centre height is simply half its height.
  std::vector<Vec3> vertices = {Vec3(-100, -100, 0), Vec3(100, -100, 0), Vec3(100, 100, 0), Vec3(-100, 100, 0),
                                Vec3(0, 0, 0)};
  std::vector<int> indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  // SetTerrain returns how many triangles it dropped, so 0 means all four were kept. A failed
  // ASSERT here returns only from this helper, and the calling test then goes on without ground.
  ASSERT_EQ(world.SetTerrain(vertices, indices), 0);
}

// Each TEST_F gets a fresh world with the game's gravity and step length. Tests that need no
// gravity build their own world with zero gravity next to it.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  PhysicsWorld world{Vec3(0.0f, 0.0f, GRAVITY), STEP};

  // Step takes no time argument; each call advances the world by exactly the STEP it was built
  // with.
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      world.Step();
    }
  }
};

// With the game's damping and the isotropic inertia its bodies get.
TEST_F(PhysicsWorldTest, BoxDroppedOnTheTerrainSettlesOnItsFace) {
  AddFlatGround(world);
  // The box's shortest side, 0.5, lies along z with the identity pose, so it lands flat on its
  // largest face.
  const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 2.0f, 0.5f))});
  world.SetMass(box, 2.0f);
  world.SetInertia(box, Vec3(5.0f, 5.0f, 5.0f));
  // A damping of 0.01 per step keeps 0.99 of the velocity each step, which lets the box stop
  // bouncing and sliding within the three seconds.
  world.SetDampingPerStep(box, 0.01f, 0.01f);
  // The box starts with its centre 2 above the ground and unrotated, then gets 450 steps (three
  // seconds) to fall and settle.
  world.SetPose(box, Vec3(3.0f, 4.0f, 2.0f), Quat());
  Run(450);
  const Vec3 position = world.GetPosition(box);
  EXPECT_NEAR(position.z, 0.25f, 0.03f) << "a box 0.5 high rests with its centre 0.25 above the ground";
  EXPECT_NEAR(position.x, 3.0f, 0.05f) << "a box dropped flat does not wander";
  EXPECT_LT(Vec3Length(world.GetLinearVelocity(box)), 0.05f) << "the box has come to rest";
}

// A mass, an inertia or a push that is not a number, or a negative inertia,
// is ignored: the body keeps what it had and still comes to rest on the
// ground.
TEST_F(PhysicsWorldTest, MassInertiaAndPushesThatAreNotNumbersAreIgnored) {
  AddFlatGround(world);
  // push and pushAt default to zero, so the first four cases apply no impulse at all and only test
  // the ignored mass or inertia.
  const struct {
    const char* what;
    float mass;
    Vec3 inertia;
    Vec3 push = Vec3();
    Vec3 pushAt = Vec3();
  } cases[] = {
      {"inertia NaN", 2.0f, Vec3(5.0f, NAN, 5.0f)},
      {"inertia infinite", 2.0f, Vec3(INFINITY, 5.0f, 5.0f)},
      {"inertia below zero", 2.0f, Vec3(5.0f, 5.0f, -INFINITY)},
      {"mass NaN", NAN, Vec3(5.0f, 5.0f, 5.0f)},
      {"a push that is no number", 2.0f, Vec3(5.0f, 5.0f, 5.0f), Vec3(0.0f, NAN, 1.0f)},
      {"a push at no place", 2.0f, Vec3(5.0f, 5.0f, 5.0f), Vec3(0.0f, 1.0f, 1.0f), Vec3(NAN, 0.0f, 0.0f)},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
    // Valid values go in first and the bad one second, so an ignored call leaves mass 2 and
    // inertia 5 in place rather than whatever a new body starts with.
    world.SetMass(box, 2.0f);
    world.SetInertia(box, Vec3(5.0f, 5.0f, 5.0f));
    world.SetMass(box, c.mass);
    world.SetInertia(box, c.inertia);
    world.SetDampingPerStep(box, 0.01f, 0.01f);
    world.SetPose(box, Vec3(x, 0.0f, 2.0f), Quat());
    // The point is in world coordinates. Adding the body's own position makes pushAt an offset
    // from the centre, so a zero offset pushes straight through the centre with no spin.
    world.ApplyImpulse(box, c.push, c.pushAt + Vec3(x, 0.0f, 2.0f));
    x += 5.0f;
    Run(450);
    const Vec3 position = world.GetPosition(box);
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) << c.what;
    // The box measures 1 on each side, so resting on ground at height 0 puts its centre at 0.5. A
    // NaN that got into the state would fail the isfinite check above instead.
    EXPECT_NEAR(position.z, 0.5f, 0.05f) << c.what << ": at rest on the ground";
    // Freeing each box before the next case keeps every case alone in the world, so a bad state
    // cannot carry over through a collision.
    world.FreeBody(box);
  }
}

TEST_F(PhysicsWorldTest, FreeFallFollowsGravity) {
  const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  world.SetPose(box, Vec3(0.0f, 0.0f, 100.0f), Quat());
  // No damping is set, so only gravity acts. After 150 steps the speed is 150 × (1/150) × -25.8 =
  // -25.8. A stepped integration lands within about 0.09 of 100 - 12.9 = 87.1, which is inside the
  // 0.2 allowed.
  Run(150);
  EXPECT_NEAR(world.GetLinearVelocity(box).z, GRAVITY, 0.05f) << "one second of free fall without damping";
  EXPECT_NEAR(world.GetPosition(box).z, 100.0f + 0.5f * GRAVITY, 0.2f);
}

TEST_F(PhysicsWorldTest, DampingPerStepKeepsThatShareOfTheVelocityEachStep) {
  // Zero gravity, so only damping changes the velocities being checked.
  PhysicsWorld still(Vec3(0.0f, 0.0f, 0.0f), STEP);
  const PhysicsHandle box = still.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  still.SetDampingPerStep(box, 0.01f, 0.01f);
  still.SetLinearVelocity(box, Vec3(10.0f, 0.0f, 0.0f));
  // The expected angular velocity equals the momentum scaled by the same 0.99 per step. That holds
  // only because no inertia is set here and the default turns momentum 2 about z into angular
  // velocity 2.
  still.SetAngularMomentum(box, Vec3(0.0f, 0.0f, 2.0f));
  for (int i = 0; i < 150; ++i) {
    still.Step();
  }
  // 0.99 per step, 150 steps: 0.2214 of the speed is left after one second.
  EXPECT_NEAR(still.GetLinearVelocity(box).x, 10.0f * std::pow(0.99f, 150.0f), 0.02f);
  EXPECT_NEAR(still.GetAngularVelocity(box).z, 2.0f * std::pow(0.99f, 150.0f), 0.01f);
}

TEST_F(PhysicsWorldTest, MassZeroMakesAnImmovableBody) {
  const PhysicsHandle body = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  world.SetPose(body, Vec3(0.0f, 0.0f, 5.0f), Quat());
  // Mass 0 is set after the pose and before any step. The impulse and 30 steps of gravity that
  // follow must then leave the exact starting pose, with nothing left over from rounding.
  world.SetMass(body, 0.0f);
  world.ApplyImpulse(body, Vec3(100.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 5.0f));
  Run(30);
  EXPECT_EQ(world.GetPosition(body), Vec3(0.0f, 0.0f, 5.0f)) << "no fall and no push on a body of mass 0";
  EXPECT_EQ(world.GetLinearVelocity(body), Vec3());
}

TEST_F(PhysicsWorldTest, ImpulseChangesMomentumAndSpinAboutTheCentre) {
  PhysicsWorld still(Vec3(0.0f, 0.0f, 0.0f), STEP);
  const PhysicsHandle body = still.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  still.SetMass(body, 2.0f);
  still.SetInertia(body, Vec3(4.0f, 4.0f, 4.0f));
  // The body sits at the world origin with its default pose, so the world point (1, 0, 0) is also
  // the lever arm from its centre. The linear change is 6 / 2 = 3 along y.
  still.ApplyImpulse(body, Vec3(0.0f, 6.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(still.GetLinearVelocity(body).y, 3.0f, 1e-4f) << "impulse / mass";
  // (1, 0, 0) x (0, 6, 0) = (0, 0, 6); over the inertia 4.
  EXPECT_NEAR(still.GetAngularVelocity(body).z, 1.5f, 1e-4f);
}

TEST_F(PhysicsWorldTest, TerrainDropsTrianglesWithBadIndices) {
  const std::vector<Vec3> vertices = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  // With three vertices, triangle (0, 1, 2) is kept. Triangle (0, 1, 3) names vertex 3, which does
  // not exist, and (-1, 0, 1) names a negative index. That is 2 dropped and 1 kept.
  EXPECT_EQ(world.SetTerrain(vertices, {0, 1, 2, 0, 1, 3, -1, 0, 1}), 2) << "index 3 and -1 name no vertex";
  EXPECT_EQ(world.GetStats().terrainTriangles, 1);
  // A second SetTerrain replaces the first rather than adding to it: the count falls to 0 instead
  // of staying at 1.
  EXPECT_EQ(world.SetTerrain({}, {0, 1, 2}), 1) << "no vertices: every triangle is bad, and nothing crashes";
  EXPECT_EQ(world.GetStats().terrainTriangles, 0);
}

TEST_F(PhysicsWorldTest, LineSensorMeasuresDepthAndSkipsItsOwnBody) {
  AddFlatGround(world);
  // The 2 × 2 × 2 box centred at z 1.2 has its bottom at 0.2, clear of the ground, so only the
  // sensors reach the ground.
  const PhysicsHandle body = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(2.0f, 2.0f, 2.0f))});
  world.SetMass(body, 0.0f);  // held in place
  world.SetPose(body, Vec3(0.0f, 0.0f, 1.2f), Quat());
  // From the body's centre (inside its own box) down 1.5: the ground is 1.2 below.
  const PhysicsHandle sensor = world.AddLineSensor(body, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -1.5f));
  // This line starts 0.5 to the side and reaches 1.0 down, ending at z 0.2 above the ground. Its
  // depth stays 0.
  const PhysicsHandle shortSensor = world.AddLineSensor(body, Vec3(0.5f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -1.0f));
  // The sensor states are read after a step, as the game reads them.
  world.Step();
  const PhysicsSensorState state = world.GetSensorState(sensor);
  EXPECT_NEAR(state.depth, 0.3f, 1e-3f) << "the line reaches 0.3 into the ground, not into its own box";
  EXPECT_NEAR(state.point.z, 0.0f, 1e-3f);
  EXPECT_NEAR(state.normal.z, 1.0f, 1e-3f);
  // lineUnit is the line's direction scaled to length 1: (0, 0, -1.5) becomes (0, 0, -1).
  EXPECT_EQ(state.lineUnit, Vec3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(world.GetSensorState(shortSensor).depth, 0.0f) << "a line that ends above the ground touches nothing";
  EXPECT_EQ(world.GetSensors(body), (std::vector<PhysicsHandle>{sensor, shortSensor})) << "sensors in the order added";
}

TEST_F(PhysicsWorldTest, ControllerPeriodSkipsThatManyStepsBetweenRuns) {
  const PhysicsHandle body = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  std::vector<int> everyStep;
  std::vector<int> everySecond;
  int step = 0;
  // Period 0 runs on every step, and the seconds passed to the controller are the world's step
  // length.
  world.AddController(body, 0, [&](PhysicsHandle, float seconds) {
    EXPECT_FLOAT_EQ(seconds, STEP);
    everyStep.push_back(step);
  });
  // Period 1 skips one step between runs. Added before step 1, it runs on steps 2, 4 and 6.
  world.AddController(body, 1, [&](PhysicsHandle, float) { everySecond.push_back(step); });
  // step is set before each Step, so each callback records the number of the step it ran in.
  for (step = 1; step <= 6; ++step) {
    world.Step();
  }
  EXPECT_EQ(everyStep, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(everySecond, (std::vector<int>{2, 4, 6})) << "period 1 skips the first step after it was added";
}

TEST_F(PhysicsWorldTest, ControllerForceStaysUntilSetAgain) {
  PhysicsWorld still(Vec3(0.0f, 0.0f, 0.0f), STEP);
  const PhysicsHandle body = still.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  still.SetMass(body, 2.0f);
  int calls = 0;
  // The force is set only on the first call. The later 149 calls set nothing, which shows the
  // force carries over from step to step.
  const PhysicsHandle controller = still.AddController(body, 0, [&](PhysicsHandle handle, float) {
    if (calls++ == 0) {
      still.SetControllerForce(handle, Vec3(3.0f, 0.0f, 0.0f), Vec3());
    }
  });
  for (int i = 0; i < 150; ++i) {
    still.Step();
  }
  // Acceleration is 3 / 2 = 1.5 per second squared. Over 150 steps (one second) from rest that
  // gives a speed of 1.5.
  EXPECT_NEAR(still.GetLinearVelocity(body).x, 1.5f, 0.01f) << "force 3 on mass 2 for one second";
  still.RemoveController(controller);
  // One more step after removal: the call count stays at 150, and the speed does not grow past
  // 1.5.
  still.Step();
  EXPECT_EQ(calls, 150) << "a removed controller is not called";
  EXPECT_NEAR(still.GetLinearVelocity(body).x, 1.5f, 0.01f) << "nor is its force applied";
}

TEST_F(PhysicsWorldTest, TouchingReportingBodiesAreReportedOncePerPairPerStep) {
  AddFlatGround(world);
  // Two two-box bodies resting on each other: several contact manifolds, one pair.
  const std::vector<PhysicsShapeDesc> twoBoxes = {Box(Vec3(1.0f, 1.0f, 1.0f), Vec3(-0.6f, 0.0f, 0.0f)),
                                                  Box(Vec3(1.0f, 1.0f, 1.0f), Vec3(0.6f, 0.0f, 0.0f))};
  // Each body is two unit boxes at x ±0.6, 2.2 across in all. Two such bodies touching give
  // several contact manifolds but only one body pair.
  const PhysicsHandle lower = world.CreateBody(PhysicsBodyKind::Rigid, twoBoxes);
  const PhysicsHandle upper = world.CreateBody(PhysicsBodyKind::Rigid, twoBoxes);
  const PhysicsHandle quiet = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  // The three are stacked on the ground: lower's centre at 0.5 touches the ground, upper at 1.5
  // rests on lower, and quiet at 2.5 rests on upper.
  world.SetPose(lower, Vec3(0.0f, 0.0f, 0.5f), Quat());
  world.SetPose(upper, Vec3(0.0f, 0.0f, 1.5f), Quat());
  world.SetPose(quiet, Vec3(0.0f, 0.0f, 2.5f), Quat());
  int a = 0;
  int b = 0;
  // The user data pointers tell the bodies apart in each report. Which one comes as A and which as
  // B is not fixed, so both orders are accepted below.
  world.SetUserData(lower, &a);
  world.SetUserData(upper, &b);
  // Only lower and upper report. Ground-lower and upper-quiet touch on every step yet never
  // appear, so a pair is reported only when both of its bodies report.
  world.SetContactReport(lower, true);
  world.SetContactReport(upper, true);
  Run(30);
  // The reports from the 30 settling steps are thrown away, so the count below covers exactly
  // three steps.
  world.TakeContactReports();
  Run(3);
  const std::vector<PhysicsContactReport> reports = world.TakeContactReports();
  // Three steps with one reporting pair each gives 3, not the number of manifolds.
  ASSERT_EQ(reports.size(), 3u) << "the resting pair, once in each of three steps; ground and the quiet box never";
  for (const PhysicsContactReport& report : reports) {
    EXPECT_TRUE((report.userA == &a && report.userB == &b) || (report.userA == &b && report.userB == &a));
  }
  EXPECT_TRUE(world.TakeContactReports().empty()) << "taking the reports empties the list";
}

TEST_F(PhysicsWorldTest, ParticlesPassThroughEachOtherButNotThroughBodies) {
  AddFlatGround(world);
  const PhysicsHandle lowParticle = world.CreateBody(PhysicsBodyKind::Particle, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  const PhysicsHandle highParticle = world.CreateBody(PhysicsBodyKind::Particle, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  const PhysicsHandle lowBox = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  const PhysicsHandle highParticleOnBox = world.CreateBody(PhysicsBodyKind::Particle, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  // At x 0, one particle is dropped onto another; at x 5, a particle is dropped onto a rigid box.
  // The four are unit-sized and start from the same heights in both columns.
  world.SetPose(lowParticle, Vec3(0.0f, 0.0f, 0.5f), Quat());
  world.SetPose(highParticle, Vec3(0.0f, 0.0f, 3.0f), Quat());
  world.SetPose(lowBox, Vec3(5.0f, 0.0f, 0.5f), Quat());
  world.SetPose(highParticleOnBox, Vec3(5.0f, 0.0f, 3.0f), Quat());
  // 300 steps is two seconds, long enough for a fall of 2.5 to land and settle.
  Run(300);
  EXPECT_NEAR(world.GetPosition(highParticle).z, 0.5f, 0.05f) << "a particle falls through another to the ground";
  // The rigid box's top is at 1.0, and the particle's half height of 0.5 puts its centre at 1.5.
  EXPECT_NEAR(world.GetPosition(highParticleOnBox).z, 1.5f, 0.05f) << "a particle lands on a rigid body";
}

TEST_F(PhysicsWorldTest, AnimatedBodyTakesItsPoseAndPushesRigidBodies) {
  AddFlatGround(world);
  // The wall is 0.5 thick, 4 wide and 2 high. Centred at x -2 and z 1, it stands on the ground
  // with its front face at -1.75, 1.25 short of the box's back face at -0.5.
  const PhysicsHandle wall = world.CreateBody(PhysicsBodyKind::Animated, {Box(Vec3(0.5f, 4.0f, 2.0f))});
  const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  world.SetPose(wall, Vec3(-2.0f, 0.0f, 1.0f), Quat());
  world.SetPose(box, Vec3(0.0f, 0.0f, 0.5f), Quat());
  Run(60);
  EXPECT_EQ(world.GetPosition(wall), Vec3(-2.0f, 0.0f, 1.0f)) << "gravity does not move an animated body";
  for (int i = 1; i <= 150; ++i) {
    // The wall is moved 0.03 before every step, reaching -2 + 0.03 × 150 = 2.5 with its front face
    // at 2.75. A box kept ahead of that face would have its centre at 3.25 or beyond; 2.6 is
    // checked.
    world.SetPosition(wall, Vec3(-2.0f + 0.03f * static_cast<float>(i), 0.0f, 1.0f), false);
    world.Step();
  }
  EXPECT_NEAR(world.GetPosition(wall).x, 2.5f, 1e-4f);
  EXPECT_GT(world.GetPosition(box).x, 2.6f) << "the moving wall pushed the box ahead of it";
}

TEST_F(PhysicsWorldTest, InactiveBodyLeavesTheSimulationUntilActivated) {
  const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  int calls = 0;
  world.AddController(box, 0, [&](PhysicsHandle, float) { ++calls; });
  // The body is made inactive before any step, so it never moves from its default pose at the
  // origin.
  world.SetActive(box, false);
  EXPECT_FALSE(world.IsActive(box));
  Run(10);
  EXPECT_EQ(world.GetPosition(box), Vec3()) << "an inactive body does not fall";
  EXPECT_EQ(calls, 0) << "nor do its controllers run";
  world.SetActive(box, true);
  Run(10);
  // Once active again, it falls and its period-0 controller runs on each of the 10 steps.
  EXPECT_LT(world.GetPosition(box).z, 0.0f);
  EXPECT_EQ(calls, 10);
}

TEST_F(PhysicsWorldTest, HandlesOfFreedBodiesNameNothing) {
  const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
  const PhysicsHandle sensor = world.AddLineSensor(box, Vec3(), Vec3(0.0f, 0.0f, -1.0f));
  const PhysicsHandle controller = world.AddController(box, 0, [](PhysicsHandle, float) {});
  world.FreeBody(box);
  EXPECT_FALSE(world.IsBody(box));
  const PhysicsWorldStats stats = world.GetStats();
  EXPECT_EQ(stats.bodies, 0);
  EXPECT_EQ(stats.sensors, 0) << "a body's sensors go with it";
  EXPECT_EQ(stats.controllers, 0) << "and its controllers";
  // None of these may touch freed memory.
  world.SetPose(box, Vec3(1.0f, 2.0f, 3.0f), Quat());
  world.SetMass(box, 3.0f);
  world.SetControllerForce(controller, Vec3(1.0f, 0.0f, 0.0f), Vec3());
  world.RemoveController(controller);
  world.FreeBody(box);
  // A freed handle reads back as a zero position, a zero depth and null user data.
  EXPECT_EQ(world.GetPosition(box), Vec3());
  EXPECT_EQ(world.GetSensorState(sensor).depth, 0.0f);
  EXPECT_EQ(world.GetUserData(box), nullptr);
  Run(2);
  // A handle kept past its world names nothing in the next one.
  PhysicsWorld next(Vec3(0.0f, 0.0f, GRAVITY), STEP);
  // A body with no shapes still gets a handle, which is compared with the stale one from the old
  // world.
  const PhysicsHandle fresh = next.CreateBody(PhysicsBodyKind::Rigid, {});
  EXPECT_NE(fresh, box);
  EXPECT_FALSE(next.IsBody(box));
}

TEST_F(PhysicsWorldTest, CapsuleStandsAlongItsYAxis) {
  AddFlatGround(world);
  PhysicsShapeDesc capsule;
  capsule.kind = PhysicsShapeKind::Capsule;
  // Diameter 1 gives caps of radius 0.5 on a height of 2, so the top of the capsule lies 1 + 0.5
  // above its centre when standing.
  capsule.diameter = 1.0f;
  capsule.height = 2.0f;
  // Turned a quarter about x, so that its y axis points up.
  capsule.rotation = QuaternionRotationAxis(Vec3(1.0f, 0.0f, 0.0f), MATHS_PI / 2.0f);
  const PhysicsHandle body = world.CreateBody(PhysicsBodyKind::Rigid, {capsule});
  // Mass 0 holds the capsule at z 5, so the ray meets it there rather than on the ground.
  world.SetMass(body, 0.0f);
  world.SetPose(body, Vec3(0.0f, 0.0f, 5.0f), Quat());
  Vec3 point;
  Vec3 normal;
  // RayTest fills point and normal and returns whether anything was hit. Cast straight down from z
  // 10 to 0, it meets the capsule's top cap at 6.5 before reaching the ground.
  ASSERT_TRUE(world.RayTest(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f), point, normal));
  EXPECT_NEAR(point.z, 5.0f + 1.0f + 0.5f, 1e-3f) << "half the height plus the cap's radius above the centre";
}

// The world sets aside room for a number of contact pairs; a level that brings
// more bodies onto the ground must still hold every one of them up, also
// while pairs come and go on both sides of that room.
TEST_F(PhysicsWorldTest, MoreContactPairsThanThePoolStillHoldEveryBodyUp) {
  AddFlatGround(world);
  // 100 boxes more than the pool has room for. Each box resting on the ground makes at least one
  // pair with it.
  const int count = PHYSICS_CONTACT_POOL + 100;
  const int perRow = 30;
  // Boxes sit in rows of 30, spaced 6 apart from (-90, -90). For example, index 31 lands at (-84,
  // -84). At that spacing unit boxes never touch one another, so each pair is a box and the
  // ground. Starting at 0.6, each box drops only 0.1 onto the ground.
  auto place = [&](int index) {
    const PhysicsHandle box = world.CreateBody(PhysicsBodyKind::Rigid, {Box(Vec3(1.0f, 1.0f, 1.0f))});
    world.SetPose(box, Vec3(-90.0f + 6.0f * static_cast<float>(index % perRow),
                            -90.0f + 6.0f * static_cast<float>(index / perRow), 0.6f),
                  Quat());
    return box;
  };
  std::vector<PhysicsHandle> boxes;
  for (int i = 0; i < count; ++i) {
    boxes.push_back(place(i));
  }
  Run(60);
  // After a second of settling, every box has its ground pair, which puts the count above the pool
  // size.
  EXPECT_GT(world.GetStats().contactPairs, PHYSICS_CONTACT_POOL) << "the boxes on the ground need more pairs than the room holds";
  // Half of them go and come back: pairs from the set-aside room and from
  // beyond it are given back and taken again.
  for (int i = 0; i < count; i += 2) {
    // Every even index is freed, so the freed pairs come from both the set-aside room and beyond
    // it. The handle is cleared until the body is placed again.
    world.FreeBody(boxes[static_cast<size_t>(i)]);
    boxes[static_cast<size_t>(i)] = NO_PHYSICS_HANDLE;
  }
  Run(5);
  EXPECT_LT(world.GetStats().contactPairs, count) << "the pairs of freed bodies are gone";
  for (int i = 0; i < count; i += 2) {
    // New bodies go into the same grid spots, taking pairs again from whichever room has them
    // free.
    boxes[static_cast<size_t>(i)] = place(i);
  }
  Run(60);
  int fallen = 0;
  for (const PhysicsHandle box : boxes) {
    // A resting unit box has its centre at 0.5, so anything below 0.4 has sunk into the ground.
    fallen += world.GetPosition(box).z < 0.4f ? 1 : 0;
  }
  EXPECT_EQ(fallen, 0) << "no box sinks into the ground, whichever room its pair came from";
  EXPECT_GT(world.GetStats().contactPairs, PHYSICS_CONTACT_POOL);
}

}  // namespace
