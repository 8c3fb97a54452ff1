// The high-score table: inserting, and the scrambled file read and written
// whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/File.h"
#include "Game/Data/ScoreTable.h"
#include "GameDataTestHelpers.h"

namespace {

// One insert case: a name shown as the test's name, the score to insert, and the place
// InsertScoreRow should return (-1 for none).
struct InsertCase {
  const char* name;
  int32_t score;
  int32_t place;
};
// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.name; }

class InsertCases : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertCases, FindsPlaceInDefaultTable) {
  const InsertCase& c = GetParam();
  std::vector<ScoreEntry> scores = DefaultScoreTable();
  EXPECT_EQ(InsertScoreRow(scores, c.score), c.place) << "score " << c.score;
}

// A tie goes below the row it equals. 3500 matches place 1 and so lands at 2, while 200 equals the
// last row and stays out.
INSTANTIATE_TEST_SUITE_P(Scores, InsertCases,
                         ::testing::Values(InsertCase{"EqualToLastStaysOut", 200, -1},
                                           InsertCase{"BelowLastStaysOut", -5, -1},
                                           InsertCase{"JustAboveLast", 201, 11},
                                           InsertCase{"EqualGoesBelow", 3500, 2},
                                           InsertCase{"Between", 3600, 1},
                                           InsertCase{"Top", 5000, 0}));

TEST(Scores, InsertShiftsRowsDownAndDropsLast) {
  std::vector<ScoreEntry> scores = DefaultScoreTable();
  ASSERT_EQ(InsertScoreRow(scores, 3600), 1);
  // InsertScoreRow only makes room. The found place still holds a copy of the row that was there
  // until SetScoreLine or another caller overwrites it.
  EXPECT_EQ(scores[1], (ScoreEntry{"PLAYER", 3500})) << "the place keeps its old row until the caller writes it";
  EXPECT_EQ(scores[2], (ScoreEntry{"PLAYER", 3500}));
  EXPECT_EQ(scores[11].score, 500) << "the row with 200 drops out";
  EXPECT_EQ(scores.size(), 12u);
}

TEST(Scores, InsertAtTopShiftsEveryRow) {
  std::vector<ScoreEntry> scores = DefaultScoreTable();
  const std::vector<ScoreEntry> before = scores;
  ASSERT_EQ(InsertScoreRow(scores, 5000), 0);
  // Every row moves down by one place; place 0 is left for the caller to fill.
  for (int place = 1; place < 12; ++place) {
    EXPECT_EQ(scores[place], before[place - 1]) << "place " << place;
  }
}

class ScoreFile : public GameDataTest {
 protected:
  // The scrambled file image of a table, as the game writes it.
  static std::vector<uint8_t> Image(const std::vector<ScoreEntry>& scores) {
    // Build the image in memory from the writer's buffer, then scramble it the way the saved file
    // is scrambled, so tests can plant it under Data.
    CPFileWriter writer("unused", false);
    WriteScoreTable(writer, scores);
    std::vector<uint8_t> bytes = writer.GetBuffer();
    Scramble(bytes.data(), bytes.size());
    return bytes;
  }

  // Twelve rows scoring 9000 down to 7900 in steps of 100. Row 5 has an empty name to cover a
  // zero-length name.
  static std::vector<ScoreEntry> SampleTable() {
    std::vector<ScoreEntry> scores;
    for (int i = 0; i < 12; ++i) {
      scores.push_back(ScoreEntry{"Driver " + std::to_string(i), 9000 - i * 100});
    }
    scores[5].name = "";
    return scores;
  }
};

TEST_F(ScoreFile, SavedTableReadsBack) {
  // The placeholder file creates the Data folder, which SaveScores needs; without it the write
  // fails, as the failed-write test shows.
  folder.WriteFile("Data/keep", "");
  data.scores = SampleTable();
  ASSERT_TRUE(data.SaveScores());
  CPGameData other;
  other.LoadAll();
  EXPECT_EQ(other.scores, SampleTable()) << "names and scores come back in the same places";
}

TEST_F(ScoreFile, FileIsScrambledLengthPrefixed) {
  folder.WriteFile("Data/keep", "");
  data.scores = SampleTable();
  ASSERT_TRUE(data.SaveScores());
  const std::string raw = folder.ReadFile("Data/scores.dat");
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  // Unscrambled, each row is a 4-byte little-endian name length, the name bytes, then a 4-byte
  // score. Row 0 is therefore length 8, "Driver 0" at bytes 4..11, and 9000 at 12..15. The twelve
  // rows sum to 96 + 90 = 186 bytes.
  Unscramble(bytes.data(), bytes.size());
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes[0], 8) << "the first row starts with its name's length, little-endian";
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 12), "Driver 0");
  EXPECT_EQ(bytes[12] | (bytes[13] << 8), 9000);
  size_t expected = 0;
  for (const ScoreEntry& row : SampleTable()) {
    expected += 8 + row.name.size();
  }
  EXPECT_EQ(bytes.size(), expected) << "no header, count or checksum";
}

TEST_F(ScoreFile, NameStopsAtZeroByte) {
  std::vector<ScoreEntry> scores = SampleTable();
  // The name's length prefix covers "junk" as well, but reading stops the name at the zero byte.
  // Row 1 still reads correctly, so the prefix, not the zero, decides where the next row begins.
  scores[0].name = std::string("Ann\0junk", 8);
  folder.WriteBytes("Data/scores.dat", Image(scores));
  data.LoadAll();
  EXPECT_EQ(data.scores[0].name, "Ann");
  EXPECT_EQ(data.scores[1], SampleTable()[1]);
}

// Damaged files are refused whole: the table keeps its default rows.
struct DamageCase {
  const char* name;
  size_t cut;                  // bytes taken off the end of a good image
  std::vector<uint8_t> extra;  // bytes added after it
  int lengthRow;               // row whose name length gets a new top byte, -1 for none
  uint8_t lengthTopByte;
};
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class ScoreDamage : public ScoreFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ScoreDamage, RejectedWhole) {
  const DamageCase& c = GetParam();
  CPFileWriter writer("unused", false);
  WriteScoreTable(writer, SampleTable());
  std::vector<uint8_t> bytes = writer.GetBuffer();
  // Walk past the earlier rows (8 bytes plus the name each) to reach the chosen row's length. Byte
  // 3 of it is the top byte of the little-endian value: 0x7F makes it huge and 0xFF makes it
  // negative as a signed 32-bit value.
  if (c.lengthRow >= 0) {
    size_t offset = 0;
    for (int row = 0; row < c.lengthRow; ++row) {
      offset += 8 + SampleTable()[row].name.size();
    }
    bytes[offset + 3] = c.lengthTopByte;
  }
  // A cut at least as long as the image leaves an empty file; EmptyFile cuts 100000.
  bytes.resize(c.cut < bytes.size() ? bytes.size() - c.cut : 0);
  bytes.insert(bytes.end(), c.extra.begin(), c.extra.end());
  // Scramble after damaging, so the reader meets the damage only once it has unscrambled the file.
  Scramble(bytes.data(), bytes.size());
  folder.WriteBytes("Data/scores.dat", bytes);
  LogRecorder log;
  data.LoadAll();
  // A refused file leaves the default rows, is logged, marks the table as new, and is moved byte
  // for byte to scores.dat.damaged, so scores.dat is gone.
  EXPECT_EQ(data.scores, DefaultScoreTable()) << "a damaged file must leave the table as it was";
  EXPECT_TRUE(log.Contains("Damaged score table")) << "a refused file is logged";
  EXPECT_TRUE(data.IsScoreTableNew());
  const std::string raw = folder.ReadFile("Data/scores.dat.damaged");
  EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), bytes) << "the damaged file is kept aside as it was";
  EXPECT_FALSE(folder.Exists("Data/scores.dat"));
}

// The last row, "Driver 11", takes 17 bytes. Cutting 2 lands in its score, cutting 12 leaves its
// length and one name byte, and cutting 17 removes the row whole. LargerThanAnyTable appends
// kLargestScoreFile bytes.
INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreDamage,
    ::testing::Values(DamageCase{"CutInLastScore", 2, {}, -1, 0}, DamageCase{"CutInLastName", 12, {}, -1, 0},
                      DamageCase{"ElevenRows", 8 + 9, {}, -1, 0}, DamageCase{"EmptyFile", 100000, {}, -1, 0},
                      DamageCase{"TrailingBytes", 0, {1, 2, 3}, -1, 0},
                      DamageCase{"HugeNameLength", 0, {}, 3, 0x7F},
                      DamageCase{"NegativeNameLength", 0, {}, 0, 0xFF},
                      DamageCase{"LargerThanAnyTable", 0, std::vector<uint8_t>(kLargestScoreFile, 7), -1, 0}));

TEST_F(ScoreFile, AGoodOrMissingTableIsNotNew) {
  // The table is not new before any load, and a missing file leaves the default rows as the real
  // table.
  EXPECT_FALSE(data.IsScoreTableNew()) << "before the file is read";
  data.LoadAll();
  EXPECT_FALSE(data.IsScoreTableNew()) << "no file yet: the default rows are the table";
  folder.WriteBytes("Data/scores.dat", Image(SampleTable()));
  CPGameData other;
  other.LoadAll();
  EXPECT_FALSE(other.IsScoreTableNew());
  EXPECT_FALSE(folder.Exists("Data/scores.dat.damaged"));
}

// A damaged table is the player's: each one is kept under a name of its own,
// and one that cannot be moved aside is never written over.
TEST_F(ScoreFile, DamagedTablesAreKeptAsideAndNeverWrittenOver) {
  const std::string damaged = "\x05not a table";
  folder.WriteFile("Data/scores.dat", damaged);
  data.LoadAll();
  ASSERT_TRUE(data.IsScoreTableNew());
  data.scores[0] = ScoreEntry{"Ann", 9999};
  // Once the damaged file has been moved aside, the new table is written in its place.
  ASSERT_TRUE(data.SaveScores()) << "the new table is written where the old one was";
  EXPECT_EQ(folder.ReadFile("Data/scores.dat.damaged"), damaged);

  // Damaged again in a later run: the first kept file stays as it is.
  folder.WriteFile("Data/scores.dat", "second");
  CPGameData second;
  second.LoadAll();
  EXPECT_EQ(folder.ReadFile("Data/scores.dat.damaged"), damaged);
  // With .damaged taken, the next damaged file is kept as .damaged2.
  EXPECT_EQ(folder.ReadFile("Data/scores.dat.damaged2"), "second");

  // Every name aside taken: the damaged file stays and the table is not saved over it.
  for (int number = 3; number <= 99; ++number) {
    // Together with .damaged and .damaged2, names 3 through 99 leave the third damaged file no
    // free name.
    folder.WriteFile("Data/scores.dat.damaged" + std::to_string(number), "");
  }
  folder.WriteFile("Data/scores.dat", "third");
  LogRecorder log;
  CPGameData third;
  third.LoadAll();
  EXPECT_TRUE(third.IsScoreTableNew());
  // A damaged file that is still in place is never saved over: SaveScores answers false and the
  // log says why.
  EXPECT_FALSE(third.SaveScores());
  EXPECT_EQ(folder.ReadFile("Data/scores.dat"), "third") << "held where it is, never written over";
  EXPECT_TRUE(log.Contains("cannot be moved aside"));
}

TEST_F(ScoreFile, FailedWriteKeepsTableAndReportsFailure) {
  // No "Data" folder at all: the file cannot be written.
  data.scores = SampleTable();
  // This test never creates the Data folder, so the save has nowhere to go.
  EXPECT_FALSE(data.SaveScores());
  EXPECT_EQ(data.scores, SampleTable()) << "a failed write leaves the table in memory";
  EXPECT_FALSE(folder.Exists("Data/scores.dat"));
}

TEST_F(ScoreFile, WriteFailingMidwayKeepsOldFile) {
  folder.WriteFile("Data/keep", "");
  data.scores = SampleTable();
  ASSERT_TRUE(data.SaveScores());
  const std::string before = folder.ReadFile("Data/scores.dat");

  data.scores[0] = ScoreEntry{"Newcomer", 99999};
  {
    // The size cap cuts the write after 16 bytes. It lasts only for this block.
    FileSizeLimit limit(16);
    EXPECT_FALSE(data.SaveScores()) << "a write cut short reports failure";
  }
  EXPECT_EQ(folder.ReadFile("Data/scores.dat"), before) << "the old file survives a write cut short";
  EXPECT_EQ(data.scores[0].name, "Newcomer") << "the table in memory is not touched";
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path() / "Data")) {
    ++files;
  }
  // Only the placeholder and the old scores.dat remain in Data.
  EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

}  // namespace
