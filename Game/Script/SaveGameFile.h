#pragma once
// Saved games: one file per slot in "Data\\Saves", written whole and
// scrambled. Before scrambling a file holds, in this order (integers 32-bit
// little-endian, texts a 32-bit length and that many bytes):
//   title (text), money (int, whole units), mission (int),
//   the committed car: weapons 1-3, equipment 1-2, bumper, engine, armour,
//   super weapon (texts), super-weapon charges (int), mine (text),
//   score (int), difficult flag (int, 0 or 1).
// The scripts name their slots "save1.sav" to "save13.sav"; the last is the
// autosave.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Data/GameDataTypes.h"
#include "Platform/Clock.h"

class CPFile;
class CPFileWriter;
class CPGameData;

constexpr int kSaveSlotCount = 13;
// The largest save file the game reads or writes. A real one holds a title
// and a dozen item names, a few hundred bytes; a larger file in a slot is
// damaged and is not read at all.
constexpr uint64_t kLargestSaveFile = 16 * 1024;
// The slot the game saves into by itself when a mission starts.
constexpr const char* kAutosaveName = "save13.sav";

struct SaveGameRecord {
  std::string title;
  int32_t money = 0;
  int32_t mission = 1;
  CarConfig car;
  int32_t score = 0;
  int32_t difficult = 0;

  bool operator==(const SaveGameRecord&) const = default;
};

// What a slot holds: no file, a file that is not a sound save (cut short,
// grown, unreadable, too large, or naming items the game does not have), or
// a saved game.
enum class SaveSlotState { Empty, Damaged, Saved };

struct SaveSlot {
  SaveSlotState state = SaveSlotState::Empty;
  // The saved game's title; empty for an empty or damaged slot.
  std::string title;
};

// Whether a name from a script may name a save file: a plain file name, not
// empty, without a folder, a drive or a separator, and not "." or "..".
bool IsSaveName(const std::string& name);

// "Data\\Saves\\<name>", for the writer and the reader alike.
std::string SavePath(const std::string& name);
// "Data\\Saves\\save<slot>.sav", slots counted from 1.
std::string SaveSlotPath(int slot);

// The title a new save shows in the slot list: the text of "autosave" for the
// autosave slot, otherwise "MISSION 03 - 14:05, 13/12/2026" from the mission
// number and the local time.
std::string MakeSaveTitle(CPGameData& data, const std::string& name, const LocalTime& now);

// What the game database would write now under that title.
SaveGameRecord MakeSaveRecord(const CPGameData& data, const std::string& title);

// Appends the record's fields to a writer, which scrambles on Save.
void WriteSaveGame(CPFileWriter& writer, const SaveGameRecord& record);

// Reads a loaded (unscrambled) save file. The file must be one whole record
// and nothing more: every text inside the file, mission 1 to 99, money no
// further from 0 than 16777216, charges 0 to 99, a score of 0 or more, the
// flag 0 or 1, and every item name empty or one the database knows in that
// slot's table. False otherwise, and the record is untouched.
bool ReadSaveGame(CPFile& file, const CPGameData& data, SaveGameRecord& record);

// Saves the game database's state under a script's name, creating the saves
// folder when it is missing. The old file stays whole when the write fails.
// False, with a log line, for a refused name, a record too large to be read
// back, or a failed write.
bool SaveGameAs(CPGameData& data, const std::string& name);
// Applies a save file: money, mission, committed car, score and the difficult
// flag, then the coefficients again; the current car stays. Nothing changes,
// and false comes back with a log line (which tells a missing file from a
// damaged one), when the name is refused or the file is missing or damaged.
bool LoadSavedGame(CPGameData& data, const std::string& name);
// The thirteen slots in order, a log line for each damaged one.
std::vector<SaveSlot> ReadSaveSlots(const CPGameData& data);
