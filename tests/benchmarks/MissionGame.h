#pragma once
// The game's singletons as the program makes them, over the demo game folder
// (the ordinary build's build/game, made by the build; KORDAVAN_BENCH_GAME_DIR
// names another), with a render task on the recording device: what the
// benchmarks that run the game's own content measure is the game's work, not
// the drawing.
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

namespace mission_game {

namespace fs = std::filesystem;

inline fs::path GameDir() {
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
  // the levels so that a benchmark can add one. The levels and missions are
  // copied: a level or mission file whose link leads out of the game folder
  // is refused.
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
        fs::copy_file(level.path(), data / "Levels" / level.path().filename(), error);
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

}  // namespace mission_game
