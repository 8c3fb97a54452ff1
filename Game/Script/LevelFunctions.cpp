// The scripts make the level (InitLevel), start it, stop it and delete it;
// they set its clock and show its checkpoints one by one; and they ask where
// the car is and which way it faces to steer it.
#include "Game/Script/LevelFunctions.h"

#include <cmath>
#include <string>

#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Script/ScriptWatch.h"

namespace {

constexpr float HALF_PI = 1.5707964f;
constexpr float PI = 3.1415927f;
// A turn smaller than this is no turn.
constexpr float SMALLEST_TURN = 0.01f;

// The current level goes: stopped first while it runs, so that none of its
// tasks, bodies or objects in play outlives it.
void DeleteCurrentLevel() {
  CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr) {
    return;
  }
  if (level->IsRunning()) {
    level->Stop();
  }
  delete level;
}

}  // namespace

// InitLevel(name): a new level, made current and loaded; the load's outcome
// is not reported (a level that cannot be read stays empty). A level that
// still exists is stopped and deleted first rather than left behind.
int LuaInitLevel(lua_State* state) {
  const std::string name(ReadText(state, 1));
  const CPHeavyScriptWork loading;
  DeleteCurrentLevel();
  CPLevel* level = new CPLevel();
  level->Load(name);
  return 0;
}

int LuaStartLevel(lua_State*) {
  const CPHeavyScriptWork starting;
  if (CPLevel* level = CPLevel::GetInstance()) {
    level->Start();
  }
  return 0;
}

int LuaStopLevel(lua_State*) {
  const CPHeavyScriptWork stopping;
  if (CPLevel* level = CPLevel::GetInstance()) {
    level->Stop();
  }
  return 0;
}

int LuaDeleteLevel(lua_State*) {
  const CPHeavyScriptWork deleting;
  DeleteCurrentLevel();
  return 0;
}

// SetLevelTime(seconds): the time left, scaled by the level-time coefficient.
int LuaSetLevelTime(lua_State* state) {
  const float seconds = static_cast<float>(ReadNumber(state, 1));
  CPLevel* level = CPLevel::GetInstance();
  if (level != nullptr) {
    const CPGameData* data = CPGameData::GetInstance();
    level->levelTime = seconds * (data != nullptr ? data->levelTimeFactor : 1.0f);
  }
  return 0;
}

// ShowCheckPoint(): the next checkpoint becomes the current one, shown with
// a burst of sparks; after the last one there is none.
int LuaShowCheckPoint(lua_State*) {
  CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr) {
    return 0;
  }
  if (level->nextCheckpoint >= level->checkpoints.size()) {
    level->currentCheckpoint = nullptr;
    return 0;
  }
  level->currentCheckpoint = level->checkpoints[level->nextCheckpoint].object;
  const CPRef<CPGameObject> gate = level->currentCheckpoint;
  if (!gate) {
    return 0;
  }
  gate->visible = true;
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByCategory("main", "say_show", "");
  }
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->FireByName("check_sparks", gate->position, Vec3(0.0f, 0.0f, 1.0f), -1.0f, CPRef<CPGameObject>(), nullptr);
  }
  return 0;
}

int LuaGetPlayerPosition(lua_State* state) {
  const CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr || !level->player) {
    return 0;
  }
  lua_pushnumber(state, level->player->position.x);
  lua_pushnumber(state, level->player->position.y);
  return 2;
}

int LuaGetPlayerDirection(lua_State* state) {
  const CPLevel* level = CPLevel::GetInstance();
  lua_pushnumber(state, level != nullptr ? WrapAngleTwoPi(level->playerHeading) : 0.0f);
  return 1;
}

// GetRotateDirection(a, b, dx, dy): the turn (radians, signed) from the
// player's heading toward the direction (dx, dy), and whether that is done
// best by driving backward (the turn then as seen going backward).
int LuaGetRotateDirection(lua_State* state) {
  const float dx = static_cast<float>(ReadInt(state, 3));
  const float dy = static_cast<float>(ReadInt(state, 4));
  const Vec3 v = Vec3Normalize(Vec3(dx, dy, 0.0f));
  const CPLevel* level = CPLevel::GetInstance();
  const float heading = level != nullptr ? level->playerHeading : 0.0f;
  const Vec3 f(std::sin(heading), -std::cos(heading), 0.0f);
  float turn = std::acos(std::fmax(-1.0f, std::fmin(1.0f, f.x * v.x + f.y * v.y)));
  if (f.y * v.x - f.x * v.y < 0.0f) {
    turn = -turn;
  }
  bool reverse = false;
  if (std::fabs(turn) > HALF_PI) {
    reverse = true;
    turn = turn > 0.0f ? PI - turn : -PI - turn;
  }
  if (std::fabs(turn) < SMALLEST_TURN) {
    turn = 0.0f;
  }
  lua_pushnumber(state, turn);
  lua_pushboolean(state, reverse ? 1 : 0);
  return 2;
}
