// Saving into the thirteen slots, loading, and the slot list.
#include "Game/Script/SaveFunctions.h"

#include <string>
#include <vector>

#include "Game/Data/PGameData.h"
#include "Game/Script/SaveGameFile.h"

// SaveGame(name): true when the file was written. The result is ours: a
// script that ignores it works as before, and the shop can tell the player
// that the game was not saved.
int LuaSaveGame(lua_State* state) {
  const std::string name(ReadText(state, 1));
  CPGameData* data = CPGameData::GetInstance();
  lua_pushboolean(state, data != nullptr && SaveGameAs(*data, name) ? 1 : 0);
  return 1;
}

// LoadGame(name): applies the file when it is whole and sound.
int LuaLoadGame(lua_State* state) {
  const std::string name(ReadText(state, 1));
  if (CPGameData* data = CPGameData::GetInstance()) {
    LoadSavedGame(*data, name);
  }
  return 0;
}

// GetSaves(): 13 and the slots' titles, "" for an empty or damaged slot.
int LuaGetSaves(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  const std::vector<std::string> titles = ReadSaveTitles(*data);
  lua_pushnumber(state, static_cast<lua_Number>(titles.size()));
  lua_createtable(state, static_cast<int>(titles.size()), 0);
  for (size_t i = 0; i < titles.size(); ++i) {
    PushText(state, titles[i]);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 2;
}
