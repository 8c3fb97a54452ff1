// The scripts' bounds as a mod meets them, on the demo game's own content:
// each case runs one script (or several) that amplifies what it asks of the
// engine, beside the game, until the script has ended or a few hundred
// frames have passed. Reported for each: the longest frame (the kernel's
// pass, wall clock), the most the scripts held (their Lua heaps and the
// objects they keep) and how far the process's heap grew.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../Script/ScriptTestHelpers.h"
#include "MissionGame.h"
#include "Platform/MemoryUsage.h"
#include "Script/ScriptMemory.h"

namespace {

using mission_game::MissionGame;

struct BoundCase {
  const char* name;
  std::vector<std::string> scripts;
};

std::vector<BoundCase> Cases() {
  std::vector<std::string> holders;
  for (int i = 1; i <= 8; ++i) {
    holders.push_back("local t = {} for i = 1, 240 do t[i] = string.rep('" + std::to_string(i) +
                      "', 1000000) .. i if i % 10 == 0 then Update() end end while true do Update() end");
  }
  const std::string joined = "local a = string.rep('x', 10000000) local b = a .. a\n";
  return {
      {"models", {"kept = {} for i = 1, 25000 do kept[#kept + 1] = LoadRenderObject('backdrop.rdf', 0)\n"
                  "  if i % 5 == 0 then Update() end end while true do Update() end"}},
      {"screens", {"kept = {} for i = 1, 25000 do kept[#kept + 1] = CreateInterface('shop', 0)\n"
                   "  if i % 5 == 0 then Update() end end while true do Update() end"}},
      {"eight scripts of 240 MB", holders},
      {"long texts joined", {joined + "while true do local c = a .. a end"}},
      {"table.concat", {joined + "local t = {a, a} while true do local c = table.concat(t) end"}},
      {"collector tuned", {"collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9)\n"
                           "local k = {} for i = 1, 300000 do k[i] = {} end while true do local t = {} end"}},
      {"GetSaves without end", {"while true do GetSaves() end"}},
  };
}

void ScriptBoundCase(benchmark::State& state) {
  const BoundCase c = Cases()[static_cast<size_t>(state.range(0))];
  state.SetLabel(c.name);
  MissionGame game;
  if (!game.ready) {
    state.SkipWithError("no built demo game folder");
    return;
  }
  for (auto _ : state) {
    std::vector<CPRef<CPLuaScript>> scripts;
    for (size_t i = 0; i < c.scripts.size(); ++i) {
      CPRef<CPLuaScript> script(new CPLuaScript());
      script->LoadScriptText("case" + std::to_string(i + 1), c.scripts[i]);
      game.kernel.AddTask(CPRef<IPTask>(script.Get()));
      scripts.push_back(script);
    }
    const size_t heapBefore = HeapBytesInUse();
    double longest = 0.0;
    size_t held = 0;
    size_t heap = 0;
    auto last = std::chrono::steady_clock::now();
    // First in every pass: the time since its last update is a whole frame.
    CPRef<FrameTask> watch(new FrameTask([&](int frame) {
      const auto now = std::chrono::steady_clock::now();
      if (frame > 1) {
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
      }
      last = now;
      held = std::max(held, CPScriptMemory::GetInstance().GetUsed());
      heap = std::max(heap, HeapBytesInUse());
      const bool allEnded = std::all_of(scripts.begin(), scripts.end(),
                                        [](const CPRef<CPLuaScript>& s) { return s->CanKill() || s->IsFinished(); });
      if (allEnded || frame == 300) {
        game.kernel.KillAllTasks();
      }
    }));
    watch->SetPriority(0);
    game.kernel.AddTask(CPRef<IPTask>(watch.Get()));
    game.kernel.Execute();
    state.counters["longest_frame_ms"] = longest * 1000.0;
    state.counters["scripts_held_MB"] = static_cast<double>(held) / (1 << 20);
    state.counters["heap_growth_MB"] = static_cast<double>(heap > heapBefore ? heap - heapBefore : 0) / (1 << 20);
    scripts.clear();
    IPMMObject::CollectGarbage();
  }
}
BENCHMARK(ScriptBoundCase)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
