#include "AI/AIWorld.h"

#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"

namespace {

IPAIWorld* installedWorld = nullptr;

// The current level as the AI sees it.
class LevelAIWorld : public IPAIWorld {
 public:
  CPGameObject* GetPlayerObject() const override {
    const CPLevel* level = CPLevel::GetInstance();
    return level != nullptr ? level->GetPlayer().Get() : nullptr;
  }
  void AddEnemyObject(const CPRef<CPGameObject>& object) override {
    if (CPLevel* level = CPLevel::GetInstance()) {
      level->AddEnemyObject(object);
    }
  }
  void RemoveEnemyObject(const CPRef<CPGameObject>& object) override {
    if (CPLevel* level = CPLevel::GetInstance()) {
      level->RemoveEnemyObject(object);
    }
  }
};

}  // namespace

IPAIWorld* GetAIWorld() {
  if (installedWorld != nullptr) {
    return installedWorld;
  }
  // The level holds the player's car, so a plain pointer to it stays good
  // while the level lives.
  static LevelAIWorld levelWorld;
  return CPLevel::GetInstance() != nullptr ? &levelWorld : nullptr;
}

void SetAIWorld(IPAIWorld* world) { installedWorld = world; }
