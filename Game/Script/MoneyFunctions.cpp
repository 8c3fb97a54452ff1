#include "Game/Script/MoneyFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Core/StringUtils.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/ScriptWorld.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

// Tells the in-game display the new money.
void SendChangeMoney(float money) {
  char text[64] = {};
  std::snprintf(text, sizeof(text), "%f", static_cast<double>(money));
  if (CPScriptManager* manager = CPScriptManager::GetInstance()) {
    manager->SendCommandByName("gamemenu", "change_money", text);
  }
}

}  // namespace

// SetMoney(amount): the display hears of it even when nothing changed.
int LuaSetMoney(lua_State* state) {
  const float amount = static_cast<float>(ReadNumber(state, 1));
  CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  data->money = amount;
  SendChangeMoney(data->money);
  return 0;
}

// GetMoney(): whole units, cut toward zero.
int LuaGetMoney(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  lua_pushnumber(state, SaturateToInt(std::trunc(static_cast<double>(data->money))));
  return 1;
}

// AutoSetting(): trades the current car in at its full price for the best
// ready-made car the money buys. The shop offers three cars a mission,
// cheapest first; the search starts at the last car of the current mission
// (or the last car there is) and takes the first affordable one downward.
int LuaAutoSetting(lua_State*) {
  CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  const float budget = data->money + data->GetCarPrice(data->currentCar);
  const int64_t last = static_cast<int64_t>(data->shopCars.size()) - 1;
  for (int64_t i = std::min(3 * static_cast<int64_t>(data->mission) - 1, last); i >= 0; --i) {
    const CarConfig& preset = data->shopCars[static_cast<size_t>(i)];
    const float price = data->GetCarPrice(preset);
    if (price <= budget) {
      data->currentCar = preset;
      data->money = budget - price;
      SendChangeMoney(data->money);
      return 0;
    }
  }
  return 0;
}

// SetBonus(x, y, checkpoint): may drop a bonus pick-up at (x, y). The chance
// is the checkpoint's bonus percent times the bonus factor; the generator is
// seeded from the millisecond clock on every call, as the game always did.
int LuaSetBonus(lua_State* state) {
  const float x = static_cast<float>(ReadNumber(state, 1));
  const float y = static_cast<float>(ReadNumber(state, 2));
  const int index = ReadInt(state, 3);
  const CPGameData* data = CPGameData::GetInstance();
  // A checkpoint the mission does not have drops nothing.
  if (data == nullptr || index < 0 || static_cast<size_t>(index) >= data->checkpoints.size()) {
    return 0;
  }
  const MissionCheckpoint& checkpoint = data->checkpoints[static_cast<size_t>(index)];
  const int chance =
      SaturateToInt(std::trunc(static_cast<double>(data->bonusFactor * static_cast<float>(checkpoint.bonusPercent))));
  RandomSeed(GetClock().GetMilliseconds());
  if (RandomInt() % 100 > chance) {
    return 0;
  }
  const int roll = RandomInt() % 100;
  for (const EnemyChance& band : checkpoint.bonuses) {
    if (band.lo <= roll && roll < band.hi) {
      // The pick-up does not use the direction: it gets the position again.
      GetScriptWorld().FireShot(band.name, Vec3(x, y, 0.0f), Vec3(x, y, 0.0f));
      return 0;
    }
  }
  return 0;
}

int LuaGetCurrentMission(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  lua_pushnumber(state, data->mission);
  return 1;
}

int LuaSetCurrentMission(lua_State* state) {
  const int mission = ReadInt(state, 1);
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->mission = mission;
  }
  return 0;
}

// GetDifficult(): the flag as the number 0 or 1, not as a boolean.
int LuaGetDifficult(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  lua_pushnumber(state, data->difficultFlag ? 1 : 0);
  return 1;
}

// SetDifficult(flag): and the coefficients follow it.
int LuaSetDifficult(lua_State* state) {
  const bool flag = ReadFlag(state, 1);
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->difficultFlag = flag;
    data->LoadCoefficients();
  }
  return 0;
}
