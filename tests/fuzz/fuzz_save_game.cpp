// Saved games: the input is a save file as it stands before scrambling. It is
// stored scrambled in a slot and read the way the game reads one (loading
// the slot into the game database against the demo's item tables, and for
// some inputs the titles of all the slots). A game that loads is saved again into another slot, and that
// file must load back to the same money, mission, car, score and flag.
#include <vector>

#include "Core/Archive.h"
#include "FuzzSupport.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/SaveGameFile.h"

namespace {

CPGameData* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  fuzz::CopyDemoData();
  game = new CPGameData();
  game->LoadAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Scrambled as the game stores it (a plain write: the game's own careful
  // replace-and-flush is far slower and is not what is being fuzzed).
  std::vector<uint8_t> stored(data, data + size);
  Scramble(stored.data(), stored.size());
  fuzz::WriteGameFile("Data/Saves/save1.sav", stored.data(), stored.size());
  if ((size & 15) == 0) {
    ReadSaveSlots(*game);  // the slot list reads every slot: now and then
  }
  if (!LoadSavedGame(*game, "save1.sav")) {
    return 0;
  }
  const SaveGameRecord loaded = MakeSaveRecord(*game, "again");
  if (!SaveGameAs(*game, "save2.sav") || !LoadSavedGame(*game, "save2.sav")) {
    __builtin_trap();  // a game we saved must load back
  }
  const SaveGameRecord again = MakeSaveRecord(*game, "again");
  if (!(again == loaded)) {
    __builtin_trap();
  }
  return 0;
}
