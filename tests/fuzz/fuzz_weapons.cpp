// The shot table ("Data\weapons.dat"): the input is read as the table into a
// fresh weapons system on a small level with flat ground, physics, the demo
// particles, models and the game database; every name it defined is then
// fired and the live shots are run for a few frames, long and short, and
// dropped. So a line whose numbers a shot cannot live with shows up in
// its launch or its update, not only in the parse.
//
// The level, the physics and the engine's managers are made once for the
// process; each input leaves them as it found them (no shot, body, particle
// or slow motion left over), so that inputs stay independent and cheap. The
// physics runs a few of its steps after each frame whatever the frame's
// length: the shots see long frames, the bodies they throw a short one.
#include <set>
#include <string>
#include <vector>

#include "Core/File.h"
#include "Core/GlobalTimer.h"
#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Weapons/WeaponsFile.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysics.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PCamera.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NSound.h"
#include "tests/support/PhysicsDemo.h"

namespace {
// Kept for the whole run: the fuzz program ends with the process.
CPLevel* level = nullptr;
CPPhysics* physics = nullptr;
CPParticlesManager* particles = nullptr;
// The shots of the game's own table, held so that the models' materials and
// textures they load stay in their managers: an input naming the same files
// finds them there instead of decoding every picture again.
std::vector<CPRef<CPShot>>* warmShots = nullptr;

void HoldGameShots() {
  warmShots = new std::vector<CPRef<CPShot>>();
  CPFile file("Data\\weapons.dat", false);
  if (FAILED(file.Load())) {
    return;
  }
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  weapons->LoadDefinitions(file.GetData(), file.GetSize());
  for (const WeaponsLine& line : ReadWeaponsFile(file.GetData(), file.GetSize())) {
    for (const CPRef<CPShot>& shot : weapons->GetPool(line.name)) {
      warmShots->push_back(shot);
    }
  }
}

// The physics' share of a frame: four of its steps.
constexpr float PHYSICS_FRAME = 4.0f * PHYSICS_STEP / PHYSICS_TIME_FACTOR;

// Runs the physics until the bodies that the dropped shots removed are freed
// (each waits a few updates), so that the next input meets an empty world.
void FreeRemovedBodies() {
  deltaTime = PHYSICS_STEP / PHYSICS_TIME_FACTOR;
  for (int update = 0; update < 16 && !physics->GetDeferredFrees().empty(); ++update) {
    physics->Update();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterDemoGame();
  (new CPGameData())->LoadDatabase();
  particles = new CPParticlesManager();
  particles->AddRef();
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
  HoldGameShots();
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
      deltaTime = PHYSICS_FRAME;
      physics->Update();
    }
    weapons->ClearShots();
    FreeRemovedBodies();
    particles->ClearAll();
    deltaTime = 0.0f;
    timeScale = 1.0f;
    CNSound::SetFrequencyFactor(1.0f);
  }
  IPMMObject::CollectGarbage();
  fuzz::ForgetRenderCalls();
  // The collection destroyed the shots' physics descriptions, whose bodies
  // wait a few updates to be freed: freed now, they are not left to the
  // next input (which would see memory it did not allocate go away, and
  // this one would look as if it kept what it made).
  FreeRemovedBodies();
  deltaTime = 0.0f;
  return 0;
}
