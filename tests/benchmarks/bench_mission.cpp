// The shipped missions on the CPU: loading level1 from the demo game folder
// (the ordinary build's build/game, made by the build; KORDAVAN_BENCH_GAME_DIR
// names another) and the widest level a file may describe, the level's frame with 100 physical objects in play round
// the car, and one frame of the three scripts that run a mission (the car's
// "jeep", the mission's "level" with enemies about, the display "gamemenu")
// with every call they make. The render task runs on the recording device:
// what is measured is the game's own work, not the drawing.
#include <benchmark/benchmark.h>

#include "MissionGame.h"

namespace {

using mission_game::MissionGame;
namespace fs = std::filesystem;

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
