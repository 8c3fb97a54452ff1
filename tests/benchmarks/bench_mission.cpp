// The shipped missions on the CPU: loading level1 from the demo game folder
// (the ordinary build's build/game, made by the build; KORDAVAN_BENCH_GAME_DIR
// names another) and the widest level a file may describe, the level's frame with 100 physical objects in play round
// the car, and one frame of the three scripts that run a mission (the car's
// "jeep", the mission's "level" with enemies about, the display "gamemenu")
// with every call they make. The render task runs on the recording device:
// what is measured is the game's own work, not the drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AI/PAI.h"
#include "Core/Archive.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/Data/PEnemyTypes.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/LevelFile.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Interface/PFontManager.h"
#include "Physics/PPhysics.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"
#include "TestSupport.h"

#ifndef KORDAVAN_BENCH_GAME_DIR
#define KORDAVAN_BENCH_GAME_DIR "build/game"
#endif

namespace {

namespace fs = std::filesystem;

fs::path GameDir() {
  const char* dir = std::getenv("KORDAVAN_BENCH_GAME_DIR");
  return fs::path(dir != nullptr ? dir : KORDAVAN_BENCH_GAME_DIR);
}

// The game's singletons as the program makes them, over a scratch folder
// whose "Data" is the demo game's, and a render task on the recording device.
class MissionGame {
 public:
  MissionGame() {
    // The text files (models, tables, scripts) are packed in the archive.
    ready = LinkGameData() && fs::exists(folder.Path() / "Data" / "Levels" / "level1.lvl") &&
            SUCCEEDED(MountArchives());
    GetPlatformServices().createGfxDevice = [](NativeWindow*, const GfxDeviceDesc& desc) {
      return std::unique_ptr<IGfxDevice>(new CPRecordingDevice(desc.width, desc.height));
    };
    enemyTypes.Load("data\\enemies.dat");
    scripts.LoadScriptList();
    data.LoadDatabase();
    data.LoadPlayerCar();
    render = new CPRender();
    render->Start();
    particles = new CPParticlesManager();
    weapons = new CPWeaponsSystem();
    ai = new AI_Task();
    physics = new CPPhysics();
    fonts = std::make_unique<CPFontManager>();
    fonts->LoadFonts();
  }
  ~MissionGame() {
    if (CPLevel* level = CPLevel::GetInstance()) {
      if (level->IsRunning()) {
        level->Stop();
      }
      delete level;
    }
    fonts.reset();
    physics = nullptr;
    ai = nullptr;
    weapons = nullptr;
    particles = nullptr;
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    UnmountArchives();
    deltaTime = 0.0f;
    ResetPlatformServices();
  }

  // "Data" is the demo game's, entry by entry, with a folder of its own for
  // the levels so that a benchmark can add one.
  bool LinkGameData() const {
    std::error_code error;
    const fs::path game = fs::absolute(GameDir() / "Data");
    const fs::path data = folder.Path() / "Data";
    fs::create_directories(data / "Levels", error);
    for (const fs::directory_entry& entry : fs::directory_iterator(game, error)) {
      if (entry.path().filename() != "Levels") {
        fs::create_symlink(entry.path(), data / entry.path().filename(), error);
        continue;
      }
      for (const fs::directory_entry& level : fs::directory_iterator(entry.path(), error)) {
        fs::create_symlink(level.path(), data / "Levels" / level.path().filename(), error);
      }
    }
    return !error;
  }

  // Runs a few lines of script once, the way main does.
  bool Run(const std::string& text) {
    CPRef<CPLuaScript> steps(new CPLuaScript());
    steps->LoadScriptText("steps", text);
    steps->Start();
    steps->Update();
    return !steps->CanKill() || steps->IsFinished();
  }

  ScratchFolder folder;
  CPKernel kernel;
  CPScriptManager scripts;
  CPMaterialManager* materials = new CPMaterialManager();
  CPModelLoader loader;
  CPEnemyTypes enemyTypes;
  CNAudio audio;
  CPAnimationLibrary library;
  CPGameData data;
  CPRef<CPRender> render;
  CPRef<CPParticlesManager> particles;
  CPRef<CPWeaponsSystem> weapons;
  CPRef<AI_Task> ai;
  CPRef<CPPhysics> physics;
  std::unique_ptr<CPFontManager> fonts;
  bool ready = false;
};

void LoadLevel1(benchmark::State& state) {
  MissionGame game;
  if (!game.ready) {
    state.SkipWithError("no built demo game folder with level1");
    return;
  }
  for (auto _ : state) {
    CPLevel* level = new CPLevel();
    if (!level->Load("level1")) {
      state.SkipWithError("level1 did not load");
      delete level;
      break;
    }
    state.PauseTiming();
    delete level;
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(LoadLevel1)->Unit(benchmark::kMillisecond);

// The widest level a file may describe, empty but for the car: its ground
// tiles and fog border, each model read once and copied, and its tree.
void LoadTheWidestLevel(benchmark::State& state) {
  MissionGame game;
  if (!game.ready) {
    state.SkipWithError("no built demo game folder with level1");
    return;
  }
  LevelFileData file;
  file.halfX = LEVEL_MAX_HALF_SIZE;
  file.halfY = LEVEL_MAX_HALF_SIZE;
  file.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
  game.folder.WriteBytes("Data/Levels/widest.lvl", WriteLevelFile(file));
  for (auto _ : state) {
    CPLevel* level = new CPLevel();
    if (!level->Load("widest")) {
      state.SkipWithError("the widest level did not load");
      delete level;
      break;
    }
    state.PauseTiming();
    state.counters["cells"] = static_cast<double>(level->gridWidth) * level->gridDepth;
    delete level;
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(LoadTheWidestLevel)->Unit(benchmark::kMillisecond);

// level1 started, with 100 crates round the car that come into play on the
// first frame (bodies, tasks, scripts), then the level's frame on and on.
void LevelFrameWithHundredObjects(benchmark::State& state) {
  MissionGame game;
  if (!game.ready) {
    state.SkipWithError("no built demo game folder with level1");
    return;
  }
  CPLevel* level = new CPLevel();
  level->Load("level1");
  const Vec3 car = level->player->position;
  for (int i = 0; i < 100; ++i) {
    CPRef<CPGameObject> crate = game.loader.LoadModel("crate.rdf", 20);
    if (!crate) {
      state.SkipWithError("no crate model");
      return;
    }
    const float angle = static_cast<float>(i) * 0.61f;
    const float reach = 8.0f + static_cast<float>(i % 10) * 5.0f;
    crate->SetPosition(Vec3(car.x + reach * std::cos(angle), car.y + reach * std::sin(angle), 0.8f));
    crate->UpdateTransform();
    level->AddToGrid(crate);
  }
  level->Start();
  deltaTime = 1.0f / 60.0f;
  level->OnFrame();
  CPRef<CPRenderBlock> block = game.render->GetRenderBlock();
  state.counters["in play"] = static_cast<double>(level->activeObjects.size());
  for (auto _ : state) {
    level->levelTime = 100.0f;
    level->OnFrame();
    state.PauseTiming();
    block->ClearFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(LevelFrameWithHundredObjects)->Unit(benchmark::kMicrosecond);

// Mission 1 started as main starts it, its display shown, five enemies
// about; then the three scripts' frame: the car (steering, aiming and the
// weapon update through SetWeaponPos), the mission (its enemy counts) and
// the display (its counters, windows, arrow and cursor).
void MissionScriptsFrame(benchmark::State& state) {
  MissionGame game;
  if (!game.ready) {
    state.SkipWithError("no built demo game folder with level1");
    return;
  }
  CPRef<CPLuaScript> display = game.scripts.GetScript("gamemenu");
  CPRef<CPLuaScript> car = game.scripts.GetScript("jeep");
  CPRef<CPLuaScript> mission = game.scripts.GetScript("level");
  if (!display || !car || !mission) {
    state.SkipWithError("the mission scripts are not in the script list");
    return;
  }
  deltaTime = 1.0f / 60.0f;
  display->Start();
  display->Update();
  game.scripts.SendCommandByName("gamemenu", "show", "");
  game.Run("InitLevel('level1')\nLoadMissionInfo('level1.mis')\nStartLevel()\nSetLevelTime(90)\n"
           "for i = 1, 5 do AddEnemy('mute', 20 * i - 60, 40) end\n");
  CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr || !car->IsStarted() || !mission->IsStarted()) {
    state.SkipWithError("mission 1 did not start");
    return;
  }
  CPRef<CPRenderBlock> block = game.render->GetRenderBlock();
  for (int frame = 0; frame < 3; ++frame) {
    car->Update();
    mission->Update();
    display->Update();
  }
  state.counters["enemies"] = static_cast<double>(level->enemyObjects.size());
  for (auto _ : state) {
    car->Update();
    mission->Update();
    display->Update();
    state.PauseTiming();
    level->levelTime = 90.0f;
    block->ClearFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(MissionScriptsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
