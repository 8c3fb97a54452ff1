/*
 * Gives the script functions their world: GameWorld reads the player's position from the level and
 * fires shots through the weapons system, and a pointer set from outside can replace it, which
 * GetScriptWorld returns while it is set.
 */
#include "Game/Script/ScriptWorld.h"

#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"

namespace {

class GameWorld : public IPScriptWorld {
 public:
  bool GetPlayerPosition(Vec3& position) override {
    CPLevel* level = CPLevel::GetInstance();
    // Without a level or a player, position is left as it was.
    if (level == nullptr || !level->player) {
      return false;
    }
    position = level->player->position;
    return true;
  }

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
