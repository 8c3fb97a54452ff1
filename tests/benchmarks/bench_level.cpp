// The level's tree and queries on a level of 200 x 200 units: 400 terrain
// tiles and 150 props in the tree, 20 moving objects and 10 enemies near the
// car, 50 objects waiting in the grid. Building the tree once; a frame's
// activity and drawing walk as the car drives along; segment queries of 20
// units; a sphere query of radius 6. The drawing is queued on a render task
// over the recording device: the cost measured is the CPU's.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"
#include "Game/World/PRayQuery.h"
#include "Render/PRenderBlock.h"

namespace {

using bench_level::BenchLevel;
using bench_level::Sequence;

void BM_BuildTheTree(benchmark::State& state) {
  BenchLevel bench;
  for (auto _ : state) {
    CPRef<CPLevelBranch> root(new CPLevelBranch());
    root->SetObjects(bench.staticObjects);
    root->Build(0);
    benchmark::DoNotOptimize(root.Get());
    state.PauseTiming();
    root = nullptr;
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildTheTree)->Unit(benchmark::kMillisecond);

// One frame of the level's walks: the activity round the car and the drawing
// through the chase camera, the car moving on along a lap.
void BM_ActivityAndDrawingWalk(benchmark::State& state) {
  BenchLevel bench;
  CPRef<CPRenderBlock> block = bench.render->GetRenderBlock();
  const CPPerspectiveCamera& view = *bench.level->camera->perspective;
  float along = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    along += 0.005f;
    bench.PlaceCar(along);
    block->ClearFrame();
    state.ResumeTiming();
    const Vec3& at = bench.level->player->position;
    bench.level->root->UpdateActivity(at.x, at.y, CPLevel::PLAYER_REACH);
    bench.level->root->Render(view);
  }
  block->ClearFrame();
}
BENCHMARK(BM_ActivityAndDrawingWalk)->Unit(benchmark::kMicrosecond);

// A thousand segments of 20 units in all directions from points round the
// car, the way the shots of a busy frame ask.
void BM_ThousandSegmentQueries(benchmark::State& state) {
  BenchLevel bench;
  Sequence random;
  std::vector<std::pair<Vec3, Vec3>> segments;
  for (int k = 0; k < 1000; ++k) {
    const Vec3 from(random.Within(90.0f), random.Within(90.0f), 0.2f + random.Next() * 3.0f);
    const Vec3 direction = Vec3Normalize(Vec3(random.Within(1.0f), random.Within(1.0f), random.Within(0.1f)));
    segments.emplace_back(from, direction);
  }
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [from, direction] : segments) {
      CPRayQuery query;
      query.origin = from;
      query.direction = direction;
      query.length = 20.0f;
      hits += bench.level->IntersectRay(query) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ThousandSegmentQueries)->Unit(benchmark::kMillisecond);

// The sphere query an explosion or a mine asks, beside the car.
void BM_FindObjectsNear(benchmark::State& state) {
  BenchLevel bench;
  std::vector<CPRef<CPGameObject>> found;
  found.reserve(64);
  for (auto _ : state) {
    found.clear();
    bench.level->FindObjectsNear(Vec3(3.0f, 2.0f, 1.0f), 6.0f, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindObjectsNear)->Unit(benchmark::kMicrosecond);

}  // namespace
