// The running level: its clock, the checkpoint the car passes, the physical
// objects coming into play and leaving it round the car, the start's
// commands, and a stop that leaves nothing live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/World/PCamera.h"
#include "LevelLoadTestHelpers.h"
#include "MathsMatchers.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Sound/NAudio.h"

namespace {

bool Contains(const std::list<CPRef<CPGameObject>>& list, const CPGameObject* object) {
  return std::any_of(list.begin(), list.end(), [&](const CPRef<CPGameObject>& each) { return each.Get() == object; });
}

}  // namespace

class LevelFrameTest : public LevelFixture {
 protected:
  // A 200 x 200 level with the car at (x, y) facing -y and what else is given.
  CPLevel* LevelWithCarAt(float x, float y, const std::vector<std::pair<std::string, Vec3>>& objects = {}) {
    LevelFileData file = LevelOfSize(200, 200);
    file.objects.push_back({"player", {x, y, 0, 0, 0, 0, 1, 0, 0, 0}});
    for (const auto& object : objects) {
      AddObject(file, object.first, object.second);
    }
    WriteLevel("frame", file);
    return LoadLevel("frame");
  }

  // The car put down at (x, y) without the simulator moving it.
  static void PutCar(CPLevel& level, float x, float y) {
    level.player->position = Vec3(x, y, 2.5f);
  }

  static CPGameObject* OnlyWaiting(CPLevel& level) {
    for (const auto& cell : level.grid) {
      if (!cell.empty()) {
        return cell.front().Get();
      }
    }
    return nullptr;
  }
};

TEST_F(LevelFrameTest, TheClockFailsTheLevelOnceWhenItFallsBelowZeroAndRunsOn) {
  CPLevel* level = LevelWithCarAt(0, 0);
  level->levelTime = 0.5f;
  deltaTime = 0.5f;
  level->OnFrame();
  EXPECT_EQ(level->levelTime, 0.0f);
  EXPECT_TRUE(Heard("main").empty()) << "exactly 0 is not yet below 0";
  deltaTime = 0.02f;
  level->OnFrame();
  EXPECT_EQ(level->levelTime, 0.0f) << "the clock stops at 0 when it fails";
  EXPECT_EQ(Heard("main"), std::vector<std::string>{"level_failed:"});
  EXPECT_TRUE(level->levelFailed);
  level->OnFrame();
  EXPECT_FLOAT_EQ(level->levelTime, -0.02f) << "after the one message the clock runs on below 0";
  EXPECT_TRUE(Heard("main").empty());
}

TEST_F(LevelFrameTest, TheCheckpointIsPassedStrictlyInsideItsReach) {
  struct Case {
    Vec3 car;
    bool passed;
  };
  // The gate stands at (12.5, -3); d.x^2 + d.y^2 must be below 8.
  const Case cases[] = {{Vec3(14.5f, -1.0f, 0), false}, {Vec3(15.3f, -3.0f, 0), true}, {Vec3(12.5f, -3.0f, 9), true}};
  for (const Case& c : cases) {
    CPLevel* level = LevelWithCarAt(0, 0, {{"chk05_gate", Vec3(12.5f, -3.0f, 0)}, {"chk7", Vec3(40, 40, 0)}});
    ASSERT_EQ(level->checkpoints.size(), 2u);
    level->currentCheckpoint = level->checkpoints[0].object;
    level->currentCheckpoint->visible = true;
    PutCar(*level, c.car.x, c.car.y);
    level->player->position.z = c.car.z;
    Heard("main");
    level->OnFrame();
    if (c.passed) {
      EXPECT_EQ(Heard("levelscript"), std::vector<std::string>{"check_point:05,12.500000,-3.000000"});
      std::vector<std::string> menu = Heard("gamemenu");
      EXPECT_NE(std::find(menu.begin(), menu.end(), "check_point:05,12.500000,-3.000000"), menu.end());
      EXPECT_EQ(Heard("main"), std::vector<std::string>{"say_point:"});
      EXPECT_FALSE(level->checkpoints[0].object->visible);
      EXPECT_FALSE(level->currentCheckpoint) << "the next gate waits for the script";
      EXPECT_EQ(level->nextCheckpoint, 1u);
    } else {
      EXPECT_TRUE(Heard("levelscript").empty()) << "(2, 2) away is exactly 8: not passed";
      EXPECT_TRUE(level->checkpoints[0].object->visible);
      EXPECT_EQ(level->nextCheckpoint, 0u);
    }
    delete level;
    IPMMObject::CollectGarbage();
  }
}

TEST_F(LevelFrameTest, ObjectsComeIntoPlayWithinEightyAndLeaveBeyondIt) {
  CPLevel* level = LevelWithCarAt(0, 0, {{"crate", Vec3(80, 0, 1)}});
  CPGameObject* crate = OnlyWaiting(*level);
  ASSERT_NE(crate, nullptr);
  level->OnFrame();
  ASSERT_TRUE(Contains(level->activeObjects, crate)) << "80 away is inside the square";
  EXPECT_TRUE(crate->physics->HasBody());
  EXPECT_TRUE(physics->IsMoving(crate));
  PutCar(*level, -0.5f, 0);
  level->OnFrame();
  EXPECT_FALSE(Contains(level->activeObjects, crate)) << "80.5 away leaves play";
  EXPECT_EQ(OnlyWaiting(*level), crate) << "back in its cell";
  EXPECT_FALSE(crate->physics->HasBody());
  EXPECT_FALSE(physics->IsMoving(crate));
}

TEST_F(LevelFrameTest, AnObjectInABorderCellBeyondEightyWaitsWithoutChurning) {
  // The cell of x = 85 lies in the range the car's square touches; the
  // crate itself is outside the square.
  CPLevel* level = LevelWithCarAt(0, 0, {{"crate", Vec3(85, 0, 1)}});
  CPGameObject* crate = OnlyWaiting(*level);
  ASSERT_NE(crate, nullptr);
  for (int frame = 0; frame < 3; ++frame) {
    level->OnFrame();
    EXPECT_TRUE(level->activeObjects.empty()) << "frame " << frame;
    EXPECT_EQ(OnlyWaiting(*level), crate) << "frame " << frame;
    EXPECT_FALSE(crate->physics->HasBody()) << "no body made and thrown away each frame";
  }
}

// The frame places the listener in the car facing its way, points the
// camera at the car with the car's heading (its model faces -y; the heading
// angle runs from +x toward +y, kept within one turn for the camera) and
// hands the AI a vehicle on the car along the heading, its speed the car's
// negated unless the throttle is below 0. The car's speed being the length
// of its velocity, that vehicle moves against the car's own motion, and the
// enemies' evasion relies on it: turned round, a car rushing an enemy head
// on would have the enemy flee from a point on itself.
TEST_F(LevelFrameTest, TheListenerTheCameraAndTheAIsTargetStandOnTheCar) {
  CNAudio audio;
  CPRef<AI_Task> ai(new AI_Task());
  CPLevel* level = LevelWithCarAt(3, -7);
  CPPlayer& car = *level->player;
  const float pi = 3.1415927f;
  const struct {
    float turn;  // about z
    Vec3 front;
    float heading;
    float cameraYaw;
  } turns[] = {
      {0.0f, Vec3(0, -1, 0), -0.5f * pi, 1.5f * pi},   {0.5f * pi, Vec3(1, 0, 0), 0.0f, 0.0f},
      {pi, Vec3(0, 1, 0), 0.5f * pi, 0.5f * pi},
      {-0.75f * pi, Vec3(-0.70710678f, 0.70710678f, 0), 0.75f * pi, 0.75f * pi},
      {0.25f * pi, Vec3(0.70710678f, -0.70710678f, 0), -0.25f * pi, 1.75f * pi},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(::testing::Message() << "turned " << t.turn);
    car.SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), t.turn));
    car.UpdateTransform();
    level->OnFrame();
    const ListenerParameters& listener = audio.GetListener();
    EXPECT_TRUE(Near(listener.front, t.front, 1e-5f));
    EXPECT_TRUE(Near(listener.top, Vec3(0, 0, 1), 1e-5f));
    EXPECT_EQ(listener.position, car.position);
    EXPECT_NEAR(level->playerHeading, t.heading, 1e-5f);
    EXPECT_NEAR(level->camera->targetYaw, t.cameraYaw, 1e-5f);
    EXPECT_EQ(level->camera->target, Vec3(car.position.x, car.position.y, 0.1f));
    EXPECT_TRUE(Near(ai->GetTarget()->GetForward(), t.front, 1e-5f)) << "a parked car";
  }

  // Facing +x, moving at 6 (the car measures the length of its velocity).
  car.SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), 0.5f * pi));
  car.UpdateTransform();
  static_cast<CPCar*>(car.car.Get())->speed = 6.0f;
  const struct {
    float throttle;
    Vec3 motion;
  } drives[] = {{1.0f, Vec3(-6, 0, 0)}, {-1.0f, Vec3(6, 0, 0)}, {0.0f, Vec3(-6, 0, 0)}};
  for (const auto& d : drives) {
    car.throttle = d.throttle;
    level->OnFrame();
    EXPECT_TRUE(Near(ai->GetTarget()->GetVelocity(), d.motion, 1e-4f)) << "throttle " << d.throttle;
  }
}

TEST_F(LevelFrameTest, TheStartTellsTheScriptsInOrder) {
  data->money = 250.0f;
  data->committedCar.engine = "engine1";
  CPLevel* level = LevelWithCarAt(0, 0, {{"chk1_gate", Vec3(0, -30, 0)}});
  Heard("gamemenu");
  level->Start();
  EXPECT_EQ(Heard("gamemenu"), (std::vector<std::string>{"set_money:250.000000", "init_game_interface:"}));
  const std::vector<std::string> car = Heard("jeep");
  ASSERT_EQ(car.size(), 2u);
  EXPECT_EQ(car[0].rfind("add_object:", 0), 0u) << "the car wakes first";
  EXPECT_EQ(car[1], "set_car_params:1.500000,2.250000,3.125000") << "engine fields 3 to 5";
  ASSERT_TRUE(level->currentCheckpoint);
  EXPECT_TRUE(level->currentCheckpoint->visible) << "the first gate shows at once";
  EXPECT_EQ(level->nextCheckpoint, 0u);
  level->Stop();
}

TEST_F(LevelFrameTest, TheLoadIsNoPartOfTheFirstFramesTime) {
  ManualClock clock;
  CPKernel kernel;
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  clock.AdvanceSeconds(0.02);
  timer->Update();
  CPLevel* level = LevelWithCarAt(0, 0);
  clock.AdvanceSeconds(3.0);  // what the load took
  level->Start();
  EXPECT_EQ(deltaTime, 0.0f);
  clock.AdvanceSeconds(0.02);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.02f) << "the frame after the start is a frame, not the load";
  level->Stop();
  kernel.KillAllTasks();
}

TEST_F(LevelFrameTest, AChaseCameraAngleThatIsNoNumberIsIgnored) {
  CPLevel* level = LevelWithCarAt(0, 0);
  level->Start();
  deltaTime = 0.02f;
  for (const char* angle : {"0/0", "math.huge", "-math.huge"}) {
    MakeScript("angle", std::string("SetCameraZAngle(") + angle + ")")->Update();
    for (int frame = 0; frame < 10; ++frame) {
      level->OnFrame();
    }
    EXPECT_TRUE(std::isfinite(level->camera->yaw)) << angle;
    const Vec3 eye = level->camera->GetPerspectiveCamera()->eye;
    EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z)) << angle;
  }
  MakeScript("angle", "SetCameraZAngle(1)")->Update();
  EXPECT_FLOAT_EQ(level->camera->yaw, 1.0f) << "a number still turns it";
  level->Stop();
}

// StartLevel called twice: the level runs once, so its frame is not stepped
// twice a frame and the stop leaves no task of it behind.
TEST_F(LevelFrameTest, ASecondStartLeavesTheRunningLevelAlone) {
  CPKernel kernel;
  CPLevel* level = LevelWithCarAt(0, 0);
  // The level's own tasks in the kernel that will still be updated.
  const auto liveLevelTasks = [&]() {
    return std::count_if(kernel.GetRunningTasks().begin(), kernel.GetRunningTasks().end(), [&](const auto& task) {
      const auto* updater = dynamic_cast<const CPObjUpdater*>(task.Get());
      return updater != nullptr && updater->GetTarget() == level && !updater->CanKill();
    });
  };
  level->Start();
  ASSERT_EQ(liveLevelTasks(), 2) << "the light task and the frame task";
  CPRef<CPObjUpdater> frameTask = level->frameUpdater;
  level->levelTime = 100.0f;
  Heard("gamemenu");
  Heard("jeep");

  level->Start();
  EXPECT_EQ(liveLevelTasks(), 2) << "no second pair of tasks";
  EXPECT_EQ(level->frameUpdater.Get(), frameTask.Get());
  EXPECT_EQ(level->levelTime, 100.0f) << "the clock runs on";
  EXPECT_TRUE(Heard("gamemenu").empty());
  EXPECT_TRUE(Heard("jeep").empty());

  level->Stop();
  EXPECT_EQ(liveLevelTasks(), 0) << "the stop reaches every task of the level";
}

TEST_F(LevelFrameTest, AStartWithoutAnEngineOrCheckpointsSendsNoCarFigures) {
  data->committedCar.engine = "";
  CPLevel* level = LevelWithCarAt(0, 0);
  level->Start();
  const std::vector<std::string> car = Heard("jeep");
  ASSERT_EQ(car.size(), 1u) << "no car figures without an engine";
  EXPECT_EQ(car[0].rfind("add_object:", 0), 0u);
  EXPECT_FALSE(level->currentCheckpoint);
  EXPECT_EQ(Heard("gamemenu").size(), 2u);
  level->Stop();
}

TEST_F(LevelFrameTest, AStoppedLevelLeavesNoShotBodyOrObjectInPlay) {
  CPLevel* level = LevelWithCarAt(0, 0, {{"crate", Vec3(5, 5, 1)}, {"crate", Vec3(-5, 5, 1)}});
  level->Start();
  level->OnFrame();
  ASSERT_EQ(level->activeObjects.size(), 2u);
  std::vector<CPRef<CPGameObject>> crates(level->activeObjects.begin(), level->activeObjects.end());
  level->Stop();
  EXPECT_TRUE(level->activeObjects.empty());
  EXPECT_TRUE(level->grid.empty()) << "the grid is freed with the stop";
  EXPECT_FALSE(level->frameUpdater);
  EXPECT_FALSE(level->lightUpdater);
  EXPECT_TRUE(weapons->GetLiveShots().empty());
  for (const CPRef<CPGameObject>& crate : crates) {
    EXPECT_FALSE(physics->IsMoving(crate.Get()));
  }
  EXPECT_FALSE(level->player->IsActive());
}

TEST_F(LevelFrameTest, TheLevelLoadsTheEnemyKindsStartsTheEnemiesTargetsTheCarAndStopsThem) {
  CPKernel kernel;
  CPRef<AI_Task> ai(new AI_Task());
  CPLevel* level = LevelWithCarAt(0, 0);
  EXPECT_TRUE(ai->IsLoaded()) << "the load reads the enemy kinds";
  level->Start();
  EXPECT_TRUE(ai->IsStarted()) << "the start adds the AI to the kernel";
  EXPECT_EQ(ai->GetPriority(), 100);

  level->player->position = Vec3(3.0f, -7.0f, 2.5f);
  level->OnFrame();
  EXPECT_EQ(ai->GetTarget()->position, level->player->position) << "the enemies' target stands on the car";

  level->Stop();
  EXPECT_FALSE(ai->IsStarted());
  EXPECT_EQ(ai->GetEnemyList()->GetSize(), 0u);
}

// A script that makes a level while one runs (or deletes a running one)
// must not leave the old level's tasks, car or objects in play behind.
TEST_F(LevelFrameTest, ARunningLevelIsStoppedBeforeANewOneReplacesItOrItIsDeleted) {
  for (const char* call : {"InitLevel('frame')", "DeleteLevel()"}) {
    SCOPED_TRACE(call);
    CPLevel* level = LevelWithCarAt(0, 0, {{"crate", Vec3(5, 5, 1)}});
    level->Start();
    level->OnFrame();
    ASSERT_EQ(level->activeObjects.size(), 1u);
    CPRef<CPObjUpdater> frameTask = level->frameUpdater;
    CPRef<CPObjUpdater> lightTask = level->lightUpdater;
    CPRef<CPPlayer> car = level->player;
    CPRef<CPGameObject> crate = level->activeObjects.front();
    CPRef<CPLuaScript> steps = MakeScript("steps", call);
    steps->Update();
    ASSERT_FALSE(steps->CanKill());
    EXPECT_TRUE(frameTask->CanKill()) << "its frame task is stopped";
    EXPECT_TRUE(lightTask->CanKill()) << "its light task is stopped";
    EXPECT_FALSE(car->IsActive());
    EXPECT_FALSE(physics->IsMoving(crate.Get()));
    EXPECT_FALSE(crate->IsActive());
    delete CPLevel::GetInstance();
  }
}
