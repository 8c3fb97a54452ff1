// The shots that act on an area: a frame in which 20 explosions go off (each
// with flames, glow, sparks, debris, a scorch spot and two thrown chunks), a
// blast over 50 objects, a physics step with 100 live chunks of debris
// against one without, and the frame drawn at 1024x768 on llvmpipe with the
// 20 explosions against the empty frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/PExplosion.h"
#include "Game/Weapons/PGib.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Render/PMaterialManager.h"
#include "Game/World/PCamera.h"
#include "GlRenderer.h"
#include "Render/PParticlesManager.h"
#include "tests/support/PhysicsDemo.h"

namespace {

// A level of 200 x 200 units on flat physics ground, with the particle types
// the explosions lay, and a weapons system holding "boom" (an explosion
// throwing two chunks) and "chunk" (a debris piece with a physics box).
class Range {
 public:
  explicit Range(const std::string& thrown = "chunk,chunk", int sparks = 6, int debris = 4) {
    physics = new CPPhysics();
    physics->AddTerrainMesh(MakeDemoTerrain(20, 10.0f, false));
    physics->Init();
    level = std::make_unique<CPLevel>();
    level->sizeX = level->sizeY = 200.0f;
    level->MakeGrid();
    particles = new CPParticlesManager();
    const std::string types = "sparks t.tga particle.fx 1 1 0 0 0\nsmoke t.tga particle.fx 1 1 0 0 0\n";
    particles->LoadParticleTypes(reinterpret_cast<const uint8_t*>(types.data()), types.size(), false);
    const std::string spots = "scorch t.tga particle.fx 2 2 0 0 0\n";
    particles->LoadParticleTypes(reinterpret_cast<const uint8_t*>(spots.data()), spots.size(), true);
    weapons = new CPWeaponsSystem();

    CPRef<CPGib> chunk(new CPGib("chunk"));
    chunk->SetParams({"none", "0.05", "", "3"});
    chunk->CopyFrom(MakeDemoBox("chunk", Vec3(), Vec3(0.3f, 0.3f, 0.3f), 0.5f));
    weapons->FilePrototype(CPRef<CPShot>(chunk.Get()));

    CPRef<CPSExplosion> boom(new CPSExplosion("boom", 0));
    boom->SetParams({"fire.tga", thrown, "none", "4", "2", "10", "4", "4", "16", "2", "4", "0.2", "0.3", "1,0.6,0.2",
                     "sparks", std::to_string(sparks), "smoke", std::to_string(debris), "scorch", "none"});
    weapons->FilePrototype(CPRef<CPShot>(boom.Get()));
  }

  ~Range() {
    Finish();
    level.reset();
    weapons = nullptr;
    particles = nullptr;
    physics = nullptr;
    IPMMObject::CollectGarbage();
  }

  void Fire(const char* name, const Vec3& at) {
    weapons->FireByName(name, at, Vec3(0, 0, 1), -1.0f, CPRef<CPGameObject>(), nullptr);
  }

  // Every live shot played to its end and pooled, every particle gone.
  void Finish() {
    for (int i = 0; i < 3 && !weapons->GetLiveShots().empty(); ++i) {
      deltaTime = 100.0f;
      weapons->Update();
    }
    deltaTime = 0.0f;
    particles->ClearAll();
  }

  CPRef<CPPhysics> physics;
  std::unique_ptr<CPLevel> level;
  CPRef<CPParticlesManager> particles;
  CPRef<CPWeaponsSystem> weapons;
};

// 20 explosions fired in one frame and the weapons system's update of that
// frame (their first steps and the first steps of the 40 chunks they throw);
// with the argument 0 the launches are left out of the measure, with 1 they
// count (each launch puts its two chunks' bodies into the physics).
void BM_TwentyExplosionsInOneFrame(benchmark::State& state) {
  Range range;
  const bool countLaunches = state.range(0) != 0;
  for (auto _ : state) {
    if (!countLaunches) {
      state.PauseTiming();
    }
    for (int i = 0; i < 20; ++i) {
      range.Fire("boom", Vec3(-50.0f + 5.0f * static_cast<float>(i), 10.0f, 1.0f));
    }
    if (!countLaunches) {
      state.ResumeTiming();
    }
    deltaTime = 1.0f / 60.0f;
    range.weapons->Update();
    state.PauseTiming();
    range.Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TwentyExplosionsInOneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One blast over 50 boxes with rigid bodies: query, push, damage, fire.
void BM_BlastOverFiftyObjects(benchmark::State& state) {
  Range range("", 0, 0);
  std::vector<CPRef<CPGameObject>> boxes;
  for (int i = 0; i < 50; ++i) {
    const Vec3 at(-1.4f + 0.4f * static_cast<float>(i % 8), -1.4f + 0.4f * static_cast<float>(i / 8), 1.0f);
    CPRef<CPGameObject> box = MakeDemoBox(("box" + std::to_string(i)).c_str(), at, Vec3(0.3f, 0.3f, 0.3f), 1.0f);
    box->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(0.15f, 0.15f, 0.15f, 0));
    box->SetPosition(at);
    box->UpdateTransform();
    range.physics->AddMovingObject(box);
    box->physics->AddToPhysics();
    range.level->activeObjects.push_back(box);
    boxes.push_back(box);
  }
  std::vector<CPRef<CPGameObject>> found;
  range.level->FindObjectsNear(Vec3(0, 0, 1), 3.0f, found);
  if (found.size() < 50) {
    state.SkipWithError("the blast would not reach every box");
  }
  CPRef<CPShot> boom = range.weapons->GetPool("boom").front()->Clone();
  for (auto _ : state) {
    boom->Launch(Vec3(0, 0, 1), Vec3(0, 0, 1), -1.0f, CPRef<CPGameObject>(), nullptr);
  }
  range.particles->ClearAll();
  for (const CPRef<CPGameObject>& box : boxes) {
    range.physics->DeactivateObject(box);
    box->physics->RemoveFromPhysics();
  }
}
BENCHMARK(BM_BlastOverFiftyObjects)->Unit(benchmark::kMicrosecond);

// One physics update (about four steps) over 50 resting crates, with the
// given number of live chunks lying still on the ground among them.
void BM_PhysicsStepWithChunks(benchmark::State& state) {
  Range range;
  std::vector<CPRef<CPGameObject>> crates;
  for (int i = 0; i < 50; ++i) {
    const Vec3 at(-20.0f + 4.0f * static_cast<float>(i % 10), -30.0f + 6.0f * static_cast<float>(i / 10), 1.0f);
    crates.push_back(MakeDemoBox(("crate" + std::to_string(i)).c_str(), at, Vec3(1.0f, 1.0f, 1.0f), 1.0f));
    range.physics->AddMovingObject(crates.back());
    crates.back()->physics->AddToPhysics();
  }
  for (int i = 0; i < state.range(0); ++i) {
    range.Fire("chunk", Vec3(-40.0f + 0.8f * static_cast<float>(i), 5.0f, 1.0f));
  }
  // Until everything has settled (the simulator puts a body to sleep after it
  // has lain still for two seconds), so that the measure holds no settling.
  deltaTime = 1.0f / 60.0f;
  int settling = 0;
  for (; settling < 600 && (settling < 30 || range.physics->GetWorld()->GetStats().awakeBodies > 0); ++settling) {
    range.physics->Update();
  }
  state.counters["settling_updates"] = settling;
  for (auto _ : state) {
    range.physics->Update();
  }
  // Pieces still moving after the measure: resting ones sleep and cost nothing.
  std::vector<Vec3> before;
  for (const CPRef<CPShot>& shot : range.weapons->GetLiveShots()) {
    before.push_back(shot->position);
  }
  range.physics->Update();
  int moving = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    moving += Vec3Length(range.weapons->GetLiveShots()[i]->position - before[i]) > 0.0f ? 1 : 0;
  }
  state.counters["moving"] = moving;
  state.counters["resting"] = range.physics->GetWorld()->GetStats().restingBodies;
  state.counters["awake"] = range.physics->GetWorld()->GetStats().awakeBodies;
  for (const CPRef<CPGameObject>& crate : crates) {
    range.physics->DeactivateObject(crate);
    crate->physics->RemoveFromPhysics();
  }
}
BENCHMARK(BM_PhysicsStepWithChunks)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// Frames at 1024x768 on llvmpipe under the level's camera: with the
// argument 0 nothing is drawn; with 1, 20 explosions go off every second
// (their flames, glows, lights, sparks, smoke and scorch spots drawn, their
// chunks flying). Reports the draw calls of the last frame.
void BM_ExplosionFramesAt1024x768(benchmark::State& state) {
  GlRenderer gl(1024, 768);
  if (!gl.ready) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  for (const char* name : {"light.fx", "particle_light.fx", "particle.fx"}) {
    gl.folder.WriteFile(std::string("Data/Effects/") + name, kEffect);
  }
  std::vector<uint8_t> pixels(64 * 64 * 4, 200);
  for (const char* name : {"fire.tga", "glow_shot.tga", "t.tga"}) {
    gl.folder.WriteFile(std::string("Data/Textures/") + name, EncodeTga(64, 64, pixels.data()));
  }
  const bool explosions = state.range(0) != 0;
  {
    Range range;
    range.level->camera = new CPCamera();
    range.level->camera->SetTarget(Vec3(0, 10, 0));
    range.level->camera->Update();
    for (int layer = 17; layer < 64; ++layer) {
      range.level->camera->AttachToLayer(layer);
    }
    int frame = 0;
    for (auto _ : state) {
      if (explosions && frame % 60 == 0) {
        for (int i = 0; i < 20; ++i) {
          range.Fire("boom", Vec3(-19.0f + 2.0f * static_cast<float>(i), 10.0f + static_cast<float>(i % 3), 1.0f));
        }
      }
      ++frame;
      deltaTime = 1.0f / 60.0f;
      range.weapons->Update();
      range.particles->Update();
      gl.render->Update();
    }
    state.counters["draw_calls"] = gl.render->GetDrawCalls();
    deltaTime = 0.0f;
  }
  IPMMObject::CollectGarbage();
}
BENCHMARK(BM_ExplosionFramesAt1024x768)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
