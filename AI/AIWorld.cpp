#include "AI/AIWorld.h"

#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PRayQuery.h"

bool IPAIWorld::IntersectRayWithPlayer(CPRayQuery& /*query*/, bool /*withEnemies*/) { return false; }

void IPAIWorld::FindObjectsNear(const Vec3& /*centre*/, float /*radius*/, std::vector<CPRef<CPGameObject>>& /*list*/) {}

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
  bool IntersectRayWithPlayer(CPRayQuery& query, bool withEnemies) override {
    CPLevel* level = CPLevel::GetInstance();
    return level != nullptr && level->IntersectRayWithPlayer(query, withEnemies);
  }
  void FindObjectsNear(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list) override {
    if (CPLevel* level = CPLevel::GetInstance()) {
      level->FindObjectsNear(centre, radius, list);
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
