#include "Game/Script/ScriptWorld.h"

#include "Game/World/PGameObject.h"
#include "Game/Weapons/PWeaponsSystem.h"

namespace {

class GameWorld : public IPScriptWorld {
 public:
  // The game has no level yet, so there is no player's car to stand anywhere.
  bool GetPlayerPosition(Vec3&) override { return false; }

  void FireShot(const std::string& name, const Vec3& position, const Vec3& direction) override {
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
      weapons->FireByName(name, position, direction, -1.0f, CPRef<CPGameObject>(), nullptr);
    }
  }
};

GameWorld gameWorld;
IPScriptWorld* currentWorld = nullptr;

}  // namespace

IPScriptWorld& GetScriptWorld() { return currentWorld != nullptr ? *currentWorld : gameWorld; }

void SetScriptWorld(IPScriptWorld* world) { currentWorld = world; }
