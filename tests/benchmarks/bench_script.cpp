// Speed of the script host: a frame's worth of coroutine steps, and commands
// going through the queues.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/MMObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

// A script of the usual shape: read the queue, do a little, wait a frame.
const char* const kFrameScript =
    "local frames = 0\n"
    "while true do\n"
    "  while SetNextCommand(globalObject) do local c = GetCurrentCommand(globalObject) end\n"
    "  frames = frames + GetDeltaTime()\n"
    "  Update()\n"
    "end";

// One frame of 200 running scripts: each is resumed once.
void Resume200ScriptsOneFrame(benchmark::State& state) {
  std::vector<CPRef<CPLuaScript>> scripts;
  for (int i = 0; i < 200; ++i) {
    scripts.emplace_back(new CPLuaScript());
    scripts.back()->LoadScriptText("frame" + std::to_string(i), kFrameScript);
    scripts.back()->Start();
  }
  for (auto _ : state) {
    for (const CPRef<CPLuaScript>& script : scripts) {
      script->Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * 200);
  scripts.clear();
  IPMMObject::CollectGarbage();
}
BENCHMARK(Resume200ScriptsOneFrame);

// 100,000 commands with two parameters sent by name and read by the script
// with SetNextCommand, GetCurrentCommand and GetCurrentParams; the script
// empties its queue of 100 every step.
void SendAndRead100000Commands(benchmark::State& state) {
  CPScriptManager manager;
  CPRef<CPLuaScript> reader(new CPLuaScript());
  reader->LoadScriptText("reader",
                         "count = 0\n"
                         "while true do\n"
                         "  while SetNextCommand(globalObject) do\n"
                         "    local command = GetCurrentCommand(globalObject)\n"
                         "    local money, text = GetCurrentParams(globalObject)\n"
                         "    count = count + 1\n"
                         "  end\n"
                         "  Update()\n"
                         "end");
  reader->Start();
  manager.FileScript("reader", reader, {"interface"});
  for (auto _ : state) {
    for (int round = 0; round < 1000; ++round) {
      for (int i = 0; i < 100; ++i) {
        manager.SendCommandByName("reader", "change_money", "100, \"text, quoted\"");
      }
      reader->Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  reader = nullptr;
  IPMMObject::CollectGarbage();
}
BENCHMARK(SendAndRead100000Commands)->Unit(benchmark::kMillisecond);

}  // namespace
