#include "Script/GameFunctionTables.h"

#include <unordered_set>

#include "Game/Script/OptionsFunctions.h"
#include "Game/Script/SaveFunctions.h"
#include "Game/Script/ScoreFunctions.h"
#include "Game/Script/SoundFunctions.h"
#include "Game/Script/TimerFunctions.h"
#include "Script/EngineFunctions.h"

// One row per line, in table order, each with its row number in a comment
// (not aligned, so that adding a row never touches another).
const LuaFunctionRow GameLuaFunctions[] = {
    {"SetKills", LuaSetKills},  // 1
    {"GetChar", LuaGetChar},  // 2
    {"StopScript", LuaStopScript},  // 7
    {"ClearTimer", LuaClearTimer},  // 9
    {"PlaySpecialSound3D", LuaPlaySpecialSound3D},  // 11
    {"PlaySpecialSound", LuaPlaySpecialSound},  // 12
    {"SaveLog", LuaSaveLog},  // 45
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
    {"SaveGame", LuaSaveGame},  // 81
    {"LoadGame", LuaLoadGame},  // 82
    {"GetSaves", LuaGetSaves},  // 83
    {"GetCurrentResolution", LuaGetCurrentResolution},  // 86
    {"SetDifficulty", LuaSetDifficulty},  // 88
    {"IsTimerStopped", LuaIsTimerStopped},  // 90
    {"GetInt", LuaToInt},  // 92
    {nullptr, nullptr},
};

const LuaFunctionRow PlayLuaFunctions[] = {
    {"AddScore", LuaAddScore},  // 1
    {"GetScore", LuaGetScore},  // 2
    {"IsInTable", LuaIsInTable},  // 3
    {"SetScoreLine", LuaSetScoreLine},  // 4
    {"GetScoreLine", LuaGetScoreLine},  // 5
    {"PlayVideo", LuaPlayVideo},  // 11
    {"StopVideo", LuaStopVideo},  // 12
    {"StopGlobalTimer", LuaStopGlobalTimer},  // 30
    {"StartGlobalTimer", LuaStartGlobalTimer},  // 31
    {"ClearGlobalTimer", LuaClearGlobalTimer},  // 32
    {"GetDifficulty", LuaGetDifficulty},  // 34
    {nullptr, nullptr},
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
