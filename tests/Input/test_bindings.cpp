// The key-name table and the control bindings of "Actions.cfg": reading,
// writing back, and binding an action to another key.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Input/KeyNames.h"
#include "Input/NInput.h"
#include "SourceTree.h"
#include "TestSupport.h"

namespace {

// Names match byte for byte, so a change of case or "Numpad 8" for "NumPad 8" gives -1, as does
// the empty name; "undefined" is code 0.
TEST(KeyNames, NamesAndCodesAsTheBindingsUseThem) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"Esc", 0x01},        {"Space", 0x39},     {"LCtrl", 0x1D},          {";", 0x27},
      {",", 0x33},          {"\\", 0x2B},        {"NumPad 8", 0x48},       {"NumPad Enter", 0x9C},
      {"Numpad ,", 0xB3},   {"Numpad =", 0x8D},  {"Del", 0xD3},            {"undefined", 0x00},
      {"SPACE", -1},        {"space", -1},       {"Numpad 8", -1},         {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKeyCode(c.name), c.code) << "the name \"" << c.name << "\" (names match byte for byte)";
    // Only real keys are checked back to their names; code 0 is named "undefined" and -1 has no
    // name.
    if (c.code > 0) {
      EXPECT_EQ(GetKeyName(c.code), c.name) << "code " << c.code << " names its key";
    }
  }
}

TEST(KeyNames, CodesPastTheTableAreUndefined) {
  // The table names 0x00 to 0xD3; the keyboard state has 256 codes.
  for (int code : {0xD4, 0xE0, 0xFF, 256, -1}) {
    EXPECT_EQ(GetKeyName(code), "undefined") << "code " << code;
  }
  EXPECT_EQ(GetKeyName(0x53), "NumPad .");
  EXPECT_EQ(GetKeyName(0x54), "undefined") << "a code inside the table without a key";
}

class BindingsTest : public ::testing::Test {
 protected:
  // Writes the text as the bindings file, loads it, saves to a second file and returns what was
  // saved, so each case compares file in against file out.
  std::string Reload(const std::string& text) {
    folder.WriteFile("Actions.cfg", text);
    EXPECT_EQ(input.LoadActions("Actions.cfg"), S_OK);
    EXPECT_EQ(input.SaveActions("written.cfg"), S_OK);
    return folder.ReadFile("written.cfg");
  }

  ScratchFolder folder;
  CNInput input;
};

// Space is code 0x39; the key table holds the action name, and the action binding keeps the key's
// code, its name and the line's middle field as text.
TEST_F(BindingsTest, ALineBindsItsKeyAndItsAction) {
  Reload("fire;Fire;Space\r\n");
  const KeyBinding& key = input.GetKeyBinding(0x39);
  EXPECT_EQ(key.bound, 1);
  EXPECT_EQ(key.actionName, "fire");
  const ActionBinding action = input.GetActionBinding("fire");
  EXPECT_EQ(action.keyCode, 0x39);
  EXPECT_EQ(action.keyName, "Space");
  EXPECT_EQ(action.text, "Fire");
}

// Each case must also be stable, giving the same bytes when written again; a field is quoted, with
// its quotes doubled, when it holds the separator, a quote, a lone blank, a leading bracket,
// comment marks kept apart or a byte-order mark, and of two leading marks only the second is kept.
TEST_F(BindingsTest, WritingAndReadingBackKeepsTheBindings) {
  struct Case {
    const char* label;
    std::string file;
    std::string written;
  };
  const Case cases[] = {
      {"lines end in CR LF, comments and empty lines are gone",
       "// the player's keys\nfire;Fire;LCtrl\n\n/* old\nmine;Mine;M\n*/\nmenu;;Esc\n",
       "fire;Fire;LCtrl\r\nmenu;;Esc\r\n"},
      {"an action named twice is written twice, each with the later line's binding",
       "fire;Old;A\r\nmine;Mine;Space\r\nfire;New;B\r\n", "fire;New;B\r\nmine;Mine;Space\r\nfire;New;B\r\n"},
      {"a key name the table lacks keeps the action, bound to no key", "fire;Fire;SPACE\r\n", "fire;Fire;SPACE\r\n"},
      {"the semicolon key is quoted so that it survives", "fire;Fire;\";\"\r\n", "fire;Fire;\";\"\r\n"},
      {"the comma key needs no quotes here", "fire;Fire;,\r\n", "fire;Fire;,\r\n"},
      {"texts holding the separator or a quote are quoted, quotes doubled",
       "say;\"a;b \"\"c\"\"\";Q\r\n", "say;\"a;b \"\"c\"\"\";Q\r\n"},
      {"a key of one space is quoted: the line's trim would take it", "odd;Odd;\" \"\r\n", "odd;Odd;\" \"\r\n"},
      {"a text of one space is quoted too", "fire; ;Space\r\n", "fire;\" \";Space\r\n"},
      {"an action that would make the line a section header is quoted", "\"[x\";X;]\r\n", "\"[x\";X;]\r\n"},
      {"a text whose quotes kept a comment's mark apart keeps it", "say;\"a/\"/\"b *\"/\"c\";Q\r\n",
       "say;\"a/\"/\"b *\"/\"c\";Q\r\n"},
      {"an action that begins with a byte-order mark keeps it", "\xEF\xBB\xBF\xEF\xBB\xBFx;X;Q\r\n",
       "\"\xEF\xBB\xBFx\";X;Q\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reload(c.file), c.written) << c.label;
    // A second round changes nothing.
    folder.WriteFile("Actions.cfg", c.written);
    ASSERT_EQ(input.LoadActions("Actions.cfg"), S_OK);
    ASSERT_EQ(input.SaveActions("again.cfg"), S_OK);
    EXPECT_EQ(folder.ReadFile("again.cfg"), c.written) << c.label << " (second round)";
  }
}

// Every key the game can bind, ";" and "]" among them, is written so that
// it is read back and triggers its action.
TEST_F(BindingsTest, EveryKeyStaysBoundAfterTheRoundTrip) {
  const int lctrl = FindKeyCode("LCtrl");
  // Walks every code the table names, skipping those named "undefined", and each time rebinds fire
  // from LCtrl, saves and reads back, so keys such as ";" and "]" are shown to survive the file.
  for (int code = 1; code < KEY_NAME_COUNT; ++code) {
    const std::string& name = GetKeyName(code);
    if (name == GetKeyName(0)) {
      continue;
    }
    Reload("fire;Fire;LCtrl\r\n");
    input.AssignActionKey("fire", name);
    ASSERT_EQ(input.SaveActions("Actions.cfg"), S_OK);
    ASSERT_EQ(input.LoadActions("Actions.cfg"), S_OK);
    EXPECT_EQ(input.GetActionBinding("fire").keyName, name);
    EXPECT_EQ(input.GetKeyBinding(static_cast<uint8_t>(code)).actionName, "fire")
        << "the key \"" << name << "\" triggers fire after reading back";
    // LCtrl is left out of this check, since binding fire to it keeps it bound.
    if (code != lctrl) {
      EXPECT_EQ(input.GetKeyBinding(static_cast<uint8_t>(lctrl)).bound, 0) << "LCtrl no longer does (" << name << ")";
    }
  }
}

// Both unknown names give the action key code 0; "undefined" also binds code 0 in the key table to
// jump, while "SPACE" leaves Space unbound.
TEST_F(BindingsTest, UnknownKeyNamesBindNoKey) {
  Reload("fire;Fire;SPACE\r\njump;Jump;undefined\r\n");
  for (const char* action : {"fire", "jump"}) {
    EXPECT_EQ(input.GetActionBinding(action).keyCode, 0) << action;
  }
  EXPECT_EQ(input.GetActionList(), (std::vector<std::string>{"fire", "jump"}));
  EXPECT_EQ(input.GetKeyBinding(0x39).bound, 0) << "\"SPACE\" is not \"Space\"";
  EXPECT_EQ(input.GetKeyBinding(0x00).actionName, "jump") << "\"undefined\" binds code 0, which no key sends";
}

// Starting from fire on Space, jump on J, duck on D and hide on the unknown "SPACE", each case
// assigns one key and reads all four key names back; the key table is not touched, so Space still
// triggers fire until the bindings are saved and read.
TEST_F(BindingsTest, AssignActionKeyMovesTheKeyInTheMapOnly) {
  struct Case {
    const char* label;
    const char* action;
    const char* key;
    // Key names of fire, jump, duck and hide afterwards.
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"jump takes Space from fire", "jump", "Space", {"undefined", "Space", "D", "SPACE"}},
      {"an action without a binding only frees the key", "swim", "Space", {"undefined", "J", "D", "SPACE"}},
      {"undefined leaves the action without a key", "jump", "undefined", {"Space", "undefined", "D", "SPACE"}},
      {"the key's holder loses it to the action", "jump", "D", {"Space", "D", "undefined", "SPACE"}},
      {"a name the table lacks: its holder loses it, the action keeps its key", "jump", "SPACE",
       {"Space", "J", "D", "undefined"}},
  };
  for (const Case& c : cases) {
    Reload("fire;Fire;Space\r\njump;Jump;J\r\nduck;Duck;D\r\nhide;Hide;SPACE\r\n");
    input.AssignActionKey(c.action, c.key);
    std::vector<std::string> keys;
    for (const char* action : {"fire", "jump", "duck", "hide"}) {
      keys.push_back(input.GetActionBinding(action).keyName);
    }
    EXPECT_EQ(keys, c.keys) << c.label;
    EXPECT_EQ(input.GetKeyBinding(0x39).actionName, "fire") << c.label << ": Space triggers fire until saved";
  }
}

TEST_F(BindingsTest, AssignActionKeyUnbindsTheFirstHolderInListOrder) {
  // Two actions hold B (a hand-edited file): the one listed first loses it,
  // whatever order the map keeps.
  Reload("zeta;Z;B\r\nalpha;A;B\r\nother;O;Q\r\n");
  input.AssignActionKey("other", "B");
  // zeta, the first holder in the file, is left with the name "undefined".
  EXPECT_EQ(input.GetActionBinding("zeta").keyName, "undefined");
  EXPECT_EQ(input.GetActionBinding("alpha").keyName, "B") << "only one holder loses the key";
  EXPECT_EQ(input.GetActionBinding("other").keyName, "B");
}

// Saving and reading back rebuilds the key table from the action map: Space now triggers jump, J
// is free, and fire, left without a key, holds code 0.
TEST_F(BindingsTest, AfterSavingAndReadingBackTheOldKeyNoLongerTriggers) {
  Reload("fire;Fire;Space\r\njump;Jump;J\r\n");
  input.AssignActionKey("jump", "Space");
  ASSERT_EQ(input.SaveActions("Actions.cfg"), S_OK);
  ASSERT_EQ(input.LoadActions("Actions.cfg"), S_OK);
  EXPECT_EQ(input.GetKeyBinding(0x39).actionName, "jump");
  EXPECT_EQ(input.GetKeyBinding(0x24).bound, 0) << "J was jump's key";
  EXPECT_EQ(input.GetKeyBinding(0x00).actionName, "fire") << "fire lost its key";
}

// The game's own bindings mend what a file cut short, emptied or carelessly
// edited lost: every action the game has comes back with its key, in the
// game's order (the controls screen and the driving strip read the list by
// position), and what is written back is whole.
TEST_F(BindingsTest, LostOrBrokenActionsTakeTheirDefaultKeys) {
  // Each case reads a damaged or partial file against these three defaults: the result lists
  // exactly the default actions in their order, keeps the player's key and text where a line was
  // whole, and fills in the rest; a default key already given to another action is not taken back,
  // so fire is written as undefined.
  folder.WriteFile("Data/DefaultActions.cfg", "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n");
  struct Case {
    const char* label;
    std::string file;
    std::string written;
  };
  const Case cases[] = {
      {"an empty file", "", "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"cut short inside a line: the piece is left out, the rest come back",
       "fire;Fire;F\r\nme", "fire;Fire;F\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"cut short before the key", "fire;Fire;F\r\nmine;Mi", "fire;Fire;F\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"an empty key name", "mine;Mine;\r\n", "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"the first line lost: it comes back first", "mine;Mine;M\r\nmenu;Menu;Esc\r\n",
       "fire;Fire;LCtrl\r\nmine;Mine;M\r\nmenu;Menu;Esc\r\n"},
      {"a key name the table lacks: the default key, the player's text",
       "fire;Shoot;SPACE\r\nmine;Mine;M\r\nmenu;Menu;Esc\r\n", "fire;Shoot;LCtrl\r\nmine;Mine;M\r\nmenu;Menu;Esc\r\n"},
      {"a default key the player gave another action stays with it",
       "mine;Mine;LCtrl\r\nmenu;Menu;Esc\r\n", "fire;Fire;undefined\r\nmine;Mine;LCtrl\r\nmenu;Menu;Esc\r\n"},
      {"an editor's byte-order mark in front of the first line", "\xEF\xBB\xBF" "fire;Fire;F\r\n",
       "fire;Fire;F\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"an action unbound on purpose stays unbound", "fire;Fire;undefined\r\n",
       "fire;Fire;undefined\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"a line of an action the game lacks is left out, broken or whole",
       "fire;Fire;F\r\njump\r\nswim;;\r\nduck;Duck;SPACE\r\njump;Jump;J\r\n",
       "fire;Fire;F\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
      {"junk that holds semicolons names no action", "\x93k;\x01;\xFF\r\nmenu;Menu;Esc\r\n\xC0;;;; \r\n",
       "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n"},
  };
  for (const Case& c : cases) {
    LogRecorder log;
    EXPECT_EQ(Reload(c.file), c.written) << c.label;
    // A file written back unchanged needs no log line; any difference must have been logged.
    if (c.written != c.file) {
      EXPECT_FALSE(log.Lines().empty()) << c.label << ": each mended line is logged";
    }
  }

  // With only mine in the file, fire and menu get their default keys in the key table at once,
  // with no save or reload.
  Reload("mine;Mine;M\r\n");
  EXPECT_EQ(input.GetKeyBinding(0x1D).actionName, "fire") << "a mended action acts at once";
  EXPECT_EQ(input.GetKeyBinding(0x01).actionName, "menu");
}

// A file overwritten with random bytes holds many lines with semicolons in
// them: none of them is offered to the scripts or written back.
TEST_F(BindingsTest, ADamagedFileKeepsOnlyTheGameActions) {
  // One mebibyte of bytes from a fixed seed, so the damaged file is the same on every run.
  folder.WriteFile("Data/DefaultActions.cfg", "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nmenu;Menu;Esc\r\n");
  std::mt19937 random(52);
  std::string junk(1 << 20, '\0');
  for (char& c : junk) {
    c = static_cast<char>(random() & 0xFF);
  }
  LogRecorder log;
  const std::string written = Reload(junk);
  const std::vector<std::string> actions = {"fire", "mine", "menu"};
  EXPECT_EQ(input.GetActionList(), actions) << "only the game's actions are kept";
  for (const std::string& action : actions) {
    // Each default action gets a real key back despite the junk.
    EXPECT_NE(input.GetActionBinding(action).keyCode, 0) << action << " has its key back";
  }
  EXPECT_TRUE(log.Contains("is no action of the game; its line is left out")) << "the junk lines are logged";
  // The mended output is stable: read and written again, it comes out the same.
  EXPECT_EQ(Reload(written), written) << "what is written reads back the same";
}

TEST_F(BindingsTest, TheShippedDefaultsHoldEveryActionOfTheControlsScreenInItsOrder) {
  // Reads the defaults shipped in the source tree's content/data folder and installs them where
  // the game looks, then loads an empty file so that every action comes from them.
  std::ifstream shipped(SourceTree() / "content" / "data" / "DefaultActions.cfg", std::ios::binary);
  ASSERT_TRUE(shipped.good());
  folder.WriteFile("Data/DefaultActions.cfg", std::string(std::istreambuf_iterator<char>(shipped), {}));
  LogRecorder log;
  Reload("");
  EXPECT_EQ(input.GetActionList(),
            (std::vector<std::string>{"fire", "mine", "next_weapon", "prev_weapon", "super", "menu"}));
  for (const std::string& action : input.GetActionList()) {
    EXPECT_NE(input.GetActionBinding(action).keyCode, 0) << action << " has a key of its own";
  }
}

// Saving into a folder that does not exist must fail with a negative result and be reported both
// on stderr and in the log.
TEST_F(BindingsTest, AFailedWriteIsToldOnStderrAndInTheLog) {
  Reload("fire;Fire;Space\r\n");
  LogRecorder log;
  testing::internal::CaptureStderr();
  EXPECT_LT(input.SaveActions("no_such_folder/Actions.cfg"), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Kordavan: the controls could not be written to no_such_folder/Actions.cfg"), std::string::npos)
      << said;
  EXPECT_TRUE(log.Contains("the controls could not be written"));
}

// A failed load leaves the earlier bindings in place, and a missing file is kept apart from an
// unreadable one.
TEST_F(BindingsTest, AMissingFileChangesNothing) {
  Reload("fire;Fire;Space\r\n");
  EXPECT_LT(input.LoadActions("missing.cfg"), 0);
  EXPECT_EQ(input.GetKeyBinding(0x39).actionName, "fire") << "the bindings stay as they were";
  EXPECT_FALSE(input.IsActionsFileUnreadable()) << "a missing file may be written at exit";
}

}  // namespace
