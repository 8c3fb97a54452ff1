#include "Script/GameFunctionTables.h"

#include <unordered_set>

#include "Script/EngineFunctions.h"

const LuaFunctionRow GameLuaFunctions[] = {
    {nullptr, nullptr},
};

const LuaFunctionRow PlayLuaFunctions[] = {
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
