#include "Script/GameFunctionTables.h"

#include <unordered_set>

#include "Game/Script/SaveFunctions.h"
#include "Game/Script/ScoreFunctions.h"
#include "Script/EngineFunctions.h"

// One row per line, in table order, each with its row number in a comment
// (not aligned, so that adding a row never touches another).
const LuaFunctionRow GameLuaFunctions[] = {
    {"SaveGame", LuaSaveGame},  // 81
    {"LoadGame", LuaLoadGame},  // 82
    {"GetSaves", LuaGetSaves},  // 83
    {nullptr, nullptr},
};

const LuaFunctionRow PlayLuaFunctions[] = {
    {"AddScore", LuaAddScore},  // 1
    {"GetScore", LuaGetScore},  // 2
    {"IsInTable", LuaIsInTable},  // 3
    {"SetScoreLine", LuaSetScoreLine},  // 4
    {"GetScoreLine", LuaGetScoreLine},  // 5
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
