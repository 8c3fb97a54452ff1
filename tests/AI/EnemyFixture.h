#pragma once
// A live enemy in a world of boxes: the AI task with its target vehicle on
// the player's car, the level scripts, a ground box under everything and the
// shots the enemies fire recorded. No physics runs: models stay where the
// test puts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Game/GameObjectTestHelpers.h"
#include "../Script/ScriptTestHelpers.h"
#include "AI/PAI.h"
#include "AITestHelpers.h"
#include "Game/Data/PGameData.h"
#include "Platform/Random.h"
#include "Script/ScriptManager.h"

// The player's car as a box that counts the hits it takes.
class HitCountingCar : public CPGameObject {
 public:
  HitCountingCar() : CPGameObject("car") {}
  void Damage(const Vec3& hitPosition, const Vec3&, float amount, bool noHitEffect, bool oilOnly,
              bool ramming) override {
    hits.push_back(hitPosition);
    damage += amount;
    flagsSet = flagsSet || noHitEffect || oilOnly || ramming;
  }
  std::vector<Vec3> hits;
  float damage = 0.0f;
  bool flagsSet = false;
};

class EnemyFixture : public ::testing::Test {
 public:
  EnemyFixture() {
    RandomSeed(11);
    scripts.FileScript("mission", mission, {"level"});
    world.AddBox("land", Vec3(0, 0, -0.5f), Vec3(200, 200, 0.5f));
    car->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 0));
    world.player = CPRef<CPGameObject>(car.Get());
    PlaceCar(Vec3(0, 20, 1));
  }
  ~EnemyFixture() override {
    task = nullptr;
    IPMMObject::CollectGarbage();
  }

  // The car at position, at rest, and the target vehicle on it.
  void PlaceCar(const Vec3& position, float speed = 0.0f, const Vec3& heading = Vec3(0, 1, 0)) {
    car->SetPosition(position);
    car->UpdateTransform();
    Vec3 facing = heading;
    task->SetTarget(world.player, facing, speed);
  }

  // A live enemy of the kind standing at (x, y), its first state chosen.
  CPRef<AI_Entity> MakeEnemy(const AIKind& kind, float x, float y) {
    CPRef<AI_Entity> enemy = MakePrototype(kind.weaponKind, kind)->CreateEnemy(x, y);
    enemy->position = enemy->model->position;
    enemy->vehicle->SetPosition(enemy->position);
    enemy->ChooseNextState();
    return enemy;
  }

  // A gunner: fires from range, keeps away, never strikes.
  static AIKind MakeGunnerKind(const std::string& weapon = "mgun") {
    AIKind kind = MakeMeleeKind();
    kind.canMelee = false;
    kind.canFire = true;
    kind.weaponKind = weapon;
    kind.fireRange = 20.0f;
    kind.keepAwayDistance = 6.0f;
    kind.fireAttack.firstStrikeFrame = 3;
    kind.fireAttack.firstPoint = Vec3(0.5f, -1.0f, 0.5f);
    kind.fireAttack.secondPoint = Vec3(-0.5f, -1.0f, 0.5f);
    return kind;
  }

  std::vector<std::string> LevelCommands() { return TakeCommands(*mission); }

  CPScriptManager scripts;
  CPRef<CPLuaScript> mission = MakeScript("mission", "while true do Update() end");
  CPGameData data;
  BoxAIWorld world;
  CPRef<AI_Task> task{new AI_Task()};
  CPRef<HitCountingCar> car{new HitCountingCar()};
  RecordingWeapons weapons{{"trasser21", "trasser22", "trasser222", "trasser23", "srocket2", "srocket3",
                            "plazma_shot2", "rocket_exp2", "blood1", "oil1", "gib1", "gib2"}};
};
