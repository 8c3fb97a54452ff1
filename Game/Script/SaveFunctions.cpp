// Saving into the thirteen slots, loading, and the slot list.
#include "Game/Script/SaveFunctions.h"

#include <string>
#include <vector>

#include "Game/Data/PGameData.h"
#include "Game/Script/SaveGameFile.h"
#include "Script/ScriptWatch.h"

// SaveGame(name): true when the file was written. The result is ours: a
// script that ignores it works as before, and the shop can tell the player
// that the game was not saved.
int LuaSaveGame(lua_State* state) {
  const std::string name(ReadText(state, 1));
  const CPHeavyScriptWork saving;
  CPGameData* data = CPGameData::GetInstance();
  lua_pushboolean(state, data != nullptr && SaveGameAs(*data, name) ? 1 : 0);
  return 1;
}

// LoadGame(name): applies the file when it is whole and sound; true when it
// was loaded. The result is ours, as SaveGame's is: the scripts must not go
// on with the game in hand as if it were the one they asked for.
int LuaLoadGame(lua_State* state) {
  const std::string name(ReadText(state, 1));
  const CPHeavyScriptWork loading;
  CPGameData* data = CPGameData::GetInstance();
  lua_pushboolean(state, data != nullptr && LoadSavedGame(*data, name) ? 1 : 0);
  return 1;
}

// GetSaves(): 13, the slots' titles ("" for an empty or damaged slot), and
// a third table of our own: true for each damaged slot, false otherwise, so
// that a damaged game is not shown, or written over, as an empty slot.
int LuaGetSaves(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  const std::vector<SaveSlot> slots = ReadSaveSlots(*data);
  lua_pushnumber(state, static_cast<lua_Number>(slots.size()));
  lua_createtable(state, static_cast<int>(slots.size()), 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    PushText(state, slots[i].title);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  lua_createtable(state, static_cast<int>(slots.size()), 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    lua_pushboolean(state, slots[i].state == SaveSlotState::Damaged ? 1 : 0);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 3;
}
