// The shop works on the current car; the committed car is what the player
// has bought and mounted, and is what levels, the display and saved games use.
#include "Game/Script/CarFunctions.h"

#include <string>

#include "Game/Data/PGameData.h"
#include "Game/Script/ScriptWorld.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

// The eleven values of a car in the scripts' order: weapons 1-3, equipment
// 1-2, bumper, engine, armour, super weapon, its charges, mine.
int PushCar(lua_State* state, const CarConfig& car) {
  for (const std::string& weapon : car.weapons) {
    PushText(state, weapon);
  }
  for (const std::string& item : car.equipment) {
    PushText(state, item);
  }
  PushText(state, car.bumper);
  PushText(state, car.engine);
  PushText(state, car.armor);
  PushText(state, car.superWeapon);
  lua_pushnumber(state, car.superWeaponCount);
  PushText(state, car.mine);
  return 11;
}

}  // namespace

int LuaGetCarInfo(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  return data != nullptr ? PushCar(state, data->currentCar) : 0;
}

// SetCarInfo(weapon1, weapon2, weapon3, equipment1, equipment2, bumper,
// engine, armour, super weapon, charges, mine): the current car; an argument
// left out is an empty slot.
int LuaSetCarInfo(lua_State* state) {
  CarConfig car;
  int argument = 1;
  for (std::string& weapon : car.weapons) {
    weapon = ReadText(state, argument++);
  }
  for (std::string& item : car.equipment) {
    item = ReadText(state, argument++);
  }
  car.bumper = ReadText(state, argument++);
  car.engine = ReadText(state, argument++);
  car.armor = ReadText(state, argument++);
  car.superWeapon = ReadText(state, argument++);
  car.superWeaponCount = ReadInt(state, argument++);
  car.mine = ReadText(state, argument);
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->currentCar = car;
  }
  return 0;
}

int LuaGetRealCarInfo(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  return data != nullptr ? PushCar(state, data->committedCar) : 0;
}

// CommitCarSettings(): what the shop fitted goes on the road.
int LuaCommitCarSettings(lua_State*) {
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->CommitCar();
  }
  return 0;
}

// InitPlayer(): a new game's car, committed at once, and the coefficients
// read again.
int LuaInitPlayer(lua_State*) {
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->LoadPlayerCar();
    data->LoadCoefficients();
    // A new player: the score of a game played before in this run is not
    // carried into the new one (no script function sets the score).
    data->score = 0;
  }
  return 0;
}

// SmartBomb(): fires the super weapon while the car has a charge left. It
// covers the whole screen wherever it starts; it starts at the player's car
// (the world's origin without one), pointing up.
int LuaSmartBomb(lua_State*) {
  CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr || data->committedCar.superWeaponCount <= 0) {
    return 0;
  }
  IPScriptWorld& world = GetScriptWorld();
  Vec3 position;
  if (!world.GetPlayerPosition(position)) {
    position = Vec3();
  }
  world.FireShot("super", position, Vec3(0.0f, 0.0f, 1.0f));
  data->committedCar.superWeaponCount -= 1;
  if (CPScriptManager* manager = CPScriptManager::GetInstance()) {
    manager->SendCommandByName("gamemenu", "update_game_interface", "");
  }
  return 0;
}
