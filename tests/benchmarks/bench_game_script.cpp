// Speed of the game's script functions: saving (through a temporary file
// renamed over the old one), loading, listing the thirteen slots, and what a
// call from a script costs beyond the function's own work.
#include <benchmark/benchmark.h>

#include <lua5.1/lua.hpp>

#include <string>

#include "Core/Archive.h"
#include "Core/MMObject.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/SaveGameFile.h"
#include "Script/EngineFunctions.h"
#include "Script/GameFunctionTables.h"
#include "Script/LuaScript.h"
#include "TestSupport.h"

namespace {

// A game database holding a fitted car, and a scratch game folder.
class SavedGameBench {
 public:
  SavedGameBench() {
    UnmountArchives();
    for (const char* weapon : {"lgun", "mgun", "gauss"}) {
      data.weaponMap[weapon] = WeaponRecord();
    }
    data.engineMap["engine2"] = EngineRecord();
    data.mineMap["bigmine"] = MineRecord();
    data.superWeaponMap["smart"] = SuperWeaponRecord();
    data.committedCar.weapons = {"gauss", "mgun", "lgun"};
    data.committedCar.engine = "engine2";
    data.committedCar.mine = "bigmine";
    data.committedCar.superWeapon = "smart";
    data.committedCar.superWeaponCount = 2;
    data.money = 12345.0f;
    data.mission = 3;
    folder.WriteFile("Data/keep", "");
  }

  ScratchFolder folder;
  CPGameData data;
};

void SaveGameToASlot(benchmark::State& state) {
  SavedGameBench bench;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SaveGameAs(bench.data, "save4.sav"));
  }
}
BENCHMARK(SaveGameToASlot)->Unit(benchmark::kMicrosecond);

void LoadGameFromASlot(benchmark::State& state) {
  SavedGameBench bench;
  SaveGameAs(bench.data, "save4.sav");
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadSavedGame(bench.data, "save4.sav"));
  }
}
BENCHMARK(LoadGameFromASlot)->Unit(benchmark::kMicrosecond);

void ListThirteenSlots(benchmark::State& state) {
  SavedGameBench bench;
  for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
    SaveGameAs(bench.data, "save" + std::to_string(slot) + ".sav");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadSaveSlots(bench.data));
  }
}
BENCHMARK(ListThirteenSlots)->Unit(benchmark::kMicrosecond);

// A thousand calls of one function from a script, in a loop of the script's
// own, as one step of the script (the game resumes a script once a frame,
// and each step has its own instruction budget); the empty loop is the
// reference.
void CallFromScript(benchmark::State& state, const char* call) {
  SavedGameBench bench;
  CPRef<CPLuaScript> script(new CPLuaScript());
  script->LoadScriptText("bench", std::string("while true do for i = 1, 1000 do ") + call + " end Update() end");
  script->Start();
  for (auto _ : state) {
    script->Update();
    if (script->IsFinished()) {
      state.SkipWithError("the script failed: see the log");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  script = nullptr;
  IPMMObject::CollectGarbage();
}
BENCHMARK_CAPTURE(CallFromScript, EmptyLoop, "");
BENCHMARK_CAPTURE(CallFromScript, SetKills, "SetKills()");
BENCHMARK_CAPTURE(CallFromScript, GetMoney, "GetMoney()");
BENCHMARK_CAPTURE(CallFromScript, SetMoney, "SetMoney(5)");
BENCHMARK_CAPTURE(CallFromScript, IsValidGameDataName, "IsValidGameDataName(\"gauss\")");
BENCHMARK_CAPTURE(CallFromScript, GetRealCarInfo, "GetRealCarInfo()");
BENCHMARK_CAPTURE(CallFromScript, GetScoreLine, "GetScoreLine(3)");
BENCHMARK_CAPTURE(CallFromScript, GetAICount, "GetAICount()");
BENCHMARK_CAPTURE(CallFromScript, GetMoveDirection, "GetMoveDirection(1, 0)");
BENCHMARK_CAPTURE(CallFromScript, DamagePlayerOfNone, "DamagePlayer(nil, 1)");

// Registering the engine table and both game tables as globals of a new
// script state, as every script's state gets them.
void RegisteringTheFunctionTables(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    lua_State* lua = luaL_newstate();
    state.ResumeTiming();
    for (const LuaFunctionRow* table : {EngineLuaFunctions, GameLuaFunctions, PlayLuaFunctions}) {
      for (const LuaFunctionRow* row = table; row->name != nullptr; ++row) {
        lua_pushcfunction(lua, row->function);
        lua_setglobal(lua, row->name);
      }
    }
    state.PauseTiming();
    lua_close(lua);
    state.ResumeTiming();
  }
}
BENCHMARK(RegisteringTheFunctionTables)->Unit(benchmark::kMicrosecond);

}  // namespace
