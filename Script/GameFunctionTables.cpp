#include "Script/GameFunctionTables.h"

#include <unordered_set>

#include "Game/Script/CarFunctions.h"
#include "Game/Script/ControlFunctions.h"
#include "Game/Script/InterfaceFunctions.h"
#include "Game/Script/LevelFunctions.h"
#include "Game/Script/MoneyFunctions.h"
#include "Game/Script/OptionsFunctions.h"
#include "Game/Script/PlayerFunctions.h"
#include "Game/Script/SaveFunctions.h"
#include "Game/Script/ScoreFunctions.h"
#include "Game/Script/ShopFunctions.h"
#include "Game/Script/SoundFunctions.h"
#include "Game/Script/TimerFunctions.h"
#include "Script/EngineFunctions.h"

// The rows stand in the tables' fixed order, one per line, each with its row
// number in a comment (not aligned, so that adding a row never touches
// another); a function that joins a table takes its place among them. The
// functions live in Game/Script, one file per group.
const LuaFunctionRow GameLuaFunctions[] = {
    {"SetKills", LuaSetKills},  // 1
    {"GetChar", LuaGetChar},  // 2
    {"InitPlayer", LuaInitPlayer},  // 4
    {"StopScript", LuaStopScript},  // 7
    {"ClearTimer", LuaClearTimer},  // 9
    {"SetActions", LuaSetActions},  // 10
    {"PlaySpecialSound3D", LuaPlaySpecialSound3D},  // 11
    {"PlaySpecialSound", LuaPlaySpecialSound},  // 12
    {"UpdateInterface", LuaUpdateInterface},  // 13
    {"CreateInterface", LuaCreateInterface},  // 14
    {"ActivateInterface", LuaActivateInterface},  // 15
    {"DeactivateInterface", LuaDeactivateObject},  // 16
    {"InitLevel", LuaInitLevel},  // 18
    {"StartLevel", LuaStartLevel},  // 19
    {"StopLevel", LuaStopLevel},  // 20
    {"DeleteLevel", LuaDeleteLevel},  // 21
    {"SetCarParams", LuaSetCarParams},  // 24
    {"SetWeaponPos", LuaSetWeaponPos},  // 25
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
    {"GetPlayerPosition", LuaGetPlayerPosition},  // 52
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
    {"AutoSetting", LuaAutoSetting},  // 85
    {"GetCurrentResolution", LuaGetCurrentResolution},  // 86
    {"SetDifficulty", LuaSetDifficulty},  // 88
    {"GetDifficult", LuaGetDifficult},  // 89
    {"IsTimerStopped", LuaIsTimerStopped},  // 90
    {"GetString", LuaGetString},  // 91
    {"GetInt", LuaToInt},  // 92
    {"SaveActions", LuaSaveActions},  // 93
    {nullptr, nullptr},
};

const LuaFunctionRow PlayLuaFunctions[] = {
    {"AddScore", LuaAddScore},  // 1
    {"GetScore", LuaGetScore},  // 2
    {"IsInTable", LuaIsInTable},  // 3
    {"SetScoreLine", LuaSetScoreLine},  // 4
    {"GetScoreLine", LuaGetScoreLine},  // 5
    {"SetCursor", LuaSetCursor},  // 8
    {"GetCursor", LuaGetCursor},  // 10
    {"PlayVideo", LuaPlayVideo},  // 11
    {"StopVideo", LuaStopVideo},  // 12
    {"ShowCheckPoint", LuaShowCheckPoint},  // 15
    {"SetShot", LuaSetShot},  // 18
    {"SetMineShot", LuaSetMineShot},  // 19
    {"SetPrevWeapon", LuaSetPrevWeapon},  // 24
    {"SetNextWeapon", LuaSetNextWeapon},  // 25
    {"GetRealCarInfo", LuaGetRealCarInfo},  // 26
    {"GetWindowPosition", LuaGetWindowPosition},  // 27
    {"StopGlobalTimer", LuaStopGlobalTimer},  // 30
    {"StartGlobalTimer", LuaStartGlobalTimer},  // 31
    {"ClearGlobalTimer", LuaClearGlobalTimer},  // 32
    {"SetDifficult", LuaSetDifficult},  // 33
    {"GetDifficulty", LuaGetDifficulty},  // 34
    {"GetPlayerDirection", LuaGetPlayerDirection},  // 35
    {"GetRotateDirection", LuaGetRotateDirection},  // 37
    {nullptr, nullptr},
};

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

const char* const PlayTableOrder[] = {
    "AddScore", "GetScore", "IsInTable", "SetScoreLine", "GetScoreLine", "PlayerShot", "Jump", "SetCursor",
    "EngineState", "GetCursor", "PlayVideo", "StopVideo", "UpdateScore", "UpdateTime", "ShowCheckPoint", "KillPlayer",
    "DamagePlayer", "SetShot", "SetMineShot", "IsRigid", "StartAnimation", "FindObject", "SetCurrentWeapon",
    "SetPrevWeapon", "SetNextWeapon", "GetRealCarInfo", "GetWindowPosition", "InitGameInterface",
    "UpdateGameInterface", "StopGlobalTimer", "StartGlobalTimer", "ClearGlobalTimer", "SetDifficult", "GetDifficulty",
    "GetPlayerDirection", "GetMoveDirection", "GetRotateDirection", nullptr,
};

std::string FindRepeatedScriptFunctionName() {
  std::unordered_set<std::string> names{"Update"};
  for (const LuaFunctionRow* table : {EngineLuaFunctions, GameLuaFunctions, PlayLuaFunctions}) {
    for (const LuaFunctionRow* row = table; row->name != nullptr; ++row) {
      if (!names.insert(row->name).second) {
        return row->name;
      }
    }
  }
  return std::string();
}
