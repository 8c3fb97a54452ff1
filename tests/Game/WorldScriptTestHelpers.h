#pragma once
// Shared by the tests of the world-side script functions: the game's script
// manager with collecting scripts "main", "level" and "gamemenu", a world
// that records the shots fired by name, enemies of a test's making, and a
// small level with the player's car.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Game/Script/ScriptEnemies.h"
#include "Game/Script/ScriptWorld.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "GameObjectTestHelpers.h"
#include "GameScriptTestHelpers.h"
#include "Render/PCamera.h"

// Remembers every shot fired by name as "name at x,y,z toward x,y,z".
class ShotRecorder : public IPScriptWorld {
 public:
  ShotRecorder() { SetScriptWorld(this); }
  ~ShotRecorder() override { SetScriptWorld(nullptr); }
  bool GetPlayerPosition(Vec3&) override { return false; }
  void FireShot(const std::string& name, const Vec3& position, const Vec3& direction) override {
    char text[160] = {};
    std::snprintf(text, sizeof(text), "%s at %g,%g,%g toward %g,%g,%g", name.c_str(), position.x, position.y,
                  position.z, direction.x, direction.y, direction.z);
    shots.push_back(text);
  }
  std::vector<std::string> shots;
};

// Enemy kinds with their give-up distances; made enemies are remembered.
class TestEnemies : public IPScriptEnemies {
 public:
  TestEnemies() { SetScriptEnemies(this); }
  ~TestEnemies() override { SetScriptEnemies(nullptr); }
  bool FindGiveUpDistance(const std::string& kind, float& distance) const override {
    for (const auto& [name, value] : kinds) {
      if (name == kind) {
        distance = value;
        return true;
      }
    }
    return false;
  }
  void PrepareKinds(const std::vector<std::string>& names) override { prepared.push_back(names); }
  void AddEnemy(const std::string& kind, float x, float y) override {
    made.push_back(kind + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
  }
  int GetCount() const override { return static_cast<int>(made.size()); }
  void DumpAll() const override { ++dumps; }

  std::vector<std::pair<std::string, float>> kinds;
  std::vector<std::string> made;
  std::vector<std::vector<std::string>> prepared;  // one list a call
  mutable int dumps = 0;
};

class WorldScriptTest : public GameScriptTest {
 protected:
  WorldScriptTest() {
    mainScript = MakeScript("main", "while true do Update() end");
    manager.FileScript("main", mainScript, {"main"});
    levelScript = MakeScript("level", "while true do Update() end");
    manager.FileScript("level", levelScript, {"level"});
  }
  ~WorldScriptTest() override {
    level.reset();
    mainScript = nullptr;
    levelScript = nullptr;
    IPMMObject::CollectGarbage();
  }

  // A level of the size with the car at a place, facing -y.
  void MakeLevel(float size, const Vec3& carAt = Vec3()) {
    level = std::make_unique<CPLevel>();
    level->sizeX = level->sizeY = size;
    level->player = new CPPlayer();
    level->player->SetPosition(carAt);
    level->player->UpdateTransform();
  }

  // The level's camera with its lens placed by hand.
  CPPerspectiveCamera& PlaceLens(const Vec3& eye, const Vec3& lookAt, const Vec3& up = Vec3(0, 0, 1)) {
    level->camera = new CPCamera();
    CPPerspectiveCamera& lens = *level->camera->GetPerspectiveCamera();
    lens.eye = eye;
    lens.lookAt = lookAt;
    lens.up = up;
    lens.fieldOfView = 1.0f;
    lens.nearDistance = 1.0f;
    lens.farDistance = 500.0f;
    lens.projectionDirty = lens.viewDirty = true;
    lens.UpdateMatrices();
    return lens;
  }

  // A line of script that names the object as the local `name`.
  static std::string Name(const std::string& name, const IPMMObject* object) {
    return "local " + name + " = StringToPointer(\"" + PointerToString(object) + "\")\n";
  }

  CPRef<CPLuaScript> mainScript;
  CPRef<CPLuaScript> levelScript;
  std::unique_ptr<CPLevel> level;
};
