// What a frame costs on the software rasteriser, as a ratio to a frame that
// only clears and presents (see FrameCost.h): the menu's backdrop with
// bloom and 1,000 crates of 10 materials, each at 640x480 and 1024x768, on
// the game's own content (build/game).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FrameCost.h"
#include "Game/World/PGameObject.h"
#include "Render/GeometryNode.h"
#include "Render/PCamera.h"
#include "Render/PRenderBlock.h"

namespace {

using frame_cost::Measure;
using frame_cost::UseTwoRasteriserThreads;

// The main menu's backdrop, its particles and bloom: the game's backdrop
// script run as the menu runs it, loading the backdrop's models.
void FrameCostMenuBackdrop(benchmark::State& state) {
  UseTwoRasteriserThreads();
  GameSceneRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!rig.ready) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  if (!rig.StartMenuBackdrop()) {
    state.SkipWithError("the game's backdrop script cannot be run");
    return;
  }
  // Past the scene's fade-in, as the menu shows it.
  Measure(state, rig, 120, [] {}, "menu_backdrop", frame_cost::kBackdropRounds);
}
BENCHMARK(FrameCostMenuBackdrop)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// 1,000 crates in a field, 100 of each of 10 materials, turning slowly
// under a camera that looks across the field.
void FrameCostThousandCrates(benchmark::State& state) {
  UseTwoRasteriserThreads();
  GameSceneRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!rig.ready) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  constexpr int kLayer = 30;
  MeshGeometry crate;
  const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const Vec3 n = axes[axis] * static_cast<float>(sign);
      Vec3 u = axes[(axis + 1) % 3] * 0.5f;
      Vec3 v = axes[(axis + 2) % 3] * 0.5f;
      if (Vec3Dot(Vec3Cross(u, v), n) > 0.0f) {
        std::swap(u, v);
      }
      AddQuad(crate, n * 0.5f, u, v, n, 1.0f, 0xFFFFFFFFu);
    }
  }
  CPRef<CPGameObject> field(new CPGameObject("field"));
  field->renderKind = RENDER_KIND_GROUP;
  std::vector<CPRef<CPGameObject>> crates;
  for (int i = 0; i < 1000; ++i) {
    // A second texture name makes each material's texture set its own.
    const CPRef<CPMaterial> material =
        rig.materials->GetMaterial(kLayer, "_default.fx", {"demo_crate.tga", "crate" + std::to_string(i % 10)});
    CPRef<CPGameObject> node = MakeGeometryNode("crate", crate, material);
    node->SetPosition(Vec3(static_cast<float>(i % 40) * 1.6f - 32.0f, static_cast<float>(i / 40) * 1.6f, 0.5f));
    crates.push_back(node);
    field->AddChild(node);
  }
  CPRef<CPPerspectiveCamera> camera(new CPPerspectiveCamera());
  camera->fieldOfView = 1.0f;
  camera->nearDistance = 0.5f;
  camera->farDistance = 200.0f;
  camera->up = Vec3(0, 0, 1);
  camera->eye = Vec3(0.0f, -14.0f, 9.0f);
  camera->lookAt = Vec3(0.0f, 14.0f, 0.0f);
  camera->projectionDirty = true;
  camera->viewDirty = true;
  camera->UpdateMatrices();
  rig.render->SetLayerCamera(kLayer, CPRef<CPBaseCamera>(camera.Get()));
  auto queue = [&]() {
    const float t = static_cast<float>(totalTime);
    for (size_t i = 0; i < crates.size(); i += 7) {
      crates[i]->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), t * 0.5f));
    }
    field->dirty = true;
    field->UpdateTransform();
    GfxLight sun;
    sun.type = GFX_LIGHT_DIRECTIONAL;
    sun.direction = Vec3Normalize(Vec3(-0.4f, 0.3f, -0.85f));
    sun.diffuse = Vec4(0.7f, 0.7f, 0.65f, 1.0f);
    rig.render->AddLight(sun);
    rig.render->GetRenderBlock()->AddObjectTree(field);
  };
  Measure(state, rig, 30, queue, "thousand_crates");
}
BENCHMARK(FrameCostThousandCrates)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
