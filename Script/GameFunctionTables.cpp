#include "Script/GameFunctionTables.h"

#include <unordered_set>

#include "Game/Script/InterfaceFunctions.h"
#include "Script/EngineFunctions.h"

// The rows stand in the tables' fixed order; a function that joins a table
// takes its place among them. The functions live in Game/Script, one file per
// group.

const LuaFunctionRow GameLuaFunctions[] = {
    {"UpdateInterface", LuaUpdateInterface},
    {"CreateInterface", LuaCreateInterface},
    {"ActivateInterface", LuaActivateInterface},
    {"DeactivateInterface", LuaDeactivateObject},
    {"SetWindowVisible", LuaSetWindowVisible},
    {"SetWindowPosition", LuaSetWindowPosition},
    {"SetText", LuaSetText},
    {"SetTextString", LuaSetTextString},
    {"UpdateInterfaceBuffers", LuaUpdateInterfaceBuffers},
    {"SetWindowPositionShop", LuaSetWindowPositionShop},
    {nullptr, nullptr},
};

const LuaFunctionRow PlayLuaFunctions[] = {
    {"SetCursor", LuaSetCursor},
    {"GetCursor", LuaGetCursor},
    {"GetWindowPosition", LuaGetWindowPosition},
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
  for (const LuaFunctionRow* table : {EngineLuaFunctions, GameLuaFunctions, PlayLuaFunctions, DemoLuaFunctions}) {
    for (const LuaFunctionRow* row = table; row->name != nullptr; ++row) {
      if (!names.insert(row->name).second) {
        return row->name;
      }
    }
  }
  return std::string();
}
