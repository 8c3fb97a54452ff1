// Speed of the batched geometry path: handing 2,000 render objects of 50
// vertices each to the render block and writing them into the shared buffer,
// with owners standing still (one copy each) or all moving (a transform each).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/World/PGameObject.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"
#include "TestSupport.h"

namespace {

// A render task on the recording device: the cost measured is the CPU's.
class RecordingRenderer {
 public:
  // Writes the three effect files into the scratch folder, points the platform's graphics device
  // factory at a recording device, then creates the material manager and the render task; ready
  // holds what Start returns, and the benchmark skips when it is false.
  RecordingRenderer() {
    for (const char* name : {"_default.fx", "shad.fx", "error.fx"}) {
      folder.WriteFile(std::string("Data/Effects/") + name, "texture tex0\ntechnique { pass { } }\n");
    }
    // The factory is replaced before the render task is created and started below; it builds a
    // recording device of the width and height asked for.
    GetPlatformServices().createGfxDevice = [](NativeWindow*, const GfxDeviceDesc& desc) {
      return std::unique_ptr<IGfxDevice>(new CPRecordingDevice(desc.width, desc.height));
    };
    materials = new CPMaterialManager();
    render = new CPRender();
    ready = render->Start();
  }
  // Teardown runs in order: the render task is released and collected before the material manager
  // is deleted, a second collection follows that deletion, and the platform services are reset
  // last, dropping the factory set above.
  ~RecordingRenderer() {
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ResetPlatformServices();
  }

  ScratchFolder folder;
  CPMaterialManager* materials = nullptr;
  CPRef<CPRender> render;
  bool ready = false;
};

// Builds one object of 50 vertices on a 5 by 10 grid in the z = 0 plane, with normals along +z. It
// is indexed as a fan round vertex 0 and given the material passed in, then placed by its index on
// a grid 50 wide.
CPRef<CPGameObject> MakeObject(int index, const CPRef<CPMaterial>& material) {
  CPRef<CPGameObject> node(new CPGameObject("object"));
  CPRef<CPRenderObject> mesh(new CPRenderObject(node.Get()));
  for (int i = 0; i < 50; ++i) {
    Vertex48 vertex;
    vertex.position = Vec3(static_cast<float>(i % 5), static_cast<float>(i / 5), 0.0f);
    vertex.normal = Vec3(0, 0, 1);
    mesh->modelVertices.push_back(vertex);
  }
  // For i from 1 to 48 this adds triangle (0, i, i + 1): 48 triangles and 144 indices.
  for (int i = 1; i + 1 < 50; ++i) {
    for (int k : {0, i, i + 1}) {
      mesh->indices.push_back(static_cast<uint16_t>(k));
    }
  }
  // World vertices start as a copy of the model vertices.
  mesh->worldVertices = mesh->modelVertices;
  mesh->SetMaterial(material);
  node->renderKind = RENDER_KIND_OBJECT;
  node->renderObject = CPRef<IPMMObject>(mesh.Get());
  // Index 1234 is placed at (34, 24, 0); the 2,000 objects fill 50 columns by 40 rows.
  node->SetPosition(Vec3(static_cast<float>(index % 50), static_cast<float>(index / 50), 0.0f));
  node->UpdateTransform();
  return node;
}

void RebuildSharedBuffer2000Objects(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  RecordingRenderer renderer;
  if (!renderer.ready) {
    state.SkipWithError("no render task");
    return;
  }
  std::vector<CPRef<CPMaterial>> materials;
  // Ten materials on one effect, told apart only by texture names "0.tga" to "9.tga"; objects take
  // them in turn (i % 10), so 200 objects share each.
  for (int m = 0; m < 10; ++m) {
    materials.push_back(renderer.materials->GetMaterial(30, "_default.fx", {std::to_string(m) + ".tga"}));
  }
  std::vector<CPRef<CPGameObject>> objects;
  for (int i = 0; i < 2000; ++i) {
    objects.push_back(MakeObject(i, materials[static_cast<size_t>(i % 10)]));
  }
  CPRef<CPRenderBlock> block = renderer.render->GetRenderBlock();
  float step = 0.0f;
  for (auto _ : state) {
    // Moving owners: step grows by 0.01 each iteration and is added to z, so the offset
    // accumulates (0.01, then 0.03, then 0.06 in all).
    if (moving) {
      step += 0.01f;
      for (const CPRef<CPGameObject>& object : objects) {
        object->SetPosition(object->position + Vec3(0.0f, 0.0f, step));
        object->UpdateTransform();
      }
    }
    // Every iteration is a whole frame: all objects are added again, the block is marked and
    // rebuilt, then the frame is cleared for the next.
    for (const CPRef<CPGameObject>& object : objects) {
      block->AddObject(object);
    }
    block->MarkForRebuild();
    block->Rebuild();
    block->ClearFrame();
  }
  // Items count objects per frame; the vertices counter is the fixed total, 2,000 × 50 = 100,000.
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["vertices"] = 2000.0 * 50.0;
}
BENCHMARK(RebuildSharedBuffer2000Objects)->Arg(0)->Arg(1)->ArgName("moving")->Unit(benchmark::kMicrosecond);

}  // namespace
