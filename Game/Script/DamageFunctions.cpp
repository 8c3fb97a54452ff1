#include "Game/Script/DamageFunctions.h"

#include <string>

#include "Game/Data/PGameData.h"
#include "Game/Script/ScriptWorld.h"
#include "Game/World/PPlayer.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NSound.h"

namespace {

// Below this much armour the driver hears the warning.
constexpr float kCriticalArmour = 20.0f;

void SendToScript(const char* script, const char* command) {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByName(script, command, "");
  }
}

void StopSound(const CPRef<CNSound>& sound) {
  if (sound) {
    sound->Stop();
  }
}

}  // namespace

// DamagePlayer(player, amount): the armour falls by the amount times the
// player's damage factor; false once it has fallen below 0 (where it then
// stays at 0). A missing player takes no damage and is alive.
int LuaDamagePlayer(lua_State* state) {
  CPPlayer* player = ToObject<CPPlayer>(state, 1);
  const float amount = static_cast<float>(ReadNumber(state, 2));
  if (player == nullptr) {
    lua_pushboolean(state, 1);
    return 1;
  }
  const CPGameData* data = CPGameData::GetInstance();
  const float damage = amount * (data != nullptr ? data->damageFactor : 1.0f);
  if (player->armour > kCriticalArmour && player->armour - damage <= kCriticalArmour) {
    SendToScript("main", "say_critical");
  }
  player->armour -= damage;
  bool alive = true;
  if (!(player->armour >= 0.0f)) {
    player->armour = 0.0f;
    alive = false;
  }
  SendToScript("gamemenu", "update_game_interface");
  if (!alive && !player->deathReported) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByCategory("main", "player_dead", "");
    }
    player->deathReported = true;
  }
  lua_pushboolean(state, alive ? 1 : 0);
  return 1;
}

// KillPlayer(player): the engine falls silent, the car vanishes from the
// world and the physics in a burst, and the mission script hears "death".
// A car dies once: killed again it does not burst or die again.
int LuaKillPlayer(lua_State* state) {
  CPPlayer* player = ToObject<CPPlayer>(state, 1);
  if (player == nullptr || player->dead) {
    return 0;
  }
  StopSound(player->motorMed);
  StopSound(player->motorHigh);
  StopSound(player->motorLow);
  player->dead = true;
  player->visible = false;
  player->collidable = false;
  const CPRef<CPGameObject> car(player);
  if (player->physics) {
    player->physics->RemoveFromPhysics();
  }
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->DeactivateObject(car);
  }
  GetScriptWorld().FireShot("player_death", player->position + Vec3(0.0f, 0.0f, 1.5f), Vec3(0.0f, 0.0f, 10.0f));
  SendToScript("level", "death");
  return 0;
}

// SetCurrentWeapon(player, name): the player's weapon model becomes its
// child of that name, or none.
int LuaSetCurrentWeapon(lua_State* state) {
  const std::string_view name = CheckText(state, 2);
  if (CPPlayer* player = ToObject<CPPlayer>(state, 1)) {
    player->weaponModel = player->FindChild(std::string(name));
  }
  return 0;
}
