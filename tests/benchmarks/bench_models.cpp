// Loading the demo's models and the menu's backdrop through the model loader:
// descriptions read and applied, trees built, frame animations taken from
// the library (the
// renderer's buffers are left out: no device here).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SourceTree.h"
#include "Game/World/PGameObject.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PModelLoader.h"
#include "TestSupport.h"
#include "tools/meshtool/BackdropModels.h"
#include "tools/meshtool/DemoModels.h"
#include "SourceTree.h"

namespace {

// The shipped descriptions beside the binaries the model tool writes, in a
// scratch game folder.
class DemoModelFolder {
 public:
  DemoModelFolder() {
    ready = demo_models::WriteDemo((folder.Path() / "Data").string()) &&
            backdrop_models::WriteBackdrop((folder.Path() / "Data").string());
    const std::filesystem::path shipped =
        SourceTree() / "content" / "data" / "Meshes";
    for (const char* name : {"demo_car.rdf", "demo_enemy.rdf", "demo_lift.rdf", "demo_crate.rdf", "wrong.rdf",
                             "backdrop_walker.rdf"}) {
      std::ifstream in(shipped / name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ready = ready && static_cast<bool>(in);
      folder.WriteFile(std::string("Data/Meshes/") + name, text.str());
    }
  }
  bool ready = false;

 private:
  ScratchFolder folder;
};

void LoadModels(benchmark::State& state, std::initializer_list<const char*> names) {
  DemoModelFolder models;
  if (!models.ready) {
    state.SkipWithError("cannot write the demo models");
    return;
  }
  CPAnimationLibrary library;
  CPModelLoader loader;
  for (auto _ : state) {
    for (const char* name : names) {
      CPRef<CPGameObject> root = loader.LoadModel(name, 30);
      benchmark::DoNotOptimize(root.Get());
    }
    IPMMObject::CollectGarbage();
  }
}

void BM_LoadDemoMeshModels(benchmark::State& state) {
  LoadModels(state, {"demo_car.rdf", "demo_lift.rdf", "demo_crate.rdf"});
}
BENCHMARK(BM_LoadDemoMeshModels);

void BM_LoadDemoAnimModel(benchmark::State& state) { LoadModels(state, {"demo_enemy.rdf"}); }
BENCHMARK(BM_LoadDemoAnimModel);

// What the menu's backdrop script loads when the menu first shows: the
// backdrop (hundreds of parts, its part animations, emitters and lamp) and
// the walker.
void BM_LoadMenuBackdrop(benchmark::State& state) {
  LoadModels(state, {"backdrop.rdf", "backdrop_walker.rdf"});
}
BENCHMARK(BM_LoadMenuBackdrop)->Unit(benchmark::kMillisecond);

}  // namespace
