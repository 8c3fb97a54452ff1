#pragma once
// A level of 200 x 200 units for the benchmarks: 400 terrain tiles and 150
// props in the tree, 20 moving objects and 10 enemies near the car, 50
// objects waiting in the grid, a chase camera, and a render task over the
// recording device with one material for everything.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "TestSupport.h"

namespace bench_level {

inline constexpr float LEVEL_SIZE = 200.0f;

// A fixed sequence of numbers in [0, 1), the same on every run.
class Sequence {
 public:
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  float Within(float half) { return (Next() * 2.0f - 1.0f) * half; }

 private:
  uint32_t state = 12345u;
};

// A mesh node of the given half size with one part box, placed at its position.
inline CPRef<CPGameObject> MakeNode(const std::string& name, const Vec3& at, const Vec3& half, bool isStatic,
                             const CPRef<CPMaterial>& material) {
  CPRef<CPGameObject> node(new CPGameObject(name));
  node->renderKind = RENDER_KIND_OBJECT;
  node->isStatic = isStatic;
  CPRef<CPRenderObject> mesh(new CPRenderObject(node.Get()));
  mesh->modelVertices.resize(24);
  mesh->worldVertices.resize(24);
  mesh->indices.resize(36);
  mesh->SetMaterial(material);
  node->renderObject = CPRef<IPMMObject>(mesh.Get());
  const Vec4 centre(0.0f, 0.0f, half.z, 1.0f);
  const Vec4 extent(half.x, half.y, half.z, 0.0f);
  node->partBoxes.emplace_back(centre, extent);
  node->SetBoundingData(CPObb(centre, extent));
  node->SetPosition(at);
  node->UpdateTransform();
  return node;
}

// A render task on the recording device with one material for everything.
struct BenchLevel {
  BenchLevel() {
    for (const char* name : {"_default.fx", "shad.fx", "error.fx"}) {
      folder.WriteFile(std::string("Data/Effects/") + name, "texture tex0\ntechnique { pass { } }\n");
    }
    GetPlatformServices().createGfxDevice = [](NativeWindow*, const GfxDeviceDesc& desc) {
      return std::unique_ptr<IGfxDevice>(new CPRecordingDevice(desc.width, desc.height));
    };
    materials = new CPMaterialManager();
    render = new CPRender();
    render->Start();
    material = materials->GetMaterial(20, "_default.fx", {});

    Sequence random;
    for (int j = 0; j < 20; ++j) {
      for (int i = 0; i < 20; ++i) {
        const Vec3 at(5.0f - LEVEL_SIZE / 2 + 10.0f * static_cast<float>(i),
                      5.0f - LEVEL_SIZE / 2 + 10.0f * static_cast<float>(j), 0.0f);
        staticObjects.push_back(MakeNode("land", at, Vec3(5.0f, 5.0f, 0.05f), false, material));
      }
    }
    for (int k = 0; k < 150; ++k) {
      const Vec3 at(random.Within(95.0f), random.Within(95.0f), 0.0f);
      CPRef<CPGameObject> prop = MakeNode("prop", at, Vec3(1.0f, 1.0f, 2.0f), true, material);
      prop->AddChild(MakeNode("top", Vec3(0.0f, 0.0f, 4.0f), Vec3(0.5f, 0.5f, 0.5f), true, material));
      prop->dirty = true;
      prop->UpdateTransform();
      staticObjects.push_back(prop);
    }

    level = std::make_unique<CPLevel>();
    level->sizeX = level->sizeY = LEVEL_SIZE;
    level->MakeGrid();
    level->root = new CPLevelBranch();
    level->root->SetObjects(staticObjects);
    level->root->Build(0);
    level->player = new CPPlayer();
    level->player->partBoxes.emplace_back(Vec4(0, 0, 0.5f, 1), Vec4(1.1f, 2.2f, 0.5f, 0));
    level->player->SetPosition(Vec3(0.0f, 0.0f, 1.0f));
    level->player->UpdateTransform();
    for (int k = 0; k < 20; ++k) {
      level->activeObjects.push_back(
          MakeNode("crate", Vec3(random.Within(60.0f), random.Within(60.0f), 0.0f), Vec3(0.75f, 0.75f, 0.75f),
                   false, material));
    }
    for (int k = 0; k < 10; ++k) {
      level->AddEnemyObject(MakeNode("enemy", Vec3(random.Within(60.0f), random.Within(60.0f), 0.0f),
                                     Vec3(1.0f, 1.5f, 1.0f), false, material));
    }
    for (int k = 0; k < 50; ++k) {
      level->AddToGrid(MakeNode("barrel", Vec3(random.Within(99.0f), random.Within(99.0f), 0.0f),
                                Vec3(0.5f, 0.5f, 0.8f), false, material));
    }
    level->camera = new CPCamera();
    level->camera->SetDistance(30.0f);
    level->camera->SetYaw(-1.5707964f);
  }
  ~BenchLevel() {
    level.reset();
    staticObjects.clear();
    material = nullptr;
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ResetPlatformServices();
  }

  // The car and the camera at a point of a lap round the level.
  void PlaceCar(float along) {
    const Vec3 at(60.0f * std::cos(along), 60.0f * std::sin(along), 1.0f);
    level->player->SetPosition(at);
    level->player->UpdateTransform();
    level->camera->SetTarget(Vec3(at.x, at.y, 0.1f));
    deltaTime = 1.0f / 60.0f;
    level->camera->Update();
  }

  ScratchFolder folder;
  CPMaterialManager* materials = nullptr;
  CPRef<CPRender> render;
  CPRef<CPMaterial> material;
  std::vector<CPRef<CPGameObject>> staticObjects;
  std::unique_ptr<CPLevel> level;
};

}  // namespace bench_level
