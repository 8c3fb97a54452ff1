// Loading the demo's models: each file read through the game's file reader
// and parsed with every count checked, and the frame animations taken into
// the animation library as the model loader does for every enemy it builds;
// and a part-animation file of very many parts, which must load in time
// linear in its size.
#include <benchmark/benchmark.h>

#include <functional>

#include "Render/PAnimationFileWriter.h"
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

// About 1.3 MB of parts with short names and no keys, every tenth name
// repeated (a later part replaces the earlier one of its name).
void BM_ParseManyPartAnimations(benchmark::State& state) {
  PartAnimationFile file;
  const int parts = static_cast<int>(state.range(0));
  for (int i = 0; i < parts; ++i) {
    PartAnimationKeys part;
    part.name = "part" + std::to_string(i % 10 == 9 ? i - 1 : i);
    file.parts.push_back(part);
  }
  const std::vector<uint8_t> bytes = WritePartAnimationFile(file);
  for (auto _ : state) {
    PartAnimationFile parsed;
    std::string error;
    const bool ok = ParsePartAnimationFile(bytes.data(), bytes.size(), parsed, error);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseManyPartAnimations)->Arg(1000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
