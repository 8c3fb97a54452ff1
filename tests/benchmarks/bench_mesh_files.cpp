// Loading the demo's models: each file read through the game's file reader
// and parsed with every count checked, and the frame animations taken into
// the animation library as the model loader does for every enemy it builds.
#include <benchmark/benchmark.h>

#include <functional>

#include "Render/PAnimationLibrary.h"
#include "Render/PMeshFile.h"
#include "TestSupport.h"
#include "tools/meshtool/DemoModels.h"

namespace {

// The demo models written by the model tool's own code into a scratch game folder.
class DemoModelFolder {
 public:
  DemoModelFolder() { ready = demo_models::WriteDemo((folder.Path() / "Data").string()); }
  bool ready = false;

 private:
  ScratchFolder folder;
};

void BM_LoadDemoMeshes(benchmark::State& state) {
  DemoModelFolder models;
  if (!models.ready) {
    state.SkipWithError("cannot write the demo models");
    return;
  }
  for (auto _ : state) {
    MeshFile mesh;
    bool ok = LoadMeshFile("Data\\Meshes\\demo_car.p3d", mesh);
    ok = LoadMeshFile("Data\\Meshes\\demo_crate.msh", mesh) && ok;
    ok = LoadMeshFile("Data\\Meshes\\demo_lift.msh", mesh) && ok;
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_LoadDemoMeshes);

// Two frame files of one enemy, each node's animation through the library.
void BM_LoadDemoEnemy(benchmark::State& state) {
  DemoModelFolder models;
  if (!models.ready) {
    state.SkipWithError("cannot write the demo models");
    return;
  }
  CPAnimationLibrary library;
  const std::function<void(const AnimatedNode&, const std::string&)> take = [&](const AnimatedNode& node,
                                                                               const std::string& file) {
    CPRef<CPAnimation> animation = library.GetAnimation(node.name + "&" + file, node.animation, 1.0f, 0xFF404040u);
    benchmark::DoNotOptimize(animation.Get());
    for (const AnimatedNode& child : node.children) {
      take(child, file);
    }
  };
  for (auto _ : state) {
    for (const char* file : {"demo_enemy_idle.frm", "demo_enemy_walk.frm"}) {
      FrameFile frames;
      if (LoadFrameFile(std::string("Data\\Meshes\\") + file, frames)) {
        take(frames.root, file);
      }
    }
    IPMMObject::CollectGarbage();
  }
}
BENCHMARK(BM_LoadDemoEnemy);

}  // namespace
