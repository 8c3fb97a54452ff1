// Speed of the renderer on llvmpipe: frames of the menu's backdrop at
// 1024x768 (the game's content, run by the game's backdrop script), and a
// frame of 1,000 objects that share 10 materials (with its draw calls).
// Runs off-screen when there is no display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Platform/Image.h"
#include "Platform/Services.h"
#include "Platform/Window.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "../Render/GameSceneRig.h"
#include "GlRenderer.h"
#include "TestSupport.h"

namespace {

void MenuBackdropFrameAt1024x768(benchmark::State& state) {
  GameSceneRig rig(1024, 768);
  if (!rig.ready) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  if (!rig.StartMenuBackdrop()) {
    state.SkipWithError("the game's backdrop script cannot be run");
    return;
  }
  // Past the fade-in, as the menu shows it.
  rig.SceneFrames(120);
  for (auto _ : state) {
    rig.SceneFrame();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = rig.render->GetDrawCalls();
}
BENCHMARK(MenuBackdropFrameAt1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 cubes in one buffer pair, 100 per material: the queue draws one
// batch per material and pass.
void ThousandObjectsTenMaterials(benchmark::State& state) {
  GlRenderer gl(1024, 768);
  if (!gl.ready) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  IGfxDevice* device = gl.render->GetDevice();
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
  std::vector<CPRef<CPIVBlock>> batches;
  std::vector<CPRef<CPMaterial>> materials;
  for (int m = 0; m < 10; ++m) {
    materials.push_back(gl.materials->GetMaterial(30, "_default.fx", {"demo_crate.tga", std::to_string(m) + ".tga"}));
    CPRef<CPIVBlock> batch(new CPIVBlock());
    batch->baseVertex = static_cast<int>(vertices.size());
    batch->startIndex = static_cast<int>(indices.size());
    for (int object = 0; object < 100; ++object) {
      const Vec3 centre(static_cast<float>((m * 100 + object) % 40) - 20.0f,
                        static_cast<float>((m * 100 + object) / 40) * 1.5f, 0.0f);
      // Two triangles per object: the cost measured is the queue's, not the fill.
      const uint16_t first = static_cast<uint16_t>(vertices.size());
      for (const Vec3 offset : {Vec3(-0.5f, 0, 0), Vec3(0, 0, 1), Vec3(0.5f, 0, 0), Vec3(0, 0, -1)}) {
        Vertex48 vertex;
        vertex.position = centre + offset;
        vertex.normal = Vec3(0, -1, 0);
        vertices.push_back(vertex);
      }
      for (uint16_t index : {0, 1, 2, 0, 2, 3}) {
        indices.push_back(static_cast<uint16_t>(first + index));
      }
    }
    batch->vertexCount = static_cast<int>(vertices.size()) - batch->baseVertex;
    batch->indexCount = static_cast<int>(indices.size()) - batch->startIndex;
    batch->inBuffer = true;
    batches.push_back(batch);
  }
  const GfxHandle vb =
      device->CreateBuffer(GfxBufferKind::Vertex, vertices.size() * sizeof(Vertex48), vertices.data(), false);
  const GfxHandle ib = device->CreateBuffer(GfxBufferKind::Index, indices.size() * 2, indices.data(), false);
  for (const CPRef<CPIVBlock>& batch : batches) {
    batch->vertexBuffer = vb;
    batch->indexBuffer = ib;
  }
  for (auto _ : state) {
    ++frameCount;
    for (size_t m = 0; m < materials.size(); ++m) {
      materials[m]->AddToQueue(batches[m].Get());
    }
    gl.render->Update();
  }
  state.counters["draw_calls"] = gl.render->GetDrawCalls();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  device->DestroyBuffer(vb);
  device->DestroyBuffer(ib);
  frameCount = 0;
}
BENCHMARK(ThousandObjectsTenMaterials)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
