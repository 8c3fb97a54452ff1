#pragma once
// Shared by the flying-shot tests: a level record with a camera, the
// player's car and boxes placed by the test; a weapons system whose impact
// effects and follow-up shots are recorders that note every launch; a
// physics simulator for the bodies that hits push; and scripts that hear
// "damage" and "shot".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Physics/PhysicsTestHelpers.h"
#include "../Script/ScriptTestHelpers.h"
#include "Core/GlobalTimer.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "GameObjectTestHelpers.h"
#include "LevelTestHelpers.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Script/ScriptManager.h"

// One launch that a recorder saw.
struct FiredShot {
  std::string name;
  Vec3 position;
  Vec3 direction;
  float damage = 0.0f;
  bool withOwner = false;
};

// Stands in for an impact effect or a follow-up shot: notes its launch and
// is done at its first update.
class RecordingShot : public CPShot {
 public:
  RecordingShot(const std::string& name, std::vector<FiredShot>* shotLog) : CPShot(name), log(shotLog) {}
  CPRef<CPShot> Clone() override { return CPRef<CPShot>(new RecordingShot(shotName, log)); }
  bool Update() override { return false; }
  void Launch(const Vec3& at, const Vec3& along, float launchDamage, const CPRef<CPGameObject>& owner,
              const float*) override {
    log->push_back(FiredShot{shotName, at, along, launchDamage, static_cast<bool>(owner)});
  }

 private:
  std::vector<FiredShot>* log;
};

class ShotRange : public ::testing::Test {
 protected:
  ShotRange() {
    deltaTime = 1.0f / 60.0f;
    level = std::make_unique<CPLevel>();
    level->sizeX = level->sizeY = 400.0f;
    level->MakeGrid();
    level->camera = new CPCamera();
    level->camera->GetPerspectiveCamera()->eye = Vec3(0.0f, 0.0f, 200.0f);
    physics->Init();
    for (const char* name : {"hit_sparks", "rocket_exp", "plazma_ball", "boom"}) {
      weapons->FilePrototype(CPRef<CPShot>(new RecordingShot(name, &fired)));
    }
    PlaceBoxCar(*level, Vec3(0.0f, -40.0f, 0.0f));
  }

  ~ShotRange() override {
    weapons->ClearShots();
    weapons = nullptr;
    objects.clear();
    level.reset();
    physics = nullptr;
    scripts.clear();
    deltaTime = 0.0f;
    IPMMObject::CollectGarbage();
  }

  // A box in the level's tree; the tree is rebuilt with it.
  CPRef<CPGameObject> AddBox(const std::string& name, const Vec3& at, const Vec3& half = Vec3(1, 1, 1)) {
    CPRef<CPGameObject> box = MakePlacedBox(name, at, half);
    objects.push_back(box);
    level->root = new CPLevelBranch();
    level->root->SetObjects(objects);
    level->root->Build(0);
    return box;
  }

  // A moving object near the car, with a rigid body of the mass.
  CPRef<CPGameObject> AddCrate(const std::string& name, const Vec3& at, float mass) {
    CPRef<CPGameObject> crate = MakePlacedBox(name, at);
    crate->physics = MakeBoxData(crate.Get(), Vec3(2, 2, 2), mass);
    crate->physics->AddToPhysics();
    level->activeObjects.push_back(crate);
    return crate;
  }

  // A script on the object that hears its commands.
  CPRef<CPLuaScript> Listen(const CPRef<CPGameObject>& object) {
    CPRef<CPLuaScript> script = MakeScript(object->name, "x = 1");
    object->SetScript(script.Get());
    scripts.push_back(script);
    return script;
  }

  Vec3 VelocityOf(const CPRef<CPGameObject>& object) {
    return physics->GetWorld()->GetLinearVelocity(object->physics->rigidBody);
  }

  // A launched shot of a weapons.dat definition, updated by the test.
  CPRef<CPShot> Fire(const std::string& type, const std::string& params, const Vec3& at, const Vec3& along,
                     float damage = -1.0f, const CPRef<CPGameObject>& owner = CPRef<CPGameObject>(),
                     const std::string& name = "shot") {
    if (weapons->GetPool(name).empty()) {
      CPRef<CPShot> prototype = weapons->CreateShot(name, type, params);
      EXPECT_TRUE(prototype) << type << " " << params;
      if (!prototype) {
        return prototype;
      }
      weapons->FilePrototype(prototype);
    }
    weapons->FireByName(name, at, along, damage, owner, nullptr);
    return weapons->GetLiveShots().back();
  }

  // Updates until the shot ends or the limit; the updates that returned true.
  static int RunOut(const CPRef<CPShot>& shot, int limit = 100000) {
    int running = 0;
    while (running < limit && shot->Update()) {
      ++running;
    }
    return running;
  }

  // Files a finished shot back into its pool, as the weapons system does
  // with the shots whose update said they are done.
  void Repool(const CPRef<CPShot>& shot) {
    weapons->ClearShots();
    weapons->FilePrototype(shot);
  }

  std::vector<std::string> FiredNames() const {
    std::vector<std::string> names;
    for (const FiredShot& shot : fired) {
      names.push_back(shot.name);
    }
    return names;
  }

  CPScriptManager manager;
  CPRef<CPPhysics> physics{new CPPhysics()};
  std::unique_ptr<CPLevel> level;
  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
  std::vector<FiredShot> fired;
  std::vector<CPRef<CPGameObject>> objects;
  std::vector<CPRef<CPLuaScript>> scripts;
};
