// Loading the script list from a game folder, and the demo's own scripts
// running in the kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "SourceTree.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/SaveGameFile.h"
#include "Game/World/LevelFile.h"
#include "Script/ScriptManager.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"
#include "SourceTree.h"

namespace {

const char* const kIdle = "while true do Update() end";

class ScriptListTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }

  void WriteScript(const std::string& name, const std::string& text = kIdle) {
    folder.WriteFile("Data/Scripts/" + name + ".lua", text);
  }

  ScratchFolder folder;
  LogRecorder log;
};

// The list is read from Data/Scripts/list.dat. Each line holds a name, a kind word and any number
// of categories. This list starts with a // line and ends its lines in CRLF, and it still loads.
// The line for odd names no category at all.
TEST_F(ScriptListTest, FilesEveryScriptUnderItsNameKindAndCategories) {
  folder.WriteFile("Data/Scripts/list.dat",
                   "// name kind categories\r\n"
                   "MAIN t_system Main\r\n"
                   "gamemenu t_interface interface \"Action_Listener\"\r\n"
                   "level1 t_level level\r\n"
                   "odd t_other\r\n");
  // Only lower-case files are written while the list says MAIN, so main.lua is only found under
  // the lower-cased name.
  WriteScript("main");
  WriteScript("gamemenu");
  WriteScript("level1");
  WriteScript("odd");
  CPScriptManager manager;
  ASSERT_TRUE(manager.LoadScriptList());

  // GetScript returns a CPRef that tests as false when nothing is filed under the name.
  CPRef<CPLuaScript> main = manager.GetScript("main");
  ASSERT_TRUE(main) << "names are lower-cased";
  EXPECT_EQ(main->GetKind(), TASK_KIND_SYSTEM);
  EXPECT_EQ(main->GetName(), "main");
  // Lookups take only the stored lower-case name; the spelling used in the list finds nothing.
  EXPECT_FALSE(manager.GetScript("MAIN"));
  EXPECT_EQ(manager.GetScript("gamemenu")->GetKind(), TASK_KIND_INTERFACE);
  EXPECT_EQ(manager.GetScript("level1")->GetKind(), TASK_KIND_LEVEL);
  EXPECT_EQ(manager.GetScript("odd")->GetKind(), TASK_KIND_SYSTEM) << "an unknown kind word gives a system script";
  ASSERT_EQ(manager.GetCategory("main").size(), 1u) << "categories are lower-cased";
  ASSERT_EQ(manager.GetCategory("action_listener").size(), 1u) << "a quoted category loses its quotes";
  // The category holds the very object that GetScript returns, so the raw pointers compare equal.
  EXPECT_EQ(manager.GetCategory("action_listener")[0].Get(), manager.GetScript("gamemenu").Get());
  EXPECT_FALSE(main->IsStarted()) << "loading compiles; nothing runs until the script is added to the kernel";
}

// No list.dat is written here, so LoadScriptList has nothing to read and returns false.
TEST_F(ScriptListTest, MissingListLoadsNothing) {
  CPScriptManager manager;
  EXPECT_FALSE(manager.LoadScriptList());
  EXPECT_FALSE(manager.GetScript("main"));
}

TEST_F(ScriptListTest, MissingScriptFileEndsTheList) {
  folder.WriteFile("Data/Scripts/list.dat", "first t_system\nmissing t_system\nlast t_system\n");
  WriteScript("first");
  WriteScript("last");
  CPScriptManager manager;
  // The second line has no file behind it, so the load returns false at that line, after first was
  // filed.
  EXPECT_FALSE(manager.LoadScriptList());
  EXPECT_TRUE(manager.GetScript("first")) << "scripts of earlier lines stay filed";
  EXPECT_FALSE(manager.GetScript("missing"));
  EXPECT_FALSE(manager.GetScript("last")) << "later lines are not loaded";
}

// Every script is a state of its own: a list may load only so many, and
// stops where it names more.
TEST_F(ScriptListTest, AListLoadsAtMostItsNumberOfScripts) {
  // The list names MOST_SCRIPTS + 5 scripts, s1 upwards, each in category "all" and each with its
  // file, so only the count can stop the load.
  std::string list;
  for (int i = 1; i <= CPScriptManager::MOST_SCRIPTS + 5; ++i) {
    const std::string name = "s" + std::to_string(i);
    list += name + " t_system all\n";
    WriteScript(name);
  }
  folder.WriteFile("Data/Scripts/list.dat", list);
  CPScriptManager manager;
  EXPECT_FALSE(manager.LoadScriptList());
  // Exactly MOST_SCRIPTS are filed: s<MOST_SCRIPTS> is there and s<MOST_SCRIPTS + 1> is not, so
  // the limit counts the last allowed script in.
  EXPECT_EQ(manager.GetCategory("all").size(), static_cast<size_t>(CPScriptManager::MOST_SCRIPTS));
  EXPECT_TRUE(manager.GetScript("s" + std::to_string(CPScriptManager::MOST_SCRIPTS)));
  EXPECT_FALSE(manager.GetScript("s" + std::to_string(CPScriptManager::MOST_SCRIPTS + 1)));
  EXPECT_TRUE(log.Contains("names more than " + std::to_string(CPScriptManager::MOST_SCRIPTS) + " scripts"));
}

TEST_F(ScriptListTest, ScriptThatFailsToCompileIsFiledAndEndsAtItsFirstStep) {
  folder.WriteFile("Data/Scripts/list.dat", "broken t_system\nfine t_system\n");
  // The loop lacks its end, so the text cannot compile.
  WriteScript("broken", "while true do");
  WriteScript("fine");
  CPScriptManager manager;
  // Unlike a missing file, a compile failure does not end the list or make the load fail.
  EXPECT_TRUE(manager.LoadScriptList());
  CPRef<CPLuaScript> broken = manager.GetScript("broken");
  ASSERT_TRUE(broken);
  EXPECT_TRUE(manager.GetScript("fine"));
  // Start and one Update run the script's first step; for a script that did not compile, that step
  // leaves it ready to be killed.
  broken->Start();
  broken->Update();
  EXPECT_TRUE(broken->CanKill());
}

TEST_F(ScriptListTest, NamesThatLeaveTheScriptsFolderAreRefused) {
  // The list holds a name that climbs out with backslashes, an absolute path and a drive-prefixed
  // name, then one plain name.
  folder.WriteFile("Data/Scripts/list.dat", "..\\..\\evil t_system\n/tmp/evil t_system\nc:evil t_system\nfine t_system\n");
  // A real evil.lua at the folder root means any name let out of Data/Scripts could find a file to
  // load.
  folder.WriteFile("evil.lua", kIdle);
  WriteScript("fine");
  CPScriptManager manager;
  EXPECT_TRUE(manager.LoadScriptList()) << "a refused line is skipped, the list goes on";
  EXPECT_FALSE(manager.GetScript("..\\..\\evil"));
  EXPECT_FALSE(manager.GetScript("/tmp/evil"));
  EXPECT_FALSE(manager.GetScript("c:evil"));
  EXPECT_TRUE(manager.GetScript("fine"));
  EXPECT_TRUE(log.Contains("refused"));
}

// The demo game's own scripts, from the content folder of the source tree.
std::filesystem::path DemoScripts() {
  // SourceTree() is the root of the source tree; the demo's scripts sit under
  // content/data/Scripts.
  return SourceTree() / "content" / "data" / "Scripts";
}

// Each test gets the demo's real list.dat and scripts, copied into its scratch Data/Scripts, so
// LoadScriptList reads the demo's own list while the source tree is only read.
class DemoScriptsTest : public ScriptListTest {
 protected:
  DemoScriptsTest() {
    // The copying is done in the constructor, once the base fixture's scratch folder already
    // exists. Only the top level of the demo folder is walked.
    for (const auto& entry : std::filesystem::directory_iterator(DemoScripts())) {
      // The files are read in binary mode, so their bytes, line ends included, are copied as they
      // are.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      folder.WriteFile("Data/Scripts/" + entry.path().filename().string(), text.str());
    }
  }

  // Mission 1's level, bare: its ground and the car's start, so that the
  // mission begins and its result can be reached.
  void WriteMissionOneLevel() {
    // The level is only read once a mission begins after Start in the shop, so writing it after
    // LoadScriptList is soon enough.
    LevelFileData level;
    level.halfX = 50.0f;
    level.halfY = 50.0f;
    level.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
    folder.WriteBytes("Data/Levels/level1.lvl", WriteLevelFile(level));
    // One checkpoint and no enemies: a mission that names none does not begin.
    folder.WriteFile("Data/Levels/level1.mis", "45 0 0 200 mute,100 0 money_bonus,100\n");
  }

  // Runs the kernel with main at 20 and a task at 12 (where input runs) that
  // calls onFrame; ends after maxFrames at the latest. Returns the frames run.
  int Run(CPScriptManager& manager, const std::function<void(int)>& onFrame, int maxFrames) {
    // Each call makes a fresh kernel holding only main and the driver.
    CPKernel kernel;
    CPRef<CPLuaScript> main = manager.GetScript("main");
    // Without a main script nothing runs, and 0 frames are reported.
    if (!main) {
      return 0;
    }
    main->SetPriority(20);
    kernel.AddTask(main);
    int frames = 0;
    // The driver writes frames through a reference on every frame, so after Execute it holds the
    // last frame the driver saw. For example, a script that ends the program in frame 12 leaves
    // 12.
    CPRef<FrameTask> driver(new FrameTask([&](int frame) {
      frames = frame;
      onFrame(frame);
      // Killing every task from inside the driver is what makes Execute return at the limit when
      // no script ends the program first.
      if (frame >= maxFrames) {
        kernel.KillAllTasks();
      }
    }));
    driver->SetPriority(12);
    kernel.AddTask(driver);
    kernel.Execute();
    return frames;
  }
};

TEST_F(DemoScriptsTest, MainLeadsFromTheMenuThroughTheShopToTheMissionAndQuitsWhenChosen) {
  CPScriptManager manager;
  ASSERT_TRUE(manager.LoadScriptList());
  // Enter asks for a new game; the player picks normal, then Start in the
  // shop (no level file can be read here, so the menu comes back); then the
  // screen reports a click on Quit.
  const int frames = Run(manager,
      [&](int frame) {
        // Each command comes two frames after the one before; the frame counts this test expects
        // rest on that spacing.
        if (frame == 5) {
          // A category send reaches every script filed under "interface", not one named script.
          manager.SendCommandByCategory("interface", "key", "13");
        } else if (frame == 7) {
          manager.SendCommandByName("newgame", "button", "normal");
        } else if (frame == 9) {
          manager.SendCommandByName("shop", "button", "start");
        } else if (frame == 11) {
          manager.SendCommandByName("mainmenu", "button", "quit");
        }
      },
      500);
  EXPECT_EQ(frames, 12) << "main ends the program the frame after the choice";
  // The log lines are only checked for being present, not for their order.
  for (const char* line : {"main: the menu is ready", "main: the menu shows 7 buttons, 2 of them locked",
                           "main: chosen new", "main: easy or normal?", "main: a new game begins (normal)",
                           "main: the shop of mission 1 opens", "main: the shop says start",
                           "main: level1 could not begin", "main: chosen quit"}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  // Lua marks an error in a chunk loaded from text with [string "…"], so the absence of that mark
  // means no script error reached the log.
  EXPECT_FALSE(log.Contains("[string \"")) << "no script failed";
  EXPECT_FALSE(manager.GetScript("main")->IsStarted()) << "KillAllTasks ended the program's tasks";
}

TEST_F(DemoScriptsTest, StartWritesTheAutosaveThatContinueAndRetryLoad) {
  // The scripts read and change the game data the test holds here; setting the "autosave" text
  // supplies the text the scripts look up for the autosave.
  CPGameData data;
  data.texts["autosave"] = "Autosave";
  CPScriptManager manager;
  ASSERT_TRUE(manager.LoadScriptList());
  // The level files are written after loading, so the mission can begin at Start and later be lost
  // and retried.
  WriteMissionOneLevel();
  // A new easy game, Start in the shop (the autosave is written), the
  // mission left from the pause; played on since, the game is continued
  // from the autosave; its mission started again and lost on time, and
  // played on meanwhile, it is retried.
  int missionAfterContinue = 0;
  float moneyAfterContinue = 0.0f;
  Run(manager,
      [&](int frame) {
        if (frame == 5) {
          manager.SendCommandByCategory("interface", "key", "13");
        } else if (frame == 7) {
          manager.SendCommandByName("newgame", "button", "easy");
        } else if (frame == 9) {
          manager.SendCommandByName("shop", "button", "start");
        } else if (frame == 11) {
          manager.SendCommandByName("main", "quit", "");
        } else if (frame == 13) {
          manager.SendCommandByName("main", "pause_closed", "quit");
        } else if (frame == 15) {
          // The game data is changed before Continue so that the values seen at frame 17 can only
          // have come from the autosave.
          data.mission = 7;
          data.money = 5.0f;
          data.difficultFlag = false;
          manager.SendCommandByName("mainmenu", "button", "continue");
        } else if (frame == 17) {
          missionAfterContinue = data.mission;
          moneyAfterContinue = data.money;
          manager.SendCommandByName("shop", "button", "start");
        } else if (frame == 19) {
          // The data is changed again before the loss, so that mission 1 and 2000 afterwards prove
          // the retry loaded the autosave instead of keeping 3 and 1.
          data.mission = 3;
          data.money = 1.0f;
          manager.SendCommandByName("main", "level_failed", "");
        } else if (frame == 21) {
          manager.SendCommandByName("result", "button", "retry");
        } else if (frame == 23) {
          manager.SendCommandByName("main", "quit", "");
        } else if (frame == 25) {
          manager.SendCommandByName("main", "pause_closed", "quit");
        } else if (frame == 27) {
          manager.SendCommandByCategory("interface", "key", "27");
        }
      },
      500);
  EXPECT_TRUE(folder.Exists("Data/Saves/save13.sav")) << "the autosave, in a saves folder made for it";
  EXPECT_TRUE(log.Contains("main: the autosave is written for mission 1"));
  EXPECT_TRUE(log.Contains("main: the menu shows 7 buttons, 0 of them locked")) << "Continue and Load open";
  // The values are captured at frame 17, after Continue and before the shop's Start.
  EXPECT_EQ(missionAfterContinue, 1) << "Continue loaded the autosave";
  EXPECT_FLOAT_EQ(moneyAfterContinue, 2000.0f) << "the starting money, as it was at Start";
  EXPECT_TRUE(log.Contains("main: the shop of mission 1 opens"));
  EXPECT_TRUE(log.Contains("main: the result: time,")) << "the mission was lost";
  EXPECT_TRUE(log.Contains("main: retry from the autosave"));
  EXPECT_EQ(data.mission, 1) << "the retry loaded the autosave";
  EXPECT_FLOAT_EQ(data.money, 2000.0f);
  // The flag was cleared at frame 15 and is set again by the retry's load.
  EXPECT_TRUE(data.difficultFlag) << "the game goes on at the difficulty it was saved at";
  EXPECT_EQ(difficulty, 1) << "easy sets the difficulty setting";
  EXPECT_FALSE(log.Contains("[string \"")) << "no script failed";
  // The difficulty setting is put back to 0 so that later tests do not start with easy set.
  difficulty = 0;
}

// The menu's backdrop is loaded once the opening clip is over, so never
// beside the clip's decoder: main shows the menu only after the clip, and
// the menu starts the backdrop's script at its first show, once.
TEST_F(DemoScriptsTest, TheMenuStartsItsBackdropAtItsFirstShow) {
  // Only the menu is added to the kernel; main is not run, so the driver sends the show and hide
  // commands in its place.
  CPScriptManager manager;
  ASSERT_TRUE(manager.LoadScriptList());
  CPRef<CPLuaScript> menu = manager.GetScript("mainmenu");
  CPRef<CPLuaScript> backdrop = manager.GetScript("backdrop");
  ASSERT_TRUE(menu && backdrop);
  CPKernel kernel;
  // The backdrop is never added by the test, so its being started can only come from the menu.
  menu->SetPriority(450);
  kernel.AddTask(menu);
  bool startedBeforeShow = false;
  bool startedAfterShow = false;
  bool startedAfterSecondShow = false;
  CPRef<FrameTask> driver(new FrameTask([&](int frame) {
    // Before frame 5 any sign of the backdrop being started is kept, so the check covers every
    // early frame and not just the last.
    if (frame < 5) {
      startedBeforeShow = startedBeforeShow || backdrop->IsStarted();
    } else if (frame == 5) {
      manager.SendCommandByName("mainmenu", "show", "");
    } else if (frame == 7) {
      startedAfterShow = backdrop->IsStarted();
      manager.SendCommandByName("mainmenu", "hide", "");
    } else if (frame == 8) {
      // A second show comes after a hide, and the backdrop is found still started two frames
      // later.
      manager.SendCommandByName("mainmenu", "show", "");
    } else if (frame == 10) {
      startedAfterSecondShow = backdrop->IsStarted();
      kernel.KillAllTasks();
    }
  }));
  driver->SetPriority(12);
  kernel.AddTask(driver);
  kernel.Execute();
  EXPECT_FALSE(startedBeforeShow) << "nothing of the backdrop while the menu waits for the clip";
  EXPECT_TRUE(startedAfterShow) << "the menu's first show starts the backdrop";
  EXPECT_EQ(backdrop->GetPriority(), 500) << "where a level's update runs";
  EXPECT_TRUE(startedAfterSecondShow) << "and it runs on";
  EXPECT_FALSE(log.Contains("[string \"")) << "no script failed";
}

// A full disk when the mission starts: the autosave keeps an older game, so
// a retry must not load it; it starts the mission from the game the mission
// began with.
TEST_F(DemoScriptsTest, AnAutosaveThatCannotBeWrittenNeverBringsBackAnOlderGameOnRetry) {
  // An older game, mission 2 with 9999 money, is saved as the autosave before the run, and its
  // bytes are kept for the last check.
  CPGameData data;
  data.texts["autosave"] = "Autosave";
  data.mission = 2;
  data.money = 9999.0f;
  ASSERT_TRUE(SaveGameAs(data, "save13.sav")) << "the autosave of an older game";
  const std::string olderAutosave = folder.ReadFile("Data/Saves/save13.sav");
  WriteMissionOneLevel();
  CPScriptManager manager;
  ASSERT_TRUE(manager.LoadScriptList());
  {
    // The size limit is scoped to the run, so it is lifted before the checks read the autosave
    // file.
    FileSizeLimit full(16);
    Run(manager,
        [&](int frame) {
          if (frame == 5) {
            manager.SendCommandByCategory("interface", "key", "13");
          } else if (frame == 7) {
            manager.SendCommandByName("newgame", "button", "normal");
          } else if (frame == 9) {
            manager.SendCommandByName("shop", "button", "start");
          } else if (frame == 11) {
            // Played for a while: money earned, then the mission lost.
            data.money = 1.0f;
            // The changes to money and mission stand in for a game that moved on, so the retry can
            // be seen not to keep them.
            data.mission = 3;
            manager.SendCommandByName("main", "level_failed", "");
          } else if (frame == 13) {
            manager.SendCommandByName("result", "button", "retry");
          } else if (frame == 15) {
            manager.SendCommandByName("main", "quit", "");
          } else if (frame == 17) {
            manager.SendCommandByName("main", "pause_closed", "quit");
          } else if (frame == 19) {
            manager.SendCommandByCategory("interface", "key", "27");
          }
        },
        500);
  }
  EXPECT_TRUE(log.Contains("main: the autosave could not be written for mission 1"));
  EXPECT_TRUE(log.Contains("main: the result: time,")) << "the mission was lost";
  EXPECT_TRUE(log.Contains("main: retry from the start of the mission as the game kept it"));
  EXPECT_FALSE(log.Contains("save13.sav loaded")) << "the older game is not loaded";
  EXPECT_EQ(data.mission, 1) << "the mission that was lost";
  EXPECT_FLOAT_EQ(data.money, 2000.0f) << "the money it began with";
  // The file is byte for byte as before, so the failed write neither cut it short nor replaced it.
  EXPECT_EQ(folder.ReadFile("Data/Saves/save13.sav"), olderAutosave) << "the older autosave is left as it was";
  EXPECT_FALSE(log.Contains("[string \"")) << "no script failed";
}

TEST_F(DemoScriptsTest, EscapeQuitsAndAFrameLimitEndsAnUnattendedRun) {
  {
    // The first run is in a block, so its manager is destroyed before the log is checked for
    // release_all.
    CPScriptManager manager;
    ASSERT_TRUE(manager.LoadScriptList());
    const int frames = Run(manager, [&](int frame) {
      if (frame == 4) {
        manager.SendCommandByCategory("interface", "key", "27");
      }
    }, 500);
    EXPECT_EQ(frames, 5) << "Esc reaches the menu in frame 4, main quits in frame 5";
    ASSERT_TRUE(manager.GetScript("mainmenu"));
    EXPECT_FALSE(manager.GetScript("mainmenu")->IsStarted());
  }
  EXPECT_TRUE(log.Contains("main: release_all")) << "the manager's end sends release_all to main";

  // The frame count is set in the environment before LoadScriptList and the run. The driver does
  // nothing, so only main can stop the run short of 500.
  setenv("KORDAVAN_DEMO_FRAMES", "6", 1);
  CPScriptManager manager;
  manager.LoadScriptList();
  const int frames = Run(manager, [](int) {}, 500);
  // The variable is removed right after the run, so other tests run without a frame limit.
  unsetenv("KORDAVAN_DEMO_FRAMES");
  EXPECT_EQ(frames, 6) << "main ends the program in its sixth frame";
  EXPECT_TRUE(log.Contains("main: 6 frames done"));
}

}  // namespace
