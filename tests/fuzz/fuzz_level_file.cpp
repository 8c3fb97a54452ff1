// A level file ("Data\Levels\<name>.lvl"): read, and a level that reads is
// written and must read back; then the file is loaded as the game loads a
// level, among the demo models, with the physics and the render task on the
// recording device (its ground, fog, checkpoints, source points, models, tree
// and car built), started, run for a few frames and stopped.
//
// The managers are made once for the process; each input's level, physics
// and what they made are gone before the next input.
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Game/Data/PGameData.h"
#include "Game/World/LevelFile.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysics.h"
#include "Render/PParticlesManager.h"

namespace {

void ReadAndWriteBack(const uint8_t* data, size_t size) {
  LevelFileData level;
  std::string error;
  if (!ReadLevelFile(data, size, level, error)) {
    return;
  }
  for (const auto& object : level.objects) {
    LevelSourceKey(LevelBaseName(object.name));
  }
  const std::vector<uint8_t> written = WriteLevelFile(level);
  LevelFileData again;
  if (!ReadLevelFile(written.data(), written.size(), again, error)) {
    __builtin_trap();  // a level we wrote must read back
  }
}

void LoadAndRun(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Levels/fuzz.lvl", data, size);
  CPRef<CPPhysics> physics(new CPPhysics());
  CPLevel* level = new CPLevel();
  if (level->Load("fuzz")) {
    level->Start();
    deltaTime = 1.0f / 30.0f;
    for (int frame = 0; frame < 3; ++frame) {
      physics->Update();
      level->OnFrame();
    }
    level->Stop();
  }
  delete level;
  deltaTime = 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterDemoGame();
  (new CPGameData())->LoadDatabase();
  static CPRef<CPParticlesManager> particles(new CPParticlesManager());
  particles->Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAndWriteBack(data, size);
  LoadAndRun(data, size);
  // The mesh buffers stay, as in the game: the demo's models make a few,
  // and an animation that outlives an input would draw from them.
  fuzz::ForgetRenderCalls();
  return 0;
}
