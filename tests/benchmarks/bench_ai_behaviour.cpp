// The enemies' behaviour: a frame of 30 enemies' AI in a world of 300 boxes
// (their states, rays and obstacle avoidance; no physics), one choice of
// the state machine, and one obstacle avoidance among 20 candidates.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../AI/AITestHelpers.h"
#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Platform/Random.h"

namespace {

// A world of boxes round a parked car, the AI task aimed at it.
class BoxScene {
 public:
  // Seeds the shared random generator so each run of a benchmark sees the same draws.
  explicit BoxScene(int boxCount) {
    RandomSeed(5);
    world.AddBox("land", Vec3(0, 0, -0.5f), Vec3(300, 300, 0.5f));
    for (int i = 0; i < boxCount; ++i) {
      // Crates spiral outward: the angle steps 0.7 radians and the distance runs 8, 10, … 126
      // before wrapping (i = 61 gives distance 10).
      const float angle = static_cast<float>(i) * 0.7f;
      const float distance = 8.0f + static_cast<float>(i % 60) * 2.0f;
      world.AddBox("crate", Vec3(std::cos(angle) * distance, std::sin(angle) * distance, 1.0f), Vec3(1, 1, 1));
    }
    world.player = BoxAIWorld::MakeBox("car", Vec3(0, 0, 1), Vec3(1, 2, 0.8f));
    Vec3 heading(0, 1, 0);
    task->SetTarget(world.player, heading, 0.0f);
  }
  ~BoxScene() {
    task->GetEnemyList()->RemoveAll();
    task = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Builds an enemy from the shared prototype and copies its model's position into the entity and
  // its vehicle. It does not add the enemy to the enemy list; the caller does that.
  CPRef<AI_Entity> AddEnemy(const AIKind& kind, float x, float y) {
    CPRef<AI_Entity> enemy = prototype(kind)->CreateEnemy(x, y);
    enemy->position = enemy->model->position;
    enemy->vehicle->SetPosition(enemy->position);
    return enemy;
  }

  CPGameData data;
  BoxAIWorld world;
  CPRef<AI_Task> task{new AI_Task()};

 private:
  // The prototype is made on the first call from that call's kind, and every later call returns it
  // unchanged.
  CPRef<AI_Entity> prototype(const AIKind& kind) {
    if (!proto) {
      proto = MakePrototype("mute", kind);
    }
    return proto;
  }
  CPRef<AI_Entity> proto;
};

void BM_ThirtyEnemiesAIFrame(benchmark::State& state) {
  BoxScene scene(300);
  for (int i = 0; i < 30; ++i) {
    // 0.2094395 is 2 pi / 30, so the 30 enemies stand evenly round a ring of radius 40 about the
    // car.
    const float angle = static_cast<float>(i) * 0.2094395f;
    scene.task->GetEnemyList()->Add(scene.AddEnemy(MakeMeleeKind(), std::cos(angle) * 40.0f, std::sin(angle) * 40.0f));
  }
  deltaTime = 1.0f / 60.0f;
  for (auto _ : state) {
    scene.task->Update();
  }
  // Reset so later benchmarks do not inherit a frame step.
  deltaTime = 0.0f;
}
BENCHMARK(BM_ThirtyEnemiesAIFrame)->Unit(benchmark::kMicrosecond);

void BM_ChooseNextState(benchmark::State& state) {
  BoxScene scene(300);
  CPRef<AI_Entity> enemy = scene.AddEnemy(MakeMeleeKind(), 0.0f, 30.0f);
  for (auto _ : state) {
    // Re-entering pursuit on each pass makes every choice start from the same state.
    enemy->EnterState(AI_STATE_PURSUIT);
    enemy->ChooseNextState();
  }
}
BENCHMARK(BM_ChooseNextState);

void BM_AvoidObstaclesAmongTwenty(benchmark::State& state) {
  BoxScene scene(0);
  for (int i = 0; i < 20; ++i) {
    // Twenty crates in a 5 x 4 grid, x from -5 to 5 and y from 4 to 11.5, lie between the enemy at
    // the origin and the car moved to y = 40.
    scene.world.AddBox("crate", Vec3(static_cast<float>(i % 5) * 2.5f - 5.0f, 4.0f + static_cast<float>(i / 5) * 2.5f, 1.0f),
                       Vec3(0.5f, 0.5f, 0.5f));
  }
  CPRef<AI_Entity> enemy = scene.AddEnemy(MakeMeleeKind(), 0.0f, 0.0f);
  enemy->vehicle->SetSpeed(4.0f);
  Vec3 heading(0, 1, 0);
  scene.world.player->SetPosition(Vec3(0, 40, 1));
  scene.world.player->UpdateTransform();
  scene.task->SetTarget(scene.world.player, heading, 0.0f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(enemy->AvoidObstacles(3.0f, enemy->height, enemy->model.Get()));
  }
}
BENCHMARK(BM_AvoidObstaclesAmongTwenty);

}  // namespace
