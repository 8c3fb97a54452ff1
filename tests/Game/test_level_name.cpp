// A level's name comes from a script: one that leaves Data\Levels is
// refused, as the other loaders refuse such names, even where a level file
// lies at the end of it; so is a level whose links lead out of the game
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Core/Archive.h"
#include "Core/ArchiveWriter.h"
#include "LevelLoadTestHelpers.h"
#include "TestSupport.h"

namespace {

class LevelNameTest : public LevelFixture {};

TEST_F(LevelNameTest, ANameThatLeavesTheLevelsFolderIsRefused) {
  const std::vector<uint8_t> bytes = WriteLevelFile(LevelOfSize(100, 100));
  folder->WriteBytes("Data/Levels/Sub/inside.lvl", bytes);
  folder->WriteBytes("outside.lvl", bytes);
  LogRecorder log;
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"Sub/inside", true},
      {"../../outside", false},
      {"Sub\\..\\..\\..\\outside", false},
  };
  for (const auto& c : cases) {
    bool loaded = !c.loads;
    delete LoadLevel(c.name, &loaded);
    IPMMObject::CollectGarbage();
    EXPECT_EQ(loaded, c.loads) << c.name;
  }
  EXPECT_TRUE(log.Contains("Level name ../../outside refused: it leaves Data\\Levels"));
}

// A level is judged on its real path, as a script's files are: a link in
// Data\Levels may lead to a level elsewhere in the game folder, not out of
// it. An archived level has no path and loads as ever.
TEST_F(LevelNameTest, ALevelIsJudgedOnItsRealPath) {
  namespace fs = std::filesystem;
  const std::vector<uint8_t> bytes = WriteLevelFile(LevelOfSize(100, 100));
  const fs::path outside = folder->Path().string() + "-outside";
  // The folder beside the game's and the archive go whatever the test finds.
  struct CleanUp {
    fs::path outside;
    ~CleanUp() {
      UnmountArchives();
      fs::remove_all(outside);
    }
  } cleanUp{outside};
  fs::create_directories(outside / "levels");
  std::ofstream(outside / "levels" / "away.lvl", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  folder->WriteBytes("Maps/kept.lvl", bytes);
  folder->WriteBytes("pack/Levels/archived.lvl", bytes);
  ASSERT_TRUE(WriteArchive("pack", "Data/game1.dat"));
  ASSERT_EQ(MountArchives(), S_OK);
  const fs::path levels = folder->Path() / "Data" / "Levels";
  fs::create_directories(levels);
  fs::create_symlink(folder->Path() / "Maps" / "kept.lvl", levels / "inside.lvl");
  fs::create_symlink("../../Maps/kept.lvl", levels / "relative.lvl");
  fs::create_symlink(outside / "levels" / "away.lvl", levels / "outside.lvl");
  fs::create_symlink("../../../" + outside.filename().string() + "/levels/away.lvl", levels / "climbs.lvl");
  fs::create_directory_symlink(outside / "levels", levels / "Linked");
  LogRecorder log;
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"inside", true},          {"relative", true}, {"archived", true},
      {"outside", false},        {"climbs", false},  {"Linked/away", false},
  };
  for (const auto& c : cases) {
    bool loaded = !c.loads;
    delete LoadLevel(c.name, &loaded);
    IPMMObject::CollectGarbage();
    EXPECT_EQ(loaded, c.loads) << c.name << (c.loads ? " loads" : " is refused");
    if (!c.loads) {
      EXPECT_TRUE(log.Contains("Level: Data\\Levels\\" + std::string(c.name) + ".lvl leads outside the game folder"))
          << c.name << ": the log says why";
    }
  }
}

}  // namespace
