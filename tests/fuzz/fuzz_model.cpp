// Model descriptions (".rdf"): the input is loaded as a model among the demo
// meshes, frame files, animations, effects and textures, with the render
// task on the recording device. The first byte picks the model's base layer.
#include "FuzzSupport.h"
#include "Core/MMObject.h"
#include "Game/World/PGameObject.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {
CPModelLoader* loader = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterDemoGame();
  static CPRef<CPParticlesManager> particles(new CPParticlesManager());
  particles->Start();
  loader = CPModelLoader::GetInstance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Rest(data, size);
  fuzz::WriteGameFile("Data/Meshes/fuzz.rdf", text);
  {
    CPRef<CPGameObject> model = loader->LoadModel("fuzz.rdf", fuzz::Selector(data, size) % 40);
  }
  IPMMObject::CollectGarbage();
  ClearMeshBufferCache();
  fuzz::ForgetRenderCalls();
  return 0;
}
