// What the main menu's frame costs on the software rasteriser as the player
// sees it, as a ratio to a frame that only clears and presents (see
// FrameCost.h), at 640x480 and 1024x768 on the game's content (build/game):
// the game's own start-up script runs as the program runs it (the opening
// clip passed over as in unattended runs), so the menu's script opens its
// interface screen, and the backdrop's script (started by the menu) draws the scene behind it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "FrameCost.h"
#include "Game/Data/PGameData.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

using frame_cost::Measure;
using frame_cost::UseTwoRasteriserThreads;

// The program's start-up over the rig: the game's data, the fonts, the
// script list and the main script at its priority.
class MenuScene {
 public:
  MenuScene(int width, int height) : rig(width, height) {
    if (!rig.ready) {
      error = rig.error;
      return;
    }
    // An unattended run: the opening clip is not played. The frame limit is
    // beyond any run of the benchmark.
    setenv("KORDAVAN_DEMO_FRAMES", "1000000000", 1);
    scripts = std::make_unique<CPScriptManager>();
    data = std::make_unique<CPGameData>();
    if (!scripts->LoadScriptList()) {
      error = "the script list does not load";
      return;
    }
    data->LoadDatabase();
    fonts = std::make_unique<CPFontManager>();
    fonts->LoadFonts();
    CPRef<CPLuaScript> main = scripts->GetScript("main");
    if (!main) {
      error = "no main script";
      return;
    }
    main->SetPriority(20);
    rig.kernel->AddTask(CPRef<IPTask>(main.Get()));
    ready = true;
  }
  ~MenuScene() {
    unsetenv("KORDAVAN_DEMO_FRAMES");
    rig.kernel.reset();
    fonts.reset();
    scripts.reset();
    data.reset();
    IPMMObject::CollectGarbage();
  }
  MenuScene(const MenuScene&) = delete;
  MenuScene& operator=(const MenuScene&) = delete;

  GameSceneRig rig;
  std::unique_ptr<CPScriptManager> scripts;
  std::unique_ptr<CPGameData> data;
  std::unique_ptr<CPFontManager> fonts;
  bool ready = false;
  std::string error;
};

void FrameCostMenu(benchmark::State& state) {
  UseTwoRasteriserThreads();
  MenuScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!scene.ready) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  // Past the backdrop's fade-in, the menu up.
  Measure(state, scene.rig, 120, [] {}, "menu", frame_cost::kBackdropRounds);
  // The interface screens on show: the menu's own at least.
  int shown = 0;
  for (const CPInterface* screen : LiveInterfaces) {
    shown += screen->IsScreenActive() ? 1 : 0;
  }
  state.counters["screens_shown"] = shown;
}
BENCHMARK(FrameCostMenu)->Args({640, 480})->Args({1024, 768})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
