// The game's flow script (main.lua, as shipped) on the way through a
// mission, with the level's functions standing in: what it does when a
// mission's end reaches it in the same frame as the player's Esc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Core/Archive.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Game/Data/PGameData.h"
#include "Game/Data/ScoreTable.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "SourceTree.h"
#include "TestSupport.h"
#include "../Script/ScriptTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// No level is made: the car is there (but in BROKEN_LEVEL), every checkpoint has a minute,
// and the clock and the saves are the script's own.
const char* const kLevelStandIns = R"lua(
local stopped = false
local level = nil
InitLevel = function(name) level = name end
DeleteLevel = function() end
StartLevel = function() end
StopLevel = function() end
LoadMissionInfo = function() end
GetCheckPointsCount = function() return CHECKPOINTS or 4 end
SetLevelTime = function() end
-- A level named by BROKEN_LEVEL cannot be read: it has no car.
GetPlayerPosition = function()
  if level ~= nil and level == BROKEN_LEVEL then
    return nil
  end
  return 0, 0
end
GetCheckPointInfo = function() return 1, 1, 0, 60 end
StopGlobalTimer = function() stopped = true end
StartGlobalTimer = function() stopped = false end
IsTimerStopped = function() return stopped end
ClearGlobalTimer = function() end
local saves = 0
SaveGame = function(file)
  saves = saves + 1
  local works = SAVES_THAT_WORK == nil or saves <= SAVES_THAT_WORK
  print("stand-in: " .. tostring(file) .. (works and " saved" or " not saved") .. " in mission " ..
        tostring(GetCurrentMission()))
  return works
end
GetSaves = function() return 0, {} end
ActivateObject = function() return true end
local send = SendCommandByName
SendCommandByName = function(name, command, params)
  print("sent " .. name .. " " .. command .. " " .. tostring(params))
  send(name, command, params)
end
)lua";

using Frame = std::vector<std::pair<std::string, std::string>>;

// Into mission 1 on normal.
std::vector<Frame> ToMissionOne() {
  return {{{"menu_ready", "0"}}, {{"menu_choice", "new"}}, {{"newgame_closed", "normal"}}, {{"shop_closed", "start"}}};
}

class MainScriptTest : public ::testing::Test {
 protected:
  MainScriptTest() {
    UnmountArchives();
    difficulty = 0;
    const fs::path data = SourceTree() / "content" / "data";
    for (const char* file : {"w_info.dat", "m_info.dat", "sw_info.dat", "b_info.dat", "e_info.dat", "a_info.dat",
                             "d_info.dat", "shop.dat", "strings.txt", "player.dat", "coeff.dat"}) {
      folder.WriteFile(std::string("Data/") + file, ReadWholeFile(data / file));
    }
    WriteMain("");
    folder.WriteFile("Data/Scripts/list.dat", "main t_system main\n");
    gameData.LoadAll();
    gameData.LoadPlayerCar();
  }
  ~MainScriptTest() override { difficulty = 0; }

  // main.lua as shipped over the stand-ins, with `setup` run before it.
  void WriteMain(const std::string& setup) {
    folder.WriteFile("Data/Scripts/main.lua", setup + "\n" + kLevelStandIns +
                                                  ReadWholeFile(SourceTree() / "content" / "data" / "Scripts" / "main.lua"));
  }

  // Sends each frame's commands to main before it runs, from the second frame on.
  void Play(const std::vector<std::vector<std::pair<std::string, std::string>>>& frames) {
    CPKernel kernel;
    CPScriptManager scripts;
    ASSERT_TRUE(scripts.LoadScriptList());
    CPRef<CPLuaScript> main = scripts.GetScript("main");
    main->SetPriority(20);
    kernel.AddTask(main);
    const int last = static_cast<int>(frames.size()) + 3;
    CPRef<FrameTask> driver(new FrameTask([&](int frame) {
      const int index = frame - 2;
      if (index >= 0 && index < static_cast<int>(frames.size())) {
        for (const auto& [command, params] : frames[static_cast<size_t>(index)]) {
          scripts.SendCommandByName("main", command, params);
        }
      } else if (frame == last) {
        kernel.KillAllTasks();
      }
    }));
    driver->SetPriority(12);
    kernel.AddTask(driver);
    kernel.Execute();
    IPMMObject::CollectGarbage();
    EXPECT_FALSE(log.Contains("[string \"")) << "main ran without an error";
  }

  // A fresh log, into mission 1, then these frames.
  void PlayFromMissionOne(const std::vector<Frame>& then) {
    log.Clear();
    std::vector<Frame> frames = ToMissionOne();
    frames.insert(frames.end(), then.begin(), then.end());
    Play(frames);
  }

  // How many lines of the log hold the text.
  int Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : log.Lines()) {
      count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
  }
  // The place of the last line that holds the text, or -1.
  int LastLine(const std::string& text) const {
    int last = -1;
    for (size_t i = 0; i < log.Lines().size(); ++i) {
      if (log.Lines()[i].find(text) != std::string::npos) {
        last = static_cast<int>(i);
      }
    }
    return last;
  }

  ScratchFolder folder;
  LogRecorder log;
  CPGameData gameData;
};

TEST_F(MainScriptTest, AMissionsEndInTheFrameOfAnEscStillEndsTheMission) {
  struct Case {
    const char* event;
    const char* result;
  };
  const Case cases[] = {
      {"level_failed", "main: the result: time,1,"},
      {"mission_failed", "main: the result: armour,1,"},
      {"mission_complete", "main: the result: won,1,"},
  };
  for (const Case& c : cases) {
    PlayFromMissionOne({{{"quit", ""}, {c.event, ""}}, {{"pause_closed", "resume"}}});
    ASSERT_TRUE(log.Contains("main: level1 begins")) << c.event << ": the mission was under way";
    EXPECT_TRUE(log.Contains("main: paused")) << c.event << ": Esc paused the mission";
    EXPECT_TRUE(log.Contains(c.result)) << c.event << ": the mission ended with its result all the same";
    EXPECT_FALSE(log.Contains("main: resumed")) << c.event << ": nothing was left to resume";
  }
}

// A screen answers again before main has hidden it (a click and a key in one
// frame): the second answer is passed over.
TEST_F(MainScriptTest, AScreensSecondAnswerInOneFrameIsPassedOver) {
  {
    SCOPED_TRACE("Next and Esc on a won mission's result");
    PlayFromMissionOne({{{"mission_complete", ""}}, {{"result_closed", "next"}, {"result_closed", "quit"}}});
    EXPECT_EQ(Count("main: the shop of mission 2 opens"), 1);
    EXPECT_EQ(Count("mission 3"), 0) << "mission 2 is not passed over";
    EXPECT_LT(LastLine("sent mainmenu show"), LastLine("main: the shop of mission 2 opens"))
        << "no menu over the shop";
  }
  {
    SCOPED_TRACE("Try again and Esc on a lost mission's result");
    PlayFromMissionOne({{{"level_failed", ""}}, {{"result_closed", "retry"}, {"result_closed", "quit"}}});
    EXPECT_EQ(Count("main: level1 begins"), 2) << "the mission and its retry";
    EXPECT_LT(LastLine("sent mainmenu show"), LastLine("main: level1 begins")) << "no menu over the retry";
  }
  {
    SCOPED_TRACE("Start and Esc in the shop");
    log.Clear();
    std::vector<Frame> frames = ToMissionOne();
    frames.back().push_back({"shop_closed", "menu"});
    Play(frames);
    EXPECT_EQ(Count("main: level1 begins"), 1);
    EXPECT_LT(LastLine("sent mainmenu show"), LastLine("main: level1 begins")) << "no menu over the mission";
  }
  {
    SCOPED_TRACE("Continue and Enter on the end");
    std::vector<Frame> then;
    for (int mission = 1; mission <= 3; ++mission) {
      if (mission > 1) {
        then.push_back({{"shop_closed", "start"}});
      }
      then.push_back({{"mission_complete", ""}});
      then.push_back({{"result_closed", "next"}});
    }
    then.push_back({{"end_closed", ""}, {"end_closed", ""}});
    PlayFromMissionOne(then);
    ASSERT_EQ(Count("main: the last mission is done"), 1);
    EXPECT_EQ(Count("main: the scores screen opens"), 1) << "the final score is entered once";
  }
}

// A won mission whose autosave cannot be written is only in hand: however
// the result is left, the shop opens and tells the player, who can save it
// there, instead of a menu whose Continue would load the older game.
TEST_F(MainScriptTest, AWonMissionWhoseAutosaveFailsOpensTheShopWithANote) {
  for (const char* choice : {"next", "quit"}) {
    SCOPED_TRACE(choice);
    WriteMain("SAVES_THAT_WORK = 1");
    PlayFromMissionOne({{{"mission_complete", ""}}, {{"result_closed", choice}}});
    ASSERT_EQ(Count("main: the autosave could not be written for the shop of mission 2"), 1);
    EXPECT_EQ(Count("main: the shop of mission 2 opens"), 1);
    EXPECT_GE(LastLine("sent shop show autosave_failed_won"), 0);
    EXPECT_LT(LastLine("sent mainmenu show"), LastLine("main: the shop of mission 2 opens"));
  }
  {
    SCOPED_TRACE("the autosave written: quit goes to the menu, and the shop says nothing");
    WriteMain("");
    PlayFromMissionOne({{{"mission_complete", ""}}, {{"result_closed", "quit"}}});
    EXPECT_GT(LastLine("sent mainmenu show"), LastLine("main: the autosave is written for the shop of mission 2"));
    EXPECT_EQ(Count("autosave_failed_won"), 0);
  }
}

// A mission file that names no gate (missing, empty, damaged) would be won at
// the first gate passed: the mission does not begin, and the menu comes back.
TEST_F(MainScriptTest, AMissionWithoutCheckpointsDoesNotBegin) {
  WriteMain("CHECKPOINTS = 0");
  PlayFromMissionOne({{{"mission_complete", ""}}});
  EXPECT_EQ(Count("could not begin: level1.mis names no checkpoint"), 1);
  EXPECT_EQ(Count("main: level1 begins"), 0);
  EXPECT_EQ(Count("main: mission 1 complete"), 0) << "nothing to win";
  EXPECT_GT(LastLine("sent mainmenu show"), LastLine("could not begin"));
}

// A won mission counts the moment it is won: a game closed over its result
// (the window's close, the end of the run) comes back to the next mission's
// shop, not to the mission already won.
TEST_F(MainScriptTest, AWonMissionIsAutosavedBeforeItsResultIsLeft) {
  PlayFromMissionOne({{{"mission_complete", ""}}, {{"release_all", ""}}});
  ASSERT_GE(LastLine("main: the result: won,1,"), 0) << "the result shows mission 1";
  EXPECT_GT(LastLine("stand-in: save13.sav saved in mission 2"), LastLine("main: the result: won,1,"));
  EXPECT_EQ(Count("main: the autosave is written for the shop of mission 2"), 1);
  EXPECT_EQ(gameData.mission, 2);

  PlayFromMissionOne({{{"mission_complete", ""}}, {{"result_closed", "next"}}});
  EXPECT_EQ(Count("stand-in: save13.sav saved in mission 2"), 1) << "written once, not again as the result goes";
  EXPECT_EQ(Count("main: the shop of mission 2 opens"), 1);
}

// The campaign won, the game closes over the last result or the end screen,
// before the scores screen that enters the final score: the score is kept
// under no name, once. Once the scores screen is opened, entering it is
// that screen's (not run here): main adds nothing as the game closes.
TEST_F(MainScriptTest, TheFinalScoreIsKeptHoweverTheGameEnds) {
  struct Case {
    const char* name;
    std::vector<Frame> end;
    int rowsByMain;
  };
  const Case cases[] = {
      {"closed over the last result", {{{"release_all", ""}}}, 1},
      {"closed over the end screen", {{{"result_closed", "next"}}, {{"release_all", ""}}}, 1},
      {"closed over the scores screen", {{{"result_closed", "next"}}, {{"end_closed", ""}}, {{"release_all", ""}}}, 0},
  };
  int score = 2710;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A score of its own for each case: the table keeps the earlier ones.
    ++score;
    WriteMain("GetScore = function() return " + std::to_string(score) + " end");
    std::vector<Frame> then;
    for (int mission = 1; mission <= 3; ++mission) {
      if (mission > 1) {
        then.push_back({{"shop_closed", "start"}});
      }
      then.push_back({{"mission_complete", ""}});
      if (mission < 3) {
        then.push_back({{"result_closed", "next"}});
      }
    }
    then.insert(then.end(), c.end.begin(), c.end.end());
    PlayFromMissionOne(then);
    ASSERT_EQ(Count("main: mission 3 complete"), 1);
    int rows = 0;
    for (int place = 0; place < 12; ++place) {
      const ScoreEntry* entry = gameData.GetScoreEntry(place);
      rows += entry != nullptr && entry->score == score ? 1 : 0;
    }
    EXPECT_EQ(rows, c.rowsByMain);
  }
}

// A range whose level cannot be read leaves nothing on the range: the
// missions played after it still end, and Esc in them pauses.
TEST_F(MainScriptTest, ARangeThatCannotBeginLeavesTheMissionsToEnd) {
  const std::pair<const char*, const char*> ends[] = {{"level_failed", "main: the result: time,1,"},
                                                      {"mission_failed", "main: the result: armour,1,"},
                                                      {"mission_complete", "main: the result: won,1,"},
                                                      {"quit", "main: paused"}};
  for (const auto& [command, expected] : ends) {
    SCOPED_TRACE(command);
    WriteMain("BROKEN_LEVEL = \"range\"");
    log.Clear();
    Play({{{"menu_ready", "0"}}, {{"menu_choice", "range"}}, {{"menu_choice", "new"}}, {{"newgame_closed", "normal"}},
          {{"shop_closed", "start"}}, {{command, ""}}});
    ASSERT_EQ(Count("main: range could not begin"), 1);
    ASSERT_EQ(Count("main: level1 begins"), 1);
    EXPECT_EQ(Count(expected), 1);
  }
}

}  // namespace
