// The flying shots on the benchmark level: one frame of the weapons system
// with 200 live tracers, 20 rockets and 20 plasma balls in the air, their
// rays against the level included, and their drawing queued on the render
// task over the recording device (the cost measured is the CPU's). Shots
// that end are fired again, so the numbers in the air stay the same; the
// draw calls of a frame of them are counted.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "BenchLevel.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Render/PRenderBlock.h"

namespace {

using bench_level::BenchLevel;
using bench_level::Sequence;

struct ShotsInTheAir {
  ShotsInTheAir() {
    for (const char* name : {"trasser.fx", "light.fx"}) {
      bench.folder.WriteFile(std::string("Data/Effects/") + name, "texture tex0\ntechnique { pass { } }\n");
    }
    const std::pair<const char*, const char*> lines[] = {
        {"trasser11 trasser", "player;150;6;0.08;tracer.tga;trasser.fx;30;hit_sparks;2;-1;none"},
        {"rocket1 rocket", "rocket.rdf;player;17;70;rocket_exp;smoke;0.5;0.8;0.04;0.5;none"},
        {"plazma_ball s_plazma", "player;60;40;0.7;plasma_ball.tga;light.fx;30;0;0;0;0;0;rocket_exp;none"},
    };
    for (const auto& [head, params] : lines) {
      const std::string text(head);
      const size_t blank = text.find(' ');
      weapons->FilePrototype(weapons->CreateShot(text.substr(0, blank), text.substr(blank + 1), params));
    }
    bench.PlaceCar(0.0f);
    Refill();
  }
  ~ShotsInTheAir() {
    weapons->ClearShots();
    weapons = nullptr;
  }

  // Fires what has ended: tracers across the level from round the car,
  // rockets at a mid elevation, balls level.
  void Refill() {
    int counts[3] = {0, 0, 0};
    for (const CPRef<CPShot>& shot : weapons->GetLiveShots()) {
      const std::string& name = shot->GetName();
      ++counts[name == "trasser11" ? 0 : name == "rocket1" ? 1 : 2];
    }
    const Vec3& car = bench.level->player->position;
    const auto fire = [&](const char* name, int missing, float elevation) {
      for (int k = 0; k < missing; ++k) {
        const Vec3 from(car.x + random.Within(20.0f), car.y + random.Within(20.0f), 1.0f + random.Next());
        Vec3 along = Vec3Normalize(Vec3(random.Within(1.0f), random.Within(1.0f), 0.0f));
        if (elevation > 0.0f) {
          along.z = elevation;
        }
        weapons->FireByName(name, from, along, -1.0f, CPRef<CPGameObject>(), nullptr);
      }
    };
    fire("trasser11", 200 - counts[0], 0.0f);
    fire("rocket1", 20 - counts[1], 0.6f);
    fire("plazma_ball", 20 - counts[2], 0.0f);
  }

  BenchLevel bench;
  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
  Sequence random;
};

void BM_FlyingShotsFrame(benchmark::State& state) {
  ShotsInTheAir air;
  CPRef<CPRenderBlock> block = air.bench.render->GetRenderBlock();
  deltaTime = 1.0f / 60.0f;
  for (auto _ : state) {
    air.weapons->Update();
    state.PauseTiming();
    block->ClearFrame();
    air.Refill();
    state.ResumeTiming();
  }
  // Frames drawn: the streaks and the balls, one batch per material (the
  // first frame has the block's buffer rebuilt for the next).
  for (int frame = 0; frame < 2; ++frame) {
    block->ClearFrame();
    air.Refill();
    state.counters["shots"] = static_cast<double>(air.weapons->GetLiveShots().size());
    air.weapons->Update();
    ++frameCount;
    air.bench.render->Update();
  }
  state.counters["draw calls"] = air.bench.render->GetDrawCalls();
}
BENCHMARK(BM_FlyingShotsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
