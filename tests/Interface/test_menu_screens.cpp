// The menu's screens as the game runs their scripts: shown by main, driven
// by their buttons and the typed keys, and what they change (the settings,
// the bindings in Actions.cfg, a save slot, a row of the score table) and
// what they tell main when the player leaves. The screens' pictures are not
// loaded here: the scripts act on the commands alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../Game/GameScriptTestHelpers.h"
#include "Core/File.h"
#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Game/Data/ScoreTable.h"
#include "Input/NInput.h"
#include "SourceTree.h"

namespace {

namespace fs = std::filesystem;

fs::path SourceContent() { return SourceTree() / "content"; }

using Lines = std::vector<std::string>;

class MenuScreensTest : public GameScriptTest {
 protected:
  MenuScreensTest() {
    LoadSmallGame();
    Write("Actions.cfg", ReadWholeFile(SourceContent() / "data" / "DefaultActions.cfg"));
    EXPECT_GE(input->LoadActions("Actions.cfg"), 0);
    // The screens read what they share from the game's files.
    for (const char* shared : {"menuscreen.lua", "texts.lua"}) {
      Write(std::string("Data/Scripts/") + shared, ReadWholeFile(SourceContent() / "data" / "Scripts" / shared));
    }
    main = MakeScript("main", "while true do Update() end");
    manager.FileScript("main", main, {"main"});
  }
  ~MenuScreensTest() override {
    screen = CPRef<CPLuaScript>();
    main = CPRef<CPLuaScript>();
    IPMMObject::CollectGarbage();
    ResetSettingsToDefaults();
  }

  // Starts the shipped script of a screen, filed as the game files it.
  void Open(const std::string& name) {
    screenName = name;
    screen = MakeScript(name, ReadWholeFile(SourceContent() / "data" / "Scripts" / (name + ".lua")));
    manager.FileScript(name, screen, {"interface"});
    Step();
    ASSERT_FALSE(screen->CanKill()) << name << " fails: " << LogText();
  }

  // Starts a screen's shipped script that keeps what it writes into its
  // texts in the table `written` (the screens here have no fonts to read
  // a text back from); a text given by its key is kept as "@" and the key.
  void OpenWriting(const std::string& name) {
    screenName = name;
    screen = MakeScript(name,
                        "written = {}\n"
                        "local write = SetText\n"
                        "SetText = function(s, text, value) written[text] = value write(s, text, value) end\n"
                        "local writeKey = SetTextString\n"
                        "SetTextString = function(s, text, key) written[text] = '@' .. key writeKey(s, text, key) end\n" +
                            ReadWholeFile(SourceContent() / "data" / "Scripts" / (name + ".lua")));
    manager.FileScript(name, screen, {"interface"});
    Step();
    ASSERT_FALSE(screen->CanKill()) << name << " fails: " << LogText();
  }

  // The last text the script wrote into a text element ("" for none).
  std::string Written(const std::string& text) {
    lua_State* state = screen->GetLuaState();
    lua_getglobal(state, "written");
    lua_getfield(state, -1, text.c_str());
    const std::string value = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    lua_pop(state, 2);
    return value;
  }

  // One pass of the screen's script over what waits in its queue.
  void Step() { screen->Update(); }

  // Sends the screen a command and lets it act; answers what main heard.
  Lines Send(const std::string& command, const std::string& params = "") {
    manager.SendCommandByName(screenName, command, params);
    Step();
    EXPECT_FALSE(screen->CanKill()) << command << " " << params << ": " << LogText();
    return DrainCommandLines(main);
  }
  Lines Click(const std::string& button) { return Send("button", button); }
  Lines Key(int code) { return Send("key", std::to_string(code)); }

  // The log's lines in one text, for a failure's message.
  std::string LogText() const {
    std::string text;
    for (const std::string& line : log.Lines()) {
      text += line;
    }
    return text;
  }

  CPRef<CNInput> input{new CNInput()};
  CPRef<CPLuaScript> main;
  CPRef<CPLuaScript> screen;
  std::string screenName;
};

const int kEscape = 27;
const int kEnter = 13;
const int kBackspace = 8;

TEST_F(MenuScreensTest, OptionsStepEachSettingWithinItsRangeAndActAtOnce) {
  Open("options");
  EXPECT_TRUE(Click("sound_plus").empty()) << "a hidden screen's button does nothing";
  EXPECT_FLOAT_EQ(soundVolume, 0.5f);
  EXPECT_TRUE(Send("show").empty());

  // Each button steps its own setting; ten presses run into the range's end.
  struct Case {
    const char* button;
    int presses;
    float* setting;
    float value;
  };
  const Case cases[] = {
      {"sound_plus", 1, &soundVolume, 0.6f},       {"sound_plus", 10, &soundVolume, 1.0f},
      {"music_minus", 2, &musicVolume, 0.3f},      {"music_minus", 10, &musicVolume, 0.0f},
      {"mouse_plus", 3, &mouse, 0.75f},            {"mouse_minus", 20, &mouse, -0.75f},
      {"brightness_minus", 10, &brightness, 0.1f}, {"brightness_plus", 3, &brightness, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    for (int i = 0; i < c.presses; ++i) {
      EXPECT_TRUE(Click(c.button).empty());
    }
    EXPECT_NEAR(*c.setting, c.value, 1e-6f);
  }

  // The values go to config.cfg with the settings.
  CPSettingsManager settings;
  settings.RegisterAll();
  ASSERT_EQ(settings.Save("config.cfg"), S_OK);
  EXPECT_NE(folder.ReadFile("config.cfg").find("soundVolume = 1"), std::string::npos) << folder.ReadFile("config.cfg");

  EXPECT_EQ(Key(kEscape), Lines{"options_closed"});
  EXPECT_TRUE(Click("back").empty()) << "gone: its buttons do nothing";
  EXPECT_TRUE(Send("show").empty());
  EXPECT_EQ(Click("back"), Lines{"options_closed"});
}

// config.cfg takes values the screen's steps do not reach (a mouse speed up
// to 9, a brightness down to 0): a button never moves one the wrong way.
TEST_F(MenuScreensTest, OptionsButtonsNeverMoveAValueAgainstThemselves) {
  Open("options");
  EXPECT_TRUE(Send("show").empty());
  const struct {
    float* setting;
    float start;
    const char* button;
    float value;
  } cases[] = {
      {&mouse, 5.0f, "mouse_plus", 5.0f},          {&mouse, 5.0f, "mouse_minus", 2.0f},
      {&mouse, -0.9f, "mouse_minus", -0.9f},       {&mouse, -0.9f, "mouse_plus", -0.65f},
      {&brightness, 0.05f, "brightness_minus", 0.05f}, {&brightness, 0.05f, "brightness_plus", 0.15f},
      {&soundVolume, 1.0f, "sound_plus", 1.0f},    {&soundVolume, 0.5f, "sound_plus", 0.6f},
  };
  for (const auto& c : cases) {
    *c.setting = c.start;
    EXPECT_TRUE(Click(c.button).empty());
    EXPECT_NEAR(*c.setting, c.value, 1e-6f) << c.button << " from " << c.start;
  }
}

TEST_F(MenuScreensTest, ControlsRebindTheClickedActionToTheNextKeyLetGo) {
  Open("controls");
  Send("show");
  EXPECT_TRUE(Click("fire").empty());
  EXPECT_TRUE(input->IsAssignKeyPending()) << "the input waits for the next key";
  EXPECT_TRUE(Send("key_assign", "F").empty());
  EXPECT_NE(folder.ReadFile("Actions.cfg").find("fire;Fire;F\r\n"), std::string::npos);
  const uint8_t f = input->GetActionBinding("fire").keyCode;
  EXPECT_EQ(input->GetKeyBinding(f).actionName, "fire") << "read back: F fires at once";

  // A key let go with nothing awaited binds nothing.
  EXPECT_TRUE(Send("key_assign", "G").empty());
  EXPECT_EQ(input->GetActionBinding("fire").keyName, "F");

  // Esc while a key is awaited cancels: the old key stays, the screen too.
  EXPECT_TRUE(Click("mine").empty());
  EXPECT_TRUE(Key(kEscape).empty());
  EXPECT_TRUE(Send("key_assign", "Esc").empty());
  EXPECT_EQ(input->GetActionBinding("mine").keyName, "Space");
  EXPECT_EQ(input->GetActionBinding("menu").keyName, "Esc");

  // A key taken from another action leaves that one without a key.
  Click("super");
  Send("key_assign", "Space");
  EXPECT_EQ(input->GetActionBinding("super").keyName, "Space");
  EXPECT_EQ(input->GetActionBinding("mine").keyName, "undefined");

  EXPECT_EQ(Key(kEscape), Lines{"controls_closed"});
}

// The keys that steer always steer: bound to an action as well, one key
// would drive and fire. The action keeps its key.
TEST_F(MenuScreensTest, ControlsRefuseTheKeysThatSteer) {
  Open("controls");
  Send("show");
  for (const char* key : {"W", "D", "Up", "Left", "NumPad 8", "NumPad 6"}) {
    Click("fire");
    Send("key_assign", key);
    EXPECT_EQ(input->GetActionBinding("fire").keyName, "LCtrl") << key;
  }
  EXPECT_EQ(folder.ReadFile("Actions.cfg").find("fire;Fire;W"), std::string::npos);
  // A key the game has no name for (a system key) keeps the old key too.
  Click("fire");
  Send("key_assign", "undefined");
  EXPECT_EQ(input->GetActionBinding("fire").keyName, "LCtrl") << "a key without a name";
  Click("fire");
  Send("key_assign", "F");
  EXPECT_EQ(input->GetActionBinding("fire").keyName, "F") << "any other key is taken";
}

TEST_F(MenuScreensTest, ControlsShowEachActionsKeyWhateverOrderTheFileHolds) {
  // Written by hand: the lines in another order, one the game does not
  // know, and "super" missing (the game adds it after the file's lines).
  Write("Actions.cfg",
        "horn;Horn;H\r\n"
        "menu;Menu;Esc\r\n"
        "prev_weapon;Previous weapon;Q\r\n"
        "fire;Fire;LCtrl\r\n"
        "next_weapon;Next weapon;E\r\n"
        "mine;Mine;M\r\n");
  ASSERT_GE(input->LoadActions("Actions.cfg"), 0);
  OpenWriting("controls");
  Send("show");
  const std::pair<const char*, const char*> rows[] = {
      {"fire", "LCtrl"}, {"mine", "M"}, {"next_weapon", "E"}, {"prev_weapon", "Q"}};
  for (const auto& [action, key] : rows) {
    EXPECT_EQ(Written(std::string(action) + "_key"), key) << action;
  }
  // Esc pauses and leaves the screens as it is typed: a row that rebound
  // the "menu" action would give a key that does nothing, or take one
  // from another action.
  EXPECT_EQ(Written("menu_key"), "") << "no row for the menu action";
  EXPECT_EQ(Written("fire_text"), "Fire");
  EXPECT_EQ(Written("super_text"), input->GetActionBinding("super").text) << "the line the game added";

  // While a key is awaited, Esc cancels: the foot no longer says it goes back.
  EXPECT_EQ(Written("esc"), "Esc: back");
  Click("fire");
  EXPECT_EQ(Written("hint"), "@ctl_waiting");
  EXPECT_EQ(Written("esc"), "");
  Send("key_assign", "Esc");
  EXPECT_EQ(Written("esc"), "Esc: back") << "cancelled";
}

TEST_F(MenuScreensTest, SavingWritesThePickedSlotAndTheAutosaveOnlyLoads) {
  Open("saveload");
  data.mission = 2;
  Send("show", "save");
  EXPECT_TRUE(Click("slot13").empty()) << "the autosave is the game's own";
  EXPECT_FALSE(fs::exists(folder.Path() / "Data" / "Saves" / "save13.sav"));
  EXPECT_EQ(Click("slot2"), Lines{"saveload_closed saved:2"});
  EXPECT_EQ(CallInScript("GetSaves()").substr(0, 21), "13 {'','MISSION 02 - ");

  // Loading: empty slots cannot be picked; main does the loading.
  EXPECT_TRUE(CallInScript("SaveGame('save13.sav')") == "true");
  Send("show", "load");
  EXPECT_TRUE(Click("slot1").empty());
  EXPECT_EQ(Click("slot13"), Lines{"saveload_closed load:13"});
  Send("show", "load");
  EXPECT_EQ(Click("slot2"), Lines{"saveload_closed load:2"});
  Send("show", "save");
  EXPECT_EQ(Key(kEscape), Lines{"saveload_closed cancel"});
  Send("show", "load");
  EXPECT_EQ(Click("back"), Lines{"saveload_closed cancel"});
}

TEST_F(MenuScreensTest, ASaveThatCannotBeWrittenKeepsTheScreenUp) {
  // A file where the saves' folder should be: nothing can be written there.
  Write("Data/Saves", "in the way");
  Open("saveload");
  Send("show", "save");
  EXPECT_TRUE(Click("slot3").empty()) << "main hears of no save that did not happen";
  EXPECT_EQ(Key(kEscape), Lines{"saveload_closed cancel"}) << "the player can still leave";
}

// A damaged save is not an empty slot: the screen says so, it cannot be
// loaded, and saving into it is a choice made with that in view.
TEST_F(MenuScreensTest, ADamagedSlotSaysSoAndCannotBeLoaded) {
  Write("Data/Saves/save3.sav", "not a save");
  CallInScript("SaveGame('save2.sav')");
  OpenWriting("saveload");
  Send("show", "load");
  EXPECT_EQ(Written("slot3_title"), "@sl_damaged");
  EXPECT_EQ(Written("slot1_title"), "@sl_empty");
  EXPECT_EQ(Written("slot2_title").substr(0, 10), "MISSION 01");
  EXPECT_TRUE(Click("slot3").empty()) << "a damaged game cannot be loaded";
  Send("show", "save");
  EXPECT_EQ(Written("slot3_title"), "@sl_damaged") << "saving shows it damaged too";
  EXPECT_EQ(Click("slot3"), Lines{"saveload_closed saved:3"});
  EXPECT_EQ(CallInScript("({GetSaves()})[3][3]"), "false") << "a sound game in the slot now";
}

TEST_F(MenuScreensTest, TheScoresSayWhenTheTableBeganAnew) {
  OpenWriting("scores");
  Send("show", "");
  EXPECT_EQ(Written("prompt"), "@sc_hint");
  Write("Data/scores.dat", "damaged");
  data.LoadAll();
  Send("show", "");
  EXPECT_EQ(Written("prompt"), "@sc_anew");
  Send("show", "new:5000");
  EXPECT_EQ(Written("prompt"), "@sc_new") << "typing a name asks for the name first";
  Key(kEnter);
  EXPECT_EQ(Written("prompt"), "@sc_anew");
}

// A new best score the table cannot keep (a read-only file here; a full
// disk or a read-only folder alike) is told to the player, as a save that
// fails is; the next score that is written takes the word back.
TEST_F(MenuScreensTest, TheScoresSayWhenTheNewScoreCouldNotBeSaved) {
  ASSERT_TRUE(data.SaveScores());
  fs::permissions(folder.Path() / "Data" / "scores.dat", fs::perms::owner_read);
  OpenWriting("scores");
  Send("show", "new:5000");
  EXPECT_EQ(Written("prompt"), "@sc_new") << "the name is asked for all the same";
  Key('A');
  Key(kEnter);
  EXPECT_EQ(Written("prompt"), "@sc_not_saved");
  EXPECT_EQ(Written("name1"), "A") << "the row shows for this game";
  EXPECT_TRUE(log.Contains("not written: the file is read-only")) << "the log says why";

  fs::permissions(folder.Path() / "Data" / "scores.dat", fs::perms::owner_all);
  Send("show", "new:6000");
  Key(kEnter);
  EXPECT_EQ(Written("prompt"), "@sc_hint") << "written this time";
}

TEST_F(MenuScreensTest, ANewBestScoreTakesTheTypedNameIntoItsRow) {
  Open("scores");
  Send("show", "new:5000");
  {
    CPFile file("Data\\scores.dat", true);
    ASSERT_TRUE(SUCCEEDED(file.Load()));
    std::vector<ScoreEntry> stored;
    ASSERT_TRUE(ParseScoreTable(file.GetData(), file.GetSize(), stored));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0].score, 5000) << "the score is kept before the name is typed, should the game close";
  }
  EXPECT_TRUE(Click("back").empty()) << "the name comes first";
  EXPECT_TRUE(Key('A').empty());
  // A bell, a byte past ASCII and '^' (the fonts' line break, which would
  // split the row for good once saved) type nothing.
  for (int code : {int('n'), int('x'), kBackspace, int('n'), 7, 200, int('^')}) {
    EXPECT_TRUE(Key(code).empty());
  }
  EXPECT_TRUE(Key(kEnter).empty()) << "Enter keeps the name; the table stays";
  const std::string line = CallInScript("GetScoreLine(0)");
  EXPECT_EQ(line, "'Ann' 5000 false");
  // The row is in scores.dat: a fresh database reads it back.
  CPGameData reread;
  reread.LoadAll();
  ASSERT_NE(reread.GetScoreEntry(0), nullptr);
  EXPECT_EQ(reread.GetScoreEntry(0)->name, "Ann");
  EXPECT_EQ(Key(kEscape), Lines{"scores_closed"});
}

TEST_F(MenuScreensTest, AnEmptyNameIsNonameAndAScoreTooLowOnlyListsTheTable) {
  Open("scores");
  Send("show", "new:5000");
  EXPECT_TRUE(Key(kEnter).empty());
  EXPECT_EQ(CallInScript("GetScoreLine(0)"), "'Driver' 5000 false") << "the game's word for no name";
  // Names are capped at twelve characters.
  Send("show", "new:6000");
  for (int i = 0; i < 15; ++i) {
    Key('z');
  }
  Key(kEnter);
  EXPECT_EQ(CallInScript("GetScoreLine(0)"), "'zzzzzzzzzzzz' 6000 false");

  const std::string before = CallInScript("GetScoreLine(11)");
  Send("show", "new:0");
  EXPECT_EQ(Key('q'), Lines{}) << "no row to type into";
  EXPECT_EQ(CallInScript("GetScoreLine(11)"), before);
  EXPECT_EQ(Click("back"), Lines{"scores_closed"});
  Send("show", "");
  EXPECT_EQ(Key(kEscape), Lines{"scores_closed"});
}

TEST_F(MenuScreensTest, TheMainMenuOpensContinueAndLoadOnlyForSavedGames) {
  Open("mainmenu");
  DrainCommandLines(main);  // "menu_ready"
  EXPECT_EQ(Send("show", "1"), Lines{"menu_shown 7|2"}) << "no saves: Continue and Load locked, whatever main says";
  CallInScript("SaveGame('save4.sav')");
  EXPECT_EQ(Send("show"), Lines{"menu_shown 7|1"}) << "a game to load, no autosave";
  CallInScript("SaveGame('save13.sav')");
  EXPECT_EQ(Send("show"), Lines{"menu_shown 7|0"});
  for (const char* button : {"new", "continue", "load", "options", "controls", "scores", "quit"}) {
    EXPECT_EQ(Click(button), Lines{std::string("menu_choice ") + button});
  }
  Send("hide");
  EXPECT_TRUE(Click("options").empty()) << "a hidden menu chooses nothing";
}

// A text whose "%" signs do not fit its figures (a translation's "100%")
// shows as it stands with the figures after it; the screen goes on and
// answers its buttons. Texts that fit are filled in as before.
TEST_F(MenuScreensTest, ATextWhosePercentSignsDoNotFitStillShows) {
  struct Case {
    const char* screen;
    const char* text;
    const char* show;
    const char* window;
    const char* shown;
    const char* button;
    const char* answer;
  };
  const Case cases[] = {
      {"result", "result_won~Mission %s: 100%", "won,2,3500,80", "heading", "Mission %s: 100% 2", "next",
       "result_closed next"},
      {"result", "result_money~Money: %s (5% bonus)", "won,2,3500,80", "line1", "Money: %s (5% bonus) 3500", "next",
       "result_closed next"},
      {"result", "result_won~Mission %s won", "won,2,3500,80", "heading", "Mission 2 won", "next",
       "result_closed next"},
      {"end", "end_score~Score %s, 100%", "2710", "score", "Score %s, 100% 2710", "continue", "end_closed"},
      {"drivehint", "drive_hint~%s fires, 100%", "", "keys", "%s fires, 100% LCtrl", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("Data/strings.txt", std::string(c.text) + "\n");
    data.LoadAll();
    OpenWriting(c.screen);
    Send("show", c.show);
    EXPECT_EQ(Written(c.window), c.shown);
    if (c.button != nullptr) {
      EXPECT_EQ(Click(c.button), Lines{c.answer});
    }
  }
}

// The strip over a mission names the key that fires as it is bound when
// the strip comes up, so a key moved in Controls is the one it names.
TEST_F(MenuScreensTest, TheDrivingHintNamesTheFireKeyAsItIsBound) {
  Write("Data/strings.txt", "drive_hint~drive, %s fires\n");
  data.LoadAll();
  OpenWriting("drivehint");
  EXPECT_EQ(Written("keys"), "") << "nothing written before it shows";
  Send("show");
  EXPECT_EQ(Written("keys"), "drive, LCtrl fires");
  Send("hide");
  Open("controls");
  Send("show");
  Click("fire");
  Send("key_assign", "F");
  OpenWriting("drivehint");
  Send("show");
  EXPECT_EQ(Written("keys"), "drive, F fires");

  // Wherever Actions.cfg lists fire.
  Write("Actions.cfg", "menu;Menu;Esc\r\nmine;Mine;Space\r\nfire;Fire;G\r\n");
  ASSERT_GE(input->LoadActions("Actions.cfg"), 0);
  OpenWriting("drivehint");
  Send("show");
  EXPECT_EQ(Written("keys"), "drive, G fires");
}

// A note main gives with "show" (the autosave that failed) stands first and
// gives way to the keys after a few seconds of play.
TEST_F(MenuScreensTest, TheDrivingHintShowsANoteBeforeTheKeys) {
  Write("Data/strings.txt", "drive_hint~drive, %s fires\nautosave_failed~not saved\n");
  data.LoadAll();
  OpenWriting("drivehint");
  Send("show", "autosave_failed");
  EXPECT_EQ(Written("keys"), "not saved");
  deltaTime = 5.0f;
  Step();
  EXPECT_EQ(Written("keys"), "not saved") << "five seconds in";
  Step();
  deltaTime = 0.0f;
  EXPECT_EQ(Written("keys"), "drive, LCtrl fires") << "ten seconds in";
}

// A lost mission that cannot be played again from its start offers Quit only.
TEST_F(MenuScreensTest, TheResultOffersARetryOnlyWhenThereIsOne) {
  Write("Data/strings.txt", "result_retry~again?\nresult_no_retry~no way back\n");
  data.LoadAll();
  OpenWriting("result");
  Send("show", "time,1,2000,0");
  EXPECT_EQ(Written("line2"), "again?");
  EXPECT_EQ(Click("retry"), Lines{"result_closed retry"});
  Send("show", "time,1,2000,0,noretry");
  EXPECT_EQ(Written("line2"), "no way back");
  EXPECT_TRUE(Click("retry").empty()) << "no retry to choose";
  EXPECT_EQ(Click("quit"), Lines{"result_closed quit"});
}

// A button's rectangle in a screen's source: x, y, width, height.
struct ButtonRect {
  int x = 0, y = 0, w = 0, h = 0;
};

ButtonRect FindButton(const std::string& screen, const std::string& name) {
  std::istringstream lines(ReadWholeFile(SourceContent() / "screens" / (screen + ".screen")));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word, found;
    ButtonRect rect;
    if (words >> word >> found >> rect.x >> rect.y >> rect.w >> rect.h && word == "button" && found == name) {
      return rect;
    }
  }
  ADD_FAILURE() << screen << " has no button " << name;
  return {};
}

// Back on a screen opened from the main menu shows the menu again under the
// cursor: the second click of a double-click on Back must not land on Quit,
// which ends the game at once.
TEST(MenuScreenLayout, NoBackButtonLiesOverTheMainMenusQuit) {
  const ButtonRect quit = FindButton("mainmenu", "quit");
  for (const char* screen : {"options", "controls", "newgame", "scores", "saveload"}) {
    const ButtonRect back = FindButton(screen, "back");
    const bool overlap = back.x < quit.x + quit.w && quit.x < back.x + back.w && back.y < quit.y + quit.h &&
                         quit.y < back.y + back.h;
    EXPECT_FALSE(overlap) << screen << "'s Back";
  }
}

}  // namespace
