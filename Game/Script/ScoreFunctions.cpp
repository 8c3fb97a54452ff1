// The table of the twelve best scores and the score of the game in progress.
// A new high score enters in two calls: AddScore makes room and gives the
// place, SetScoreLine writes the player's name there.
#include "Game/Script/ScoreFunctions.h"

#include <string>

#include "Game/Data/PGameData.h"
#include "Game/Data/ScoreTable.h"

// AddScore(score): the place 0 to 11 the score entered at, or -1.
int LuaAddScore(lua_State* state) {
  const int score = ReadInt(state, 1);
  CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  lua_pushnumber(state, data->InsertScore(score));
  return 1;
}

int LuaGetScore(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  lua_pushnumber(state, data->score);
  return 1;
}

// IsInTable(score): true when the score beats the twelfth row.
int LuaIsInTable(lua_State* state) {
  const int score = ReadInt(state, 1);
  CPGameData* data = CPGameData::GetInstance();
  const ScoreEntry* last = data != nullptr ? data->GetScoreEntry(kScoreTableRows - 1) : nullptr;
  if (last == nullptr) {
    return 0;
  }
  lua_pushboolean(state, score > last->score ? 1 : 0);
  return 1;
}

// SetScoreLine(name, score, place): writes a row and saves the table. The
// name "noname" stands for the game's text for a driver without a name. A
// place outside the table (such as AddScore's -1) changes nothing. The
// result is ours, as SaveGame's is: true when the table was written, so that
// the score screen can tell the player that the score is not kept. A name
// longer than a row keeps is cut.
int LuaSetScoreLine(lua_State* state) {
  const std::string name(ReadText(state, 1).substr(0, kLongestScoreName));
  const int score = ReadInt(state, 2);
  const int place = ReadInt(state, 3);
  CPGameData* data = CPGameData::GetInstance();
  ScoreEntry* entry = data != nullptr ? data->GetScoreEntry(place) : nullptr;
  if (entry == nullptr) {
    lua_pushboolean(state, 0);
    return 1;
  }
  entry->name = name == "noname" ? data->GetText("noname") : name;
  entry->score = score;
  lua_pushboolean(state, data->SaveScores() ? 1 : 0);
  return 1;
}

// GetScoreLine(place): the row's name and score; nothing outside the table.
// A third result is ours: true when the stored table could not be read and
// this one began anew, so that the score screen can say so.
int LuaGetScoreLine(lua_State* state) {
  const int place = ReadInt(state, 1);
  CPGameData* data = CPGameData::GetInstance();
  const ScoreEntry* entry = data != nullptr ? data->GetScoreEntry(place) : nullptr;
  if (entry == nullptr) {
    return 0;
  }
  PushText(state, entry->name);
  lua_pushnumber(state, entry->score);
  lua_pushboolean(state, data->IsScoreTableNew() ? 1 : 0);
  return 3;
}
