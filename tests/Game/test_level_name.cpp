// A level's name comes from a script: one that leaves Data\Levels is
// refused, as the other loaders refuse such names, even where a level file
// lies at the end of it.
#include <gtest/gtest.h>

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

}  // namespace
