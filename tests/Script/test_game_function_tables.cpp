// The two game tables of script functions: their rows stand in table order,
// no name is registered twice, and every row is a global function of every
// script.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Script/EngineFunctions.h"
#include "Script/GameFunctionTables.h"
#include "ScriptTestHelpers.h"

namespace {

// The first game table, in table order.
const std::vector<std::string> kGameTable = {
    "SetKills", "GetChar", "GetAICount", "InitPlayer", "Shot", "GetEnemyData", "StopScript", "CrossPlayerRay",
    "ClearTimer", "SetActions", "PlaySpecialSound3D", "PlaySpecialSound", "UpdateInterface", "CreateInterface",
    "ActivateInterface", "DeactivateInterface", "SetDefaultCamera", "InitLevel", "StartLevel", "StopLevel",
    "DeleteLevel", "SetCameraPos", "SetCameraZAngle", "SetCarParams", "SetWeaponPos", "CrossInterfaceRay",
    "GetWeaponInfo", "GetMineInfo", "GetSuperWeaponInfo", "GetBumperInfo", "GetEquipmentInfo", "GetArmorInfo",
    "GetEngineInfo", "GetWeaponNames", "GetMineNames", "GetSuperWeaponNames", "GetBumperNames",
    "GetEquipmentNames", "GetArmorNames", "GetEngineNames", "SetWindowVisible", "SetWindowPosition", "SetText",
    "SetTextString", "SaveLog", "GetCarInfo", "SetCarInfo", "SetMoney", "GetMoney", "IsValidGameDataName",
    "AddEnemy", "GetPlayerPosition", "GetPositionForEnemy", "GetEnemyType", "LoadMissionInfo",
    "GetCheckPointInfo", "IsEnemySourceNear", "GetCheckPointsCount", "UpdateInterfaceBuffers", "SetLevelTime",
    "SetBonus", "CommitCarSettings", "SmartBomb", "SetWindowPositionShop", "StopSounds", "PlayMusicNoLoop",
    "GetSoundVolume", "SetSoundVolume", "GetMusicVolume", "SetMusicVolume", "GetMouse", "SetMouse",
    "GetBrightness", "SetBrightness", "GetMusicName", "GetActionNames", "SetAssignKey", "SetAction",
    "GetCurrentMission", "SetCurrentMission", "SaveGame", "LoadGame", "GetSaves", "ChangeCheckpointPosition",
    "AutoSetting", "GetCurrentResolution", "DumpAIInfo", "SetDifficulty", "GetDifficult", "IsTimerStopped",
    "GetString", "GetInt", "SaveActions"};

// The second game table, in table order.
const std::vector<std::string> kPlayTable = {
    "AddScore", "GetScore", "IsInTable", "SetScoreLine", "GetScoreLine", "PlayerShot", "Jump", "SetCursor",
    "EngineState", "GetCursor", "PlayVideo", "StopVideo", "UpdateScore", "UpdateTime", "ShowCheckPoint",
    "KillPlayer", "DamagePlayer", "SetShot", "SetMineShot", "IsRigid", "StartAnimation", "FindObject",
    "SetCurrentWeapon", "SetPrevWeapon", "SetNextWeapon", "GetRealCarInfo", "GetWindowPosition",
    "InitGameInterface", "UpdateGameInterface", "StopGlobalTimer", "StartGlobalTimer", "ClearGlobalTimer",
    "SetDifficult", "GetDifficulty", "GetPlayerDirection", "GetMoveDirection", "GetRotateDirection"};

// The rows of the shop, options, saves and scores, all of which are in.
const std::vector<std::string> kShopOptionsAndSaves = {
    "InitPlayer", "GetWeaponInfo", "GetMineInfo", "GetSuperWeaponInfo", "GetBumperInfo", "GetEquipmentInfo",
    "GetArmorInfo", "GetEngineInfo", "GetWeaponNames", "GetMineNames", "GetSuperWeaponNames", "GetBumperNames",
    "GetEquipmentNames", "GetArmorNames", "GetEngineNames", "GetCarInfo", "SetCarInfo", "SetMoney", "GetMoney",
    "IsValidGameDataName", "SetBonus", "CommitCarSettings", "SmartBomb", "GetCurrentMission",
    "SetCurrentMission", "AutoSetting", "GetDifficult", "GetString", "GetRealCarInfo", "SetDifficult",
    "SetKills", "GetChar", "StopScript", "ClearTimer", "PlaySpecialSound3D", "PlaySpecialSound", "SaveLog",
    "StopSounds", "PlayMusicNoLoop", "GetSoundVolume", "SetSoundVolume", "GetMusicVolume", "SetMusicVolume",
    "GetMouse", "SetMouse", "GetBrightness", "SetBrightness", "GetMusicName", "GetCurrentResolution",
    "SetDifficulty", "IsTimerStopped", "GetInt", "PlayVideo", "StopVideo", "StopGlobalTimer", "StartGlobalTimer",
    "ClearGlobalTimer", "GetDifficulty", "SaveGame", "LoadGame", "GetSaves", "AddScore", "GetScore",
    "IsInTable", "SetScoreLine", "GetScoreLine"};

// Collects the names of a row table in order, stopping at the first row whose name is null; the
// table must end with such a row, and a table whose first row is that end row gives an empty list.
std::vector<std::string> RowNames(const LuaFunctionRow* table) {
  std::vector<std::string> names;
  for (const LuaFunctionRow* row = table; row->name != nullptr; ++row) {
    names.push_back(row->name);
  }
  return names;
}

// True when every name of rows occurs in the table, in the table's order.
bool FollowsTableOrder(const std::vector<std::string>& rows, const std::vector<std::string>& table) {
  // Checks that rows is a subsequence of table: next only moves forward, so a row may skip table
  // names but never stand before one already matched. For rows {"GetChar", "SetKills"} against
  // kGameTable, GetChar matches at index 1 and next becomes 2. The search for SetKills then runs
  // to the end and fails. Empty rows give true.
  size_t next = 0;
  for (const std::string& name : rows) {
    while (next < table.size() && table[next] != name) {
      ++next;
    }
    // Reaching the end means the name is either absent from the table or stands earlier than a row
    // already matched.
    if (next == table.size()) {
      return false;
    }
    // Stepping past the match means a second row with the same name can only match a later equal
    // entry, so a name registered twice fails unless the table lists it twice.
    ++next;
  }
  return true;
}

TEST(GameFunctionTables, RowsStandInTableOrderAndNoNameRepeats) {
  // Checks the two hand-written lists, not the registered rows, so an accidental edit to the lists
  // stops the test here, before they are used as the reference order.
  ASSERT_EQ(kGameTable.size() + kPlayTable.size(), 130u);
  const std::vector<std::string> game = RowNames(GameLuaFunctions);
  const std::vector<std::string> play = RowNames(PlayLuaFunctions);
  // The registered tables may leave names out, so these checks cover only order.
  // kShopOptionsAndSaves below pins the names that must be present.
  EXPECT_TRUE(FollowsTableOrder(game, kGameTable)) << "the first game table's rows, in its order";
  EXPECT_TRUE(FollowsTableOrder(play, kPlayTable)) << "the second game table's rows, in its order";
  EXPECT_EQ(FindRepeatedScriptFunctionName(), "") << "no registration may replace another";

  // The required names come from both tables (GetRealCarInfo and AddScore, for instance, stand
  // only in the second), so they are looked up in the two lists joined.
  std::vector<std::string> registered = game;
  registered.insert(registered.end(), play.begin(), play.end());
  for (const std::string& name : kShopOptionsAndSaves) {
    EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end()) << name;
  }
}

TEST(GameFunctionTables, EveryRowIsAFunctionOfEveryScript) {
  // The false argument leaves both scripts unstarted, so their chunks never run. The functions
  // must already be globals of each state as it is made, and the second script shows that
  // registration is not limited to the first state.
  CPRef<CPLuaScript> first = MakeScript("first", "", false);
  CPRef<CPLuaScript> second = MakeScript("second", "", false);
  for (const LuaFunctionRow* table : {EngineLuaFunctions, GameLuaFunctions, PlayLuaFunctions}) {
    for (const LuaFunctionRow* row = table; row->name != nullptr; ++row) {
      EXPECT_EQ(GlobalType(first, row->name), LUA_TFUNCTION) << row->name;
      EXPECT_EQ(GlobalType(second, row->name), LUA_TFUNCTION) << row->name;
    }
  }
  // Reads the GetInt global, takes its C function pointer and compares it with LuaToInt, so the
  // game table's GetInt row is bound to the very same C function as the engine's conversion.
  EXPECT_EQ(ReadGlobal(first, "GetInt", [](lua_State* state) { return lua_tocfunction(state, -1); }), LuaToInt)
      << "GetInt is the engine's ToInt";
  IPMMObject::CollectGarbage();
}

}  // namespace
