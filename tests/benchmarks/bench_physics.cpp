// The physics task under a level's load: the player's car, 30 animated
// enemies moved every frame and 50 free boxes on a 20,000-triangle terrain,
// with or without 100 chunks of debris lying still off the enemies' rounds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "tests/support/PhysicsDemo.h"

namespace {

class BusyLevel {
 public:
  explicit BusyLevel(int chunks = 0) : physics(new CPPhysics()) {
    // 100 x 100 cells of two triangles: 20,000 triangles over 200 units.
    physics->AddTerrainMesh(MakeDemoTerrain(100, 2.0f, false));
    physics->Init();
    for (int i = 0; i < 50; ++i) {
      const std::string name = "box" + std::to_string(i);
      const Vec3 at(-20.0f + 4.0f * static_cast<float>(i % 10), -30.0f + 6.0f * static_cast<float>(i / 10), 2.0f);
      boxes.push_back(MakeDemoBox(name.c_str(), at, Vec3(1.0f, 1.0f, 1.0f), 1.0f));
      physics->AddMovingObject(boxes.back());
      boxes.back()->physics->AddToPhysics();
    }
    for (int i = 0; i < chunks; ++i) {
      const std::string name = "chunk" + std::to_string(i);
      const Vec3 at(50.0f + 2.0f * static_cast<float>(i % 20), -20.0f + 2.0f * static_cast<float>(i / 20), 0.5f);
      boxes.push_back(MakeDemoBox(name.c_str(), at, Vec3(0.3f, 0.3f, 0.3f), 0.5f));
      boxes.back()->physics->particle = true;
      physics->AddMovingObject(boxes.back());
      boxes.back()->physics->AddToPhysics();
    }
    for (int i = 0; i < 30; ++i) {
      const std::string name = "enemy" + std::to_string(i);
      enemies.push_back(MakeDemoBox(name.c_str(), EnemyPosition(i, 0.0f), Vec3(1.0f, 2.0f, 1.5f), -1.0f));
      physics->AddObject(enemies.back(), false);
    }
    car = MakeDemoCar(Vec3(0.0f, 20.0f, 2.0f), DEMO_CAR_MASS);
    physics->AddMovingObject(car);
    physics->AddObject(car, true);
    physics->CreateCar(car);
    physics->SetPlayer(car.Get());
    // Let everything settle before measuring.
    for (int i = 0; i < 120; ++i) {
      Frame(1.0f / 60.0f);
    }
  }

  ~BusyLevel() {
    boxes.clear();
    enemies.clear();
    car = nullptr;
    physics = nullptr;
    IPMMObject::CollectGarbage();
  }

  void Frame(float seconds) {
    time += seconds;
    for (size_t i = 0; i < enemies.size(); ++i) {
      enemies[i]->SetPosition(EnemyPosition(static_cast<int>(i), time));
    }
    physics->SetCarDrive(car, 1.0f, 0.2f * std::sin(time));
    deltaTime = seconds;
    physics->Update();
  }

  int Steps() const { return physics->GetStepCount(); }
  int Resting() const { return physics->GetWorld()->GetStats().restingBodies; }

 private:
  static Vec3 EnemyPosition(int index, float seconds) {
    const float angle = static_cast<float>(index) * 0.7f + seconds * 0.5f;
    const float radius = 10.0f + static_cast<float>(index % 5) * 6.0f;
    return Vec3(radius * std::cos(angle), radius * std::sin(angle), 0.75f);
  }

  CPRef<CPPhysics> physics;
  std::vector<CPRef<CPGameObject>> boxes;
  std::vector<CPRef<CPGameObject>> enemies;
  CPRef<CPGameObject> car;
  float time = 0.0f;
};

// One fixed step of 1/150 s with everything the frame around it does; the
// argument is the number of chunks of debris at rest.
void BM_PhysicsOneStep(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)));
  const int before = level.Steps();
  for (auto _ : state) {
    level.Frame(PHYSICS_STEP / PHYSICS_TIME_FACTOR);
  }
  state.counters["steps_per_iteration"] =
      static_cast<double>(level.Steps() - before) / static_cast<double>(state.iterations());
  state.counters["resting"] = level.Resting();
}
BENCHMARK(BM_PhysicsOneStep)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// One second of frame time at 60 frames a second: 225 steps.
void BM_PhysicsSecondAt60Fps(benchmark::State& state) {
  BusyLevel level;
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) {
      level.Frame(1.0f / 60.0f);
    }
  }
}
BENCHMARK(BM_PhysicsSecondAt60Fps)->Unit(benchmark::kMillisecond);

}  // namespace
