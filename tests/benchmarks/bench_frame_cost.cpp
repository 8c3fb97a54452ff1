// What a frame costs on the software rasteriser, as a ratio to a frame that
// only clears and presents, measured in one run: blocks of empty frames and
// blocks of scene frames alternate on the same window and device, so that
// whatever else the machine is doing weighs on both alike.
//
// Scenes: the menu's demo scene with bloom and 1,000 crates of 10
// materials; each at
// 640x480 and 1024x768, on the game's own content (build/game). Every figure
// carries the rasteriser thread count (LP_NUM_THREADS, 2 unless set), the
// device's draw calls and its full-screen passes of a scene frame.
//
// KORDAVAN_FRAME_DUMP=<folder> also writes each scene's last frame there as
// a TGA, to compare pictures before and after a change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../Render/GameSceneRig.h"
#include "Game/World/PGameObject.h"
#include "Platform/Image.h"
#include "Render/GeometryNode.h"
#include "Render/PCamera.h"
#include "Render/PRenderBlock.h"

namespace {

// Frames per block, and how many blocks of each kind alternate.
constexpr int kBlockFrames = 10;
constexpr int kRounds = 12;

std::string RasteriserThreads() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  return threads != nullptr ? threads : "default";
}

// Milliseconds of processor time the whole process (the rasteriser's
// threads too) has used: less swayed by a busy machine than the clock.
double ProcessMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Figures are comparable only at one rasteriser thread count: 2 unless the
// run says otherwise. The rasteriser reads it when a GL context is made.
void UseTwoRasteriserThreads() { setenv("LP_NUM_THREADS", "2", 0); }

// Writes the frame just drawn to the dump folder, when one is asked for.
void Dump(const GameSceneRig& rig, const std::string& name) {
  const char* folder = std::getenv("KORDAVAN_FRAME_DUMP");
  const std::vector<uint8_t> pixels = folder != nullptr ? rig.Picture() : std::vector<uint8_t>();
  if (pixels.empty()) {
    return;
  }
  std::ofstream out(std::filesystem::path(folder) / (name + ".tga"), std::ios::binary);
  out << EncodeTga(screenWidth, screenHeight, pixels.data());
}

// Runs the warm-up, then alternating blocks, and reports the figures.
void Measure(benchmark::State& state, GameSceneRig& rig, int warmUpFrames, const std::function<void()>& eachFrame,
             const std::string& dumpName) {
  for (int i = 0; i < warmUpFrames; ++i) {
    eachFrame();
    rig.SceneFrame();
  }
  std::vector<double> empty;
  std::vector<double> scene;
  std::vector<double> emptyProcessor;
  std::vector<double> sceneProcessor;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int i = 0; i < kBlockFrames; ++i) {
        const Clock::time_point start = Clock::now();
        const double processorStart = ProcessMilliseconds();
        rig.EmptyFrame();
        emptyProcessor.push_back(ProcessMilliseconds() - processorStart);
        empty.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      for (int i = 0; i < kBlockFrames; ++i) {
        eachFrame();
        const Clock::time_point start = Clock::now();
        const double processorStart = ProcessMilliseconds();
        rig.SceneFrame();
        sceneProcessor.push_back(ProcessMilliseconds() - processorStart);
        scene.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    }
    state.SetIterationTime(Median(scene) / 1000.0);
  }
  const GfxFrameStats stats = rig.Device().GetFrameStats();
  const double emptyMs = Median(empty);
  const double sceneMs = Median(scene);
  state.counters["ratio"] = emptyMs > 0.0 ? sceneMs / emptyMs : 0.0;
  state.counters["scene_ms"] = sceneMs;
  state.counters["empty_ms"] = emptyMs;
  // The same in processor time, summed over the threads.
  state.counters["scene_cpu_ms"] = Median(sceneProcessor);
  state.counters["empty_cpu_ms"] = Median(emptyProcessor);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["full_screen_passes"] = stats.fullScreenPasses;
  state.SetLabel("LP_NUM_THREADS=" + RasteriserThreads());
  Dump(rig, dumpName + "_" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
}

// The main menu's backdrop: the demo scene, its particles and bloom.
void FrameCostMenuDemoScene(benchmark::State& state) {
  UseTwoRasteriserThreads();
  GameSceneRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!rig.ready) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  rig.render->EnableDemoScene(true);
  // Past the scene's fade-in, as the menu shows it.
  Measure(state, rig, 120, [] {}, "menu_demo_scene");
}
BENCHMARK(FrameCostMenuDemoScene)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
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
