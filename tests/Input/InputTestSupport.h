#pragma once
// The input task on a fake keyboard and mouse, with one listening script
// that every command reaches (the categories "action_listener" and
// "interface", and the name "main"), so that a test sees all commands in the
// order they were sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Script/ScriptTestHelpers.h"
#include "Core/Settings.h"
#include "Input/NInput.h"
#include "Platform/InputDevice.h"
#include "Script/ScriptManager.h"
#include "TestSupport.h"

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    folder.WriteFile("Actions.cfg", "fire;Fire;LCtrl\r\njump;Jump;W\r\n");
    listener = MakeScript("main", "while true do Update() end");
    scripts.FileScript("main", listener, {"action_listener", "interface", "main"});
  }

  void TearDown() override {
    input = nullptr;
    listener = nullptr;
    IPMMObject::CollectGarbage();
    ResetSettingsToDefaults();
  }

  // Starts the input task on a fake device with the bindings of the file.
  void StartInput(const std::string& actions) {
    folder.WriteFile("Actions.cfg", actions);
    input = new CNInput();
    auto made = std::make_unique<CPFakeInputDevice>();
    device = made.get();
    input->SetDevice(std::move(made));
    ASSERT_TRUE(input->Start()) << "the input task starts with its bindings";
  }

  // Every command queued since the last call, as "command p1|p2|...".
  std::vector<std::string> TakeCommands() { return DrainCommandLines(listener); }

  ScratchFolder folder;
  CPScriptManager scripts;
  CPRef<CPLuaScript> listener;
  CPRef<CNInput> input;
  CPFakeInputDevice* device = nullptr;
};
