// Mission files: checkpoints and enemy sources, read against a level that
// knows some source points and an AI that knows some enemy kinds.
#include <string>

#include "FuzzSupport.h"
#include "Game/Data/PGameData.h"

namespace {

// Every name with an even length is a point of the level, at a place made
// from the name, so both answers are met.
class FuzzLevel : public IPSourcePointTable {
 public:
  bool FindSourcePoint(const std::string& name, Vec3& position) const override {
    if (name.size() % 2 != 0) {
      return false;
    }
    position = Vec3(static_cast<float>(name.size()), 1.0f, 2.0f);
    return true;
  }
};

class FuzzEnemyKinds : public IPEnemyKindTable {
 public:
  bool HasEnemyKind(const std::string& name) const override { return !name.empty() && name[0] != 'x'; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzLevel level;
  static const FuzzEnemyKinds kinds;
  fuzz::WriteGameFile("Data/Levels/mission.txt", data, size);
  CPGameData game;
  game.SetSourcePointTable(&level);
  game.SetEnemyKindTable(&kinds);
  game.LoadMissionSources("mission.txt");
  // A second mission on top of the first, as the campaign goes on.
  game.LoadMissionSources("mission.txt");
  return 0;
}
