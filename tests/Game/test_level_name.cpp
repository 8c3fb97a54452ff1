// A level's name comes from a script: one that leaves Data\Levels is
// refused, as the other loaders refuse such names, even where a level file
// lies at the end of it; so is a level whose links lead out of the game
// folder.
#include <gtest/gtest.h>

#include "LevelLoadTestHelpers.h"
#include "LinkedLevelFiles.h"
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
  const std::vector<uint8_t> bytes = WriteLevelFile(LevelOfSize(100, 100));
  const LinkedLevelFiles links(folder->Path(), ".lvl", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(links.mounted);
  LogRecorder log;
  for (const LinkedLevelFiles::Case& c : links.cases) {
    bool loaded = !c.inside;
    delete LoadLevel(c.name, &loaded);
    IPMMObject::CollectGarbage();
    EXPECT_EQ(loaded, c.inside) << c.name << (c.inside ? " loads" : " is refused");
    if (!c.inside) {
      EXPECT_TRUE(log.Contains("Level: Data\\Levels\\" + c.name + ".lvl leads outside the game folder"))
          << c.name << ": the log says why";
    }
  }
}

}  // namespace
