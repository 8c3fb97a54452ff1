// What the game's own frames cost on the software rasteriser, as a ratio to
// a frame that only clears and presents (see FrameCost.h), at 1024x768 (and
// level1 and the busy level at 640x480 too) on the game's content
// (build/game). Every scene is built by the game's code:
// the level loader and its start (terrain, models, car, chase camera, sun
// and shadow), the weapons system's shot pools and the AI's enemy list.
//  - level1 as it starts, the car standing;
//  - 200 tracers, 20 rockets and 20 plasma balls in the air round the car;
//  - 20 explosions launched in one frame, every second;
//  - the campaign's busy level: 30 enemies, 200 live shots, and the
//    particles of their fire and blasts.
// Beside the ratio each scene reports its see-through overdraw: the screen
// area that particles, decals and the shots' sprites cover, in screens, the
// mean over the frames run (on the rasteriser a frame costs by the
// pixels it blends, and these are where the shots' pixels go).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "FrameCost.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Render/PCamera.h"
#include "Render/PDecalList.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Render/PSprite.h"

namespace {

using frame_cost::Measure;
using frame_cost::UseTwoRasteriserThreads;

// A fixed sequence of numbers in [0, 1), the same on every run.
class Sequence {
 public:
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  float Within(float half) { return (Next() * 2.0f - 1.0f) * half; }

 private:
  uint32_t state = 12345u;
};

// The share of the screen a camera-facing square of half-size s at p covers
// (clipped to the screen; nothing when it lies behind the eye).
double ScreenShare(const Vec3& p, float s) {
  const CPPerspectiveCamera* camera = CurrentGameCamera;
  if (camera == nullptr) {
    return 0.0;
  }
  const Mat4& m = camera->GetViewProjection();
  const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  if (w <= 0.01f) {
    return 0.0;
  }
  // Half-sizes in screen fractions (the screen spans 2 in clip space).
  const float rx = s * camera->GetProjectionMatrix().m[0][0] / w;
  const float ry = s * camera->GetProjectionMatrix().m[1][1] / w;
  const float cx = x / w;
  const float cy = y / w;
  const float width = std::min(1.0f, cx + rx) - std::max(-1.0f, cx - rx);
  const float height = std::min(1.0f, cy + ry) - std::max(-1.0f, cy - ry);
  return width > 0.0f && height > 0.0f ? static_cast<double>(width * height) / 4.0 : 0.0;
}

// The visible sprites of a shot's tree.
double SpriteShare(const CPGameObject& node, bool shown) {
  shown = shown && node.visible;
  double share = 0.0;
  if (const auto* sprite = dynamic_cast<const CPSprite*>(node.renderObject.Get()); sprite != nullptr && shown) {
    share += ScreenShare(Vec3(node.worldMatrix.m[3][0], node.worldMatrix.m[3][1], node.worldMatrix.m[3][2]),
                         sprite->size);
  }
  for (const CPRef<CPGameObject>& child : node.children) {
    share += SpriteShare(*child, shown);
  }
  return share;
}

// Sums what particles, decals (their squares on the ground taken as if they
// faced the eye: near enough from the chase camera) and the shots' sprites
// cover in the frame about to be drawn.
class Overdraw {
 public:
  void Count(const CPWeaponsSystem& weapons) {
    double share = 0.0;
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
      for (const CPRef<CPParticleRenderObject>& type : particles->GetLive()) {
        // A decal keeps the square it was laid with.
        const bool decal = dynamic_cast<const CPDecalList*>(type.Get()) != nullptr;
        for (const Particle& particle : type->particles) {
          float s = decal ? particle.size : particle.size + particle.sizeGrowth * particle.age;
          if (!decal && type->hasKeys && particle.life > 0.0f) {
            uint32_t colour = 0;
            type->KeyAt(particle.age / particle.life, colour, s);
          }
          share += ScreenShare(particle.position, s);
        }
      }
    }
    for (const CPRef<CPShot>& shot : weapons.GetLiveShots()) {
      share += SpriteShare(*shot, true);
    }
    total += share;
    ++frames;
  }
  double Mean() const { return frames > 0 ? total / frames : 0.0; }

 private:
  double total = 0.0;
  int frames = 0;
};

// level1 loaded and started in the game's engine, with its AI task.
class LevelScene {
 public:
  LevelScene(int width, int height) : rig(width, height) {
    if (!rig.ready) {
      error = rig.error;
      return;
    }
    // The level's load reads the enemy kinds into the AI task; its start adds it.
    ai = new AI_Task();
    level = std::make_unique<CPLevel>();
    if (!level->Load("level1")) {
      error = "level1 does not load";
      return;
    }
    level->Start();
    ready = true;
  }
  ~LevelScene() {
    if (level) {
      level->Stop();
      level.reset();
    }
    ai = nullptr;
    IPMMObject::CollectGarbage();
  }
  LevelScene(const LevelScene&) = delete;
  LevelScene& operator=(const LevelScene&) = delete;

  // Where the chase camera looks: in front of the car.
  Vec3 Centre() const {
    const CPPerspectiveCamera* camera = CurrentGameCamera;
    return camera != nullptr ? camera->lookAt : level->player->position;
  }

  // Fires what has ended, so that the given numbers stay in the air:
  // tracers from round the centre in every direction, rockets at a mid
  // elevation, plasma balls level.
  void KeepShotsFlying(int tracers, int rockets, int balls) {
    int counts[3] = {0, 0, 0};
    for (const CPRef<CPShot>& shot : rig.weapons->GetLiveShots()) {
      const std::string& name = shot->GetName();
      counts[0] += name == "trasser11" ? 1 : 0;
      counts[1] += name == "rocket1" ? 1 : 0;
      counts[2] += name == "plazma_ball" ? 1 : 0;
    }
    const Vec3 centre = Centre();
    const auto fire = [&](const char* name, int missing, float elevation) {
      for (int k = 0; k < missing; ++k) {
        const Vec3 from(centre.x + random.Within(20.0f), centre.y + random.Within(20.0f), centre.z + 1.0f + random.Next());
        Vec3 along = Vec3Normalize(Vec3(random.Within(1.0f), random.Within(1.0f), 0.0f));
        along.z = elevation;
        rig.weapons->FireByName(name, from, along, -1.0f, CPRef<CPGameObject>(), nullptr);
      }
    };
    fire("trasser11", tracers - counts[0], 0.0f);
    fire("rocket1", rockets - counts[1], 0.6f);
    fire("plazma_ball", balls - counts[2], 0.0f);
  }

  // Explosions of rockets going off round the centre in one frame.
  void Explode(int count) {
    const Vec3 centre = Centre();
    for (int i = 0; i < count; ++i) {
      const Vec3 at(centre.x + random.Within(15.0f), centre.y + random.Within(15.0f), centre.z + 0.5f);
      rig.weapons->FireByName("rocket_exp", at, Vec3(0, 0, 1), -1.0f, CPRef<CPGameObject>(), nullptr);
    }
  }

  GameSceneRig rig;
  CPRef<AI_Task> ai;
  std::unique_ptr<CPLevel> level;
  Sequence random;
  bool ready = false;
  std::string error;
};

void FrameCostLevel1(benchmark::State& state) {
  UseTwoRasteriserThreads();
  LevelScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!scene.ready) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  Overdraw overdraw;
  Measure(state, scene.rig, 60, [&] { overdraw.Count(*scene.rig.weapons); }, "level1");
  state.counters["blended_screens"] = overdraw.Mean();
}
BENCHMARK(FrameCostLevel1)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void FrameCostLevel1FlyingShots(benchmark::State& state) {
  UseTwoRasteriserThreads();
  LevelScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!scene.ready) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  Overdraw overdraw;
  Measure(
      state, scene.rig, 60,
      [&] {
        scene.KeepShotsFlying(200, 20, 20);
        overdraw.Count(*scene.rig.weapons);
      },
      "level1_flying_shots");
  state.counters["blended_screens"] = overdraw.Mean();
  state.counters["shots"] = static_cast<double>(scene.rig.weapons->GetLiveShots().size());
}
BENCHMARK(FrameCostLevel1FlyingShots)->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void FrameCostLevel1Explosions(benchmark::State& state) {
  UseTwoRasteriserThreads();
  LevelScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!scene.ready) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  int frame = 0;
  Overdraw overdraw;
  Measure(
      state, scene.rig, 60,
      [&] {
        if (frame++ % 60 == 0) {
          scene.Explode(20);
        }
        overdraw.Count(*scene.rig.weapons);
      },
      "level1_explosions");
  state.counters["blended_screens"] = overdraw.Mean();
}
BENCHMARK(FrameCostLevel1Explosions)->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// The busy level: 30 enemies of the five kinds round the car, fighting,
// 200 shots kept in the air, and five blasts a second.
void FrameCostBusyLevel(benchmark::State& state) {
  UseTwoRasteriserThreads();
  LevelScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!scene.ready) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  const char* const kinds[] = {"mute", "scav", "tankjr", "cybe", "boomer"};
  const Vec3 centre = scene.Centre();
  for (int i = 0; i < 30; ++i) {
    scene.ai->AddEnemy(kinds[i % 5], centre.x + static_cast<float>(i % 6) * 5.0f - 12.5f,
                       centre.y + static_cast<float>(i / 6) * 5.0f - 10.0f);
  }
  int frame = 0;
  Overdraw overdraw;
  Measure(
      state, scene.rig, 60,
      [&] {
        scene.KeepShotsFlying(160, 20, 20);
        if (frame++ % 12 == 0) {
          scene.Explode(1);
        }
        overdraw.Count(*scene.rig.weapons);
      },
      "busy_level");
  state.counters["blended_screens"] = overdraw.Mean();
  state.counters["enemies"] = static_cast<double>(scene.ai->GetEnemyList()->GetSize());
  state.counters["shots"] = static_cast<double>(scene.rig.weapons->GetLiveShots().size());
}
BENCHMARK(FrameCostBusyLevel)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
