// The test drive as the game runs it: the physics task joins the kernel at
// the level's place, the demo models become bodies, the car settles and
// drives on autopilot under the chase camera, and ending the drive takes the
// simulator away and brings the demo scene back.
#include <algorithm>
#include <cmath>
#include <memory>

#include "../Render/RenderTestSupport.h"
#include "Core/Kernel.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PPlayer.h"
#include "Game/World/TestDrive.h"
#include "Input/NInput.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Keyboard.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PSprite.h"
#include "tools/meshtool/DemoModels.h"

namespace {

// Sets up a kernel, an animation library, a model loader and a physics task, then writes the demo
// models and three descriptions that name them. CPTestDrive::Begin builds its level from these
// files.
class TestDriveTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    kernel = std::make_unique<CPKernel>();
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
    // Held by CPRef rather than unique_ptr; teardown drops the reference and then runs garbage
    // collection.
    physics = new CPPhysics();
    // If the demo models cannot be written, SetUp stops here and the test does not run.
    ASSERT_TRUE(demo_models::WriteDemo("Data"));
    folder->WriteFile("Data/Meshes/demo_car.rdf", "mesh = demo_car.p3d\n[car]\neffectfile = a.fx\n");
    folder->WriteFile("Data/Meshes/demo_box.rdf", "mesh = demo_box.p3d\n[box]\neffectfile = a.fx\n");
    folder->WriteFile("Data/Meshes/demo_platform.rdf", "mesh = demo_platform.p3d\n[platform]\neffectfile = b.fx\n");
  }

  // Order of teardown: the drive ends first, so it gives up its bodies and tasks before the kernel
  // goes and the physics reference is dropped. Garbage collection runs after each release, before
  // the mesh buffer cache and the library are cleared.
  void TearDown() override {
    CPTestDrive::End();
    kernel.reset();
    physics = nullptr;
    IPMMObject::CollectGarbage();
    loader.reset();
    IPMMObject::CollectGarbage();
    ClearMeshBufferCache();
    library.reset();
    // deltaTime is global and Pass sets it; resetting it keeps the next test from starting at
    // 1/60.
    deltaTime = 0.0f;
    RenderFixture::TearDown();
  }

  // One pass of the main loop at 60 frames a second: the running tasks in
  // their order, then the render task, which the fixture keeps outside.
  void Pass() {
    deltaTime = 1.0f / 60.0f;
    // The list is copied, so a task that adds or removes tasks during its Update does not disturb
    // this loop.
    const std::list<CPRef<IPTask>> tasks = kernel->GetRunningTasks();
    for (const CPRef<IPTask>& task : tasks) {
      // Null entries and tasks marked for killing are skipped, so a task that has asked to leave
      // no longer updates.
      if (task && !task->CanKill()) {
        task->Update();
      }
    }
    // Frame draws through the fixture's device, which records each call; the draw checks read
    // those records.
    Frame();
  }

  void Passes(int count) {
    for (int i = 0; i < count; ++i) {
      Pass();
    }
  }

  // Returns the priority of the running task at this address, or -1 if the kernel is not running
  // it.
  int PriorityOf(const IPTask* task) const {
    for (const CPRef<IPTask>& running : kernel->GetRunningTasks()) {
      if (running.Get() == task) {
        return running->GetPriority();
      }
    }
    return -1;
  }

  // Valid only while a drive exists; after End, GetInstance returns null.
  const PhysicsDemoScene& Scene() const { return CPTestDrive::GetInstance()->GetScene(); }
  // The cast assumes the scene car's vehicle is a CPCar.
  const CPCar* Car() const { return static_cast<const CPCar*>(Scene().car->car.Get()); }

  std::unique_ptr<CPKernel> kernel;
  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
  CPRef<CPPhysics> physics;
};

TEST_F(TestDriveTest, OnAutopilotTheCarSettlesDrivesAndIsFollowed) {
  ASSERT_TRUE(CPTestDrive::Begin(true));
  CPTestDrive* drive = CPTestDrive::GetInstance();
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(PriorityOf(physics.Get()), CPTestDrive::PHYSICS_PRIORITY) << "physics runs where a level puts it";
  EXPECT_EQ(PriorityOf(drive), CPTestDrive::PRIORITY) << "the drive runs where a level's update runs";
  // A second Begin fails while a drive is running, and the first drive stays in place.
  EXPECT_FALSE(CPTestDrive::Begin(true)) << "one drive at a time";

  ASSERT_NE(physics->GetWorld(), nullptr) << "the ground became the terrain";
  ASSERT_TRUE(Scene().car && Scene().car->car) << "the car model has its vehicle";
  EXPECT_NEAR(Scene().car->physics->mass, DEMO_CAR_MASS, 1e-6f) << "its mass comes from the model's record";
  EXPECT_EQ(Scene().boxes.size(), 8u) << "five boxes in a row, a stack of two and the platform's rider";
  ASSERT_TRUE(Scene().platform);
  EXPECT_NE(Scene().platform->physics->animatedBody, NO_PHYSICS_HANDLE) << "the platform is kinematic";
  EXPECT_EQ(physics->GetPlayer(), Scene().car.Get());

  // 120 passes at 1/60 s are two seconds of simulation.
  Passes(120);
  for (int i = 0; i < CPCar::WHEEL_COUNT; ++i) {
    EXPECT_FALSE(Car()->airborne[i]) << "wheel " << i << " settled on the ground";
  }
  // Compared exactly, because the throttle is checked at exactly 0 here and exactly 1 later.
  EXPECT_EQ(drive->GetThrottle(), 0.0f) << "the autopilot waits while the car settles";
  // The rest position is taken after settling, and the later drive distance is measured from it.
  const Vec3 rest = Scene().car->position;

  // Three more seconds: the throttle has gone to full and the car has moved more than 10 units
  // along -y.
  Passes(180);
  EXPECT_EQ(drive->GetThrottle(), 1.0f);
  EXPECT_LT(Scene().car->position.y, rest.y - 10.0f) << "the car drove off along -y";
  ASSERT_EQ(CurrentGameCamera != nullptr, true) << "the drive's camera is the game camera";
  // The car drives along -y, so a camera behind it has the larger y; a larger z puts it above.
  EXPECT_GT(CurrentGameCamera->eye.y, Scene().car->position.y) << "the camera follows from behind";
  EXPECT_GT(CurrentGameCamera->eye.z, Scene().car->position.z) << "and from above";

  // The scene reaches the screen: ground, boxes, platform and car are drawn.
  const auto draws = std::count_if(device->calls.begin(), device->calls.end(),
                                   [](const std::string& call) { return call.rfind("Draw", 0) == 0; });
  EXPECT_GT(draws, 0) << "the frame drew the scene";
}

TEST_F(TestDriveTest, TheCarIsThePlayersFittedCarUnderTheChaseCamera) {
  // The committed car names an engine record and an armour record added to the maps below; the
  // player's fit is checked against them.
  CPGameData data;
  EngineRecord engine;
  engine.heatRate = 0.5f;
  engine.coolRate = 0.1f;
  data.engineMap["engine1"] = engine;
  ValueItemRecord armour;
  armour.value = 150.0f;
  data.armorMap["armor1"] = armour;
  data.committedCar.engine = "engine1";
  data.committedCar.armor = "armor1";
  ASSERT_TRUE(CPTestDrive::Begin(true));
  CPTestDrive* drive = CPTestDrive::GetInstance();
  CPPlayer* player = drive->GetPlayer();
  ASSERT_NE(player, nullptr) << "the car is the player's car";
  EXPECT_EQ(Scene().car.Get(), player);
  EXPECT_TRUE(player->FindChild("fr")) << "a copy of the car model, wheels and all";
  EXPECT_EQ(player->maxArmour, 150.0f) << "fitted with the committed car's armour";
  EXPECT_EQ(player->engineRecord.heatRate, 0.5f) << "and engine";

  CPCamera* camera = drive->GetCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(CurrentGameCamera, camera->perspective.Get()) << "sprites face the chase camera";
  EXPECT_EQ(render->GetRenderQueue().at(SHADOW_LAYER).camera.Get(), camera->perspective.Get())
      << "attached where a level start attaches it";
  EXPECT_EQ(camera->distance, 30.0f);
  // A yaw with cosine 0 and sine -1 points along -y, the way the car faces at the start.
  EXPECT_NEAR(std::cos(camera->yaw), 0.0f, 1e-4f) << "the car starts facing -y: the camera looks along -y";
  EXPECT_NEAR(std::sin(camera->yaw), -1.0f, 1e-4f);

  // Settled and standing, the camera rests 30 from the car; at speed it
  // backs away, and the engine heats under the autopilot's throttle.
  Passes(120);
  // Eye-to-target distance after settling. The check allows 0.3 units of pull-back per unit of
  // speed, within 1: a speed of 0 gives 30 and a speed of 3 gives 30.9.
  const float standing = Vec3Length(CurrentGameCamera->eye - CurrentGameCamera->lookAt);
  EXPECT_NEAR(standing, 30.0f + 0.3f * Car()->speed, 1.0f);
  // Two more seconds at full throttle take the speed past 3, so the camera must now be more than
  // 0.5 farther away than when standing.
  Passes(120);
  EXPECT_EQ(player->throttle, drive->GetThrottle()) << "the drive's keys feed the car";
  EXPECT_GT(Car()->speed, 3.0f);
  EXPECT_GT(Vec3Length(CurrentGameCamera->eye - CurrentGameCamera->lookAt), standing + 0.5f);
  EXPECT_GT(player->engineTemperature, 0.5f);
  EXPECT_GT(CurrentGameCamera->eye.y, player->position.y) << "behind the car";
  // x and y of the target match the player's within 1e-4; z is not compared.
  EXPECT_NEAR(CurrentGameCamera->lookAt.x, player->position.x, 1e-4f) << "looking at the car";
  EXPECT_NEAR(CurrentGameCamera->lookAt.y, player->position.y, 1e-4f);
}

TEST_F(TestDriveTest, EndingTheDriveTakesTheSimulatorAwayAndBringsTheDemoBack) {
  ASSERT_TRUE(CPTestDrive::Begin(false));
  // Half a second of passes, so the drive's camera has become the game camera.
  Passes(30);
  // Kept so it can be compared with the camera the demo scene brings back.
  const CPPerspectiveCamera* driveCamera = CurrentGameCamera;
  ASSERT_NE(driveCamera, nullptr);
  CPTestDrive::End();
  EXPECT_EQ(CPTestDrive::GetInstance(), nullptr);
  EXPECT_EQ(physics->GetWorld(), nullptr) << "the simulator went with every body";
  EXPECT_TRUE(physics->CanKill()) << "the physics task leaves the kernel, as when a level stops";
  EXPECT_TRUE(render->HasDemoScene()) << "the demo scene is back";
  // The fixture's physics task is marked for killing but is still in the kernel's list, and Begin
  // refuses until it is gone.
  EXPECT_FALSE(CPTestDrive::Begin(false)) << "not before the kernel has removed the old physics task";
  CPTestDrive::End();  // nothing running: nothing to do
  // One pass lets the demo scene put its own camera back in place.
  Pass();
  EXPECT_NE(CurrentGameCamera, nullptr) << "the demo scene's camera is the game camera again";
  EXPECT_NE(CurrentGameCamera, driveCamera) << "sprites no longer face the drive's camera";
}

TEST_F(TestDriveTest, AnOverturnedCarIsPutBackOnItsWheels) {
  // Released first, so a key held from earlier cannot steer or throttle the car.
  ReleaseAllKeys();
  ASSERT_TRUE(CPTestDrive::Begin(false));
  Passes(120);
  const Vec3 rest = Scene().car->position;
  // This reference is valid only while the drive runs, and it is used at once.
  PhysicsWorld& world = *physics->GetWorld();
  const PhysicsHandle body = Scene().car->physics->rigidBody;
  // Raised 1 unit and turned half a turn about the y axis, the car lies on its roof: the z column
  // of its world matrix points down.
  world.SetPose(body, rest + Vec3(0.0f, 0.0f, 1.0f), QuaternionRotationAxis(Vec3(0.0f, 1.0f, 0.0f), MATHS_PI));
  // The recorder starts after the flip, so only messages from here on count.
  LogRecorder log;
  // One second upside down is too short: the car has not yet been righted.
  Passes(60);
  EXPECT_LT(Scene().car->worldMatrix.m[2][2], 0.0f) << "lying on its roof, the car waits a moment";
  EXPECT_FALSE(log.Contains("put back on its wheels"));
  // Three more seconds: the log shows the car was righted.
  Passes(180);
  EXPECT_TRUE(log.Contains("put back on its wheels"));
  // A quaternion with |w| near 1 is near the identity rotation: upright with no yaw.
  EXPECT_NEAR(std::fabs(Scene().car->orientation.w), 1.0f, 0.01f) << "upright and facing the way it faced";
  EXPECT_NEAR(Scene().car->position.x, rest.x, 0.5f);
  EXPECT_NEAR(Scene().car->position.y, rest.y, 0.5f) << "where it lay";
  // The height check is ten times tighter than x and y, because the car must rest on its springs
  // again.
  EXPECT_NEAR(Scene().car->position.z, rest.z, 0.05f) << "and back on its springs";
}

TEST_F(TestDriveTest, WithoutTheCarModelThereIsNoDrive) {
  // The car description now names a mesh file that does not exist, so the car model cannot be
  // built.
  folder->WriteFile("Data/Meshes/demo_car.rdf", "mesh = no_such_car.p3d\n");
  LogRecorder log;
  EXPECT_FALSE(CPTestDrive::Begin(false));
  EXPECT_TRUE(log.Contains("could not be put on its wheels"));
  // A failed Begin must undo what it had built: no physics world, no game camera and no drive
  // instance.
  EXPECT_EQ(physics->GetWorld(), nullptr) << "the half-built level was taken down";
  EXPECT_EQ(CurrentGameCamera, nullptr);
  EXPECT_EQ(CPTestDrive::GetInstance(), nullptr);
}

TEST_F(TestDriveTest, HeldFireThrowsSparksFromTheNoseAndEachMinePressSetsABeacon) {
  // Two weapon definitions: a sparks weapon called check_sparks, and a beacon whose model is
  // beacon.rdf.
  folder->WriteFile("Data/weapons.dat",
                    "check_sparks sparks sparks;16;0.15;5;50;1;0.6;none\n"
                    "beacon simple beacon.rdf;player;0;0;none;none\n");
  folder->WriteFile("Data/Meshes/beacon.rdf", "mesh = beacon.msh\n[beacon]\neffectfile = a.fx\n");
  // Binds the fire action to LCtrl and the mine action to Space.
  folder->WriteFile("Actions.cfg", "fire;Fire;LCtrl\nmine;Mine;Space\n");
  // The drive reads the bound keys from the input task, which runs first.
  CPRef<CNInput> input(new CNInput());
  input->SetPriority(12);
  ASSERT_TRUE(kernel->AddTask(CPRef<IPTask>(input.Get())));
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  // The weapons system is its own kernel task, so Pass updates it with the rest.
  weapons->SetPriority(390);
  ASSERT_TRUE(kernel->AddTask(CPRef<IPTask>(weapons.Get())));
  ReleaseAllKeys();
  ASSERT_TRUE(CPTestDrive::Begin(false));
  Passes(60);
  // The key codes come from the bindings rather than being assumed.
  const int fire = input->GetActionBinding("fire").keyCode;
  const int mine = input->GetActionBinding("mine").keyCode;

  // Space held over several frames sets one beacon; a second press another.
  SetKeyDown(mine, true);
  // Holding the key for five passes counts as one press; it must be released before another press
  // sets a second beacon.
  Passes(5);
  SetKeyDown(mine, false);
  Pass();
  EXPECT_EQ(weapons->GetLiveShots().size(), 1u) << "one beacon a press";
  SetKeyDown(mine, true);
  Pass();
  SetKeyDown(mine, false);
  EXPECT_EQ(weapons->GetLiveShots().size(), 2u);
  EXPECT_EQ(weapons->GetLiveShots().front()->position, Vec3()) << "at the centre of the ground";

  // Ctrl held for a second: ten bursts, all from one pooled shot.
  SetKeyDown(fire, true);
  Passes(60);
  SetKeyDown(fire, false);
  Pass();
  // The last shot in the check_sparks pool is read as the latest burst.
  const CPRef<CPShot>& burst = weapons->GetPool("check_sparks").back();
  const Mat4& car = Scene().car->worldMatrix;
  // The car's forward axis is its model -y turned by the world matrix and normalised.
  const Vec3 forward = Vec3Normalize(Vec3TransformNormal(Vec3(0, -1, 0), car));
  EXPECT_NEAR(Vec3Dot(burst->direction, forward), 1.0f, 1e-4f) << "along the car's forward axis";
  // The burst starts about half a car length plus 0.3 ahead of the car's centre, measured along
  // forward.
  EXPECT_NEAR(Vec3Dot(burst->startPosition - Scene().car->position, forward), DEMO_CAR_LENGTH * 0.5f + 0.3f, 0.2f)
      << "from just ahead of the nose";
  EXPECT_EQ(weapons->GetPool("check_sparks").size(), 2u) << "each burst came back to its pool before the next";
  EXPECT_EQ(weapons->GetLiveShots().size(), 2u) << "only the beacons stay";

  CPTestDrive::End();
  EXPECT_TRUE(weapons->GetLiveShots().empty()) << "the drive's end clears its shots";
  ReleaseAllKeys();
}

TEST(TestDriveSteering, TurnsTowardsFullLockAndBackFaster) {
  // Each case gives the wheel angle, the keys held and the frame time. Turning moves at 1.5 a
  // second toward ±0.45; returning moves at 3 a second toward 0 without passing it. For example,
  // 0.4 held left for 0.1 s would reach 0.55 but stops at 0.45. With both keys held, 0.2 acts as
  // if released: 0.2 − 0.3 stops at 0.
  const struct {
    float current;
    bool left;
    bool right;
    float seconds;
    float expected;
    const char* what;
  } cases[] = {
      {0.0f, true, false, 0.1f, 0.15f, "left turns the wheels left at 1.5 a second"},
      {0.4f, true, false, 0.1f, 0.45f, "no further than full lock"},
      {0.0f, false, true, 0.1f, -0.15f, "right turns them right"},
      {0.3f, false, false, 0.05f, 0.15f, "let go, they come back at 3 a second"},
      {0.1f, false, false, 0.1f, 0.0f, "and stop at straight"},
      {0.3f, false, true, 0.05f, 0.15f, "the other key comes back fast too"},
      {0.2f, true, true, 0.1f, 0.0f, "both keys cancel out"},
      {0.2f, true, false, -1.0f, 0.2f, "a negative frame time changes nothing"},
  };
  for (const auto& test : cases) {
    EXPECT_NEAR(CPTestDrive::SteerTowards(test.current, test.left, test.right, test.seconds), test.expected, 1e-6f)
        << test.what;
  }
}

}  // namespace
