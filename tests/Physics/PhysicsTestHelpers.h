#pragma once
// A physics task with a level's simulator, and objects that record the damage they take.
#include <gtest/gtest.h>

#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "tests/support/PhysicsDemo.h"

struct DamageCall {
  Vec3 hitPoint;
  Vec3 direction;
  float amount = 0.0f;
  bool noHitEffect = false;
  bool oilOnly = false;
  bool ramming = false;
};

class DamageRecorder : public CPGameObject {
 public:
  explicit DamageRecorder(const std::string& name) : CPGameObject(name) {}
  void Damage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noHitEffect, bool oilOnly,
              bool ramming) override {
    calls.push_back(DamageCall{hitPoint, direction, amount, noHitEffect, oilOnly, ramming});
  }
  std::vector<DamageCall> calls;
};

// A box description in the model files' terms (s1 along x, s2 along z, s3 along y).
inline CPRef<CPPhysicData> MakeBoxData(CPGameObject* owner, const Vec3& size, float mass) {
  CPRef<CPPhysicData> data(new CPPhysicData(owner));
  data->inertiaKind = PHYSIC_SHAPE_BOX;
  data->boxSize1 = size.x;
  data->boxSize2 = size.z;
  data->boxSize3 = size.y;
  data->mass = mass;
  PhysicShape shape;
  shape.sizeA = size.x;
  shape.sizeB = size.z;
  shape.sizeC = size.y;
  data->shapes.push_back(shape);
  return data;
}

class PhysicsTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    deltaTime = 0.0f;
    physics = new CPPhysics();
  }

  void TearDown() override {
    CPCar::SetParticleSink(nullptr);
    objects.clear();
    physics = nullptr;
    timer = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }

  // A level of flat ground 100 units across at height 0.
  void InitFlatLevel() {
    physics->AddTerrainMesh(MakeDemoTerrain(10, 10.0f, false));
    physics->Init();
  }

  // A box object kept alive by the fixture.
  template <class T = CPGameObject>
  T* MakeBox(const char* name, const Vec3& position, float mass, const Vec3& size = Vec3(1.0f, 1.0f, 1.0f)) {
    T* object = new T(name);
    objects.push_back(object);
    object->physics = MakeBoxData(object, size, mass);
    object->SetPosition(position);
    return object;
  }

  void Frames(int count, float seconds) {
    deltaTime = seconds;
    for (int i = 0; i < count; ++i) {
      physics->Update();
    }
  }

  void StopTimer() {
    timer = new CPGlobalTimer();
    timer->Stop();
  }

  PhysicsWorld& World() { return *physics->GetWorld(); }

  CPRef<CPPhysics> physics;
  CPRef<CPGlobalTimer> timer;
  std::vector<CPRef<CPGameObject>> objects;
};
