// Mission files: checkpoint lines, chance lists and enemy sources, read
// against the loaded level's source points and the AI's enemy kinds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Data/MissionFile.h"
#include "GameDataTestHelpers.h"
#include "LinkedLevelFiles.h"

namespace {

// Looks a name up exactly; on a miss it returns false and leaves the position untouched.
class FakeLevel : public IPSourcePointTable {
 public:
  bool FindSourcePoint(const std::string& name, Vec3& position) const override {
    const auto found = points.find(name);
    if (found == points.end()) {
      return false;
    }
    position = found->second;
    return true;
  }
  std::map<std::string, Vec3> points{{"north", Vec3(10, 20, 3)}, {"south", Vec3(-10, -20, 0)}};
};

// Only "A" and "B" are known kinds; every other name counts as an unknown enemy.
class FakeKinds : public IPEnemyKindTable {
 public:
  bool HasEnemyKind(const std::string& name) const override { return kinds.count(name) != 0; }
  std::set<std::string> kinds{"A", "B"};
};

// The constructor wires both fakes into data; Load writes m1.mis under Data/Levels and loads it by
// its bare name, so names are resolved inside that folder.
class MissionTest : public GameDataTest {
 protected:
  MissionTest() {
    data.SetSourcePointTable(&level);
    data.SetEnemyKindTable(&kinds);
  }
  void Load(const std::string& text) {
    Write("Data/Levels/m1.mis", text);
    data.LoadMissionSources("m1.mis");
  }
  FakeLevel level;
  FakeKinds kinds;
};

// Fields are value1 (float), three ints, the enemy list, the bonus percent and the bonus list.
TEST_F(MissionTest, CheckpointLineFieldsAndBands) {
  LogRecorder log;
  Load("1.5 2 3 4 A,50;B,50 30 C,70;D,30\n");
  ASSERT_EQ(data.checkpoints.size(), 1u);
  const MissionCheckpoint& c = data.checkpoints[0];
  EXPECT_FLOAT_EQ(c.value1, 1.5f);
  EXPECT_EQ(c.value2, 2);
  EXPECT_EQ(c.value3, 3);
  EXPECT_EQ(c.value4, 4);
  // Each entry is a name with a start and an end: the start is the running sum of the earlier
  // percents and the end adds this one, so 50 and 50 give 0–50 and 50–100.
  EXPECT_EQ(c.enemies, (ChanceList{{"A", 0, 50}, {"B", 50, 100}}));
  EXPECT_EQ(c.bonusPercent, 30);
  EXPECT_EQ(c.bonuses, (ChanceList{{"C", 0, 70}, {"D", 70, 100}})) << "bonus names are not checked";
  EXPECT_TRUE(log.Lines().empty()) << "a correct line logs nothing";
}

// Chance lists: the bands and what is logged.
struct ChanceCase {
  const char* name;
  std::string field;
  bool enemyList;
  ChanceList expected;
  int wrongEnemyLines;
  bool notHundred;
};
// Lets gtest print a case by its name.
void PrintTo(const ChanceCase& c, std::ostream* out) { *out << c.name; }

class ChanceCases : public ::testing::TestWithParam<ChanceCase> {};

TEST_P(ChanceCases, BandsAndLog) {
  const ChanceCase& c = GetParam();
  FakeKinds kinds;
  LogRecorder log;
  // The second argument is the line text quoted in the log messages.
  const ChanceList list = ParseChanceList(c.field, "the line", c.enemyList, &kinds);
  EXPECT_EQ(list, c.expected) << c.field;
  int wrong = 0;
  bool notHundred = false;
  for (const std::string& line : log.Lines()) {
    // Matches whole log lines, trailing newline included.
    wrong += line == "WRONG ENEMY IN the line\n";
    notHundred |= line == "MUST BE 100% in the line\n";
  }
  EXPECT_EQ(wrong, c.wrongEnemyLines) << "one log line per unknown enemy";
  EXPECT_EQ(notHundred, c.notHundred) << "a list not adding up to 100 is logged with the line";
}

// "A,60;B,30" gives bands 0–60 and 60–90 and logs because the sum is 90. "A;B,100" reads A's
// missing percent as 0, giving 0–0 and 0–100. With two maximal ints the second band starts and
// ends at 2147483647 instead of wrapping, and since the total is not 100 it is logged.
INSTANTIATE_TEST_SUITE_P(
    Mission, ChanceCases,
    ::testing::Values(
        ChanceCase{"Sixty30IsStoredAndLogged", "A,60;B,30", true, {{"A", 0, 60}, {"B", 60, 90}}, 0, true},
        ChanceCase{"EmptyListLogged", "", true, {}, 0, true},
        ChanceCase{"UnknownEnemyStoredAndLogged", "A,50;Z,50", true, {{"A", 0, 50}, {"Z", 50, 100}}, 1, false},
        ChanceCase{"BonusNamesNotChecked", "Z,100", false, {{"Z", 0, 100}}, 0, false},
        ChanceCase{"MissingPercentReadsZero", "A;B,100", true, {{"A", 0, 0}, {"B", 0, 100}}, 0, false},
        ChanceCase{"NonNumericPercent", "A,lots;B,100", true, {{"A", 0, 0}, {"B", 0, 100}}, 0, false},
        ChanceCase{"HugePercentsDoNotOverflow", "A,2147483647;B,2147483647", true,
                   {{"A", 0, 2147483647}, {"B", 2147483647, 2147483647}}, 0, true}));

TEST(MissionChances, NoKindTableMakesEveryEnemyUnknown) {
  LogRecorder log;
  // With a null kind table the list is still stored, but every enemy name is logged as unknown.
  const ChanceList list = ParseChanceList("A,100", "L", true, nullptr);
  EXPECT_EQ(list, (ChanceList{{"A", 0, 100}})) << "the list is stored as read";
  EXPECT_TRUE(log.Contains("WRONG ENEMY IN L")) << "with no AI kinds loaded every enemy is unknown";
}

TEST_F(MissionTest, SourceLines) {
  // A source line holds a point name, a set name, the flag, a value and an enemy list; lines after
  // "sources" are read this way.
  Load("10 1 1 1 A,100 0 C,100\n"
       "sources\n"
       "north 1 0 2.5 A,100\n"
       "south 1 1 0 B,100\n"
       "north 2 00 0 A,100\n"
       "south 2  0 A,100\n");
  ASSERT_EQ(data.checkpoints.size(), 1u);
  ASSERT_EQ(data.sources.size(), 2u);
  const std::vector<EnemySource>& one = data.sources["1"];
  ASSERT_EQ(one.size(), 2u) << "two lines of one set append in file order";
  EXPECT_FLOAT_EQ(one[0].x, 10.0f);
  EXPECT_FLOAT_EQ(one[0].y, 20.0f);
  EXPECT_FLOAT_EQ(one[0].z, 3.0f) << "the position is the level's point";
  EXPECT_FALSE(one[0].flag) << "field 3 \"0\" is false";
  EXPECT_FLOAT_EQ(one[0].value, 2.5f);
  EXPECT_EQ(one[0].enemies, (ChanceList{{"A", 0, 100}}));
  EXPECT_FLOAT_EQ(one[1].x, -10.0f);
  EXPECT_TRUE(one[1].flag) << "field 3 \"1\" is true";
  const std::vector<EnemySource>& two = data.sources["2"];
  ASSERT_EQ(two.size(), 2u);
  // Only the exact text "0" is false, so "00" reads as true.
  EXPECT_TRUE(two[0].flag) << "\"00\" is not \"0\"";
  // The double space leaves the third field empty, and an empty field reads as true; the value 0
  // then comes from the next field.
  EXPECT_TRUE(two[1].flag) << "an empty field 3 is true";
}

TEST_F(MissionTest, SecondSourcesLineIsASourceLine) {
  LogRecorder log;
  // Only the first "sources" line switches to source lines; a second one is read as a source at a
  // point named "sources", which the level lacks, so it is logged and dropped.
  Load("10 1 1 1 A,100 0 C,100\nsources\nsources 1 1 0 A,100\n");
  EXPECT_TRUE(data.sources.empty()) << "\"sources\" as a point name is not a point of the level";
  EXPECT_TRUE(log.Contains("UNKNOWN SOURCE POINT IN sources 1 1 0 A,100"));
}

TEST_F(MissionTest, UnknownPointIsLeftOut) {
  // An unknown point is skipped and the lines after it are still read.
  Load("sources\nnowhere 1 1 0 A,100\nnorth 1 1 0 A,100\n");
  ASSERT_EQ(data.sources["1"].size(), 1u) << "only the source at a real point is kept";
  EXPECT_FLOAT_EQ(data.sources["1"][0].x, 10.0f);
}

TEST_F(MissionTest, NoSourcesLineGivesOnlyCheckpoints) {
  // Pre-filled so that a successful open is shown to clear the old sets.
  data.sources["old"].push_back(EnemySource{});
  Load("10 1 1 1 A,100 0 C,100\n20 2 2 2 B,100 10 C,100\n");
  EXPECT_EQ(data.checkpoints.size(), 2u);
  EXPECT_FLOAT_EQ(data.checkpoints[1].value1, 20.0f);
  EXPECT_TRUE(data.sources.empty()) << "an opened file replaces the old sources";
}

TEST_F(MissionTest, MissingFileClearsCheckpointsKeepsSources) {
  Load("10 1 1 1 A,100 0 C,100\nsources\nnorth 1 1 0 A,100\n");
  // A file that does not open clears the checkpoints but leaves the sources of the earlier load.
  data.LoadMissionSources("nothere.mis");
  EXPECT_TRUE(data.checkpoints.empty());
  EXPECT_EQ(data.sources.size(), 1u) << "sources stay when the file does not open";
}

TEST_F(MissionTest, NamesLeavingTheLevelsFolderAreRefused) {
  Write("Data/secret.mis", "10 1 1 1 A,100 0 C,100\n");
  LogRecorder log;
  // This name would resolve to Data/secret.mis, outside Data/Levels; it is refused, logged, and
  // nothing is read.
  data.LoadMissionSources("..\\secret.mis");
  EXPECT_TRUE(data.checkpoints.empty());
  EXPECT_TRUE(log.Contains("refused"));
}

// A mission file is judged on its real path, as a level is: a link in
// Data\Levels may lead to a file elsewhere in the game folder, not out of it.
// An archived file has no path and is read as ever.
TEST_F(MissionTest, AMissionFileIsJudgedOnItsRealPath) {
  const LinkedLevelFiles links(folder.Path(), ".mis", "10 1 1 1 A,100 0 C,100\n");
  ASSERT_TRUE(links.mounted);
  LogRecorder log;
  for (const LinkedLevelFiles::Case& c : links.cases) {
    // Three placeholder records make both outcomes visible: a refusal clears them to 0 and a read
    // leaves exactly the file's 1.
    data.checkpoints.assign(3, MissionCheckpoint{});
    data.LoadMissionSources(c.name + ".mis");
    EXPECT_EQ(data.checkpoints.size(), c.inside ? 1u : 0u) << c.name << (c.inside ? " is read" : " is refused");
    if (!c.inside) {
      EXPECT_TRUE(log.Contains("Mission file Data\\Levels\\" + c.name + ".mis leads outside the game folder"))
          << c.name << ": the log says why";
    }
  }
}

TEST_F(MissionTest, ShortLineTakesDefaults) {
  LogRecorder log;
  // A line of one number takes value1 = 7 and defaults for the rest; both empty lists log "MUST BE
  // 100%".
  Load("7\n");
  ASSERT_EQ(data.checkpoints.size(), 1u);
  EXPECT_FLOAT_EQ(data.checkpoints[0].value1, 7.0f);
  EXPECT_EQ(data.checkpoints[0].value2, 0);
  EXPECT_TRUE(data.checkpoints[0].enemies.empty());
  EXPECT_TRUE(data.checkpoints[0].bonuses.empty());
  EXPECT_EQ(log.WithPrefix("MUST BE 100%").size(), 2u) << "each empty list logs once";
}

TEST_F(MissionTest, WithoutLevelNoSources) {
  // With no point table the checkpoints are still read, but source lines only log "NO LEVEL".
  data.SetSourcePointTable(nullptr);
  LogRecorder log;
  Load("10 1 1 1 A,100 0 C,100\nsources\nnorth 1 1 0 A,100\n");
  EXPECT_EQ(data.checkpoints.size(), 1u) << "checkpoints need no level";
  EXPECT_TRUE(data.sources.empty());
  EXPECT_TRUE(log.Contains("NO LEVEL"));
}

TEST_F(MissionTest, KnownEnemyAsksTheAI) {
  // IsKnownEnemy asks the kind table; with none set it answers false for every name.
  EXPECT_TRUE(data.IsKnownEnemy("A"));
  EXPECT_FALSE(data.IsKnownEnemy("Z"));
  data.SetEnemyKindTable(nullptr);
  EXPECT_FALSE(data.IsKnownEnemy("A")) << "with no AI table no kind is known";
}

}  // namespace
