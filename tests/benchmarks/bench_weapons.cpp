// The weapons system and the game objects it moves: a first fire that
// copies a model against a fire from the pool, a ray against a model of 50
// nodes, and the per-frame walk over many live shots (no drawing: no render
// task here).
#include <benchmark/benchmark.h>

#include "Game/Weapons/PSimpleShot.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

namespace {

// A model of 50 nodes: a root with 7 parts of 6 pieces each, every node a
// small box mesh with one part box, spread along x.
CPRef<CPGameObject> MakeModel() {
  auto node = [](const std::string& name, const Vec3& at) {
    CPRef<CPGameObject> part(new CPGameObject(name));
    part->renderKind = RENDER_KIND_OBJECT;
    CPRef<CPRenderObject> mesh(new CPRenderObject(part.Get()));
    mesh->modelVertices.resize(24);
    mesh->worldVertices.resize(24);
    mesh->indices.resize(36);
    part->renderObject = CPRef<IPMMObject>(mesh.Get());
    part->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(0.2f, 0.2f, 0.2f, 0));
    part->SetPosition(at);
    return part;
  };
  CPRef<CPGameObject> root = node("root", Vec3());
  for (int i = 0; i < 7; ++i) {
    CPRef<CPGameObject> part = node("part" + std::to_string(i), Vec3(static_cast<float>(i), 0, 0));
    for (int j = 0; j < 6; ++j) {
      part->AddChild(node("piece" + std::to_string(j), Vec3(0, static_cast<float>(j) * 0.5f, 0.5f)));
    }
    root->AddChild(part);
  }
  root->UpdateTransform();
  return root;
}

// A shot with a model that is done at its first update, as the families
// that fly and hit are: each clone copies the model, a pooled shot does not.
class ModelShot : public CPSimpleShot {
 public:
  explicit ModelShot(const std::string& name) : CPSimpleShot(name) {}
  CPRef<CPShot> Clone() override {
    CPRef<ModelShot> copy(new ModelShot(shotName));
    CopySoundTo(*copy);
    copy->CopyFrom(CPRef<CPGameObject>(this));
    return CPRef<CPShot>(copy.Get());
  }
  bool Update() override { return false; }
};

CPRef<CPWeaponsSystem> MakeWeapons() {
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  CPRef<ModelShot> prototype(new ModelShot("rocket"));
  prototype->CopyFrom(MakeModel());
  weapons->FilePrototype(CPRef<CPShot>(prototype.Get()));
  return weapons;
}

void Fire(CPWeaponsSystem& weapons, const char* name) {
  weapons.FireByName(name, Vec3(1, 2, 3), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
}

// The first fire of a name: the prototype is cloned, its model copied.
void BM_FirstFireCopiesTheModel(benchmark::State& state) {
  CPRef<CPWeaponsSystem> weapons = MakeWeapons();
  for (auto _ : state) {
    Fire(*weapons, "rocket");
    state.PauseTiming();
    weapons->ClearShots();
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
  weapons = nullptr;
  IPMMObject::CollectGarbage();
}
BENCHMARK(BM_FirstFireCopiesTheModel)->Unit(benchmark::kMicrosecond);

// Every later fire takes the finished shot from the pool: fire and finish.
void BM_PooledFireAndFinish(benchmark::State& state) {
  CPRef<CPWeaponsSystem> weapons = MakeWeapons();
  Fire(*weapons, "rocket");
  weapons->Update();
  for (auto _ : state) {
    Fire(*weapons, "rocket");
    weapons->Update();
  }
  if (weapons->GetPool("rocket").size() != 2) {
    state.SkipWithError("the pool grew: shots were copied");
  }
  weapons = nullptr;
  IPMMObject::CollectGarbage();
}
BENCHMARK(BM_PooledFireAndFinish)->Unit(benchmark::kMicrosecond);

// A segment through the whole model, hitting the nearest of its boxes.
void BM_IntersectRayFiftyNodes(benchmark::State& state) {
  CPRef<CPGameObject> model = MakeModel();
  for (auto _ : state) {
    CPRayQuery query;
    query.origin = Vec3(-5, 0, 0);
    query.direction = Vec3(1, 0, 0);
    query.length = 20.0f;
    benchmark::DoNotOptimize(model->IntersectRay(query));
  }
  model = nullptr;
  IPMMObject::CollectGarbage();
}
BENCHMARK(BM_IntersectRayFiftyNodes);

// One frame's walk over a thousand live simple shots.
void BM_WalkThousandSimpleShots(benchmark::State& state) {
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  weapons->FilePrototype(CPRef<CPShot>(new CPSimpleShot("marker")));
  for (int i = 0; i < 1000; ++i) {
    Fire(*weapons, "marker");
  }
  for (auto _ : state) {
    weapons->Update();
  }
  if (weapons->GetLiveShots().size() != 1000) {
    state.SkipWithError("shots left the live list");
  }
  weapons = nullptr;
  IPMMObject::CollectGarbage();
}
BENCHMARK(BM_WalkThousandSimpleShots)->Unit(benchmark::kMicrosecond);

}  // namespace
