// The shot table ("Data\weapons.dat"): the input is read as the table into a
// fresh weapons system on a small level with flat ground, physics, the demo
// particles, models and the game database; every name it defined is then
// fired and the live shots are run for a few frames, long and short, and
// dropped. So a line whose numbers a shot cannot live with shows up in
// its launch or its update, not only in the parse.
#include <set>
#include <string>

#include "Core/GlobalTimer.h"
#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Weapons/WeaponsFile.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysics.h"
#include "Physics/PhysicsDemo.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PCamera.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NSound.h"

namespace {
// Kept for the whole run: the fuzz program ends with the process.
CPLevel* level = nullptr;
CPPhysics* physics = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  fuzz::CopyDemoData();
  fuzz::StartRecordingRender();
  new CPScriptManager();
  new CPAnimationLibrary();
  new CPModelLoader();
  (new CPGameData())->LoadDatabase();
  static CPRef<CPParticlesManager> particles(new CPParticlesManager());
  particles->Start();
  physics = new CPPhysics();
  physics->AddRef();
  physics->AddTerrainMesh(MakeDemoTerrain(10, 10.0f, false));
  physics->Init();
  level = new CPLevel();
  level->sizeX = level->sizeY = 200.0f;
  level->MakeGrid();
  level->camera = new CPCamera();
  level->camera->GetPerspectiveCamera()->eye = Vec3(0.0f, -30.0f, 30.0f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
    weapons->LoadDefinitions(data, size);
    std::set<std::string> names;
    for (const WeaponsLine& line : ReadWeaponsFile(data, size)) {
      names.insert(line.name);
    }
    for (const std::string& name : names) {
      weapons->FireByName(name, Vec3(0.0f, 0.0f, 1.0f), Vec3(0.3f, 0.9f, 0.2f), -1.0f, CPRef<CPGameObject>(),
                          nullptr);
    }
    // A long frame first (several trail steps at once), then short ones.
    const float frames[] = {1.0f, 1.0f / 60.0f, 0.25f, 1.0f / 30.0f};
    for (int step = 0; step < 8 && !weapons->GetLiveShots().empty(); ++step) {
      deltaTime = frames[step % 4];
      weapons->Update();
      physics->Update();
    }
    weapons->ClearShots();
    deltaTime = 0.0f;
    timeScale = 1.0f;
    CNSound::SetFrequencyFactor(1.0f);
  }
  IPMMObject::CollectGarbage();
  fuzz::ForgetRenderCalls();
  return 0;
}
