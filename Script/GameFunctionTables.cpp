/*
 * Defines the three game script tables and the two name lists that fix the order of the first two
 * tables' rows, and checks that no script function name is used twice. GameLuaFunctions and
 * PlayLuaFunctions pair each script-visible name with its native function. Two of the game rows
 * reuse engine functions under other names. SceneLuaFunctions holds the rows that have no place in
 * either list. FindRepeatedScriptFunctionName walks these tables after the engine table, in the
 * order they are registered, so a caller can reject a setup in which a later registration would
 * replace an earlier global.
 */
#include "Script/GameFunctionTables.h"

#include <unordered_set>

#include "Game/Script/CameraFunctions.h"
#include "Game/Script/CarFunctions.h"
#include "Game/Script/ControlFunctions.h"
#include "Game/Script/DamageFunctions.h"
#include "Game/Script/DisplayFunctions.h"
#include "Game/Script/InterfaceFunctions.h"
#include "Game/Script/LevelFunctions.h"
#include "Game/Script/MissionFunctions.h"
#include "Game/Script/MoneyFunctions.h"
#include "Game/Script/OptionsFunctions.h"
#include "Game/Script/PlayerFunctions.h"
#include "Game/Script/RayFunctions.h"
#include "Game/Script/SaveFunctions.h"
#include "Game/Script/ScoreFunctions.h"
#include "Game/Script/ShopFunctions.h"
#include "Game/Script/SoundFunctions.h"
#include "Game/Script/TimerFunctions.h"
#include "Game/Script/WorldObjectFunctions.h"
#include "Script/EngineFunctions.h"

// The rows stand in the tables' fixed order, one per line, each with its row
// number in a comment (not aligned, so that adding a row never touches
// another); a function that joins a table takes its place among them. The
// functions live in Game/Script, one file per group.
const LuaFunctionRow GameLuaFunctions[] = {
    {"SetKills", LuaSetKills},  // 1
    {"GetChar", LuaGetChar},  // 2
    {"GetAICount", LuaGetAICount},  // 3
    {"InitPlayer", LuaInitPlayer},  // 4
    {"Shot", LuaShot},  // 5
    {"GetEnemyData", LuaGetEnemyData},  // 6
    {"StopScript", LuaStopScript},  // 7
    {"CrossPlayerRay", LuaCrossPlayerRay},  // 8
    {"ClearTimer", LuaClearTimer},  // 9
    {"SetActions", LuaSetActions},  // 10
    {"PlaySpecialSound3D", LuaPlaySpecialSound3D},  // 11
    {"PlaySpecialSound", LuaPlaySpecialSound},  // 12
    {"UpdateInterface", LuaUpdateInterface},  // 13
    {"CreateInterface", LuaCreateInterface},  // 14
    {"ActivateInterface", LuaActivateInterface},  // 15
    {"DeactivateInterface", LuaDeactivateObject},  // 16
    {"SetDefaultCamera", LuaSetDefaultCamera},  // 17
    {"InitLevel", LuaInitLevel},  // 18
    {"StartLevel", LuaStartLevel},  // 19
    {"StopLevel", LuaStopLevel},  // 20
    {"DeleteLevel", LuaDeleteLevel},  // 21
    {"SetCameraPos", LuaSetCameraPos},  // 22
    {"SetCameraZAngle", LuaSetCameraZAngle},  // 23
    {"SetCarParams", LuaSetCarParams},  // 24
    {"SetWeaponPos", LuaSetWeaponPos},  // 25
    {"CrossInterfaceRay", LuaCrossInterfaceRay},  // 26
    {"GetWeaponInfo", LuaGetWeaponInfo},  // 27
    {"GetMineInfo", LuaGetMineInfo},  // 28
    {"GetSuperWeaponInfo", LuaGetSuperWeaponInfo},  // 29
    {"GetBumperInfo", LuaGetBumperInfo},  // 30
    {"GetEquipmentInfo", LuaGetEquipmentInfo},  // 31
    {"GetArmorInfo", LuaGetArmorInfo},  // 32
    {"GetEngineInfo", LuaGetEngineInfo},  // 33
    {"GetWeaponNames", LuaGetWeaponNames},  // 34
    {"GetMineNames", LuaGetMineNames},  // 35
    {"GetSuperWeaponNames", LuaGetSuperWeaponNames},  // 36
    {"GetBumperNames", LuaGetBumperNames},  // 37
    {"GetEquipmentNames", LuaGetEquipmentNames},  // 38
    {"GetArmorNames", LuaGetArmorNames},  // 39
    {"GetEngineNames", LuaGetEngineNames},  // 40
    {"SetWindowVisible", LuaSetWindowVisible},  // 41
    {"SetWindowPosition", LuaSetWindowPosition},  // 42
    {"SetText", LuaSetText},  // 43
    {"SetTextString", LuaSetTextString},  // 44
    {"SaveLog", LuaSaveLog},  // 45
    {"GetCarInfo", LuaGetCarInfo},  // 46
    {"SetCarInfo", LuaSetCarInfo},  // 47
    {"SetMoney", LuaSetMoney},  // 48
    {"GetMoney", LuaGetMoney},  // 49
    {"IsValidGameDataName", LuaIsValidGameDataName},  // 50
    {"AddEnemy", LuaAddEnemy},  // 51
    {"GetPlayerPosition", LuaGetPlayerPosition},  // 52
    {"GetPositionForEnemy", LuaGetPositionForEnemy},  // 53
    {"GetEnemyType", LuaGetEnemyType},  // 54
    {"LoadMissionInfo", LuaLoadMissionInfo},  // 55
    {"GetCheckPointInfo", LuaGetCheckPointInfo},  // 56
    {"IsEnemySourceNear", LuaIsEnemySourceNear},  // 57
    {"GetCheckPointsCount", LuaGetCheckPointsCount},  // 58
    {"UpdateInterfaceBuffers", LuaUpdateInterfaceBuffers},  // 59
    {"SetLevelTime", LuaSetLevelTime},  // 60
    {"SetBonus", LuaSetBonus},  // 61
    {"CommitCarSettings", LuaCommitCarSettings},  // 62
    {"SmartBomb", LuaSmartBomb},  // 63
    {"SetWindowPositionShop", LuaSetWindowPositionShop},  // 64
    {"StopSounds", LuaStopSounds},  // 65
    {"PlayMusicNoLoop", LuaPlayMusicNoLoop},  // 66
    {"GetSoundVolume", LuaGetSoundVolume},  // 67
    {"SetSoundVolume", LuaSetSoundVolume},  // 68
    {"GetMusicVolume", LuaGetMusicVolume},  // 69
    {"SetMusicVolume", LuaSetMusicVolume},  // 70
    {"GetMouse", LuaGetMouse},  // 71
    {"SetMouse", LuaSetMouse},  // 72
    {"GetBrightness", LuaGetBrightness},  // 73
    {"SetBrightness", LuaSetBrightness},  // 74
    {"GetMusicName", LuaGetMusicName},  // 75
    {"GetActionNames", LuaGetActionNames},  // 76
    {"SetAssignKey", LuaSetAssignKey},  // 77
    {"SetAction", LuaSetAction},  // 78
    {"GetCurrentMission", LuaGetCurrentMission},  // 79
    {"SetCurrentMission", LuaSetCurrentMission},  // 80
    {"SaveGame", LuaSaveGame},  // 81
    {"LoadGame", LuaLoadGame},  // 82
    {"GetSaves", LuaGetSaves},  // 83
    {"ChangeCheckpointPosition", LuaChangeCheckpointPosition},  // 84
    {"AutoSetting", LuaAutoSetting},  // 85
    {"GetCurrentResolution", LuaGetCurrentResolution},  // 86
    {"DumpAIInfo", LuaDumpAIInfo},  // 87
    {"SetDifficulty", LuaSetDifficulty},  // 88
    {"GetDifficult", LuaGetDifficult},  // 89
    {"IsTimerStopped", LuaIsTimerStopped},  // 90
    {"GetString", LuaGetString},  // 91
    {"GetInt", LuaToInt},  // 92
    {"SaveActions", LuaSaveActions},  // 93
    {nullptr, nullptr},
};

// Numbered 1 to 37 like the game table. Its names must differ from every engine and game name:
// SetDifficult and GetDifficulty here sit beside SetDifficulty and GetDifficult in the game table,
// and the duplicate check treats them as four different names.
const LuaFunctionRow PlayLuaFunctions[] = {
    {"AddScore", LuaAddScore},  // 1
    {"GetScore", LuaGetScore},  // 2
    {"IsInTable", LuaIsInTable},  // 3
    {"SetScoreLine", LuaSetScoreLine},  // 4
    {"GetScoreLine", LuaGetScoreLine},  // 5
    {"PlayerShot", LuaPlayerShot},  // 6
    {"Jump", LuaJump},  // 7
    {"SetCursor", LuaSetCursor},  // 8
    {"EngineState", LuaEngineState},  // 9
    {"GetCursor", LuaGetCursor},  // 10
    {"PlayVideo", LuaPlayVideo},  // 11
    {"StopVideo", LuaStopVideo},  // 12
    {"UpdateScore", LuaUpdateScore},  // 13
    {"UpdateTime", LuaUpdateTime},  // 14
    {"ShowCheckPoint", LuaShowCheckPoint},  // 15
    {"KillPlayer", LuaKillPlayer},  // 16
    {"DamagePlayer", LuaDamagePlayer},  // 17
    {"SetShot", LuaSetShot},  // 18
    {"SetMineShot", LuaSetMineShot},  // 19
    {"IsRigid", LuaIsRigid},  // 20
    {"StartAnimation", LuaStartAnimation},  // 21
    {"FindObject", LuaFindObject},  // 22
    {"SetCurrentWeapon", LuaSetCurrentWeapon},  // 23
    {"SetPrevWeapon", LuaSetPrevWeapon},  // 24
    {"SetNextWeapon", LuaSetNextWeapon},  // 25
    {"GetRealCarInfo", LuaGetRealCarInfo},  // 26
    {"GetWindowPosition", LuaGetWindowPosition},  // 27
    {"InitGameInterface", LuaInitGameInterface},  // 28
    {"UpdateGameInterface", LuaUpdateGameInterface},  // 29
    {"StopGlobalTimer", LuaStopGlobalTimer},  // 30
    {"StartGlobalTimer", LuaStartGlobalTimer},  // 31
    {"ClearGlobalTimer", LuaClearGlobalTimer},  // 32
    {"SetDifficult", LuaSetDifficult},  // 33
    {"GetDifficulty", LuaGetDifficulty},  // 34
    {"GetPlayerDirection", LuaGetPlayerDirection},  // 35
    {"GetMoveDirection", LuaGetMoveDirection},  // 36
    {"GetRotateDirection", LuaGetRotateDirection},  // 37
    {nullptr, nullptr},
};

// Has no order list, so its rows carry no numbers. The duplicate check walks it last, so a clash
// with any other table is reported when the walk reaches this row.
const LuaFunctionRow SceneLuaFunctions[] = {
    {"SetSceneCamera", LuaSetSceneCamera},
    {nullptr, nullptr},
};

// Holds names only, not functions. DeactivateInterface and GetInt are listed like any other name,
// even though their rows point at the engine's LuaDeactivateObject and LuaToInt. Nothing in this
// file compares these lists with the tables, so adding a function means placing its row at its
// name's position by hand.
const char* const GameTableOrder[] = {
    "SetKills", "GetChar", "GetAICount", "InitPlayer", "Shot", "GetEnemyData", "StopScript", "CrossPlayerRay",
    "ClearTimer", "SetActions", "PlaySpecialSound3D", "PlaySpecialSound", "UpdateInterface", "CreateInterface",
    "ActivateInterface", "DeactivateInterface", "SetDefaultCamera", "InitLevel", "StartLevel", "StopLevel",
    "DeleteLevel", "SetCameraPos", "SetCameraZAngle", "SetCarParams", "SetWeaponPos", "CrossInterfaceRay",
    "GetWeaponInfo", "GetMineInfo", "GetSuperWeaponInfo", "GetBumperInfo", "GetEquipmentInfo", "GetArmorInfo",
    "GetEngineInfo", "GetWeaponNames", "GetMineNames", "GetSuperWeaponNames", "GetBumperNames", "GetEquipmentNames",
    "GetArmorNames", "GetEngineNames", "SetWindowVisible", "SetWindowPosition", "SetText", "SetTextString", "SaveLog",
    "GetCarInfo", "SetCarInfo", "SetMoney", "GetMoney", "IsValidGameDataName", "AddEnemy", "GetPlayerPosition",
    "GetPositionForEnemy", "GetEnemyType", "LoadMissionInfo", "GetCheckPointInfo", "IsEnemySourceNear",
    "GetCheckPointsCount", "UpdateInterfaceBuffers", "SetLevelTime", "SetBonus", "CommitCarSettings", "SmartBomb",
    "SetWindowPositionShop", "StopSounds", "PlayMusicNoLoop", "GetSoundVolume", "SetSoundVolume", "GetMusicVolume",
    "SetMusicVolume", "GetMouse", "SetMouse", "GetBrightness", "SetBrightness", "GetMusicName", "GetActionNames",
    "SetAssignKey", "SetAction", "GetCurrentMission", "SetCurrentMission", "SaveGame", "LoadGame", "GetSaves",
    "ChangeCheckpointPosition", "AutoSetting", "GetCurrentResolution", "DumpAIInfo", "SetDifficulty", "GetDifficult",
    "IsTimerStopped", "GetString", "GetInt", "SaveActions", nullptr,
};

// The same kind of list for the play table, ended by a null in the same way.
const char* const PlayTableOrder[] = {
    "AddScore", "GetScore", "IsInTable", "SetScoreLine", "GetScoreLine", "PlayerShot", "Jump", "SetCursor",
    "EngineState", "GetCursor", "PlayVideo", "StopVideo", "UpdateScore", "UpdateTime", "ShowCheckPoint", "KillPlayer",
    "DamagePlayer", "SetShot", "SetMineShot", "IsRigid", "StartAnimation", "FindObject", "SetCurrentWeapon",
    "SetPrevWeapon", "SetNextWeapon", "GetRealCarInfo", "GetWindowPosition", "InitGameInterface",
    "UpdateGameInterface", "StopGlobalTimer", "StartGlobalTimer", "ClearGlobalTimer", "SetDifficult", "GetDifficulty",
    "GetPlayerDirection", "GetMoveDirection", "GetRotateDirection", nullptr,
};

// Returns the name itself, not the table it came from. For example, if SceneLuaFunctions gained a
// row named Jump, the walk would pass Jump in PlayLuaFunctions first and return "Jump" at the
// scene row.
std::string FindRepeatedScriptFunctionName() {
  // Update counts as taken before any row is read, so a row named Update in any table is reported
  // on its first occurrence.
  std::unordered_set<std::string> names{"Update"};
  // The tables are walked in registration order, so the row that stops the walk is always the one
  // whose registration would silently replace the earlier global.
  for (const LuaFunctionRow* table : {EngineLuaFunctions, GameLuaFunctions, PlayLuaFunctions, SceneLuaFunctions}) {
    // Relies on each table's closing row with a null name. That row is also what lets the Scene
    // table, which has no numbers, be walked like the others.
    for (const LuaFunctionRow* row = table; row->name != nullptr; ++row) {
      // insert leaves the set unchanged and returns false in second when the name is already
      // present. That false is the repeat, and only the first repeat found is returned.
      if (!names.insert(row->name).second) {
        // The returned string is a copy of the row's name, so it stays valid apart from the table.
        return row->name;
      }
    }
  }
  // Callers read an empty result as every name being different.
  return std::string();
}
