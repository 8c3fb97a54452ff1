// The AI core: one step of a steering vehicle, loading the shipped enemy
// kinds (ai.dat, attack files, models, prototypes), making 30 enemies with
// their bodies, and the enemy list's frame over 30 enemies that have no
// behaviour yet.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "SourceTree.h"
#include "../AI/AITestHelpers.h"
#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "AI/SimpleVehicle.h"
#include "Core/Archive.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Physics/PPhysics.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PModelLoader.h"
#include "TestSupport.h"
#include "tests/support/PhysicsDemo.h"
#include "tools/meshtool/EnemyModels.h"
#include "SourceTree.h"

namespace {

namespace fs = std::filesystem;

const char* const kKinds[] = {"mute", "scav", "tankjr", "cybe", "boomer"};

void BM_ApplyForce(benchmark::State& state) {
  CPRef<SimpleVehicle> vehicle(new SimpleVehicle());
  vehicle->SetMaxSpeed(8.0f);
  vehicle->SetMaxForce(8.0f);
  const Vec3 forces[2] = {Vec3(3.0f, 1.0f, 0.0f), Vec3(-2.0f, 2.0f, 0.0f)};
  int i = 0;
  for (auto _ : state) {
    vehicle->ApplyForce(forces[i & 1], 1.0f / 60.0f);
    ++i;
    benchmark::DoNotOptimize(vehicle->position);
  }
}
BENCHMARK(BM_ApplyForce);

// A scratch game folder with the shipped data and the enemy models, the
// services the AI uses to load them, and a level's physics.
class EnemyScene {
 public:
  EnemyScene() {
    UnmountArchives();
    const fs::path content = SourceTree() / "content" / "data";
    fs::copy(content, folder.Path() / "Data", fs::copy_options::recursive);
    ready = enemy_models::WriteEnemies((folder.Path() / "Data").string(), "bench");
    physics->AddTerrainMesh(MakeDemoTerrain(20, 3.0f, false));
    physics->Init();
  }
  ~EnemyScene() {
    physics = nullptr;
    IPMMObject::CollectGarbage();
  }

  // A task with the kinds read and every kind made, as a level that sends
  // them all would have them.
  CPRef<AI_Task> LoadedTask() {
    CPRef<AI_Task> task(new AI_Task());
    task->LoadLevelData();
    task->PrepareKinds(std::vector<std::string>(std::begin(kKinds), std::end(kKinds)));
    return task;
  }

  ScratchFolder folder;
  CPAnimationLibrary library;
  CPModelLoader loader;
  CPGameData data;
  RecordingAIWorld world;
  CPRef<CPPhysics> physics{new CPPhysics()};
  bool ready = false;
};

void BM_LoadEnemyKinds(benchmark::State& state) {
  EnemyScene scene;
  if (!scene.ready) {
    state.SkipWithError("cannot write the enemy models");
    return;
  }
  for (auto _ : state) {
    CPRef<AI_Task> task = scene.LoadedTask();
    benchmark::DoNotOptimize(task->GetPrototypeTotal());
    state.PauseTiming();
    task = nullptr;
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadEnemyKinds)->Unit(benchmark::kMillisecond);

void BM_AddThirtyEnemies(benchmark::State& state) {
  EnemyScene scene;
  CPRef<AI_Task> task = scene.LoadedTask();
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      benchmark::DoNotOptimize(task->AddEnemy(kKinds[i % 5], static_cast<float>(i % 6) * 5.0f - 15.0f,
                                              static_cast<float>(i / 6) * 5.0f - 10.0f));
    }
    state.PauseTiming();
    task->GetEnemyList()->RemoveAll();
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddThirtyEnemies)->Unit(benchmark::kMicrosecond);

void BM_EnemyListUpdateThirty(benchmark::State& state) {
  EnemyScene scene;
  CPRef<AI_Task> task = scene.LoadedTask();
  for (int i = 0; i < 30; ++i) {
    task->AddEnemy(kKinds[i % 5], static_cast<float>(i % 6) * 5.0f - 15.0f, static_cast<float>(i / 6) * 5.0f - 10.0f);
  }
  deltaTime = 1.0f / 60.0f;
  for (auto _ : state) {
    task->GetEnemyList()->Update();
  }
  deltaTime = 0.0f;
  task->GetEnemyList()->RemoveAll();
}
BENCHMARK(BM_EnemyListUpdateThirty);

}  // namespace
