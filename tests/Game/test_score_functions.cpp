// The score functions as scripts call them: places in the table, the two-call
// entry of a new high score, and places outside the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Core/File.h"
#include "Game/Data/ScoreTable.h"
#include "GameScriptTestHelpers.h"

namespace {

class ScoreFunctionsTest : public GameScriptTest {
 protected:
  ScoreFunctionsTest() { LoadSmallGame(); }
};

TEST_F(ScoreFunctionsTest, AddScoreAndIsInTableAgainstTheDefaultTable) {
  const ScriptCall cases[] = {
      {"AddScore(200)", "-1"},   {"AddScore(201)", "11"},    {"AddScore(3600)", "1"},
      {"AddScore(5000)", "0"},   {"AddScore(\"4001\")", "0"}, {"AddScore(nil)", "-1"},
      {"AddScore(200.9)", "-1"}, {"IsInTable(200)", "false"}, {"IsInTable(201)", "true"},
      {"IsInTable({})", "false"},
  };
  for (const ScriptCall& c : cases) {
    // Reset the table for every case: AddScore shifts rows down and drops the last one, so a case
    // that enters a score would change the places the next case expects.
    data.scores = DefaultScoreTable();
    EXPECT_EQ(CallInScript(c.call), c.shows) << c.call;
  }
  data.scores = DefaultScoreTable();
  CallInScript("AddScore(3600)");
  // Entering at place 1 moves each lower row down by one, so the old place-10 row (500) becomes
  // place 11 and the 200 row falls off the end.
  EXPECT_EQ(data.scores[11].score, 500) << "the row with 200 dropped out";
}

TEST_F(ScoreFunctionsTest, GetScoreLineReadsAPlaceAndNothingOutsideTheTable) {
  // GetScoreLine answers with the name, the score and whether the table was begun anew. A string
  // index is read as its number, 2.9 reads place 2 (3000), and nil reads place 0. Indexes outside
  // 0..11, including a huge 1e12, return nothing at all.
  ExpectCalls({
      {"GetScoreLine(0)", "'PLAYER' 4000 false"},
      {"GetScoreLine(11)", "'PLAYER' 200 false"},
      {"GetScoreLine(\"3\")", "'PLAYER' 2500 false"},
      {"GetScoreLine(2.9)", "'PLAYER' 3000 false"},
      {"GetScoreLine(nil)", "'PLAYER' 4000 false"},
      {"GetScoreLine(-1)", ""},
      {"GetScoreLine(12)", ""},
      {"GetScoreLine(1e12)", ""},
  });
}

TEST_F(ScoreFunctionsTest, ANewHighScoreEntersInTwoCallsAndIsSaved) {
  // The script makes the two calls in order. AddScore(3600) returns place 1 because it lies
  // between 4000 at place 0 and 3500 at place 1, and shifts the rows down. SetScoreLine then fills
  // that place and saves.
  EXPECT_EQ(CallInScript("place", "place = AddScore(3600) SetScoreLine(\"Ann\", 3600, place)"), "1");
  EXPECT_EQ(CallInScript("GetScoreLine(1)"), "'Ann' 3600 false");
  EXPECT_EQ(CallInScript("GetScoreLine(2)"), "'PLAYER' 3500 false");

  // Read the saved file with the game's own file class and parser, and compare it whole with the
  // table in memory.
  CPFile file("Data\\scores.dat", true);
  ASSERT_EQ(file.Load(), S_OK);
  std::vector<ScoreEntry> reloaded;
  ASSERT_TRUE(ParseScoreTable(file.GetData(), file.GetSize(), reloaded));
  EXPECT_EQ(reloaded, data.scores) << "the table was written and reads back the same";
}

TEST_F(ScoreFunctionsTest, SetScoreLineNamesNonameWithTheGamesTextAndIgnoresOtherPlaces) {
  // The exact word "noname" is replaced by the game's text, which the small game gives as
  // "Driver". A valid place also writes the file.
  CallInScript("SetScoreLine(\"noname\", 500, 3)");
  EXPECT_EQ(data.scores[3], (ScoreEntry{"Driver", 500}));
  EXPECT_TRUE(folder.Exists("Data/scores.dat"));

  // Remove the saved file so that a later absence proves the out-of-range calls wrote nothing.
  std::filesystem::remove(folder.Path() / "Data" / "scores.dat");
  const auto before = data.scores;
  // Places below 0, above 11, and the lowest 32-bit integer are all refused with false, and the
  // table is left untouched.
  for (const char* call : {"SetScoreLine(\"x\", 9999, -1)", "SetScoreLine(\"x\", 9999, 12)",
                           "SetScoreLine(\"x\", 9999, -2147483648)"}) {
    EXPECT_EQ(CallInScript(call), "false") << call << ": nothing is written";
  }
  EXPECT_EQ(data.scores, before);
  EXPECT_FALSE(folder.Exists("Data/scores.dat")) << "nothing is written for a place outside the table";

  CallInScript("SetScoreLine(\"NoName\", 10, 11)");
  EXPECT_EQ(data.scores[11].name, "NoName") << "only the exact word stands for the game's text";
  // A 100000-character name is cut to kLongestScoreName characters.
  CallInScript("SetScoreLine(string.rep('n', 100000), 10, 10)");
  EXPECT_EQ(data.scores[10].name, std::string(kLongestScoreName, 'n')) << "a longer name than a row keeps is cut";
}

// A new best score that cannot be written is not lost without a word: the
// script hears it (the score screen tells the player), and the log says why.
TEST_F(ScoreFunctionsTest, SetScoreLineAnswersWhetherTheTableWasWritten) {
  namespace fs = std::filesystem;
  // Each case prepares the Data folder, may cap the size of files written during the one call, and
  // gives the expected answer together with the text the log must hold.
  const struct {
    const char* what;
    void (*prepare)(const fs::path& data);
    rlim_t sizeLimit;  // 0 for none
    bool written;
    const char* why;  // in the log when not written
  } cases[] = {
      {"a table that can be written", [](const fs::path&) {}, 0, true, ""},
      {"a read-only table",
       [](const fs::path& data) {
         // Create the old file first, then make it owner-read-only so the save cannot open it for
         // writing.
         std::ofstream(data / "scores.dat") << "old";
         fs::permissions(data / "scores.dat", fs::perms::owner_read);
       },
       0, false, "the file is read-only"},
      {"a folder in the table's place", [](const fs::path& data) { fs::create_directories(data / "scores.dat" / "x"); },
       0, false, "Is a directory"},
      {"a full disk", [](const fs::path&) {}, 16, false, "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all clears whatever the previous case left in the table's place, whether a file or a
    // folder tree.
    fs::remove_all(folder.Path() / "Data" / "scores.dat");
    c.prepare(folder.Path() / "Data");
    data.scores = DefaultScoreTable();
    log.Clear();
    // The size cap lives only for the SetScoreLine call. Resetting it afterwards keeps the checks
    // and the next case free of it.
    std::optional<FileSizeLimit> limit;
    if (c.sizeLimit != 0) {
      limit.emplace(c.sizeLimit);
    }
    EXPECT_EQ(CallInScript("SetScoreLine(\"Ann\", 3600, 1)"), c.written ? "true" : "false");
    limit.reset();
    // The row in memory is set even when the file could not be written.
    EXPECT_EQ(data.scores[1], (ScoreEntry{"Ann", 3600})) << "the row is set all the same";
    if (!c.written) {
      EXPECT_TRUE(log.Contains("File - Data\\scores.dat not written: ")) << "the log names the file";
      EXPECT_TRUE(log.Contains(c.why)) << "and says why";
    }
    std::error_code ignored;
    // Give the owner full rights back so the next case can remove the file; the error_code absorbs
    // the failure when nothing is there.
    fs::permissions(folder.Path() / "Data" / "scores.dat", fs::perms::owner_all, ignored);
  }
}

TEST_F(ScoreFunctionsTest, ATableBegunAnewSaysSoOnEveryLine) {
  // Content that does not parse makes LoadAll begin the table anew, and the third result of every
  // line reports it as true.
  Write("Data/scores.dat", "damaged");
  data.LoadAll();
  EXPECT_EQ(CallInScript("GetScoreLine(0)"), "'PLAYER' 4000 true") << "the third result tells the score screen";
  EXPECT_EQ(CallInScript("GetScoreLine(11)"), "'PLAYER' 200 true");
}

TEST_F(ScoreFunctionsTest, GetScoreGivesTheScoreOfTheGameInProgress) {
  // GetScore returns the running score as it stands, negative values included.
  data.score = 4321;
  EXPECT_EQ(CallInScript("GetScore()"), "4321");
  data.score = -7;
  EXPECT_EQ(CallInScript("GetScore()"), "-7");
}

}  // namespace
