// Speed of the particle path without a device: a frame of 10,000 live
// particles (moved, aged and written into a frame buffer as camera-facing
// squares with colour keys and sheet frames), and the same for decals.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Platform/Random.h"
#include "Render/PCamera.h"
#include "Render/PDecalList.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Render/PSprite.h"

namespace {

// Sizes both the particle and decal sets and their buffers: each particle takes four vertices and
// six indices, so 10,000 particles need 40,000 vertices, which still fits the uint16_t indices
// (below 65,536).
constexpr int kParticles = 10000;

CPRef<CPPerspectiveCamera> MakeCamera() {
  CPRef<CPPerspectiveCamera> camera(new CPPerspectiveCamera());
  camera->eye = Vec3(0.0f, -20.0f, 10.0f);
  camera->lookAt = Vec3(0.0f, 0.0f, 0.0f);
  camera->up = Vec3(0.0f, 0.0f, 1.0f);
  camera->fieldOfView = 1.0f;
  camera->nearDistance = 0.5f;
  camera->farDistance = 200.0f;
  // Both dirty flags are raised so UpdateMatrices rebuilds the view and the projection from the
  // fields set above.
  camera->projectionDirty = true;
  camera->viewDirty = true;
  camera->UpdateMatrices();
  return camera;
}

// Particles of very long life, so the count stays put while they move.
ParticleDesc Spread(const char* type, int i) {
  ParticleDesc desc;
  desc.name = type;
  // Lays particles on a 100-wide grid at 0.5 spacing from -25 to 24.5; for example i = 250 gives x
  // = 50 * 0.5 - 25 = 0 and y = 2 * 0.5 - 25 = -24.
  desc.position = Vec3(static_cast<float>(i % 100) * 0.5f - 25.0f, static_cast<float>(i / 100) * 0.5f - 25.0f, 1.0f);
  desc.velocity = Vec3(0.0f, 0.0f, 0.5f);
  desc.acceleration = Vec3(0.0f, 0.1f, 0.0f);
  desc.sizeBase = 0.3f;
  desc.sizeGrowth = 0.1f;
  desc.life = 1.0e6f;
  desc.fade = true;
  return desc;
}

void BM_ParticlesUpdateAndWrite(benchmark::State& state) {
  CPRef<CPPerspectiveCamera> camera = MakeCamera();
  // The global camera points at the local camera, so it is reset to nullptr before that camera is
  // released at the end.
  CurrentGameCamera = camera.Get();
  CPRef<CPParticlesManager> manager(new CPParticlesManager());
  CPRef<CPParticleRenderObject> smoke(new CPParticleRenderObject());
  smoke->SetFrames(2, 2);
  smoke->AddKey({0.0f, 0.4f, 0.4f, 0.4f, 0.4f});
  smoke->AddKey({0.6f, 0.5f, 0.5f, 0.5f, 1.0f});
  smoke->AddKey({0.0f, 0.6f, 0.6f, 0.6f, 2.0f});
  // The key has to match the type name Spread writes into each description ("smoke").
  manager->types["smoke"] = smoke;
  for (int i = 0; i < kParticles; ++i) {
    manager->AddParticle(Spread("smoke", i));
  }
  std::vector<Vertex48> vertices(static_cast<size_t>(kParticles) * 4);
  std::vector<uint16_t> indices(static_cast<size_t>(kParticles) * 6);
  // The global frame time Update reads; it is put back to zero after the loop so later code does
  // not inherit it.
  deltaTime = 0.016f;
  for (auto _ : state) {
    manager->Update();
    // Writes all particles from offset 0 every iteration, so the same buffer region is overwritten
    // each frame.
    smoke->FillBuffers(vertices.data(), indices.data(), 0);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  deltaTime = 0.0f;
  manager->ClearAll();
  CurrentGameCamera = nullptr;
}
BENCHMARK(BM_ParticlesUpdateAndWrite)->Unit(benchmark::kMicrosecond);

void BM_DecalsUpdateAndWrite(benchmark::State& state) {
  CPRef<CPPerspectiveCamera> camera = MakeCamera();
  CurrentGameCamera = camera.Get();
  CPRef<CPDecalList> marks(new CPDecalList());
  for (int i = 0; i < kParticles; ++i) {
    // Decals are built with MakeParticle and added straight to the list, with no manager or
    // registered type as the smoke path has.
    marks->AddParticle(MakeParticle(Spread("marks", i)));
  }
  std::vector<Vertex48> vertices(static_cast<size_t>(kParticles) * 4);
  std::vector<uint16_t> indices(static_cast<size_t>(kParticles) * 6);
  deltaTime = 0.016f;
  for (auto _ : state) {
    marks->Update();
    marks->FillBuffers(vertices.data(), indices.data(), 0);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  deltaTime = 0.0f;
  CurrentGameCamera = nullptr;
}
BENCHMARK(BM_DecalsUpdateAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
