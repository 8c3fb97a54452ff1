// Saved games as the scripts use them: the file's bytes, titles, the round
// trip, the slot list, damaged files, refused names, a missing folder and a
// failed write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/File.h"
#include "Game/Script/SaveGameFile.h"
#include "GameScriptTestHelpers.h"

namespace {

using namespace std::string_literals;

class SaveGameTest : public GameScriptTest {
 protected:
  // Every test starts from the small game the fixture loads.
  SaveGameTest() { LoadSmallGame(); }

  // The unscrambled bytes of a file under the game folder.
  static std::string ReadUnscrambled(const std::string& path) {
    CPFile file(path, true);
    // A file that will not load gives "<missing>", which matches no expected bytes, so the
    // comparison fails showing the cause.
    if (FAILED(file.Load())) {
      return "<missing>";
    }
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
  }

  // Writes bytes as a save file, scrambled the way the game writes them.
  void WriteSaveBytes(const std::string& name, const std::string& bytes) {
    // The saves folder is made first, as tests may start without one.
    std::filesystem::create_directories(folder.Path() / "Data" / "Saves");
    CPFileWriter writer("Data\\Saves\\" + name, true);
    writer.Write(bytes.data(), bytes.size());
    ASSERT_EQ(writer.Save(), S_OK);
  }

  // What the game database holds that a save game may change.
  SaveGameRecord Snapshot() const { return MakeSaveRecord(data, ""); }

  // A pinned clock, so titles built from the local time come out the same on every run.
  ManualClock clock;
};

TEST_F(SaveGameTest, TheFileHoldsTheFieldsInOrderBeforeScrambling) {
  data.money = 99.9f;
  data.mission = 3;
  data.score = 1234;
  data.difficultFlag = true;
  data.committedCar.mine = "mine";
  data.committedCar.superWeapon = "smart";
  data.committedCar.superWeaponCount = 2;
  // Only the current car changes here; the expected bytes show that change is not written.
  data.currentCar.weapons[1] = "gauss";  // the current car is not saved

  EXPECT_EQ(CallInScript("SaveGame(\"save2.sav\")"), "true");

  // Each text is a 4-byte little-endian length followed by its characters, and each number is a
  // 4-byte little-endian integer. The title's length 0x1e is its 30 characters, money 99.9 is
  // written as the whole 99, and the score 0x04d2 is 1234.
  const std::string golden =
      "\x1e\0\0\0"s "MISSION 03 - 14:05, 13/12/2026"  // title, from the pinned clock
      "\x63\0\0\0"s                                 // money 99.9 as 99
      "\x03\0\0\0"s                                 // mission
      "\x04\0\0\0"s "lgun" "\0\0\0\0\0\0\0\0"s      // weapons 1 to 3
      "\0\0\0\0\0\0\0\0"s                           // equipment 1 and 2
      "\0\0\0\0"s                                   // bumper
      "\x07\0\0\0"s "engine1"                       // engine
      "\0\0\0\0"s                                   // armour
      "\x05\0\0\0"s "smart" "\x02\0\0\0"s           // super weapon and its charges
      "\x04\0\0\0"s "mine"                          // mine
      "\xd2\x04\0\0"s                               // score
      "\x01\0\0\0"s;                                // difficult flag
  EXPECT_EQ(ReadUnscrambled("Data\\Saves\\save2.sav"), golden);
  // The file on disk differs from these bytes, since it is scrambled.
  EXPECT_NE(folder.ReadFile("Data/Saves/save2.sav"), golden) << "the file on disk is scrambled";
}

TEST_F(SaveGameTest, LoadingRestoresWhatWasSavedAndLeavesTheCurrentCar) {
  difficulty = 1;
  data.money = 99.9f;
  data.mission = 4;
  data.score = 777;
  data.difficultFlag = true;
  data.committedCar.weapons = {"mgun", "lgun", ""};
  data.committedCar.superWeapon = "smart";
  data.committedCar.superWeaponCount = 3;
  ASSERT_EQ(CallInScript("SaveGame(\"save5.sav\")"), "true");
  const SaveGameRecord saved = Snapshot();

  data.money = 5.0f;
  data.mission = 1;
  data.score = 0;
  data.difficultFlag = false;
  // The saved values are all overwritten so the load has something to restore.
  data.committedCar = CarConfig();
  // The coefficients are read again with the flag false and difficulty 1, giving an enemy life
  // factor of 1.2; the load, with the flag true, must bring it to 1.0.
  data.LoadCoefficients();
  ASSERT_FLOAT_EQ(data.enemyLifeFactor, 1.2f);
  // The current car is copied here to show the load leaves it as it is.
  const CarConfig current = data.currentCar;

  EXPECT_EQ(CallInScript("LoadGame(\"save5.sav\")"), "true");
  EXPECT_EQ(data.money, 99.0f) << "money comes back as the whole units saved";
  EXPECT_EQ(Snapshot(), saved);
  EXPECT_EQ(data.currentCar, current) << "the scripts copy what they need into the current car";
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, 1.0f) << "the coefficients are read again under the loaded flag";
}

TEST_F(SaveGameTest, TitlesComeFromTheAutosaveTextOrTheMissionAndTheLocalTime) {
  struct TitleCase {
    const char* name;
    int mission;
    LocalTime now;
    const char* title;
  };
  // Only the exact name "save13.sav" takes the "autosave" text as its title; the upper-case
  // "SAVE13.SAV" gets the mission title. The mission is written with two digits, then
  // hours:minutes and day/month/year from the clock.
  const TitleCase cases[] = {
      {"save13.sav", 3, {2026, 12, 13, 14, 5}, "Autosave"},
      {"save12.sav", 3, {2026, 12, 13, 14, 5}, "MISSION 03 - 14:05, 13/12/2026"},
      {"save1.sav", 12, {2009, 1, 2, 3, 4}, "MISSION 12 - 03:04, 02/01/2009"},
      {"save2.sav", 99, {2031, 7, 30, 23, 59}, "MISSION 99 - 23:59, 30/07/2031"},
      {"SAVE13.SAV", 1, {2026, 1, 1, 0, 0}, "MISSION 01 - 00:00, 01/01/2026"},
  };
  for (const TitleCase& c : cases) {
    data.mission = c.mission;
    clock.SetLocalTime(c.now);
    ASSERT_EQ(CallInScript("SaveGame(\"" + std::string(c.name) + "\")"), "true") << c.name;
    SaveGameRecord record;
    // The file the script wrote is read back through ReadSaveGame to get its title.
    CPFile file(SavePath(c.name), true);
    ASSERT_EQ(file.Load(), S_OK) << c.name;
    ASSERT_TRUE(ReadSaveGame(file, data, record)) << c.name;
    EXPECT_EQ(record.title, c.title) << c.name;
  }
}

// GetSaves answers with three values: the slot count, a table of titles and a table of damaged
// flags; slot n is the nth entry of each.
TEST_F(SaveGameTest, TheSlotListShowsThirteenTitlesEmptyWhereThereIsNoSave) {
  EXPECT_EQ(CallInScript("GetSaves()"),
            "13 {'','','','','','','','','','','','',''} "
            "{false,false,false,false,false,false,false,false,false,false,false,false,false}")
      << "no saves folder at all: thirteen empty slots, none damaged";

  data.mission = 2;
  ASSERT_EQ(CallInScript("SaveGame(\"save13.sav\")"), "true");
  ASSERT_EQ(CallInScript("SaveGame(\"save2.sav\")"), "true");
  // "mine.sav" is written but is not one of the thirteen slot names, so it is left out of the
  // list.
  ASSERT_EQ(CallInScript("SaveGame(\"mine.sav\")"), "true");
  EXPECT_EQ(CallInScript("({GetSaves()})[2]"),
            "{'','MISSION 02 - 14:05, 13/12/2026','','','','','','','','','','','Autosave'}")
      << "only the thirteen slot names are listed";
}

TEST_F(SaveGameTest, ADamagedFileIsNotLoadedAndItsSlotSaysSo) {
  SaveGameRecord record = MakeSaveRecord(data, "Good");
  record.mission = 2;
  record.car.mine = "mine";
  // The record is written into an in-memory buffer, so its bytes can be damaged before they reach
  // the saves folder.
  CPFileWriter goodWriter("unused", false);
  WriteSaveGame(goodWriter, record);
  const std::string good(goodWriter.GetBuffer().begin(), goodWriter.GetBuffer().end());
  // The good file: "Good" is the title, then money at 8, mission at 12.
  ASSERT_EQ(good.substr(0, 8), "\x04\0\0\0Good"s);

  // Overwrites bytes in a copy of the good file at the given offset, keeping its length.
  auto withInt = [&good](size_t offset, std::string bytes) {
    std::string damaged = good;
    damaged.replace(offset, bytes.size(), bytes);
    return damaged;
  };
  const size_t flagOffset = good.size() - 4;
  // The last 16 bytes are the mine's length and its four letters, then the score, then the flag;
  // the charges stand just before the mine.
  const size_t mineOffset = good.size() - 16;  // "mine", then score and flag
  const size_t countOffset = mineOffset - 4;
  struct DamageCase {
    const char* what;
    std::string bytes;
  };
  const DamageCase cases[] = {
      {"empty", ""},
      {"cut short by one byte", good.substr(0, good.size() - 1)},
      {"cut inside a text", good.substr(0, 6)},
      {"grown by one byte", good + "x"},
      {"a length past the end", withInt(0, "\xff\x00\x00\x10"s)},
      {"a negative length", withInt(0, "\xff\xff\xff\xff"s)},
      {"flag 2", withInt(flagOffset, "\x02\0\0\0"s)},
      {"flag -1", withInt(flagOffset, "\xff\xff\xff\xff"s)},
      {"mission 0", withInt(12, "\0\0\0\0"s)},
      {"negative charges", withInt(countOffset, "\xff\xff\xff\xff"s)},
      {"a negative score", withInt(flagOffset - 4, "\xff\xff\xff\xff"s)},
      {"an unknown mine", withInt(mineOffset, "\x04\0\0\0nope"s)},
      {"a weapon in the mine slot", withInt(mineOffset, "\x04\0\0\0lgun"s)},
  };
  // Money is set to a value the loads above must leave in place, so a partial load would show in
  // the snapshot.
  data.money = 10.0f;
  const SaveGameRecord before = Snapshot();
  for (const DamageCase& c : cases) {
    WriteSaveBytes("save3.sav", c.bytes);
    log.Clear();
    EXPECT_EQ(CallInScript("LoadGame(\"save3.sav\")"), "false") << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what << ": nothing changes";
    EXPECT_TRUE(log.Contains("Save game damaged")) << c.what << ": the refusal is logged";
    EXPECT_EQ(CallInScript("({GetSaves()})[2][3]"), "''") << c.what << ": no title";
    // In the GetSaves answer, [2][3] is slot 3's title and [3][3] its damaged flag.
    EXPECT_EQ(CallInScript("({GetSaves()})[3][3]"), "true") << c.what << ": the slot is marked damaged";
  }

  // The same slot filled with the good bytes shows that only the damage made the difference.
  WriteSaveBytes("save3.sav", good);
  EXPECT_EQ(CallInScript("({GetSaves()})[2][3]"), "'Good'") << "the undamaged file, for contrast";
  EXPECT_EQ(CallInScript("({GetSaves()})[3][3]"), "false");
  EXPECT_EQ(CallInScript("LoadGame(\"save3.sav\")"), "true");
  EXPECT_EQ(data.mission, 2);
  EXPECT_EQ(data.committedCar.mine, "mine");
}

// A save holds only what the game can hold: anything the game writes loads,
// and a file with a value it never holds (a mission, money or charges far
// past what a game reaches) shows as damaged and is not written either.
TEST_F(SaveGameTest, OnlyValuesTheGameCanHoldLoad) {
  const struct {
    const char* what;
    int32_t mission;
    float money;
    int32_t charges;
    bool loads;
  } cases[] = {
      {"the campaign's last mission", 3, 0.0f, 0, true},
      {"mission 99", 99, 0.0f, 0, true},
      {"mission 100", 100, 0.0f, 0, false},
      {"mission 2147483647", 2147483647, 0.0f, 0, false},
      {"money in debt to a costly kind", 1, -500.0f, 0, true},
      {"money 16777216", 1, 16777216.0f, 0, true},
      {"money -16777216", 1, -16777216.0f, 0, true},
      {"money 16777218", 1, 16777218.0f, 0, false},
      {"money -2147483648", 1, -2147483648.0f, 0, false},
      {"money 2147483647", 1, 2147483647.0f, 0, false},
      {"the three charges the shop and the bonuses stop at", 1, 0.0f, 3, true},
      {"99 charges", 1, 0.0f, 99, true},
      {"100 charges", 1, 0.0f, 100, false},
      {"2147483647 charges", 1, 0.0f, 2147483647, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    data.mission = c.mission;
    data.money = c.money;
    data.committedCar.superWeapon = "smart";
    data.committedCar.superWeaponCount = c.charges;
    // The slot is emptied so each case starts from nothing.
    std::filesystem::remove(folder.Path() / "Data" / "Saves" / "save5.sav");
    EXPECT_EQ(CallInScript("SaveGame(\"save5.sav\")"), c.loads ? "true" : "false") << "written when it loads";

    CPFileWriter writer("unused", false);
    // The record is written directly, without SaveGame's own checks, so the loader and the slot
    // list are tested on values SaveGame would refuse.
    WriteSaveGame(writer, MakeSaveRecord(data, "Slot"));
    WriteSaveBytes("save3.sav", std::string(writer.GetBuffer().begin(), writer.GetBuffer().end()));
    EXPECT_EQ(CallInScript("({GetSaves()})[3][3]"), c.loads ? "false" : "true") << "damaged when it does not load";
    // Mission 1 differs from every case's mission, so a load that took effect shows.
    data.mission = 1;
    EXPECT_EQ(CallInScript("LoadGame(\"save3.sav\")"), c.loads ? "true" : "false");
    EXPECT_EQ(data.mission, c.loads ? c.mission : 1);
  }
}

TEST_F(SaveGameTest, AMissingFileIsToldFromADamagedOne) {
  EXPECT_EQ(CallInScript("LoadGame(\"save4.sav\")"), "false");
  EXPECT_TRUE(log.Contains("Save game missing, nothing loaded")) << "no file in the slot";
  // Something in the slot that is not a file cannot be read either: the slot
  // is not empty, and saving over it would fail.
  std::filesystem::create_directories(folder.Path() / "Data" / "Saves" / "save4.sav");
  log.Clear();
  EXPECT_EQ(CallInScript("LoadGame(\"save4.sav\")"), "false");
  EXPECT_TRUE(log.Contains("Save game damaged, nothing loaded"));
  // [3][4] is slot 4's damaged flag.
  EXPECT_EQ(CallInScript("({GetSaves()})[3][4]"), "true");
}

// No save is more than a few hundred bytes: a large file in a slot is damage,
// and the slot list and the loader refuse it without reading it, however
// large it is (the menu lists the slots every time it shows).
TEST_F(SaveGameTest, AFileLargerThanAnySaveIsRefusedUnread) {
  // A real save first, so the slot holds a file to resize.
  ASSERT_EQ(CallInScript("SaveGame(\"save6.sav\")"), "true");
  const std::filesystem::path slot = folder.Path() / "Data" / "Saves" / "save6.sav";
  // One byte past the largest save, then 64 MiB.
  for (const uintmax_t size : {uintmax_t{kLargestSaveFile + 1}, uintmax_t{64} << 20}) {
    // Sparse: as large as it says, without filling the disk.
    std::filesystem::resize_file(slot, size);
    log.Clear();
    EXPECT_EQ(CallInScript("({GetSaves()})[3][6]"), "true") << size << " bytes: damaged";
    EXPECT_EQ(CallInScript("LoadGame(\"save6.sav\")"), "false") << size;
    EXPECT_TRUE(log.Contains("is larger than 16384 bytes, not read")) << size;
  }

  // A record the game would refuse to read back is not written either.
  data.texts["autosave"] = std::string(kLargestSaveFile, 'A');
  ASSERT_EQ(CallInScript("SaveGame(\"save13.sav\")"), "false");
  EXPECT_FALSE(folder.Exists("Data/Saves/save13.sav"));
}

// A name is refused only by the rules below or by the file system itself: the
// temporary file a save goes through must not make a long name too long.
TEST_F(SaveGameTest, NamesUpToTheLongestTheFileSystemTakesAreSaved) {
  // Names of 239, 240, 254 and 255 characters, each the letters followed by ".sav".
  for (const size_t length : {size_t{239}, size_t{240}, size_t{254}, size_t{255}}) {
    const std::string name = std::string(length - 4, 'n') + ".sav";
    EXPECT_EQ(CallInScript("SaveGame(\"" + name + "\")"), "true") << length << " characters";
    EXPECT_EQ(CallInScript("LoadGame(\"" + name + "\")"), "true") << length << " characters";
  }
  // 256 characters passes the file system's limit, so this save fails.
  EXPECT_EQ(CallInScript("SaveGame(\"" + std::string(256, 'n') + "\")"), "false") << "the file system's limit";
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path() / "Data" / "Saves")) {
    ++files;
  }
  // One file for each of the four accepted lengths and nothing else.
  EXPECT_EQ(files, 4u) << "no temporary file is left behind";
}

TEST_F(SaveGameTest, NamesThatAreNotPlainFileNamesAreRefused) {
  // A file outside the saves folder and one inside it, to show no refused name reaches or replaces
  // either.
  folder.WriteFile("outside.sav", "keep");
  folder.WriteFile("Data/Saves/keep", "");
  // Each name is Lua source: the empty string, nil, the current and parent folder, a path climbing
  // out, both kinds of separator, an absolute path, a drive-qualified name and one with an
  // embedded NUL.
  const char* const names[] = {"\"\"",          "nil",           "\".\"",           "\"..\"",
                               "\"../outside.sav\"", "\"a/b.sav\"", "\"a\\\\b.sav\"", "\"/tmp/x.sav\"",
                               "\"C:x.sav\"",   "\"x\\0y.sav\""};
  data.money = 50.0f;
  const SaveGameRecord before = Snapshot();
  for (const char* name : names) {
    log.Clear();
    EXPECT_EQ(CallInScript("SaveGame(" + std::string(name) + ")"), "false") << name;
    EXPECT_EQ(CallInScript("LoadGame(" + std::string(name) + ")"), "false") << name;
    EXPECT_TRUE(log.Contains("refused")) << name << ": the refusal is logged";
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(folder.ReadFile("outside.sav"), "keep");
  auto namesIn = [](const std::filesystem::path& path) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(namesIn(folder.Path() / "Data" / "Saves"), std::vector<std::string>{"keep"}) << "no save written";
  EXPECT_EQ(namesIn(folder.Path()), (std::vector<std::string>{"Data", "outside.sav"})) << "nor anywhere else";
}

// The fixture starts with no saves folder.
TEST_F(SaveGameTest, AMissingSavesFolderIsMadeInTheExistingDataFolder) {
  ASSERT_FALSE(folder.Exists("Data/Saves"));
  EXPECT_EQ(CallInScript("SaveGame(\"save1.sav\")"), "true");
  EXPECT_TRUE(folder.Exists("Data/Saves/save1.sav"));

  // The two spellings of the folder name one folder.
  std::filesystem::rename(folder.Path() / "Data" / "Saves", folder.Path() / "Data" / "saves");
  EXPECT_EQ(CallInScript("SaveGame(\"save2.sav\")"), "true");
  EXPECT_TRUE(folder.Exists("Data/saves/save2.sav"));
  EXPECT_FALSE(folder.Exists("Data/Saves")) << "no second folder in another case";
  // The slot list reads the renamed folder too; this save was made with the small game's mission
  // 1.
  EXPECT_EQ(CallInScript("({GetSaves()})[2][2]"), "'MISSION 01 - 14:05, 13/12/2026'");
}

// Each refused case restores mission, score and car first, then makes one change, so only that
// change can cause the refusal.
TEST_F(SaveGameTest, WhatNoSaveCanHoldIsNotWrittenOverAGoodSave) {
  data.mission = 2;
  ASSERT_EQ(CallInScript("SaveGame(\"save6.sav\")"), "true");
  const std::string before = folder.ReadFile("Data/Saves/save6.sav");
  const CarConfig car = data.committedCar;

  struct RefusedCase {
    const char* what;
    void (*change)(CPGameData&);
  };
  const RefusedCase cases[] = {
      {"mission 0", [](CPGameData& game) { game.mission = 0; }},
      {"negative charges", [](CPGameData& game) { game.committedCar.superWeaponCount = -1; }},
      {"negative score", [](CPGameData& game) { game.score = -5; }},
      {"a weapon the tables do not know", [](CPGameData& game) { game.committedCar.weapons[0] = "nothing"; }},
  };
  for (const RefusedCase& refused : cases) {
    data.mission = 2;
    data.score = 0;
    data.committedCar = car;
    refused.change(data);
    EXPECT_EQ(CallInScript("SaveGame(\"save6.sav\")"), "false") << refused.what;
    EXPECT_EQ(folder.ReadFile("Data/Saves/save6.sav"), before) << refused.what;
  }
  EXPECT_TRUE(log.Contains("no save can be loaded with"));
  // The state is put back to values that can load, with mission 5 so the loaded 2 shows.
  data.committedCar = car;
  data.score = 0;
  data.mission = 5;
  EXPECT_EQ(CallInScript("LoadGame(\"save6.sav\")"), "true");
  EXPECT_EQ(data.mission, 2) << "the good save is still there to load";
}

TEST_F(SaveGameTest, AFailedWriteKeepsTheOldFileAndAnswersFalse) {
  data.mission = 2;
  ASSERT_EQ(CallInScript("SaveGame(\"save4.sav\")"), "true");
  const std::string before = folder.ReadFile("Data/Saves/save4.sav");

  data.mission = 3;
  {
    // The limit holds only inside these braces; 16 bytes is less than a save, so the write fails.
    FileSizeLimit limit(16);
    EXPECT_EQ(CallInScript("SaveGame(\"save4.sav\")"), "false");
  }
  EXPECT_EQ(folder.ReadFile("Data/Saves/save4.sav"), before);
  EXPECT_TRUE(log.Contains("not saved"));
  EXPECT_TRUE(log.Contains("cannot be written: File too large")) << "the log says why";

  // A file where the saves folder should be: nothing can be written.
  std::filesystem::remove_all(folder.Path() / "Data" / "Saves");
  folder.WriteFile("Data/Saves", "in the way");
  log.Clear();
  EXPECT_EQ(CallInScript("SaveGame(\"save4.sav\")"), "false");
  EXPECT_EQ(folder.ReadFile("Data/Saves"), "in the way");
  EXPECT_TRUE(log.Contains("Game not saved, Data/Saves is not a folder")) << "the log says why";
}

}  // namespace
