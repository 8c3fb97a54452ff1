// The controls screen's functions: the bindings shown in the game's words,
// a key rebound, and the bindings written back so that the new key acts at
// once.
#include <gtest/gtest.h>

#include <string>

#include "Core/GlobalTimer.h"
#include "GameScriptTestHelpers.h"
#include "Input/NInput.h"

namespace {

class ControlFunctionsTest : public GameScriptTest {
 protected:
  ControlFunctionsTest() {
    data.texts["space"] = "SPACEBAR";
    data.texts["enter"] = "RETURN";
    data.texts["undefined"] = "---";
    Write("Actions.cfg",
          "fire;Fire;LCtrl\r\n"
          "mine;Space;Space\r\n"
          "menu;Menu;Enter\r\n"
          "super;Super;undefined\r\n");
    EXPECT_GE(input->LoadActions("Actions.cfg"), 0);
  }
  ~ControlFunctionsTest() override { deltaTime = 0.0f; }

  CPRef<CNInput> input{new CNInput()};
};

TEST_F(ControlFunctionsTest, ActionNamesListTheBindingsInTheGamesWords) {
  // The count is the map's; the tables follow the action list, and the three
  // English key names (and texts equal to them) read in the game's words.
  // The actions' own names come last, as they are, for finding a row.
  EXPECT_EQ(CallInScript("GetActionNames()"),
            "4 {'LCtrl','SPACEBAR','RETURN','---'} {'Fire','SPACEBAR','Menu','Super'} "
            "{'fire','mine','menu','super'}");
  // Without the input task nothing is bound: a count of 0 and empty tables.
  input = CPRef<CNInput>();
  IPMMObject::CollectGarbage();
  EXPECT_EQ(CallInScript("GetActionNames()"), "0 {} {} {}");
}

TEST_F(ControlFunctionsTest, ARebindingActsOnceSavedAndReadBack) {
  // Only the map changes until the bindings are written and read back.
  EXPECT_EQ(RunInScript("SetAction('fire', 'F')"), "");
  EXPECT_EQ(input->GetActionBinding("fire").keyName, "F");
  const uint8_t f = input->GetActionBinding("fire").keyCode;
  EXPECT_NE(input->GetKeyBinding(f).actionName, "fire") << "the key acts only after saving";
  EXPECT_EQ(RunInScript("SaveActions()"), "");
  EXPECT_EQ(input->GetKeyBinding(f).actionName, "fire") << "read back: F fires now";
  EXPECT_TRUE(folder.ReadFile("Actions.cfg").find("fire;Fire;F\r\n") != std::string::npos);
  // A key taken from another action leaves that one unbound.
  EXPECT_EQ(RunInScript("SetAction('menu', 'F') SaveActions()"), "");
  EXPECT_EQ(input->GetKeyBinding(f).actionName, "menu");
  EXPECT_EQ(input->GetActionBinding("fire").keyName, "undefined");
  // Names the key table lacks change nothing; nil arguments read as "".
  EXPECT_EQ(RunInScript("SetAction('menu', 'NoSuchKey') SetAction(nil, nil)"), "");
  EXPECT_EQ(input->GetActionBinding("menu").keyName, "F");
}

TEST_F(ControlFunctionsTest, ActionsOffAndTheKeyAssignment) {
  deltaTime = 0.25f;
  EXPECT_EQ(RunInScript("SetActions(false)"), "");
  EXPECT_FALSE(input->AreActionsEnabled());
  EXPECT_EQ(deltaTime, 0.0f) << "the frame stands still for the change";
  EXPECT_EQ(RunInScript("SetActions(0)"), "") << "0 is true to a script";
  EXPECT_TRUE(input->AreActionsEnabled());
  EXPECT_FALSE(input->IsAssignKeyPending());
  EXPECT_EQ(RunInScript("SetAssignKey()"), "");
  EXPECT_TRUE(input->IsAssignKeyPending());
}

}  // namespace
