// A mission played headless from start to end: a small level with three
// gates, the shipped mission script ("level") reading its checkpoint
// records, and a driver script that steers the car from gate to gate with
// GetPlayerPosition, GetRotateDirection and SetCarParams. The commands the
// scripts hear on the way are the mission's trail; once it is over the level
// is stopped and deleted and nothing of it is left running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "SourceTree.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PCamera.h"
#include "Render/PCamera.h"
#include "LevelLoadTestHelpers.h"
#include "Render/PParticlesManager.h"
#include "Game/Script/ScriptEnemies.h"
#include "Script/GameFunctionTables.h"
#include "Script/ObjectRegistry.h"
#include "tools/meshtool/LevelModels.h"
#include "SourceTree.h"

namespace {

namespace fs = std::filesystem;

std::string ShippedScript(const std::string& name) {
  const fs::path path =
      SourceTree() / "content" / "data" / "Scripts" / (name + ".lua");
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Drives to each gate in turn: full throttle, turned toward the gate (or
// backing round when it lies behind), the next gate once the level says
// the car passed ("check_point" to the category "level").
const char* const kDriver = R"lua(
local gates = { {0, -30}, {-30, -60}, {20, -70} }
local next = 1
local car = nil
while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "check_point" then
      next = next + 1
    elseif command == "add_object" then
      car = StringToPointer(GetCurrentParams(globalObject))
    end
  end
  local x, y = GetPlayerPosition()
  if car ~= nil and x ~= nil and gates[next] ~= nil then
    local dx, dy = gates[next][1] - x, gates[next][2] - y
    -- The level's heading counts from +x while the turn's heading counts
    -- from -y: the direction is turned a quarter back to match.
    local turn, reverse = GetRotateDirection(0, 0, math.floor(dy * 100), math.floor(-dx * 100))
    if turn > 0.45 then turn = 0.45 elseif turn < -0.45 then turn = -0.45 end
    SetCarParams(car, reverse and -1 or 1, turn)
  elseif car ~= nil then
    SetCarParams(car, 0, 0)
  end
  Update()
end
)lua";

class MissionRunTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    particles = new CPParticlesManager();
    // The level's own model runs the mission's script.
    folder->WriteFile("Data/Meshes/mission1.rdf", "mesh = rock.msh\n[rock]\neffectfile = a.fx\nscript = level\n");
    // Three gates; two enemies alive at most and three in all at the
    // first, none later; no sources near.
    folder->WriteFile("Data/Levels/mission1.mis",
                      "90 2 3 100 grunt,100 0 C,100\n"
                      "80 0 0 100 grunt,100 0 C,100\n"
                      "70 0 0 100 grunt,100 0 C,100\n");
    LevelFileData file = LevelOfSize(200, 200);
    file.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
    AddObject(file, "chk1_gate", Vec3(0, -30, 0));
    AddObject(file, "chk2_gate", Vec3(-30, -60, 0));
    AddObject(file, "chk3_gate", Vec3(20, -70, 0));
    WriteLevel("mission1", file);

    levelScript = MakeScript("level", ShippedScript("level"));
    manager->FileScript("level", levelScript, {"level"});
    driver = MakeScript("driver", kDriver);
    manager->FileScript("driver", driver, {"level"});
    // The driver takes the car's place as the script the car wakes.
    manager->FileScript("jeep", driver, {"action_listener"});
  }
  void TearDown() override {
    levelScript = nullptr;
    driver = nullptr;
    delete particles;
    LevelFixture::TearDown();
  }

  CPParticlesManager* particles = nullptr;
  CPRef<CPLuaScript> levelScript;
  CPRef<CPLuaScript> driver;
};

TEST_F(MissionRunTest, TheCarDrivesThroughEveryGateAndTheMissionEndsWithNothingLeft) {
  ASSERT_FALSE(levelScript->CanKill()) << "the shipped mission script compiles";
  // What main does for a mission: the level, then its mission, the start,
  // the clock of the first checkpoint.
  const std::string start = "InitLevel('mission1')\nLoadMissionInfo('mission1.mis')\nStartLevel()\n"
                            "local _, _, _, seconds = GetCheckPointInfo(0)\nSetLevelTime(seconds)\n";
  CPRef<CPLuaScript> mainSteps = MakeScript("steps", start);
  mainSteps->Update();
  ASSERT_FALSE(mainSteps->CanKill());
  CPLevel* level = CPLevel::GetInstance();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->checkpoints.size(), 3u);
  EXPECT_FLOAT_EQ(level->levelTime, 90.0f * data->levelTimeFactor);

  std::vector<std::string> trail;
  const auto listen = [&](const char* script) {
    for (const std::string& line : Heard(script)) {
      const std::string command = line.substr(0, line.find(':'));
      if (command != "change_money" && command != "update_game_interface" && command != "say_point" &&
          command != "say_show" && command != "engine_temp") {
        trail.push_back(std::string(script) + " " + command);
      }
    }
  };
  bool complete = false;
  deltaTime = 0.02f;
  for (int frame = 0; frame < 50 * 120 && !complete; ++frame) {
    driver->Update();
    levelScript->Update();
    weapons->Update();
    physics->Update();
    level->OnFrame();
    for (const char* script : {"gamemenu", "levelscript", "main"}) {
      listen(script);
    }
    complete = std::find(trail.begin(), trail.end(), "main mission_complete") != trail.end();
  }
  std::string heard;
  for (const std::string& line : trail) {
    heard += line + "; ";
  }
  ASSERT_TRUE(complete) << "the car did not pass the three gates in two minutes; the car stands at "
                        << level->player->position.x << ", " << level->player->position.y << "; heard " << heard;
  EXPECT_EQ(trail, (std::vector<std::string>{"gamemenu set_money", "gamemenu init_game_interface",
                                             "gamemenu check_point", "levelscript check_point",
                                             "gamemenu check_point", "levelscript check_point",
                                             "gamemenu check_point", "levelscript check_point",
                                             "main mission_complete"}));
  EXPECT_FLOAT_EQ(level->levelTime > 0.0f ? 1.0f : 0.0f, 1.0f) << "the clock did not run out";

  // The objects of the level, by their script ids: gone once it is deleted.
  std::vector<std::string> ids = {PointerToString(level->player.Get()), PointerToString(level->levelModel.Get())};
  for (const LevelCheckpoint& gate : level->checkpoints) {
    ids.push_back(PointerToString(gate.object.Get()));
  }
  CPRef<CPLuaScript> stop = MakeScript("steps", "StopLevel()\n");
  stop->Update();
  EXPECT_FALSE(level->frameUpdater) << "the level's tasks are stopped and let go";
  EXPECT_FALSE(level->lightUpdater);
  EXPECT_TRUE(level->grid.empty());
  EXPECT_TRUE(weapons->GetLiveShots().empty()) << "no shot is left";
  EXPECT_EQ(GetScriptEnemies().GetCount(), 0) << "no enemy is left";
  CPRef<CPLuaScript> remove = MakeScript("steps", "DeleteLevel()\n");
  remove->Update();
  EXPECT_EQ(CPLevel::GetInstance(), nullptr);
  IPMMObject::CollectGarbage();
  for (const std::string& id : ids) {
    EXPECT_EQ(StringToPointer<CPGameObject>(id), nullptr) << "object " << id << " of the level is left";
  }
  EXPECT_FALSE(physics->GetWorld() && physics->GetPlayer() != nullptr) << "the physics holds no car";
}

// The clock runs out in the frame the car reaches a gate: the level says
// both, main ends the mission and deletes the level before the mission
// script hears of the gate.
TEST_F(MissionRunTest, AGateReachedAsTheClockRunsOutPaysNothingOnceTheLevelIsGone) {
  CPRef<CPLuaScript> mainSteps = MakeScript("steps",
                                            "InitLevel('mission1')\nLoadMissionInfo('mission1.mis')\nStartLevel()\n"
                                            "SetLevelTime(0.001)\n");
  mainSteps->Update();
  CPLevel* level = CPLevel::GetInstance();
  ASSERT_NE(level, nullptr);
  levelScript->Update();
  weapons->ClearShots();
  data->money = 1000.0f;
  level->player->position = Vec3(0.0f, -30.0f, 2.5f);
  deltaTime = 0.02f;
  level->OnFrame();
  const std::vector<std::string> main = Heard("main");
  ASSERT_FALSE(main.empty());
  EXPECT_EQ(main.front(), "level_failed:") << "the clock ran out in the frame";
  MakeScript("steps", "StopLevel()\nDeleteLevel()\n")->Update();
  ASSERT_EQ(CPLevel::GetInstance(), nullptr);
  levelScript->Update();
  EXPECT_EQ(data->money, 1000.0f) << "the lost mission's gate pays nothing";
  EXPECT_TRUE(weapons->GetLiveShots().empty()) << "and leaves no bonus for the retry";
  EXPECT_TRUE(Heard("main").empty()) << "nor says anything more of the mission";
}

}  // namespace

namespace {

// The shipped car script on a level of its own: what a player holds when the
// mission starts counts as soon as the car wakes.
class CarScriptTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    LevelFileData file = LevelOfSize(200, 200);
    file.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
    WriteLevel("plain", file);
    // The test car as heavy as the game's, which the script's throttle
    // is scaled for.
    MeshFile heavy = TestCarMesh();
    heavy.staticNodes[0].physics.mass = level_models::JEEP_MASS * 100.0f;
    heavy.staticNodes[0].shapes[0].mass = level_models::JEEP_MASS * 100.0f;
    folder->WriteBytes("Data/Meshes/jeep.p3d", WriteMeshFile(heavy));
  }
  // The shipped car script as the one the car wakes; with the autopilot of
  // unattended runs when asked.
  void FileCarScript(bool autopilot = false) {
    if (autopilot) {
      setenv("KORDAVAN_DEMO_MISSION", "30", 1);
    }
    // The script reads it when it first runs; TearDown takes it away.
    car = MakeScript("jeep", ShippedScript("jeep"));
    manager->FileScript("jeep", car, {"action_listener"});
  }
  void TearDown() override {
    unsetenv("KORDAVAN_DEMO_MISSION");
    steps = nullptr;
    car = nullptr;
    LevelFixture::TearDown();
  }

  // The plain level made and started as main does; null when it failed.
  CPLevel* StartPlainLevel() {
    steps = MakeScript("steps", "InitLevel('plain')\nStartLevel()\n");
    steps->Update();
    return CPLevel::GetInstance();
  }
  // Frames of 0.02 s: the car script, then the level's own frame.
  void RunFrames(CPLevel& level, int frames) {
    deltaTime = 0.02f;
    for (int frame = 0; frame < frames; ++frame) {
      car->Update();
      level.OnFrame();
    }
  }

  CPRef<CPLuaScript> car;
  CPRef<CPLuaScript> steps;
};

TEST_F(CarScriptTest, KeysHeldBeforeTheCarWakesDriveItOnceItDoes) {
  FileCarScript();
  ASSERT_FALSE(car->CanKill()) << "the shipped car script compiles";
  // Up and right go down while the menu is still closing: no car yet.
  manager->SendCommandByCategory("action_listener", "key_action", "up,1");
  manager->SendCommandByCategory("action_listener", "key_action", "right,1");
  car->Update();
  CPLevel* level = StartPlainLevel();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->player);
  RunFrames(*level, 3);
  EXPECT_GT(level->player->throttle, 0.0f) << "up, held from before, drives the car on";
  EXPECT_NE(level->player->steering, 0.0f) << "right, held from before, turns the car";

  // Let go: the car stops being driven.
  manager->SendCommandByCategory("action_listener", "key_action", "up,0");
  manager->SendCommandByCategory("action_listener", "key_action", "right,0");
  car->Update();
  EXPECT_EQ(level->player->throttle, 0.0f);
  EXPECT_EQ(level->player->steering, 0.0f);
}

// The arrows as the screen shows them. The car is first turned off its
// start heading, so the camera has to swing in behind it; once it has
// settled, up drives the car up the screen, left and right (alone or with
// up) take it to that side of the screen as the screen stood when the key
// went down, and down backs it down the screen.
TEST_F(CarScriptTest, TheArrowsDriveTheCarTheWayTheScreenShows) {
  FileCarScript();
  CPLevel* level = StartPlainLevel();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->player);
  const auto press = [&](const std::string& keys, bool down) {
    for (size_t at = 0; at < keys.size();) {
      const size_t end = std::min(keys.find('+', at), keys.size());
      manager->SendCommandByCategory("action_listener", "key_action", keys.substr(at, end - at) + (down ? ",1" : ",0"));
      at = end + 1;
    }
  };
  const auto drive = [&](float seconds) {
    deltaTime = 0.02f;
    for (float t = 0.0f; t < seconds; t += deltaTime) {
      car->Update();
      physics->Update();
      level->OnFrame();
    }
  };
  // Where a world point shows through a view (x right, y up, -1..1).
  const auto onScreen = [](const Mat4& view, const Vec3& point) {
    const Vec4 clip = Vec4Transform(Vec4(point.x, point.y, point.z, 1.0f), view);
    return Vec2(clip.x / clip.w, clip.y / clip.w);
  };
  drive(1.0f);
  const float startHeading = level->playerHeading;
  press("up+left", true);
  drive(1.5f);
  press("up+left", false);
  drive(3.0f);
  EXPECT_GT(std::fabs(ShortTurn(startHeading, level->playerHeading)), 0.5f) << "the car turned off its start heading";
  EXPECT_NEAR(ShortTurn(level->camera->yaw, level->playerHeading), 0.0f, 0.05f) << "the camera settled behind it";

  const struct {
    const char* keys;
    int across;  // -1 left, 0 straight, +1 right
    int up;      // +1 up the screen, -1 down it
  } cases[] = {{"up", 0, 1}, {"up+left", -1, 1}, {"up+right", 1, 1}, {"left", -1, 1}, {"right", 1, 1},
               {"down", 0, -1}};
  for (const auto& c : cases) {
    drive(3.0f);
    ASSERT_LT(level->carSpeed, 0.2f) << "the car stands before " << c.keys;
    const Mat4 view = level->camera->GetPerspectiveCamera()->GetViewProjection();
    const Vec2 from = onScreen(view, level->player->position);
    press(c.keys, true);
    drive(1.0f);
    press(c.keys, false);
    const Vec2 to = onScreen(view, level->player->position);
    const Vec2 moved(to.x - from.x, to.y - from.y);
    EXPECT_GT(moved.y * static_cast<float>(c.up), 0.05f) << c.keys << " moved the car " << moved.x << ", " << moved.y;
    if (c.across == 0) {
      EXPECT_LT(std::fabs(moved.x), 0.1f * std::fabs(moved.y)) << c.keys << ": straight";
    } else {
      EXPECT_GT(moved.x * static_cast<float>(c.across), 0.02f) << c.keys << " moved the car " << moved.x << ", "
                                                               << moved.y;
    }
  }
}

TEST_F(CarScriptTest, TheSuperKeySpendsOneChargeAPressWhileAnyAreLeft) {
  FileCarScript();
  data->committedCar.superWeaponCount = 1;
  ASSERT_NE(StartPlainLevel(), nullptr);
  car->Update();
  for (const char* press : {"super,1", "super,0", "super,1"}) {
    manager->SendCommandByCategory("action_listener", "key_action", press);
  }
  car->Update();
  EXPECT_EQ(data->committedCar.superWeaponCount, 0) << "the first press fires, the second finds no charge";
}

// The pause stops the game's clock; its buttons are clicked with the
// mouse's left button, the car's other trigger.
TEST_F(CarScriptTest, WhilePausedTheTriggersPullNothingAndAreHeldForAfter) {
  FileCarScript();
  data->committedCar.weapons = {"lgun", "hmgun", ""};
  data->committedCar.superWeaponCount = 1;
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  timer->Start();
  CPLevel* level = StartPlainLevel();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->player);
  car->Update();
  const auto send = [&](const char* action) {
    manager->SendCommandByCategory("action_listener", "key_action", action);
    car->Update();
  };
  send("fire,1");
  ASSERT_TRUE(level->player->weaponTrigger) << "the car has a weapon the trigger pulls";
  send("fire,0");

  timer->Stop();
  deltaTime = 0.0f;
  send("mouse0,1");
  EXPECT_FALSE(level->player->weaponTrigger) << "a click on the pause's buttons pulls nothing";
  send("mouse0,0");
  send("super,1");
  send("super,0");
  EXPECT_EQ(data->committedCar.superWeaponCount, 1) << "nor does the super key fire while paused";
  send("next_weapon,0");
  send("prev_weapon,0");
  send("prev_weapon,0");
  EXPECT_EQ(level->player->weaponSlot, 0) << "nor do the wheel and the weapon keys change the weapon";
  send("fire,1");
  EXPECT_FALSE(level->player->weaponTrigger) << "fire held down while paused";

  timer->Start();
  car->Update();
  EXPECT_TRUE(level->player->weaponTrigger) << "the trigger still held pulls once the game goes on";
  send("fire,0");
  EXPECT_FALSE(level->player->weaponTrigger);
  send("next_weapon,0");
  EXPECT_EQ(level->player->weaponSlot, 1) << "the wheel works again";
  level->Stop();
}

TEST_F(CarScriptTest, TheUnattendedDriverAimsAheadOfTheCar) {
  FileCarScript(true);
  CPLevel* level = StartPlainLevel();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->player);
  RunFrames(*level, 3);
  // The car stands at the origin facing -y: the aim is 25 units that way.
  const Vec3 aim = level->player->lastAim;
  EXPECT_NEAR(aim.x, level->player->position.x, 1.0f);
  EXPECT_NEAR(aim.y, level->player->position.y - 25.0f, 1.0f);
}

}  // namespace
