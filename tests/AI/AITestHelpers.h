#pragma once
// Shared by the AI tests: a world that records what the AI does to the
// level's enemy list, shots that record where they are fired, enemy models
// with a physics description, and a kind record to build prototypes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AI/AIKind.h"
#include "AI/AIWorld.h"
#include "AI/AI_Entity.h"
#include "Game/Weapons/PShot.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"

// Stands in for the level while it lives: keeps the enemy objects the way
// the level does and records every call.
class RecordingAIWorld : public IPAIWorld {
 public:
  RecordingAIWorld() { SetAIWorld(this); }
  ~RecordingAIWorld() override { SetAIWorld(nullptr); }
  RecordingAIWorld(const RecordingAIWorld&) = delete;
  RecordingAIWorld& operator=(const RecordingAIWorld&) = delete;

  CPGameObject* GetPlayerObject() const override { return player.Get(); }
  void AddEnemyObject(const CPRef<CPGameObject>& object) override {
    added.push_back(object.Get());
    enemyObjects.push_back(object);
  }
  void RemoveEnemyObject(const CPRef<CPGameObject>& object) override {
    removed.push_back(object.Get());
    enemyObjects.erase(std::remove(enemyObjects.begin(), enemyObjects.end(), object), enemyObjects.end());
  }
  // How often the object was handed to RemoveEnemyObject.
  int RemovedCount(const CPGameObject* object) const {
    return static_cast<int>(std::count(removed.begin(), removed.end(), object));
  }

  CPRef<CPGameObject> player;
  std::vector<CPRef<CPGameObject>> enemyObjects;
  std::vector<CPGameObject*> added;
  std::vector<CPGameObject*> removed;
};

// The level's queries over a few boxes: rays meet the car first, then the
// boxes, then (when asked) the enemies; the nearness query hands out every
// box, then the car, then the enemies whose boxes may come within reach.
class BoxAIWorld : public RecordingAIWorld {
 public:
  bool IntersectRayWithPlayer(CPRayQuery& query, bool withEnemies) override {
    ++rays;
    bool hit = player && player->IntersectRay(query);
    for (const CPRef<CPGameObject>& box : boxes) {
      hit = box->IntersectRay(query) || hit;
    }
    if (withEnemies) {
      for (const CPRef<CPGameObject>& enemy : enemyObjects) {
        hit = enemy->IntersectRay(query) || hit;
      }
    }
    query.hitPoint = query.origin + query.direction * query.length;
    return hit;
  }
  void FindObjectsNear(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list) override {
    const auto add = [&](const CPRef<CPGameObject>& object) {
      if (object->collisionBox.IntersectsSphere(centre, radius)) {
        list.push_back(object);
      }
    };
    for (const CPRef<CPGameObject>& box : boxes) {
      add(box);
    }
    if (player) {
      add(player);
    }
    for (const CPRef<CPGameObject>& enemy : enemyObjects) {
      add(enemy);
    }
  }
  // A box of the given half size standing at position, added to the world.
  CPRef<CPGameObject> AddBox(const std::string& name, const Vec3& position, const Vec3& halfSize) {
    CPRef<CPGameObject> box = MakeBox(name, position, halfSize);
    boxes.push_back(box);
    return box;
  }
  static CPRef<CPGameObject> MakeBox(const std::string& name, const Vec3& position, const Vec3& halfSize) {
    CPRef<CPGameObject> box(new CPGameObject(name));
    box->renderKind = RENDER_KIND_GROUP;
    box->partBoxes.emplace_back(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(halfSize.x, halfSize.y, halfSize.z, 0.0f));
    box->SetPosition(position);
    box->UpdateTransform();
    return box;
  }

  std::vector<CPRef<CPGameObject>> boxes;
  int rays = 0;
};

// One launch of a shot: its name, where and which way.
struct FiredShot {
  std::string name;
  Vec3 position;
  Vec3 direction;
  float damage = 0.0f;
};

// A shot that only writes its launches into a shared list and finishes at once.
class RecordingShot : public CPShot {
 public:
  RecordingShot(const std::string& name, std::vector<FiredShot>& fired) : CPShot(name), fired(fired) {}

  CPRef<CPShot> Clone() override { return CPRef<CPShot>(new RecordingShot(shotName, fired)); }
  bool Update() override { return false; }
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>&,
              const float*) override {
    fired.push_back(FiredShot{shotName, position, launchDirection, launchDamage});
  }

 private:
  std::vector<FiredShot>& fired;
};

// A weapons system whose named entries record their launches.
class RecordingWeapons {
 public:
  explicit RecordingWeapons(const std::vector<std::string>& names) : weapons(new CPWeaponsSystem()) {
    for (const std::string& name : names) {
      weapons->FilePrototype(CPRef<CPShot>(new RecordingShot(name, fired)));
    }
  }
  ~RecordingWeapons() { weapons->ClearShots(); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const FiredShot& shot : fired) {
      names.push_back(shot.name);
    }
    return names;
  }

  std::vector<FiredShot> fired;
  CPRef<CPWeaponsSystem> weapons;
};

// A box-shaped model with a physics description (model-file terms: size
// x, y, z, mass) and a part box, as the model loader builds an enemy's root.
inline CPRef<CPGameObject> MakeEnemyModel(const std::string& name, const Vec3& size = Vec3(1.0f, 0.8f, 2.0f),
                                          float mass = 2.0f) {
  CPRef<CPGameObject> model(new CPGameObject(name));
  model->renderKind = RENDER_KIND_GROUP;
  CPRef<CPPhysicData> physics(new CPPhysicData(model.Get()));
  physics->inertiaKind = PHYSIC_SHAPE_BOX;
  physics->boxSize1 = size.x;
  physics->boxSize2 = size.z;
  physics->boxSize3 = size.y;
  physics->mass = mass;
  PhysicShape shape;
  shape.sizeA = size.x;
  shape.sizeB = size.z;
  shape.sizeC = size.y;
  shape.position = Vec3(0.0f, 0.0f, -size.z * 0.5f);
  physics->shapes.push_back(shape);
  model->physics = physics;
  model->partBoxes.emplace_back(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0.0f));
  model->UpdateTransform();
  return model;
}

// A hand-to-hand kind with distinct values in every field.
inline AIKind MakeMeleeKind() {
  AIKind kind;
  kind.life = 40.0f;
  kind.giveUpDistance = 150.0f;
  kind.fireRange = 0.0f;
  kind.keepAwayDistance = 6.0f;
  kind.canFire = false;
  kind.canMelee = true;
  kind.weaponKind = "none";
  kind.meleeAnimationCount = 2;
  kind.height = 1.0f;
  kind.speed = 4.0f;
  kind.tiltFactor = 0.5f;
  kind.hitEffect = "blood1";
  kind.reward = 100;
  kind.heading = Vec3(0.0f, -1.0f, 0.0f);
  kind.melee1Attack.firstStrikeFrame = 6;
  kind.melee1Attack.firstPoint = Vec3(0.0f, -1.5f, 1.0f);
  kind.melee1Attack.damage = 8.0f;
  kind.melee2Attack.firstStrikeFrame = 9;
  kind.melee2Attack.secondStrikeFrame = 14;
  kind.sounds["run"] = "mute_run";
  kind.sounds["hit1"] = "hit1";
  return kind;
}

// A prototype of the kind with a model, as the AI task builds it.
inline CPRef<AI_Entity> MakePrototype(const std::string& name, const AIKind& kind) {
  CPRef<AI_Entity> prototype(new AI_Entity(name, Vec3(0.0f, 0.0f, kind.height + 0.3f), kind.heading));
  prototype->InitFromKind(kind);
  prototype->SetModel(MakeEnemyModel(name));
  return prototype;
}
