// The temporary files that writes go through: their names stay within the
// longest name a folder takes, and the ones a write cut short leaves are
// removed when the game starts. And keeping a damaged file aside under a
// name of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/FileSystem.h"
#include "TestSupport.h"

namespace {

// No process has this number: it is above the kernel's largest pid.
constexpr long kGonePid = 999999999;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : ListDirectory(folder)) {
    names.push_back(entry.name);
  }
  return names;
}

TEST(TemporaryFileName, StaysWithinTheLongestNameAndNamesItsOwner) {
  for (const size_t length : {size_t{1}, size_t{200}, size_t{239}, size_t{255}}) {
    const std::string target(length, 'x');
    const std::string name = TemporaryFileName(target, 4194303, 4294967295u);
    EXPECT_LE(name.size(), 255u) << length << " characters";
    EXPECT_EQ(name.substr(0, 2), ".x") << "hidden, and begins as the target does";
    EXPECT_EQ(TemporaryFileOwner(name), 4194303) << length << " characters";
  }
  EXPECT_EQ(TemporaryFileName("scores.dat", 42, 7), ".scores.dat.tmp42_7") << "short names are kept whole";
}

TEST(TemporaryFileName, OnlyItsOwnFormIsTakenForATemporary) {
  struct Case {
    const char* name;
    long owner;
  };
  const Case cases[] = {
      {".save1.sav.tmp123_0", 123},
      {".x.tmp.tmp5_6", 5},
      {".a.sav.tmp7_8", 7},
      {"save1.sav.tmp123_0", -1},  // not hidden
      {".save1.sav.tmp123", -1},   // no number after the pid
      {".save1.sav.tmp_1", -1},
      {".save1.sav.tmp12a_1", -1},
      {".save1.sav.tmp12_", -1},
      {".tmp1_2", -1},  // no name before the mark
      {".hidden", -1},
      {".x.tmp12345678901_1", -1},  // no pid is that long
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemporaryFileOwner(c.name), c.owner) << c.name;
  }
}

TEST(TemporaryFiles, LeftoversOfGoneProcessesAreRemovedOthersStay) {
  ScratchFolder folder;
  const std::string gone = std::to_string(kGonePid);
  const std::string mine = std::to_string(getpid());
  const std::string running = std::to_string(getppid());
  folder.WriteFile("Data/Saves/save1.sav", "game");
  folder.WriteFile("Data/Saves/.save1.sav.tmp" + gone + "_3", "half");
  folder.WriteFile("Data/Saves/.save1.sav.tmp" + mine + "_0", "half");
  folder.WriteFile("Data/Saves/.save2.sav.tmp" + running + "_1", "being written");
  folder.WriteFile("Data/Saves/.hidden", "the player's");
  folder.WriteFile("Data/Saves/save3.sav.tmp" + gone + "_1", "not one of ours");
  std::filesystem::create_directories(folder.Path() / "Data" / "Saves" / (".dir.tmp" + gone + "_1"));

  EXPECT_EQ(RemoveLeftoverTemporaries("DATA\\saves"), 2);
  EXPECT_EQ(Names("Data/Saves"),
            (std::vector<std::string>{".dir.tmp" + gone + "_1", ".hidden", ".save2.sav.tmp" + running + "_1",
                                      "save1.sav", "save3.sav.tmp" + gone + "_1"}))
      << "only files in the temporaries' own form, of no running process but this one";
  EXPECT_EQ(RemoveLeftoverTemporaries("Data/Missing"), 0);

  folder.WriteFile(".config.cfg.tmp" + gone + "_0", "");
  EXPECT_EQ(RemoveLeftoverTemporaries(""), 1) << "the game folder itself";
}

TEST(KeepAside, RenamesWithoutEverReplacing) {
  ScratchFolder folder;
  folder.WriteFile("Data/scores.dat", "first");
  EXPECT_EQ(KeepAside("data\\SCORES.DAT", ".damaged"), "Data/scores.dat.damaged");
  folder.WriteFile("Data/scores.dat", "second");
  EXPECT_EQ(KeepAside("Data/scores.dat", ".damaged"), "Data/scores.dat.damaged2");
  EXPECT_EQ(folder.ReadFile("Data/scores.dat.damaged"), "first");
  EXPECT_EQ(folder.ReadFile("Data/scores.dat.damaged2"), "second");
  EXPECT_FALSE(folder.Exists("Data/scores.dat"));
  EXPECT_EQ(KeepAside("Data/scores.dat", ".damaged"), "") << "nothing to keep";
}

}  // namespace
