// What a frame costs on the software rasteriser, as a ratio to a frame that
// only clears and presents, measured in one run: blocks of empty frames and
// blocks of scene frames alternate on the same window and device, so that
// whatever else the machine is doing weighs on both alike.
//
// Scenes: the menu's demo scene with bloom, the test drive on autopilot
// (with its sparks flying), and 1,000 crates of 10 materials; each at
// 640x480 and 1024x768, on the game's own content (build/game). Every figure
// carries the rasteriser thread count (LP_NUM_THREADS, 2 unless set), the
// device's draw calls and its full-screen passes of a scene frame.
//
// KORDAVAN_FRAME_DUMP=<folder> also writes each scene's last frame there as
// a TGA, to compare pictures before and after a change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/TestDrive.h"
#include "Physics/PPhysics.h"
#include "Platform/Image.h"
#include "Platform/Services.h"
#include "Platform/Window.h"
#include "Render/GeometryNode.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Game/World/PGameObject.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Frames per block, and how many blocks of each kind alternate.
constexpr int kBlockFrames = 10;
constexpr int kRounds = 12;

// The game folder the build makes beside the tests.
std::filesystem::path GameFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return program.parent_path().parent_path() / "game";
}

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

// The engine as the game runs it, on the game's content, with a window and
// the GL device, the kernel and the tasks a level uses. Frames run the
// kernel's tasks in their order and wait for the rasteriser to finish.
class FrameRig {
 public:
  FrameRig(int width, int height) {
    // Figures are comparable only at one thread count; 2 unless the run says.
    setenv("LP_NUM_THREADS", "2", 0);
    if (std::getenv("DISPLAY") == nullptr) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    const std::filesystem::path game = GameFolder();
    if (!std::filesystem::exists(game / "Data")) {
      error = "no game folder at " + game.string();
      return;
    }
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(game);
    MountArchives();
    savedWidth = screenWidth;
    savedHeight = screenHeight;
    screenWidth = width;
    screenHeight = height;

    windows = CreateDesktopWindowSystem();
    WindowDesc desc;
    desc.width = width;
    desc.height = height;
    if (!windows || !windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
      error = "no window here";
      return;
    }
    kernel = std::make_unique<CPKernel>();
    kernel->SetWindow(windows->GetWindow(), windows.get());
    materials = new CPMaterialManager();
    loader = std::make_unique<CPModelLoader>();
    library = std::make_unique<CPAnimationLibrary>();
    totalTime = 10.0;
    frameCount = 0;

    render = new CPRender();
    render->SetPriority(10000);
    if (!kernel->AddTask(CPRef<IPTask>(render.Get()))) {
      error = "no OpenGL device";
      return;
    }
    particles = new CPParticlesManager();
    particles->SetPriority(9000);
    kernel->AddTask(CPRef<IPTask>(particles.Get()));
    weapons = new CPWeaponsSystem();
    weapons->SetPriority(390);
    kernel->AddTask(CPRef<IPTask>(weapons.Get()));
    physics = new CPPhysics();
    ready = true;
  }

  ~FrameRig() {
    CPTestDrive::End();
    if (render) {
      render->EnableDemoScene(false);
    }
    kernel.reset();
    physics = nullptr;
    weapons = nullptr;
    particles = nullptr;
    render = nullptr;
    CurrentGameCamera = nullptr;
    IPMMObject::CollectGarbage();
    loader.reset();
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ClearMeshBufferCache();
    library.reset();
    windows.reset();
    UnmountArchives();
    if (!previousFolder.empty()) {
      std::filesystem::current_path(previousFolder);
      screenWidth = savedWidth;
      screenHeight = savedHeight;
    }
    totalTime = 0.0;
    deltaTime = 0.0f;
    frameCount = 0;
  }

  IGfxDevice& Device() const { return *render->GetDevice(); }

  // One pass of the main loop: every running task in priority order (the
  // render task last), then the wait for the rasteriser.
  void SceneFrame() {
    deltaTime = static_cast<float>(kFrameSeconds);
    totalTime += kFrameSeconds;
    ++frameCount;
    const std::list<CPRef<IPTask>> tasks = kernel->GetRunningTasks();
    for (const CPRef<IPTask>& task : tasks) {
      if (task && !task->CanKill()) {
        task->Update();
      }
    }
    IPMMObject::CollectGarbage();
    Device().Finish();
  }

  // What a frame costs at the least: clear, present, wait.
  void EmptyFrame() {
    IGfxDevice& device = Device();
    device.BeginScene();
    device.Clear(0xFF000000u, 1.0f);
    device.EndScene();
    device.Present();
    device.Finish();
  }

  // Writes the frame just drawn to the dump folder, when one is asked for.
  void Dump(const std::string& name) {
    const char* folder = std::getenv("KORDAVAN_FRAME_DUMP");
    std::vector<uint8_t> pixels;
    if (folder == nullptr || !Device().ReadPixels(0, 0, screenWidth, screenHeight, pixels)) {
      return;
    }
    std::ofstream out(std::filesystem::path(folder) / (name + ".tga"), std::ios::binary);
    out << EncodeTga(screenWidth, screenHeight, pixels.data());
  }

  bool ready = false;
  std::string error;
  std::unique_ptr<IWindowSystem> windows;
  std::unique_ptr<CPKernel> kernel;
  CPMaterialManager* materials = nullptr;
  std::unique_ptr<CPModelLoader> loader;
  std::unique_ptr<CPAnimationLibrary> library;
  CPRef<CPRender> render;
  CPRef<CPParticlesManager> particles;
  CPRef<CPWeaponsSystem> weapons;
  CPRef<CPPhysics> physics;

 private:
  std::filesystem::path previousFolder;
  int savedWidth = 0;
  int savedHeight = 0;
};

// Runs the warm-up, then alternating blocks, and reports the figures.
void Measure(benchmark::State& state, FrameRig& rig, int warmUpFrames, const std::function<void()>& eachFrame,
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
  rig.Dump(dumpName + "_" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
}

// The main menu's backdrop: the demo scene, its particles and bloom.
void FrameCostMenuDemoScene(benchmark::State& state) {
  FrameRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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

// The test drive on autopilot, measured while it throws sparks.
void FrameCostTestDrive(benchmark::State& state) {
  FrameRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!rig.ready) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  if (!CPTestDrive::Begin(true)) {
    state.SkipWithError("the test drive does not start");
    return;
  }
  Measure(state, rig, 270, [] {}, "test_drive");
}
BENCHMARK(FrameCostTestDrive)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// 1,000 crates in a field, 100 of each of 10 materials, turning slowly
// under a camera that looks across the field.
void FrameCostThousandCrates(benchmark::State& state) {
  FrameRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
