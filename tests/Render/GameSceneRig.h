#pragma once
// The engine as the game runs it, on the game's own content (the folder
// build/game the build makes): a window and the GL device, the kernel, the
// material manager, model loader and animation library, and the render,
// particles and weapons tasks, with a physics task for a level to add.
// Frames run the kernel's tasks in their order at 60 frames a second and
// wait for the rasteriser, so that a clock around them sees the whole cost.
// Pixel tests and the frame-cost benchmark share it. StartMenuBackdrop runs
// the main menu's backdrop as the game does: the game's script list, and its
// script "backdrop" in the kernel at the priority the menu gives it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "Platform/Services.h"
#include "Platform/Window.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

class GameSceneRig {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // The game folder beside the test programs.
  static std::filesystem::path GameFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "game";
  }

  // offScreen: draw every frame into the device's off-screen back buffer.
  GameSceneRig(int width, int height, bool offScreen = false) {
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
    // The same particles and sparks in every run.
    RandomSeed(1);

    windows = CreateDesktopWindowSystem();
    WindowDesc desc;
    desc.width = width;
    desc.height = height;
    if (!windows || !windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
      error = "no window here";
      return;
    }
    GetPlatformServices().createGfxDevice = [offScreen](NativeWindow* window, const GfxDeviceDesc& wanted) {
      GfxDeviceDesc chosen = wanted;
      chosen.offScreenBackBuffer = offScreen;
      return CreateGlDevice(window, chosen);
    };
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
      error = "no OpenGL device here";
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

  ~GameSceneRig() {
    // As the program shuts down: every script hears "release_all" and gives
    // its models back.
    scripts.reset();
    backdrop = nullptr;
    kernel.reset();
    physics = nullptr;
    weapons = nullptr;
    particles = nullptr;
    render = nullptr;
    IPMMObject::CollectGarbage();
    loader.reset();
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ClearMeshBufferCache();
    library.reset();
    ResetPlatformServices();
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

  GameSceneRig(const GameSceneRig&) = delete;
  GameSceneRig& operator=(const GameSceneRig&) = delete;

  IGfxDevice& Device() const { return *render->GetDevice(); }

  // One pass of the main loop of the given length: every running task in
  // priority order (the render task last), the garbage collection, then the
  // wait for the rasteriser; a pipelined render task is not waited for, as
  // the game's main loop does not wait.
  void SceneFrame(double seconds = kFrameSeconds) {
    deltaTime = static_cast<float>(seconds);
    totalTime += seconds;
    ++frameCount;
    const std::list<CPRef<IPTask>> tasks = kernel->GetRunningTasks();
    for (const CPRef<IPTask>& task : tasks) {
      if (task && !task->CanKill()) {
        task->Update();
      }
    }
    IPMMObject::CollectGarbage();
    if (!render || !render->IsPipelined()) {
      Device().Finish();
    }
  }

  // The menu's backdrop, started the way the menu starts it: false when the
  // game's scripts or its backdrop script cannot be had.
  bool StartMenuBackdrop() {
    scripts = std::make_unique<CPScriptManager>();
    if (!scripts->LoadScriptList()) {
      return false;
    }
    backdrop = scripts->GetScript("backdrop");
    if (!backdrop) {
      return false;
    }
    backdrop->SetPriority(kBackdropPriority);
    return kernel->AddTask(CPRef<IPTask>(backdrop.Get()));
  }

  void SceneFrames(int count, double seconds = kFrameSeconds) {
    for (int i = 0; i < count; ++i) {
      SceneFrame(seconds);
    }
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

  // The last frame, RGBA rows top first; empty when it cannot be read.
  std::vector<uint8_t> Picture() const {
    std::vector<uint8_t> pixels;
    if (!Device().ReadPixels(0, 0, screenWidth, screenHeight, pixels)) {
      pixels.clear();
    }
    return pixels;
  }

  // Where the menu runs its backdrop script (mainmenu.lua).
  static constexpr int kBackdropPriority = 500;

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
  std::unique_ptr<CPScriptManager> scripts;
  CPRef<CPLuaScript> backdrop;

 private:
  std::filesystem::path previousFolder;
  int savedWidth = 0;
  int savedHeight = 0;
};

// Pixels whose colour differs by more than the tolerance in some channel.
inline int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
  int differing = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > tolerance) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}
